#!/usr/bin/env bash
# The X server goes away while the fire runs: the program must end by itself,
# with a clear message on stderr and a non-zero status, neither hanging nor
# crashing.   lost_display_test.sh BUILD-DIR
set -euo pipefail
build=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid="" fire_pid=""
cleanup() {
  [[ -n "$fire_pid" ]] && kill -9 "$fire_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
poll() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@"; do (( SECONDS < deadline )) || return 1; sleep 0.1; done
}
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
poll 60 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
"$build/fire" 2>"$work/err" &
fire_pid=$!
has_fire() { [[ -n "$(xdotool search --name '^Fire$' 2>/dev/null | head -n 1 || true)" ]]; }
poll 60 has_fire || fail "no fire window"
sleep 0.5
win=$(xdotool search --name '^Fire$' | head -n 1)
xdotool mousemove --window "$win" 20 112 click 1  # Start: the loop is running
sleep 0.5
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
not_running() { ! kill -0 "$fire_pid" 2>/dev/null; }
poll 30 not_running || fail "the program hangs without its display"
status=0
wait "$fire_pid" || status=$?
fire_pid=""
(( status == 1 )) || fail "status $status (a crash is 128 and more), stderr: $(cat "$work/err")"
grep -q "lost the connection to the X display" "$work/err" || fail "no clear message: $(cat "$work/err")"
echo "display lost: the program ended with status 1 and said why"
