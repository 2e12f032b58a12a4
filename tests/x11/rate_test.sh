#!/usr/bin/env bash
# The rate as a user's own tools would count it: the label's figure against
# the puts that reached the X server (a preloaded counter) over the time the
# run was seen, on servers that draw each put on several screens (Xinerama),
# and a run minimised for most of its time under a window manager.
#   rate_test.sh BUILD-DIR
# Runs on the different servers alternate, so that the machine's load falls
# on them alike.
set -euo pipefail
build=$1
fire=$build/fire
counter=$build/tests/libfire_put_counter.so

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool import convert tesseract openbox
[[ -f $counter ]] || fail "no put counter at $counter"
# A sanitizer's runtime must come first in a program, before any preloaded
# library: the count from outside is for the plain build.
if grep -qa __asan_init "$fire"; then
  echo "SKIPPED: the put counter cannot be preloaded into a sanitizer build"
  exit 77
fi

readonly run_seconds=3
clock_ticks=$(getconf CLK_TCK)

# Shared puts counted so far (the counter file's second word).
puts() { od -An -t u8 -j 8 -N 8 "$work/count" | tr -d ' '; }
now() { date +%s.%N; }
# The processor time the program has used, in seconds.
cpu_seconds() { awk -v hz="$clock_ticks" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$fire_pid/stat"; }

label_reads_rate() {
  import -window "$win" "$work/label.png" 2>/dev/null || return 1
  local width
  width=$(identify -format '%w' "$work/label.png")
  reads_rate "$work/label.png" "$((width - 48))x17+48+104" '#c0c0c0' >"$work/label.txt"
}
# The label's figure, as a number.
label_rate() { sed -n 's/^label: \([0-9]*\)[.,]\([0-9][0-9]\)FPS$/\1.\2/p' "$work/label.txt"; }
button_drawn() {
  viewable "$win" || return 1
  import -window "$win" "$work/ready.png" 2>/dev/null || return 1
  local darkest
  darkest=$(convert "$work/ready.png" -crop 41x17+0+104 +repage -colorspace gray -format '%[fx:minima]' info:)
  awk -v d="$darkest" 'BEGIN { exit !(d < 0.3) }'
}

# open_fire: the program on the current server, its puts counted.
open_fire() {
  head -c 4096 /dev/zero >"$work/count"
  start_fire --stderr "$work/fire.err" env FIRE_PUT_COUNTER="$work/count" LD_PRELOAD="$counter" "$fire"
  poll 60 button_drawn || fail "the window was not drawn"
}
close_fire() {
  "$build/tests/x11/close_window" "$win"
  finish
}

# measured_run [BETWEEN]: Start, $run_seconds, Stop (running BETWEEN, a
# function, in the middle), then the label read; sets label (the figure) and
# counted (the puts over the run's outside time, less any time BETWEEN said
# the window was out of sight, in $work/away). A label that OCR cannot read,
# or reads far from the count, gets another run: small text is misread now
# and then, but a rule broken misleads every run.
measured_run() {
  local between=${1:-} attempt before after t0 t1
  for attempt in 1 2 3 4; do
    echo 0 >"$work/away"
    before=$(puts)
    t0=$(now)
    press_button
    if [[ -n $between ]]; then "$between"; else sleep "$run_seconds"; fi
    press_button
    t1=$(now)
    poll 10 label_reads_rate || continue
    after=$(puts)
    label=$(label_rate)
    counted=$(awk -v n=$((after - before)) -v a="$t0" -v b="$t1" -v away="$(cat "$work/away")" \
      'BEGIN { printf "%.2f", n / (b - a - away) }')
    if awk -v l="$label" -v c="$counted" 'BEGIN { exit !(l <= 1.1 * c && c <= 1.1 * l) }'; then return 0; fi
    echo "run $attempt: label $label FPS, counted $counted puts a second"
  done
  fail "the label ($label FPS) and the puts counted ($counted a second) differ by more than 10%"
}

# within RATIO A B: A and B are within RATIO of each other.
within() { awk -v r="$1" -v a="$2" -v b="$3" 'BEGIN { exit !(a <= r * b && b <= r * a) }'; }

# 1. Xinerama. A server over two screens, and the same with Xinerama over
#    two and three: each put is one frame, whatever the screens.
servers=(
  "plain|-screen 1 640x480x24"
  "xinerama2|+xinerama -screen 1 640x480x24"
  "xinerama3|+xinerama -screen 1 640x480x24 -screen 2 640x480x24"
)
declare -A rates=()
for round in 1 2; do
  for server in "${servers[@]}"; do
    IFS='|' read -r name options <<<"$server"
    fail_context="$name, round $round"
    read -r -a xvfb_options <<<"$options"
    start_x 24
    open_fire
    measured_run
    echo "$name: label $label FPS, counted $counted puts a second"
    rates[$name]+="$label "
    close_fire
    stop_x
  done
done
fail_context=""
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
plain=$(median "${rates[plain]}")
# Counting a screen's duplicate completion as a frame drawn makes a Xinerama
# server's rate about twice the plain one's; a server that copies each put to
# three screens may well be slower (1.35x, once, on a loaded machine), which
# is the server's own cost, and each run's label matches its puts above.
for name in xinerama2 xinerama3; do
  rate=$(median "${rates[$name]}")
  awk -v r="$rate" -v p="$plain" 'BEGIN { exit !(r <= 1.3 * p) }' ||
    fail "$name's rate $rate FPS is more than 1.3x the plain server's $plain"
done

# 2. Minimised under a window manager for most of a run: nothing is put and
#    the processor rests while minimised, and the rate is a visible run's.
fail_context="minimised under openbox"
xvfb_options=()
start_x 24
openbox --sm-disable >/dev/null 2>&1 &
x_helpers+=($!)
poll 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
open_fire
minimised_part() {
  sleep 0.5
  xdotool windowminimize --sync "$win"
  local t0 p0 c0 t1 p1 c1
  sleep 0.5
  t0=$(now) p0=$(puts) c0=$(cpu_seconds)
  sleep "$run_seconds"
  t1=$(now) p1=$(puts) c1=$(cpu_seconds)
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap --sync "$win"
  poll 30 viewable "$win" || fail "the window was not restored"
  # The time out of sight, from the minimise to the restore, as closely as
  # the outside can tell it.
  awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.3f", b - a + 0.5 }' >"$work/away"
  (( p1 - p0 <= 1 )) || fail "$((p1 - p0)) puts while minimised"
  local used
  used=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" 'BEGIN { printf "%.3f", (b - a) / (e - s) }')
  awk -v u="$used" 'BEGIN { exit !(u < 0.1) }' || fail "the minimised run used $used of a core"
  sleep 0.5
}
measured_run minimised_part
minimised=$label
echo "minimised for most of the run: label $label FPS, counted $counted puts a second while seen"
measured_run
echo "visible: label $label FPS"
within 1.3 "$minimised" "$label" || fail "the minimised run's rate $minimised FPS is not within 1.3x of a visible run's $label"
close_fire
echo "Xinerama rates as the plain server's, each label as its count; a minimised run waits idle and keeps its rate"
