#!/usr/bin/env bash
# The Windows program's own rate under Wine on Xvfb (X depth 24, the 32-bit
# window): five runs of three seconds, started and stopped with clicks; the
# median of the label's values as Windows reports them (a lucky or a
# disturbed run moves the median of five no more than a typical one).
#   wine_rate.sh FIRE-EXE WINDOW-TEXT-EXE DIR      prints: <fps>
# The Wine prefix is DIR/wineprefix, set up as the Wine tests set theirs up.
set -euo pipefail
exe=$1 window_text=$2 prefix_home=$3
# shellcheck source=../tests/lib/xserver.sh
source "$(dirname "$0")/../tests/lib/xserver.sh"
# shellcheck source=../tests/lib/wine_prefix.sh
source "$(dirname "$0")/../tests/lib/wine_prefix.sh"
fail_context="wine bench"
work=$(mktemp -d)
cleanup() { stop_fire; end_wine; xserver_done; rm -rf "$work"; }
trap cleanup EXIT
start_x 24
use_wine_prefix "$prefix_home" "$work" >&2  # its note is not the figure
wine "$exe" >/dev/null 2>&1 &
fire_pid=$!
poll 90 has_window Fire || fail "no fire window"
win=$(window_named Fire)
label() { wine "$window_text" Fire 2>/dev/null | tr -d '\r' | sed -n 's/^Static: \([0-9.]*\) FPS$/\1/p'; }
poll 60 viewable "$win" || fail "the window was not shown"
sleep 1  # let Wine finish drawing the window before the first click
rates=()
for run in 1 2 3 4 5; do
  before=$(label)
  xdotool mousemove --window "$win" 23 134 click 1
  sleep 3
  xdotool mousemove --window "$win" 23 134 click 1
  changed() { local now; now=$(label); [[ -n "$now" && "$now" != "$before" ]]; }
  poll 30 changed || fail "no rate after run $run"
  rates+=("$(label)")
done
printf '%s\n' "${rates[@]}" | sort -g | sed -n 3p
