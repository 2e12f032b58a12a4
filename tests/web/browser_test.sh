#!/usr/bin/env bash
# Runs the browser test when the page and the test's npm packages are there.
#   browser_test.sh WEB-BUILD-DIR PICTURE-CHECK SHOT-DIR
set -euo pipefail
here=$(dirname "$0")
if [[ ! -f "$1/fire.html" || ! -d "$here/node_modules/puppeteer-core" ]]; then
  echo "SKIPPED: the page or puppeteer-core is missing (the web_page_build and web_packages tests make them)"
  exit 77
fi
command -v chromium >/dev/null || { echo "SKIPPED: no chromium (script/bootstrap web installs it)"; exit 77; }
exec node "$here/browser_test.mjs" "$@"
