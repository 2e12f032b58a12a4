#!/usr/bin/env bash
# Runs the browser test on a built page.
#   browser_test.sh WEB-BUILD-DIR PICTURE-CHECK SHOT-DIR
set -euo pipefail
here=$(dirname "$0")
[[ -f "$1/site/index.html" ]] || { echo "FAIL: $1 holds no built page"; exit 1; }
command -v chromium >/dev/null || { echo "SKIPPED: no chromium (script/bootstrap web installs it)"; exit 77; }
exec node "$here/browser_test.mjs" "$@"
