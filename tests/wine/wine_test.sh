#!/usr/bin/env bash
# The Windows build under Wine on Xvfb, driven as a person would: xdotool
# clicks and keys, screenshots, OCR for the texts.
#   wine_test.sh FIRE-EXE HOST-BUILD-DIR SHOT-DIR X-DEPTH FORMAT [DPI [SEPARATOR [NEW-DPI]]]
# FORMAT is the pixel format the window must run (16 or 32: Wine reports 32
# bits a pixel at X depth 24), or "message" for the depth message. DPI sets the
# prefix's LogPixels for the run (96 when not given), SEPARATOR the user's
# decimal separator ("." when not given), which the label must follow;
# NEW-DPI moves the window to a monitor of that DPI at the end.
# One Wine prefix in the build tree and one wineserver for the run keep the
# starts quick (the tests share the prefix, one at a time); every wait polls
# with a bound.
set -euo pipefail
exe=$1 build=$2 shots=$3 depth=$4 format=$5 dpi=${6:-96} separator=${7:-.} new_dpi=${8:-}
helpers=$build/tests/x11
counter_library=$build/tests/libfire_put_counter.so
window_text=$(dirname "$exe")/tests/wine/window_text.exe

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
# shellcheck source=../lib/wine_prefix.sh
source "$(dirname "$0")/../lib/wine_prefix.sh"
need_tools wine wineserver Xvfb xdotool import convert compare tesseract
if [[ ! -f "$exe" || ! -f "$window_text" ]]; then
  echo "SKIPPED: $exe or $window_text is not built (script/test builds them)"
  xserver_done
  exit 77
fi

work=$(mktemp -d)
cover_pid=""
cleanup() {
  stop_fire
  [[ -n "$cover_pid" ]] && kill "$cover_pid" 2>/dev/null || true
  end_wine
  xserver_done
  rm -rf "$work"
}
trap cleanup EXIT

fail_context="wine, setting up"
start_x 24
use_wine_prefix "$build" "$work"
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >"$work/reg.log" 2>&1
}
poll 30 set_dpi || fail "could not set the DPI: $(tail -n 5 "$work/reg.log")"
set_separator() {
  wine reg add 'HKCU\Control Panel\International' /v sDecimal /t REG_SZ /d "$separator" /f >"$work/reg.log" 2>&1
}
poll 30 set_separator || fail "could not set the decimal separator: $(tail -n 5 "$work/reg.log")"
stop_x

fail_context="wine, X depth $depth, $format, $dpi DPI, separator '$separator'"
name=$format-depth$depth-dpi$dpi
start_x "$depth"
head -c 4096 /dev/zero >"$work/counter"
FIRE_PUT_COUNTER=$work/counter LD_PRELOAD=$counter_library wine "$exe" >/dev/null 2>&1 &
fire_pid=$!

# ocr IMAGE CROP: the text in that part of the image, enlarged for tesseract.
ocr() {
  convert "$1" -crop "$2" +repage -resize 400% -colorspace gray "$work/ocr.png"
  tesseract "$work/ocr.png" - --psm 6 2>/dev/null | tr '\n' ' '
}

if [[ "$format" == message ]]; then
  poll 90 has_window "Invalid Colormode" || fail "no message box"
  box=$(window_named "Invalid Colormode")
  has_window Fire && fail "a fire window opened"
  # Wine uses a private colormap at 8 bits: shoot the window itself. The text
  # as Windows reports it must be exact; on the screen it must be readable.
  message_read() {
    wine "$window_text" "Invalid Colormode" 2>/dev/null | tr -d '\r' >"$work/box.txt" || return 1
    grep -qx "Static: This program must run at a minimum of 16-bit color (65535)" "$work/box.txt" || return 1
    import -window "$box" "$work/box.png" 2>/dev/null || return 1
    ocr "$work/box.png" "$(identify -format '%wx%h' "$work/box.png")+0+0" >>"$work/box.txt"
    grep -q "must run at a minimum of 16-bit color" "$work/box.txt"
  }
  poll 60 message_read || fail "the message reads: $(cat "$work/box.txt")"
  # The box's icon is the information icon, not the error icon: nothing
  # failed, the display only has too few colours. Another program's icon
  # cannot be read back, so it is told by its look: window_text draws each of
  # the system's message-box icons on black and on white (where the two
  # agree, the icon is opaque), and the one most like the box's there, in
  # grey levels (Wine maps the colours at 8 bits), must be the information
  # icon.
  read -r icon_x icon_y icon_w icon_h < <(awk '/^Static: $/ { getline; print $3, $4, $5, $6; exit }' "$work/box.txt")
  read -r client_x client_y _ < <(sed -n 's/^Client: //p' "$work/box.txt")
  read -r box_x box_y < <(window_corner "$box")
  [[ -n "$icon_w" && -n "$client_x" && -n "$box_x" ]] || fail "no icon in the message box: $(cat "$work/box.txt")"
  convert "$work/box.png" -crop "${icon_w}x${icon_h}+$((client_x - box_x + icon_x))+$((client_y - box_y + icon_y))" \
    +repage "$work/icon-shown.png"
  for background in 000000 ffffff; do
    mkdir -p "$work/icons-$background"
    folder=$(windows_path "$work/icons-$background") || fail "winepath names no Windows path for $work/icons-$background"
    wine "$window_text" --icons "$folder" "$background" >/dev/null 2>&1 || fail "could not draw the system's icons"
  done
  # The icon's opaque part (where its drawings on black and on white agree),
  # in grey levels: IMAGE to OUT, with the mask of ICON.
  opaque() { convert "$1" "$work/mask-$3.png" -compose multiply -composite -colorspace gray -normalize "$2"; }
  nearest="" nearest_distance=""
  for icon in information error warning question; do
    on_black=$work/icons-000000/$icon.bmp
    convert "$on_black" "$work/icons-ffffff/$icon.bmp" -compose difference -composite -colorspace gray \
      -threshold 0 -negate "$work/mask-$icon.png"
    opaque "$work/icon-shown.png" "$work/shown-$icon.png" "$icon"
    opaque "$on_black" "$work/drawn-$icon.png" "$icon"
    distance=$(compare -metric RMSE "$work/shown-$icon.png" "$work/drawn-$icon.png" null: 2>&1 |
               sed 's/.*(\(.*\))/\1/' || true)
    if [[ -z "$nearest" ]] || awk -v a="$distance" -v b="$nearest_distance" 'BEGIN { exit !(a < b) }'; then
      nearest=$icon nearest_distance=$distance
    fi
  done
  [[ "$nearest" == information ]] || fail "the message box shows the $nearest icon, not the information icon"
  import -window "$box" "$shots/wine-message-depth$depth.png"
  "$helpers/close_window" "$box"
  finish 60
  echo "$fail_context: message box shown and read, program ended with status 0"
  exit 0
fi

poll 90 has_window Fire || fail "no fire window"
has_window "Invalid Colormode" && fail "a message box appeared"
win=$(window_named Fire)

# The layout at this DPI: the picture grows by a whole factor, the rest by the
# display's own; at 96 DPI the client is exactly 104 x 121. Where the client
# grew more than the picture, the picture stands in its middle.
scaled() { echo $(( ($1 * dpi + 48) / 96 )); }
below() { echo $(( side + $(scaled $(( $1 - 100 ))) )); }
lay_out() {
  k=$(( dpi / 96 ))
  side=$(( 100 * k ))
  client_w=$(scaled 104); (( client_w < $(below 104) )) && client_w=$(below 104)
  client_h=$(below 121)
  picture_x=$(( (client_w - $(below 104)) / 2 ))
  button_x=$(( $(scaled 20) )) button_y=$(( $(below 104) + $(scaled 8) ))
}
lay_out

# The controls' texts as Windows reports them to any program (WM_GETTEXT).
texts() { wine "$window_text" Fire 2>/dev/null | tr -d '\r' >"$work/texts.txt"; }
# at CLASS: a control's place in the client area, as Windows reports it.
at() { sed -n "s/^At: $1 //p" "$work/texts.txt"; }

# Wine draws the frame itself: find the client area (fx, fy in the window's
# image) by the black picture, eroded so that thin black text drops out, and
# where Windows says the picture stands in it.
origin() {
  import -window "$win" "$work/window.png" 2>/dev/null || return 1
  local box inner=$(( side - 8 ))
  box=$(convert "$work/window.png" -alpha off -fill white +opaque '#000000' -negate \
    -morphology Erode Square:4 -format '%@' info:)
  [[ "$box" =~ ^${inner}x${inner}\+([0-9]+)\+([0-9]+)$ ]] || return 1
  texts || return 1
  local place; read -ra place <<<"$(at FirePicture)"
  (( ${#place[@]} == 4 )) || return 1
  fx=$((BASH_REMATCH[1] - 4 - place[0])) fy=$((BASH_REMATCH[2] - 4 - place[1]))
}
poll 60 origin || fail "the picture was not drawn"
window_w=$(identify -format %w "$work/window.png") window_h=$(identify -format %h "$work/window.png")
# The frame is as wide on the right and at the bottom as on the left.
(( window_w - 2 * fx == client_w && window_h - fy - fx == client_h )) ||
  fail "client area $((window_w - 2 * fx)) x $((window_h - fy - fx)), not $client_w x $client_h"
[[ "$(at FirePicture)" == "$picture_x 0 $side $side" ]] ||
  fail "the picture at '$(at FirePicture)', not at $picture_x,0 and $side x $side"

# The picture's place in the window's image (px, py), which moves right when
# a long rate widens the window; and that it stands in the middle, as much
# room on its left as on its right beside the design's margin there (to a
# pixel for each of the two halvings, at the start and at the widening).
locate_picture() {
  texts || return 1
  local place client; read -ra place <<<"$(at FirePicture)"; read -ra client <<<"$(sed -n 's/^Client: //p' "$work/texts.txt")"
  (( ${#place[@]} == 4 && ${#client[@]} == 4 )) || return 1
  px=$((fx + place[0])) py=$((fy + place[1]))
  local right=$(( client[2] - place[0] - side - $(scaled 4) ))
  (( place[0] - right <= 2 && right - place[0] <= 2 )) ||
    fail "the picture is not in the middle: $(at FirePicture) in a client ${client[2]} wide"
}
locate_picture

click_button() { xdotool mousemove --window "$win" $((fx + button_x)) $((fy + button_y)) click 1; }
shoot() { import -window "$win" "$1" 2>/dev/null; }
# The picture, brought back to one pixel per fire pixel; sharp means every
# k x k block is one colour.
picture_txt() {
  convert "$1" -crop "${side}x${side}+$px+$py" +repage "$work/picture.png"
  if (( k > 1 )); then
    [[ "$(convert "$work/picture.png" -sample "$((100 / k))%" -sample "$((100 * k))%" miff:- |
          compare -metric AE - "$work/picture.png" null: 2>&1)" == 0 ]] || { echo "the picture is not sharp"; return 1; }
  fi
  convert "$work/picture.png" -sample 100x100 txt:-
}
fire_shown() {
  shoot "$work/shot.png" || return 1
  picture_txt "$work/shot.png" | "$helpers/picture_check" "$format" >"$work/check.txt" 2>&1
}
shoot_picture() { shoot "$1"; }
button_reads() { texts && grep -qx "Button: $1" "$work/texts.txt"; }
rate=""
label_rate() {
  texts || return 1
  rate=$(sed -n "s/^Static: \([0-9]*\\$separator[0-9][0-9]\) FPS\$/\1/p" "$work/texts.txt" | tr "$separator" .)
  [[ -n "$rate" && "$rate" != "$1" ]]  # a rate, and not the one before
}
# What a person reads: the label on the screen, by OCR.
label_drawn() {
  shoot "$work/label.png" || return 1
  # To the window's right edge: the label may have widened the window.
  local x=$((fx + $(scaled 48))) width
  width=$(( $(identify -format %w "$work/label.png") - x - fx ))
  reads_rate "$work/label.png" "${width}x$(scaled 17)+$x+$((fy + $(below 104)))" white
}
images_shown() { od -An -tu8 -N16 "$work/counter" | awk '{ print $1 + $2 }'; }
# label_read_on_screen WHERE: OCR reads the label's rate. Small text defeats
# OCR on some numbers (one rendering in a few dozen at 96 DPI), and a second
# look at the same number reads it the same, so a misread gets a short fresh
# run and a fresh number; the rate is checked exactly through WM_GETTEXT.
label_read_on_screen() {
  local attempt
  for attempt in 1 2 3 4 5; do
    poll 10 label_drawn && return 0
    cp "$work/label.png" "$shots/wine-label-unread-$name-$attempt.png"
    click_button
    poll 60 fire_shown || fail "no fire in the picture: $(cat "$work/check.txt")"
    click_button
    poll 30 label_rate "$rate" || fail "the label reads: $(cat "$work/texts.txt")"
  done
  fail "the label's rate cannot be read $1"
}

poll 30 button_reads Start || fail "the controls read: $(cat "$work/texts.txt")"
grep -qx "Static: 0 FPS" "$work/texts.txt" || fail "the label reads: $(cat "$work/texts.txt")"
# The window as Windows reports it to any program: its client area where and
# as large as the window asks, a caption with its system menu, a fixed frame
# without minimise and maximise boxes, and a button on the taskbar (no tool
# window).
client=$(sed -n 's/^Client: //p' "$work/texts.txt")
[[ $client == "$(scaled 105) $(scaled 103) $client_w $client_h" ]] ||
  fail "client area at '$client', not at $(scaled 105),$(scaled 103) and $client_w x $client_h"
style=$(sed -n 's/^Style: //p' "$work/texts.txt") exstyle=$(sed -n 's/^ExStyle: //p' "$work/texts.txt")
for bit in 0x00C00000:caption 0x00080000:system-menu; do
  (( (style & ${bit%%:*}) == ${bit%%:*} )) || fail "no ${bit#*:} (style $style)"
done
for bit in 0x00040000:sizing-frame 0x00020000:minimise-box 0x00010000:maximise-box; do
  (( (style & ${bit%%:*}) == 0 )) || fail "a ${bit#*:} (style $style)"
done
(( (exstyle & 0x80) == 0 )) || fail "a tool window, off the taskbar (extended style $exstyle)"

# A run with the mouse: the caption goes Start, Stop, Start; the rate agrees
# with the frames that reached the X server in the run's time.
click_button
started=$(date +%s.%N)
shown_before=$(images_shown)
poll 60 fire_shown || fail "no fire in the picture: $(cat "$work/check.txt")"
poll 30 button_reads Stop || fail "the button reads '$(cat "$work/texts.txt")' during a run"
until awk -v s="$started" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - s >= 3) }'; do sleep 0.1; done
click_button
stopped=$(date +%s.%N)
poll 30 picture_still || fail "Stop did not stop the fire"
shown=$(( $(images_shown) - shown_before ))
poll 30 label_rate "" || fail "the label reads: $(cat "$work/texts.txt")"
poll 30 button_reads Start || fail "the button reads '$(cat "$work/texts.txt")' after a run"
# frames / rate is the run's length as the program measured it: within the
# time between the clicks, less at most what a click takes to arrive.
awk -v f="$shown" -v r="$rate" -v s="$started" -v e="$stopped" 'BEGIN {
  inside = f / r; outside = e - s
  printf "run: %d images shown, label %.2f FPS: %.2f s inside, %.2f s between the clicks\n", f, r, inside, outside
  exit !(r > 0 && inside >= outside - 0.7 && inside <= outside + 0.3) }' ||
  fail "the label's rate does not agree with the frames shown"
cp "$work/shot.png" "$shots/wine-fire-$name.png"
# Where the widened window has the picture now: a misread label's fresh run
# looks at it there.
locate_picture
label_read_on_screen "on the screen"
client_after_run=$(sed -n 's/^Client: //p' "$work/texts.txt")
shoot "$shots/wine-stopped-$name.png"

# Covered by another window and uncovered: the picture comes back.
read -r root_x root_y < <(window_corner "$win")
"$helpers/cover_window" $((root_x + px)) $((root_y + py)) "$side" "$side" >"$work/cover.txt" &
cover_pid=$!
poll 30 grep -q covered "$work/cover.txt" || fail "could not cover the window"
kill "$cover_pid"; wait "$cover_pid" 2>/dev/null || true; cover_pid=""
poll 30 fire_shown || fail "the picture was not repainted after being covered: $(cat "$work/check.txt")"

# Minimised for most of a run, as from the taskbar: nothing is drawn and the
# processor rests while minimised, and the rate is a visible run's.
if [[ $dpi == 96 && -z $new_dpi && $separator == . ]]; then
  visible_rate=$rate
  # The processor time of the program's own process (the largest of the
  # prefix's fire.exe processes: the loader's uses next to none).
  cpu_seconds() {
    local p
    for p in $(prefix_pids 'fire\.exe'); do
      awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$p/stat" 2>/dev/null
    done | sort -g | tail -n 1
  }
  click_button
  poll 30 picture_moves || fail "the fire did not start for the minimised run"
  sleep 0.5
  wine "$window_text" --show minimise Fire >/dev/null 2>&1 || fail "could not minimise the window"
  sleep 0.5
  t0=$(date +%s.%N) p0=$(images_shown) c0=$(cpu_seconds)
  sleep 4
  t1=$(date +%s.%N) p1=$(images_shown) c1=$(cpu_seconds)
  wine "$window_text" --show restore Fire >/dev/null 2>&1 || fail "could not restore the window"
  poll 30 picture_moves || fail "the run did not go on once restored"
  click_button
  poll 30 label_rate "$rate" || fail "no new rate after the minimised run: $(cat "$work/texts.txt")"
  used=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / (e - s) }')
  echo "minimised: $((p1 - p0)) images shown, $used of a core; the run's label $rate FPS, a visible run's $visible_rate"
  (( p1 - p0 <= 2 )) || fail "$((p1 - p0)) images shown while minimised"
  awk -v u="$used" 'BEGIN { exit !(u < 0.1) }' || fail "the minimised run used $used of a core"
  awk -v a="$rate" -v b="$visible_rate" 'BEGIN { exit !(a <= 1.3 * b && b <= 1.3 * a) }' ||
    fail "the minimised run's rate $rate FPS is not within 1.3x of a visible run's $visible_rate"
fi

# The keyboard alone: the button has the focus; Space and Enter press it.
xdotool windowfocus --sync "$win" 2>/dev/null || true
new_rate() { poll 30 label_rate "$rate"; }  # a rate other than the one before
keyboard_runs new_rate
# The window keeps the size the first rate gave it: the later rates fit.
texts
[[ "$(sed -n 's/^Client: //p' "$work/texts.txt")" == "$client_after_run" ]] ||
  fail "the window changed its size between runs: '$client_after_run', then '$(sed -n 's/^Client: //p' "$work/texts.txt")'"

if [[ -n "$new_dpi" ]]; then
  # Moved to a monitor of another DPI, as Windows tells a per-monitor aware
  # program: the layout of that DPI in place of a stretched bitmap, a sharp
  # picture at its new factor, the texts in the new size.
  wine "$window_text" --dpi-changed "$dpi" "$new_dpi" Fire >/dev/null 2>&1 || fail "could not send the DPI change"
  dpi=$new_dpi
  fail_context="$fail_context, moved to $dpi DPI"
  lay_out
  rescaled() {
    texts || return 1
    local client; read -ra client <<<"$(sed -n 's/^Client: //p' "$work/texts.txt")"
    [[ "${client[3]}" == "$client_h" && "$(at Button)" == "0 $(below 104) $(scaled 41) $(scaled 17)" ]]
  }
  poll 30 rescaled || fail "not laid out for $dpi DPI: $(grep 'At:\|Client:' "$work/texts.txt" | tr '\n' ' ')"
  read -ra place <<<"$(at FirePicture)"
  (( place[2] == side && place[3] == side )) || fail "the picture is $(at FirePicture) at $dpi DPI"
  locate_picture
  label_read_on_screen "at $dpi DPI"
  click_button
  poll 60 fire_shown || fail "no sharp fire at $dpi DPI: $(cat "$work/check.txt")"
  shoot "$shots/wine-moved-$name-to$dpi.png"
  click_button
  poll 30 picture_still || fail "Stop did not stop the fire at $dpi DPI"
fi

# Closed while the fire runs: the program ends at once, with status 0.
click_button
poll 30 picture_moves || fail "the fire did not start again"
"$helpers/close_window" "$win"
finish 60
echo "$fail_context: runs by mouse and keyboard, exact rate, repaint, close while running; status 0"
