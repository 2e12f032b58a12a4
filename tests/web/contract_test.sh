#!/usr/bin/env bash
# The platform contract's table on the web backend, in Chromium.
#   contract_test.sh WEB-BUILD-DIR
set -euo pipefail
[[ -f "$1/contract-site/index.html" ]] || { echo "FAIL: $1 holds no contract page"; exit 1; }
command -v chromium >/dev/null || { echo "SKIPPED: no chromium (script/bootstrap web installs it)"; exit 77; }
exec node "$(dirname "$0")/contract_test.mjs" "$@"
