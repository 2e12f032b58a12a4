#!/usr/bin/env bash
# The X server goes away while the fire runs: the program must end by itself,
# with a clear message on stderr and a non-zero status, neither hanging nor
# crashing.   lost_display_test.sh BUILD-DIR
set -euo pipefail
build=$1
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool xwininfo import compare
start_x 24
start_fire --stderr "$work/err" "$build/fire"
press_button  # Start
poll 30 fire_runs || fail "the fire did not start: $(cat "$work/err")"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""  # gone: the program must notice
poll 30 not_running || fail "the program hangs without its display"
status=0
wait "$fire_pid" || status=$?
fire_pid=""
(( status == 1 )) || fail "status $status (a crash is 128 and more), stderr: $(cat "$work/err")"
grep -q "lost the connection to the X display" "$work/err" || fail "no clear message: $(cat "$work/err")"
echo "display lost: the program ended with status 1 and said why"
