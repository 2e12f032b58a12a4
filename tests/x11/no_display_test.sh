#!/usr/bin/env bash
# The program started with no display: status 1, nothing on stdout, and on
# stderr exactly the one line that tells the user what to do.
#   no_display_test.sh FIRE
set -euo pipefail
fire=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
env -u DISPLAY "$fire" >"$out" 2>"$err" </dev/null || status=$?
expected='fire: cannot open the X display "". Run it from a desktop session, or set DISPLAY to a running X server (for example DISPLAY=:0).'
fail=0
[[ $status -eq 1 ]] || { echo "FAIL: status $status, not 1"; fail=1; }
[[ ! -s "$out" ]] || { echo "FAIL: it wrote to stdout:"; cat "$out"; fail=1; }
if [[ "$(cat "$err")" != "$expected" ]]; then
  echo "FAIL: stderr is not the message:"
  cat "$err"
  fail=1
fi
exit "$fail"
