#!/usr/bin/env bash
# The real program on a real X server (Xvfb) at one X depth, driven as a person
# would: xdotool clicks and keys, ImageMagick screenshots, OCR for the rate.
#   window_test.sh BUILD-DIR SHOT-DIR X-DEPTH FORMAT [noshm]
# FORMAT is the pixel format the window must run (16 or 32; at X depths 24
# and 30 the server stores 32 bits a pixel), or "message" for the depth message.
# noshm runs a server without MIT-SHM, so the pictures go by XPutImage.
# Every wait polls with a generous bound; nothing relies on a fixed sleep.
set -euo pipefail
build=$1 shots=$2 depth=$3 format=$4 shm=${5:-shm}
fire=$build/fire
helpers=$build/tests/x11

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool import convert tesseract

fail_context="X depth $depth, $format, $shm"
[[ $shm == noshm ]] && xvfb_options=(-extension MIT-SHM)

start_x "$depth"

"$fire" >"$work/fire.out" 2>"$work/fire.err" &
fire_pid=$!


if [[ "$format" == message ]]; then
  poll 60 has_window "Invalid Colormode" ||
    fail "no message box (the program $(running && echo runs || echo ended)): $(cat "$work/fire.err")"
  box=$(window_named "Invalid Colormode")
  has_window Fire && fail "a fire window opened at depth $depth"
  message_drawn() {
    import -window "$box" "$work/box.png" 2>/dev/null || return 1
    convert "$work/box.png" -resize 300% -colorspace gray "$work/box-big.png"
    tesseract "$work/box-big.png" - --psm 6 2>/dev/null | grep -q "minimum of 16-bit color"
  }
  poll 60 message_drawn || fail "the message text is not readable"
  import -window "$box" "$shots/message-depth$depth.png"
  # Return presses the OK button, which has the focus.
  xdotool windowfocus --sync "$box" key Return
  finish
  echo "depth $depth: message box shown, program ended with status 0"
  exit 0
fi

poll 60 has_window Fire || fail "no fire window: $(cat "$work/fire.err")"
has_window "Invalid Colormode" && fail "a message box appeared"
win=$(window_named Fire)
# The program's own class, for taskbars, window rules and its desktop entry.
[[ "$(xprop -id "$win" WM_CLASS)" == 'WM_CLASS(STRING) = "fire", "Fire"' ]] ||
  fail "window class: $(xprop -id "$win" WM_CLASS)"
# Its icon, at each size of the installed artwork, for title bars and taskbars.
icons=$(xprop -len 10000000 -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ' || true)
[[ $icons == "Icon (48 x 48) Icon (128 x 128) Icon (256 x 256) " ]] || fail "window icons: '$icons'"
# Clicks land only once the window is on the screen with its button drawn.
button_drawn() {
  xwininfo -id "$win" 2>/dev/null | grep -q IsViewable || return 1
  import -window "$win" "$work/ready.png" 2>/dev/null || return 1
  local darkest
  darkest=$(convert "$work/ready.png" -crop 41x17+0+104 +repage -colorspace gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.3) }'
}
poll 60 button_drawn || fail "the window was not drawn"

label_reads_rate() {
  import -window "$win" "$work/label.png" 2>/dev/null || return 1
  local width
  width=$(identify -format '%w' "$work/label.png")  # the window widens for a long rate
  reads_rate "$work/label.png" "$((width - 48))x17+48+104" '#c0c0c0'
}
fire_shown() {
  import -window "$win" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "$(picture_crop)" +repage txt:- | "$helpers/picture_check" "$format" >"$work/check.txt" 2>&1
}
shoot_picture() { import -window "$win" -crop "$(picture_crop)" "$1" 2>/dev/null; }

click_button() { press_button; }

start_stop_and_read_rate
cp "$work/shot.png" "$shots/fire-$format-depth$depth-$shm.png"
import -window "$win" "$shots/fire-stopped-$format-depth$depth-$shm.png"

# The keyboard alone: the focused button takes Space and Enter alike.
xdotool windowfocus --sync "$win"
keyboard_runs poll 10 label_reads_rate

# A desktop's "not responding" check: the window answers a ping at rest and
# while the fire runs, within the second a window manager allows.
"$helpers/ping_window" "$win" 1 || fail "no answer to a ping at rest"
click_button
poll 30 picture_moves || fail "the fire did not start again"
"$helpers/ping_window" "$win" 1 || fail "no answer to a ping while the fire runs"
click_button

"$helpers/close_window" "$win"
finish
echo "depth $depth, $format-bit window, $shm: fire shown, rate written, keyboard runs, program ended with status 0"
