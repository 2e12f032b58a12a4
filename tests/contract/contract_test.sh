#!/usr/bin/env bash
# The platform contract's table on one backend, and the two ends of the
# program (EndProgram from inside the pump, and from inside the event loop),
# each ended by a press of the window's focused button, Space, as a user's.
#   contract_test.sh scripted|fltk|win32 HOST-PROGRAM BUILD-DIR
# fltk runs on a private Xvfb, win32 under Wine on one.
set -euo pipefail
backend=$1 host=$2 build=$3
here=$(dirname "$0")
# shellcheck source=../lib/xserver.sh
source "$here/../lib/xserver.sh"
fail_context="contract, $backend"
run=()
case "$backend" in
  scripted) ;;
  fltk) need_tools Xvfb xdotool ;;
  win32)
    # shellcheck source=../lib/wine_prefix.sh
    source "$here/../lib/wine_prefix.sh"
    need_tools wine wineserver Xvfb xdotool
    run=(wine) ;;
  *) fail "no such backend: $backend" ;;
esac
work=$(mktemp -d)
cleanup() {
  stop_fire
  [[ "$backend" == win32 ]] && end_wine
  xserver_done
  rm -rf "$work"
}
trap cleanup EXIT
if [[ "$backend" != scripted ]]; then
  start_x 24
  [[ "$backend" == win32 ]] && use_wine_prefix "$build" "$work"
fi

status=0
"${run[@]}" "$host" table >"$work/table.txt" 2>&1 || status=$?
tr -d '\r' <"$work/table.txt"
grep -q '^contract: [0-9]* passed, 0 failed' "$work/table.txt" || fail "the table failed (status $status)"
[[ $status -eq 0 ]] || fail "the table ended with status $status"

# end MODE STATUS: the program waits for a press of End, which ends it with STATUS.
end() {
  local mode=$1 want=$2 got=0
  "${run[@]}" "$host" "$mode" >"$work/$mode.txt" 2>&1 &
  fire_pid=$!
  if [[ "$backend" != scripted ]]; then
    poll 60 grep -q "waiting for a press" "$work/$mode.txt" || fail "$mode: the program did not start: $(cat "$work/$mode.txt")"
    poll 60 has_window Contract || fail "$mode: no window"
    local win
    win=$(window_named Contract)
    poll 30 viewable "$win" || fail "$mode: the window was not shown"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    # Until the program takes the press (a first key may come before the window has the focus).
    poll 30 sh -c "xdotool key --window $win space 2>/dev/null; sleep 0.3; ! kill -0 $fire_pid 2>/dev/null" ||
      fail "$mode: the press did not end the program"
  fi
  wait "$fire_pid" || got=$?
  fire_pid=""
  [[ $got -eq $want ]] || fail "$mode: ended with status $got, not $want: $(tr -d '\r' <"$work/$mode.txt")"
  echo "ok: $mode: ended with $want"
}
end end-in-pump 3
end end-in-loop 4
echo "contract, $backend: every case holds"
