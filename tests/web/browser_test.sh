#!/usr/bin/env bash
# Runs one of the page's browser tests on a built page, in one browser engine
# (chromium or firefox).
#   browser_test.sh ENGINE browser WEB-BUILD-DIR PICTURE-CHECK SHOT-DIR  (browser_test.mjs: runs of the fire)
#   browser_test.sh ENGINE page WEB-BUILD-DIR                            (page_test.mjs: failures, app, pixels, access)
#   browser_test.sh ENGINE contract WEB-BUILD-DIR                        (contract_test.mjs: the contract's table)
set -euo pipefail
here=$(dirname "$0")
engine=$1
test=$2
shift 2
site=site
[[ $test == contract ]] && site=contract-site
[[ -f "$1/$site/index.html" ]] || { echo "FAIL: $1 holds no built $site"; exit 1; }
case $engine in
  chromium) command -v chromium >/dev/null || { echo "SKIPPED: no chromium (script/bootstrap web installs it)"; exit 77; } ;;
  firefox) command -v firefox-esr >/dev/null || command -v firefox >/dev/null ||
    { echo "SKIPPED: no firefox-esr (script/bootstrap web installs it)"; exit 77; } ;;
  *) echo "FAIL: no browser engine '$engine' (chromium, firefox)"; exit 2 ;;
esac
exec node "$here/${test}_test.mjs" "$engine" "$@"
