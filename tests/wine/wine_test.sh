#!/usr/bin/env bash
# The Windows build under Wine on Xvfb at depths 8, 16 and 24, driven as a
# person would: xdotool clicks, screenshots, OCR for the rate label.
#   wine_test.sh FIRE-EXE HOST-BUILD-DIR SHOT-DIR
# One Wine prefix in the build tree and one wineserver for the whole run keep
# the starts quick; every wait polls with a bound.
set -euo pipefail
exe=$1 build=$2 shots=$3
helpers=$build/tests/x11

for tool in wine wineserver Xvfb xdotool import convert tesseract; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (script/bootstrap test installs it)"
    exit 77
  fi
done
if [[ ! -f "$exe" ]]; then
  echo "SKIPPED: $exe is not built (script/test builds it)"
  exit 77
fi

export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
work=$(mktemp -d)
cleanup() {
  stop_fire
  wineserver -k 2>/dev/null || true
  xserver_done
  rm -rf "$work"
}
trap cleanup EXIT


fail_context="wine, setting up"
start_x 24
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "creating the Wine prefix (once per build tree)"
  wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$work/wineboot.log")"
  wineserver -w  # the prefix is complete once its first server has gone
  # No window manager here: unmanaged windows close without Wine's wait for one.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$work/reg.log" 2>&1 ||
    fail "could not set up the Wine prefix: $(tail -n 5 "$work/reg.log")"
  wineserver -w
fi
wineserver -p 300
stop_x

for depth in 8 16 24; do
  fail_context="wine, depth $depth"
  start_x "$depth"
  wine "$exe" >/dev/null 2>&1 &
  fire_pid=$!
  if (( depth < 16 )); then
    poll 90 has_window "Invalid Colormode" || fail "no message box"
    box=$(window_named "Invalid Colormode")
    has_window Fire && fail "a fire window opened"
    # Wine uses a private colormap at 8 bits: shoot the window itself.
    import -window "$box" "$shots/wine-message-depth$depth.png"
    "$helpers/close_window" "$box"
    finish 60
    echo "depth $depth: message box shown, program ended with status 0"
    stop_x
    continue
  fi

  poll 90 has_window Fire || fail "no fire window"
  has_window "Invalid Colormode" && fail "a message box appeared"
  win=$(window_named Fire)
  # Wine draws the frame itself: find the client area by the black picture
  # (100 x 100 at the client's origin), eroded so thin black text drops out.
  origin() {
    import -window "$win" "$work/window.png" 2>/dev/null || return 1
    local box
    box=$(convert "$work/window.png" -alpha off -fill white +opaque '#000000' -negate \
      -morphology Erode Square:4 -format '%@' info:)
    [[ "$box" =~ ^92x92\+([0-9]+)\+([0-9]+)$ ]] || return 1
    ox=$((BASH_REMATCH[1] - 4)) oy=$((BASH_REMATCH[2] - 4))
  }
  poll 60 origin || fail "the picture was not drawn"
  click_button() { xdotool mousemove --window "$win" $((ox + 20)) $((oy + 112)) click 1; }
  fire_shown() {
    import -window "$win" "$work/shot.png" 2>/dev/null || return 1
    convert "$work/shot.png" -crop "100x100+$ox+$oy" +repage txt:- |
      "$helpers/picture_check" "$depth" >"$work/check.txt" 2>&1
  }
  label_reads_rate() {
    import -window "$win" "$work/label.png" 2>/dev/null || return 1
    # To the window's right edge: the frame Wine draws is not the same width on both sides.
    local width=$(( $(identify -format %w "$work/label.png") - ox - 48 ))
    reads_rate "$work/label.png" "${width}x17+$((ox + 48))+$((oy + 104))" white
  }
  start_stop_and_read_rate
  import -window "$win" "$shots/wine-fire-depth$depth.png"
  "$helpers/close_window" "$win"
  finish 60
  echo "depth $depth: fire shown, rate written, program ended with status 0"
  stop_x
done
