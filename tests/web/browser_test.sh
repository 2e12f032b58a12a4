#!/usr/bin/env bash
# Runs one of the page's browser tests on a built page.
#   browser_test.sh browser WEB-BUILD-DIR PICTURE-CHECK SHOT-DIR   (browser_test.mjs: runs of the fire)
#   browser_test.sh page WEB-BUILD-DIR                             (page_test.mjs: failures, app, pixels, access)
set -euo pipefail
here=$(dirname "$0")
test=$1
shift
[[ -f "$1/site/index.html" ]] || { echo "FAIL: $1 holds no built page"; exit 1; }
command -v chromium >/dev/null || { echo "SKIPPED: no chromium (script/bootstrap web installs it)"; exit 77; }
exec node "$here/${test}_test.mjs" "$@"
