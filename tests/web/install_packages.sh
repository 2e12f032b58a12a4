#!/usr/bin/env bash
# Installs the browser test's npm packages as the lock file pins them, unless
# they are installed already. Where the registry cannot be reached (no
# network, or a certificate store that does not know the network's proxy)
# the browser test is skipped (status 77); under CI (CI=true) that fails.
set -euo pipefail
cd "$(dirname "$0")"
installed=node_modules/.package-lock.json
if [[ -f "$installed" && "$installed" -nt package-lock.json && -d node_modules/puppeteer-core ]]; then
  exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if npm ci --no-audit --no-fund >"$log" 2>&1; then
  exit 0
fi
cat "$log"
rm -rf node_modules
if [[ "${CI:-}" == true ]]; then
  echo "install_packages: npm could not install the browser test's packages" >&2
  exit 1
fi
echo "SKIPPED: npm could not install the browser test's packages ($(grep -m1 -o 'ERR! code [A-Z_]*' "$log" || echo 'see above'))"
exit 77
