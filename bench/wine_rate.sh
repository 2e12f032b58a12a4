#!/usr/bin/env bash
# The Windows program's own rate under Wine on Xvfb (X depth 24, the 32-bit
# window): three runs of three seconds, started and stopped with clicks; the
# label's value as Windows reports it, best of the runs.
#   wine_rate.sh FIRE-EXE WINDOW-TEXT-EXE PREFIX-DIR      prints: <fps>
set -euo pipefail
exe=$1 window_text=$2
export WINEPREFIX=$3 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck source=../tests/lib/xserver.sh
source "$(dirname "$0")/../tests/lib/xserver.sh"
fail_context="wine bench"
cleanup() { stop_fire; wineserver -k 2>/dev/null || true; xserver_done; }
trap cleanup EXIT
start_x 24
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
  wineserver -w
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
fi
wineserver -p 60
wine "$exe" >/dev/null 2>&1 &
fire_pid=$!
poll 90 has_window Fire || fail "no fire window"
win=$(window_named Fire)
label() { wine "$window_text" Fire 2>/dev/null | tr -d '\r' | sed -n 's/^Static: \([0-9.]*\) FPS$/\1/p'; }
poll 60 sh -c "xwininfo -id $win | grep -q IsViewable" || fail "the window was not shown"
sleep 1  # let Wine finish drawing the window before the first click
best=0
for run in 1 2 3; do
  before=$(label)
  xdotool mousemove --window "$win" 23 134 click 1
  sleep 3
  xdotool mousemove --window "$win" 23 134 click 1
  changed() { local now; now=$(label); [[ -n "$now" && "$now" != "$before" ]]; }
  poll 30 changed || fail "no rate after run $run"
  best=$(label | awk -v b="$best" '{ print ($1 > b ? $1 : b) }')
done
echo "$best"
