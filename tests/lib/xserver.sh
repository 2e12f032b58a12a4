# Shared by the end-to-end tests: bounded polling, failing with a reason, and
# a private X server (Xvfb picks a free display itself). Sourced, not run.
# The caller sets `fail_context` and calls xserver_done from its cleanup.

xvfb_pid=""
xvfb_dir=$(mktemp -d)

fail() { echo "FAIL${fail_context:+ ($fail_context)}: $*" >&2; exit 1; }

# poll SECONDS COMMAND...: true once COMMAND succeeds, false when time runs out.
poll() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    (( SECONDS < deadline )) || return 1
    sleep 0.1
  done
}

# start_x DEPTH: an Xvfb of that depth; sets DISPLAY.
start_x() {
  rm -f "$xvfb_dir/display"
  Xvfb -displayfd 3 -screen 0 640x480x"$1" -nolisten tcp 3>"$xvfb_dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  poll 60 test -s "$xvfb_dir/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$xvfb_dir/display")"
}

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

# The program under test, started by the caller into fire_pid.
fire_pid=""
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
