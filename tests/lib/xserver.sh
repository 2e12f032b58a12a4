# Shared by the end-to-end tests: bounded polling, failing with a reason, and
# a private X server (Xvfb picks a free display itself). Sourced, not run.
# The caller sets `fail_context` and calls xserver_done from its cleanup.

xvfb_pid=""
xvfb_dir=$(mktemp -d)
xvfb_options=()  # more Xvfb options, e.g. (-extension MIT-SHM) for a server without it

fail() { echo "FAIL${fail_context:+ ($fail_context)}: $*" >&2; exit 1; }

# need_tools TOOL...: skips the test (status 77, ctest's skip code) when a tool
# is missing. Called before the caller's clean-up is set, so it tidies up itself.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    echo "SKIPPED: $tool is not installed (script/bootstrap test installs it)"
    rm -rf "$xvfb_dir"
    exit 77
  done
}

# x_test TOOL...: the opening of an end-to-end test. Skips it where a tool is
# missing; makes the scratch folder $work; and at the exit ends the program
# under test and every helper whose pid is in x_helpers, runs the test's own
# `tidy` (given the exit status) where it has one, stops the X server and
# removes $work.
x_helpers=()
x_test() {
  need_tools "$@"
  work=$(mktemp -d)
  trap x_test_end EXIT
}
x_test_end() {
  local status=$? pid
  stop_fire
  for pid in "${x_helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  if declare -F tidy >/dev/null; then tidy "$status"; fi
  xserver_done
  rm -rf "$work"
}

# poll SECONDS COMMAND...: true once COMMAND succeeds, false when time runs out.
poll() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    (( SECONDS < deadline )) || return 1
    sleep 0.1
  done
}

# start_x DEPTH [PREFIX...]: an Xvfb of that depth, started under PREFIX (for
# example taskset -c 3) when given; sets DISPLAY once the server is ready.
# The display number is drawn at random rather than the lowest free one: tests
# run side by side, and a number that another test's server is just giving up
# can lose its socket to that server's clean-up.
start_x() {
  local depth=$1; shift
  local attempt number
  for attempt in 1 2 3 4 5 6 7 8; do
    number=$(( 100 + RANDOM % 900 ))
    [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
    rm -f "$xvfb_dir/display"
    # With a number given, Xvfb writes it to the displayfd once it owns that
    # display (a server that lost the number exits instead); the first client
    # may still be turned away under load, so a client's answer is awaited too.
    # -noreset: otherwise the server resets when that client leaves, and drops
    # whoever is connecting just then (the program under test).
    "$@" Xvfb ":$number" -displayfd 3 -noreset -screen 0 640x480x"$depth" -nolisten tcp "${xvfb_options[@]}" \
      3>"$xvfb_dir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    poll 60 x_ready_or_gone || fail "Xvfb did not start"
    if [[ -s "$xvfb_dir/display" ]] && poll 60 x_answers "$number"; then
      export DISPLAY=":$number"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  fail "Xvfb did not start"
}

x_ready_or_gone() { [[ -s "$xvfb_dir/display" ]] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
x_answers() { kill -0 "$xvfb_pid" 2>/dev/null && xdpyinfo -display ":$1" >/dev/null 2>&1; }

stop_x() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

xserver_done() { stop_x; rm -rf "$xvfb_dir"; }

# The id of the window with exactly this name, or nothing.
window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true; }
has_window() { [[ -n "$(window_named "$1")" ]]; }
# on_accessibility_bus: a screen reader's client (pyatspi, on the session's
# bus) finds the program among the applications.
on_accessibility_bus() {
  /usr/bin/python3 -c '
import pyatspi, sys
sys.exit(0 if any(a is not None and a.name == "fire" for a in pyatspi.Registry.getDesktop(0)) else 1)' 2>/dev/null
}
# window_corner WINDOW: "X Y", where the window's top left corner is on the screen.
window_corner() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { print x, $NF }'
}

# The program under test, started by the caller into fire_pid (start_fire
# does it and waits for its window, win).
fire_pid=""
win=""
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# start_fire [--stderr FILE] COMMAND...: runs the program (its standard
# error into FILE) and waits until its Fire window is on the screen.
start_fire() {
  local err=/dev/stderr
  if [[ "$1" == --stderr ]]; then err=$2; shift 2; fi
  "$@" 2>"$err" &
  fire_pid=$!
  poll 60 has_window Fire || fail "no fire window (the program $(running && echo runs || echo ended))"
  win=$(window_named Fire)
  poll 30 viewable "$win" || fail "the window was not shown"
}

# The fire window as the app lays it out at 96 dpi (app/fire_window.h): a
# 104-pixel client with the 100 x 100 picture at its top, moved to the middle
# by half of what a long rate widened the window, and the Start/Stop button
# at 0,104 41 x 17 below it. FACTOR is the desktop's whole scale (2 at 192 dpi).
# picture_crop [FACTOR]: the picture's WxH+X+Y in the window's image.
picture_crop() {
  local k=${1:-1} width
  width=$(xwininfo -id "$win" | awk '/Width:/ { print $2 }')
  echo "$((100 * k))x$((100 * k))+$(( (width - 104 * k) / 2 ))+0"
}
# press_button [FACTOR]: a click in the middle of the Start/Stop button.
press_button() { local k=${1:-1}; xdotool mousemove --window "$win" $((20 * k)) $((112 * k)) click 1; }
# fire_runs [FACTOR]: the picture changes between two looks (poll it).
fire_runs() {
  local crop
  crop=$(picture_crop "${1:-1}") || return 1
  import -window "$win" -crop "$crop" +repage "$xvfb_dir/look-a.png" 2>/dev/null || return 1
  sleep 0.2
  import -window "$win" -crop "$crop" +repage "$xvfb_dir/look-b.png" 2>/dev/null || return 1
  [[ "$(compare -metric AE "$xvfb_dir/look-a.png" "$xvfb_dir/look-b.png" null: 2>&1 || true)" != 0 ]]
}
fire_still() { ! fire_runs "$@"; }
running() { kill -0 "$fire_pid" 2>/dev/null; }
not_running() { ! running; }
stop_fire() { [[ -n "$fire_pid" ]] && kill "$fire_pid" 2>/dev/null || true; }

# finish [SECONDS]: the program must end by itself, with status 0.
finish() {
  poll "${1:-30}" not_running || fail "the program did not end"
  local status=0
  wait "$fire_pid" || status=$?
  fire_pid=""
  [[ $status -eq 0 ]] || fail "the program ended with status $status"
}

# reads_rate IMAGE CROP BACKGROUND: true when OCR of the label (CROP, as
# WxH+X+Y, padded with BACKGROUND) reads a rate such as "123.45 FPS". Small
# text is hard to read, so a few preparations are tried.
reads_rate() {
  local image=$1 crop=$2 background=$3 prep n=0 reading
  for prep in "-resize 800% -colorspace gray" \
              "-filter Lanczos -resize 1000% -colorspace gray -threshold 55%" \
              "-resize 600% -colorspace gray -threshold 50%"; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    convert "$image" -crop "$crop" +repage -bordercolor "$background" -border 10 $prep "$image.$n.png"
    reading=$(tesseract "$image.$n.png" - --psm 7 -c tessedit_char_whitelist='0123456789.,FPS ' \
      2>/dev/null | tr -d ' \f' | head -n 1)
    if [[ "$reading" =~ ^[0-9]+[.,][0-9][0-9]FPS$ ]]; then
      echo "label: $reading"
      return 0
    fi
  done
  return 1
}

# A run as a person makes it, with the caller's click_button, fire_shown and
# label_reads_rate: Start, fire in the picture, Stop, a rate in the label. At
# five-digit rates the label's text is small and OCR misreads about one
# rendering in four, so a misread rate gets another run and a fresh number.
start_stop_and_read_rate() {
  click_button  # Start
  poll 60 fire_shown || fail "no fire in the picture: $(cat "$work/check.txt")"
  cat "$work/check.txt"
  click_button  # Stop
  local attempt
  for attempt in 1 2 3 4 5 6; do
    poll 10 label_reads_rate && return 0
    click_button && poll 60 fire_shown && click_button
  done
  fail "the label does not read a rate"
}

# With the caller's win and shoot_picture FILE (one look at the picture): the
# picture changes between two looks while the fire runs.
picture_moves() {
  shoot_picture "$work/a.png" || return 1
  sleep 0.2
  shoot_picture "$work/b.png" || return 1
  [[ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" != 0 ]]
}
picture_still() { ! picture_moves; }

# keyboard_runs CHECK...: runs started and stopped from the keyboard alone, the
# focused button taking Space and Enter alike (Space then Enter, then Enter
# then Space); after each run CHECK must find the run's rate. A CHECK that
# reads the label by OCR misreads now and then, as above: a run whose rate
# is not found gets another, with a fresh number.
keyboard_runs() {
  local keys start stop attempt
  for keys in "space Return" "Return space"; do
    read -r start stop <<<"$keys"
    for attempt in 1 2 3 4 5 6; do
      xdotool key --window "$win" "$start"
      poll 30 picture_moves || fail "$start did not start the fire"
      xdotool key --window "$win" "$stop"
      poll 30 picture_still || fail "$stop did not stop the fire"
      "$@" && continue 2
    done
    fail "no rate after a run from the keyboard"
  done
}
