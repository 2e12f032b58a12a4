#!/usr/bin/env bash
# The program on a Wayland desktop as its user meets it, on a headless sway
# without XWayland: a native window named as its desktop entry is, chosen
# over X11 where both are there, a run whose rate is the compositor's own
# count of the frames it took, every fire pixel an exact square at scale 2,
# the window closed by the compositor, and the compositor gone.
#   sway_test.sh BUILD-DIR WAYLAND   (WAYLAND: "on" when the build has it)
set -euo pipefail
build=$1
fire=$build/fire
counter=$build/tests/libfire_release_counter.so
here=$(dirname "$0")
readonly app_id=org.firedemo.fire

if [[ ${2:-} != on ]]; then
  echo "SKIPPED: this build's toolkit has no Wayland (FLTK 1.4, on Debian 13, has it)"
  exit 77
fi
# shellcheck source=../lib/xserver.sh
source "$here/../lib/xserver.sh"
# shellcheck source=../lib/wayland.sh
source "$here/../lib/wayland.sh"
x_test sway swaymsg grim wtype python3 convert compare tesseract Xvfb xdotool
tidy() { sway_done; }

# open_fire [ENV...]: the program on the compositor, its stderr kept.
open_fire() {
  env "$@" "$fire" 2>"$work/fire.err" &
  fire_pid=$!
  poll 30 has_fire_node || fail "no window on the compositor (the program $(running && echo runs || echo ended): $(head -c 300 "$work/fire.err"))"
  poll 10 picture_drawn || fail "the window's picture was not drawn"
}
# The picture is there: black, where the grey of the window would be without it.
picture_drawn() {
  shoot "$work/first.png" "$(picture_part)" 2>/dev/null || return 1
  [[ $(convert "$work/first.png" -format '%[fx:maxima]' info:) == 0 ]]
}
quiet() { [[ ! -s "$work/fire.err" ]] || fail "the program wrote: $(head -n 3 "$work/fire.err")"; }
label_rate() {
  shoot "$work/label.png" "$(client_part "$(( $(fire_node | awk '{ print $5 }') - 48 ))x17+48+104")" 2>/dev/null || return 1
  reads_rate "$work/label.png" "$(identify -format '%wx%h+0+0' "$work/label.png")" '#c0c0c0' >"$work/label.txt" || return 1
  sed -n 's/^label: \([0-9]*\)[.,]\([0-9][0-9]\)FPS$/\1.\2/p' "$work/label.txt"
}
released() { od -An -t u8 -N 8 "$work/count" | tr -d ' '; }
# stopped_rate: after a Stop, the rate the label reads once the run is still.
stopped_rate() {
  poll 20 picture_still || fail "Space did not stop the run"
  poll 20 label_rate >/dev/null || fail "the label does not read as a rate: $(cat "$work/label.txt" 2>/dev/null)"
  label_rate
}
now() { date +%s.%N; }
# per_second FROM TO START END: what a count grew by, a second.
per_second() { awk -v a="$1" -v b="$2" -v s="$3" -v e="$4" 'BEGIN { printf "%.3f", (b - a) / (e - s) }'; }

# -- native: no X display at all; the toplevel is the program's own, named as
# its desktop entry, and nothing is said as it starts.
fail_context="native"
start_sway 1
open_fire -u DISPLAY
read -r shell id _ <<<"$(fire_node)"
[[ $shell == xdg_shell ]] || fail "the window's shell is $shell, not xdg_shell"
[[ $id == "$app_id" ]] || fail "the window's app_id is $id, not $app_id"
quiet
echo "ok: native: an xdg_shell toplevel with app_id $id"

# -- the rate: a run's label against the buffers the compositor took back,
# counted from outside the program's code; Space starts and stops, as on X11.
fail_context="rate"
kill "$fire_pid"; wait "$fire_pid" 2>/dev/null || true; fire_pid=""
head -c 4096 /dev/zero >"$work/count"
open_fire -u DISPLAY FIRE_RELEASE_COUNTER="$work/count" LD_PRELOAD="$counter"
# The run's own span as seen from outside: from the moment each key is sent
# (the press returns then); the way to the program is the same at both ends.
c1=$(released)
press space
t1=$(now)
poll 20 picture_moves || fail "Space did not start a run"
sleep 3
press space
t2=$(now)
rate=$(stopped_rate)
c2=$(released)
outside=$(per_second "$c1" "$c2" "$t1" "$t2")
awk -v r="$rate" -v o="$outside" 'BEGIN { exit !(o > 0 && r / o >= 0.9 && r / o <= 1.1) }' ||
  fail "the label says $rate FPS; the compositor took $outside frames a second"
quiet
echo "ok: rate: the label's $rate FPS against the compositor's $outside"

# -- out of sight: a run whose window goes to another workspace for half of
# its time computes nothing meanwhile (under a tenth of a core), and its
# label is the frames the compositor took over the time the window was seen
# (within 1.3x: the program notices the hiding a moment late).
fail_context="hidden"
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$fire_pid/stat"; }
r0=$(released)
press space
s0=$(now)
poll 20 picture_moves || fail "Space did not start a run"
sleep 1.5
swaymsg workspace 2 >/dev/null
h0=$(now)
sleep 0.5  # the program sees that its frames go unanswered
c1=$(cpu_seconds) t1=$(now)
sleep 2.5
c2=$(cpu_seconds) t2=$(now)
swaymsg workspace 1 >/dev/null
h1=$(now)
sleep 1.5
press space
s1=$(now)
hidden_rate=$(stopped_rate)
r1=$(released)
cores=$(per_second "$c1" "$c2" "$t1" "$t2")
awk -v c="$cores" 'BEGIN { exit !(c < 0.1) }' || fail "out of sight, the program used $cores of a core"
seen=$(awk -v a="$r0" -v b="$r1" -v s0="$s0" -v s1="$s1" -v h0="$h0" -v h1="$h1" \
  'BEGIN { printf "%.2f", (b - a) / ((s1 - s0) - (h1 - h0)) }')
awk -v r="$hidden_rate" -v v="$seen" 'BEGIN { exit !(v > 0 && r / v <= 1.3 && v / r <= 1.3) }' ||
  fail "the half-hidden run says $hidden_rate FPS; the compositor took $seen a second of the time it was seen"
quiet
echo "ok: hidden: $cores of a core out of sight; $hidden_rate FPS against the compositor's $seen while seen"

# -- the keyboard alone, and no files: under a fresh HOME, traced, Enter starts
# a run and Space stops it (the focus box drawn), and Ctrl+Q ends the program
# as a close does; HOME stays empty and the toolkit's preference files are never opened.
fail_context="no files"
kill "$fire_pid"; wait "$fire_pid" 2>/dev/null || true; fire_pid=""
mkdir "$work/home"
open_fire -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  strace -f -qq -e trace=%file -o "$work/trace"
press Return
poll 20 picture_moves || fail "Enter did not start a run"
press space
poll 20 picture_still || fail "Space did not stop the run"
press_ctrl q
finish 20
written=$(find "$work/home" -mindepth 1)
[[ -z "$written" ]] || fail "the program wrote: $written"
looked=$(grep -E 'fltk\.prefs' "$work/trace" || true)
[[ -z "$looked" ]] || fail "the program looked for the toolkit's preference files: $looked"
quiet
echo "ok: no files: Enter, Space, Ctrl+Q; nothing written, no preference file looked for"

# -- a screen reader: on the accessibility bus of a D-Bus session, an AT-SPI
# client finds the window, presses Start and Stop, reads the rate, and is
# told the window active, left (another workspace) and active again. Wayland
# tells no client where windows are: the window is at 0,0 of its own, its
# size the compositor's.
fail_context="screen reader"
if command -v dbus-run-session >/dev/null && [[ -x /usr/libexec/at-spi-bus-launcher ]] &&
   /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  start_keyboard  # headless, the seat has a keyboard only while one is connected
  dbus-run-session -- bash -c '
    env -u DISPLAY "$1" 2>"$2/fire.err" &
    fire=$!
    status=0
    timeout 120 /usr/bin/python3 "$3/screen_reader_client.py" sway >"$2/client.out" || status=$?
    swaymsg -t get_tree >"$2/tree.json"
    kill "$fire" 2>/dev/null
    wait "$fire" 2>/dev/null
    exit "$status"
  ' screen-reader "$fire" "$work" "$here/../x11" || fail "$(cat "$work/client.out")"
  read -r _ _ _ _ width height <<<"$(fire_node "$work/tree.json")"
  grep -qx "window at 0 0 $width $height" "$work/client.out" ||
    fail "the bus has the $(grep '^window at' "$work/client.out"), the compositor a $width x $height window"
  quiet
  echo "ok: screen reader: $(grep -c . "$work/client.out") steps, $(grep '^window at' "$work/client.out")"
  stop_keyboard
  poll 10 bash -c '! swaymsg -t get_tree | grep -q "\"name\": \"Fire\""' || fail "the window stayed"
else
  echo "skipped: screen reader: no D-Bus, AT-SPI or pyatspi here"
fi

# -- closed by the compositor (as its close button or a keyboard shortcut does):
# the program ends with status 0.
fail_context="closed"
open_fire -u DISPLAY
swaymsg "[app_id=\"$app_id\"] kill" >/dev/null
finish 20
quiet
echo "ok: closed by the compositor: status 0"

# -- Wayland chosen where X11 is there too (XWayland's DISPLAY, or any X
# server); FLTK_BACKEND=x11 asks for X11.
fail_context="both"
start_x 24
open_fire
read -r shell _ <<<"$(fire_node)"
[[ $shell == xdg_shell ]] || fail "with DISPLAY set too, the window's shell is $shell"
[[ -z "$(window_named Fire)" ]] || fail "with WAYLAND_DISPLAY set, a window went to the X display"
quiet
kill "$fire_pid"; wait "$fire_pid" 2>/dev/null || true; fire_pid=""
env FLTK_BACKEND=x11 "$fire" 2>"$work/fire.err" &
fire_pid=$!
poll 30 has_window Fire || fail "FLTK_BACKEND=x11 opened no window on the X display"
has_fire_node && fail "FLTK_BACKEND=x11 opened a window on the compositor"
quiet
kill "$fire_pid"; wait "$fire_pid" 2>/dev/null || true; fire_pid=""
stop_x
unset DISPLAY
echo "ok: both: Wayland chosen; FLTK_BACKEND=x11 takes X11"

# -- the compositor gone: one line, status 1.
fail_context="compositor lost"
open_fire -u DISPLAY
stop_sway
poll 10 not_running || fail "the program outlived its compositor"
status=0
wait "$fire_pid" || status=$?
fire_pid=""
[[ $status -eq 1 ]] || fail "status $status, not 1"
[[ $(wc -l <"$work/fire.err") -eq 1 ]] && grep -qx "fire: lost the connection to the Wayland compositor; ending." "$work/fire.err" ||
  fail "it said: $(head -n 3 "$work/fire.err")"
echo "ok: compositor lost: $(cat "$work/fire.err")"

# -- scale 2: buffers at the output's scale, every fire pixel an exact 2 x 2
# square of the palette's colours.
fail_context="scale 2"
start_sway 2
open_fire -u DISPLAY
press space
poll 20 picture_moves || fail "Space did not start a run"
shoot "$work/scaled.png" "$(picture_part)"
[[ $(identify -format '%wx%h' "$work/scaled.png") == 200x200 ]] ||
  fail "the picture at scale 2 is $(identify -format '%wx%h' "$work/scaled.png") pixels, not 200x200"
convert "$work/scaled.png" -sample 50% "$work/half.png"
convert "$work/half.png" -sample 200% "$work/again.png"
blocks=$(compare -metric AE "$work/scaled.png" "$work/again.png" null: 2>&1 || true)
[[ $blocks == 0 ]] || fail "$blocks pixels of the picture are not in one-colour 2 x 2 squares"
convert "$work/half.png" txt:- | "$build/tests/x11/picture_check" 32 >"$work/check.txt" ||
  fail "the picture's colours: $(cat "$work/check.txt")"
quiet
# The program's own buffers are at the output's scale (a compositor may
# scale a smaller one up smoothly): 200 x 200 for the picture, scale 2.
kill "$fire_pid"; wait "$fire_pid" 2>/dev/null || true; fire_pid=""
open_fire -u DISPLAY WAYLAND_DEBUG=client
kill "$fire_pid"; wait "$fire_pid" 2>/dev/null || true; fire_pid=""
grep -qE 'create_buffer\(new id wl_buffer#[0-9]+, [0-9]+, 200, 200, 800, 1\)' "$work/fire.err" ||
  fail "no 200 x 200 buffer for the picture: $(grep -o 'create_buffer([^)]*)' "$work/fire.err" | sort -u | tr '\n' ' ')"
grep -q 'set_buffer_scale(2)' "$work/fire.err" || fail "no surface of the program's at buffer scale 2"
echo "ok: scale 2: every pixel a 2 x 2 square; $(cat "$work/check.txt")"

# -- what the window asks of the compositor, as its requests show: a fixed
# size (the least and the most it may be are its own size), and the
# launcher's activation token given back with the window.
fail_context="requests"
open_fire -u DISPLAY WAYLAND_DEBUG=client XDG_ACTIVATION_TOKEN=fire-test-token
kill "$fire_pid"; wait "$fire_pid" 2>/dev/null || true; fire_pid=""
least=$(grep -o 'xdg_toplevel#[0-9]*\.set_min_size([0-9]*, [0-9]*)' "$work/fire.err" | tail -n 1 | grep -o '([^)]*)')
most=$(grep -o 'xdg_toplevel#[0-9]*\.set_max_size([0-9]*, [0-9]*)' "$work/fire.err" | tail -n 1 | grep -o '([^)]*)')
[[ -n $least && $least == "$most" && $least != "(0, 0)" ]] || fail "the window's size range is $least to $most"
grep -q 'xdg_activation_v1#[0-9]*\.activate("fire-test-token", wl_surface#[0-9]*)' "$work/fire.err" ||
  fail "the launcher's token was not given back"
echo "ok: requests: a fixed size $least; the activation token given back"

