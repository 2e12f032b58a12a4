#!/usr/bin/env bash
# The window on a 192-dpi desktop (Xft.dpi, as GNOME and KDE set it): the
# controls and text twice their size, the picture at twice its size with
# every fire pixel a sharp 2 x 2 square of a palette colour.
#   hidpi_test.sh BUILD-DIR SHOT-DIR
set -euo pipefail
build=$1 shots=$2
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool xprop xwininfo import convert compare
fail_context="192 dpi"
start_x 24
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
start_fire --stderr "$work/err" "$build/fire"
size=$(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[[ $size == 208x242 ]] || fail "the window is $size, not 208x242 (104 x 121 at twice the scale)"
# The button, twice its size under the twice-sized picture.
press_button 2
shoot() { import -window "$win" -crop "$(picture_crop 2)" +repage "$1" 2>/dev/null; }
lit() {
  shoot "$work/picture.png" || return 1
  convert "$work/picture.png" -sample 50% txt:- | "$build/tests/x11/picture_check" 32 >"$work/check.txt"
}
poll 60 lit || fail "no fire in the picture: $(cat "$work/check.txt")"
press_button 2  # Stop
poll 30 fire_still 2 || fail "Stop did not stop the fire"
shoot "$work/picture.png" || fail "no screenshot"
cp "$work/picture.png" "$shots/fire-192dpi.png"
# Sharp: sampling every other pixel and doubling it again gives the same image.
convert "$work/picture.png" -sample 50% -sample 200% "$work/again.png"
differ=$(compare -metric AE "$work/picture.png" "$work/again.png" null: 2>&1 || true)
[[ $differ == 0 ]] || fail "the picture is not made of 2 x 2 squares ($differ pixels differ)"
convert "$work/picture.png" -sample 50% txt:- | "$build/tests/x11/picture_check" 32 >"$work/check.txt" ||
  fail "the picture's colours: $(cat "$work/check.txt")"
xdotool key --window "$win" ctrl+q 2>/dev/null || true
finish 10
echo "192 dpi: window 208x242, the picture sharp at twice its size, $(cat "$work/check.txt")"
