#!/usr/bin/env bash
# A session bus that never answers holds nothing back: with each bus below
# the window is on the screen within seconds, a run goes, and the close box
# ends the program at once. The buses: a listener that accepts a connection
# and never speaks; a session daemon stopped (SIGSTOP) and, once the window
# is up, let go on, after which a screen reader's client finds the window and
# runs it (accessibility comes up when the bus answers); an accessibility
# service that owns its name and never replies; a screen reader's registry
# that hangs once the program is on its bus (each key waits on it), under
# which a stream of keys and the close box are still answered at once.
#   hostile_bus_test.sh BUILD-DIR
set -euo pipefail
build=$1
here=$(dirname "$0")
# shellcheck source=../lib/xserver.sh
source "$here/../lib/xserver.sh"
x_test Xvfb dbus-daemon xdotool import compare
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "SKIPPED: no AT-SPI (script/bootstrap test installs it)"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIPPED: no pyatspi (python3-pyatspi)"; exit 77; }
kWindowSeconds=5  # from the start to the window on the screen, at most
helpers=()
helpers_dirs=()
tidy() {
  for dir in "${helpers_dirs[@]}"; do rm -rf "$dir"; done
  [[ -n "${registry:-}" ]] && kill -CONT "$registry" 2>/dev/null || true
  for pid in "${helpers[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
  return 0
}
start_x 24
export DISPLAY

# session_bus NAME: a session daemon of its own; its address in $bus, its pid in $bus_pid.
session_bus() {
  dbus-daemon --session --nofork --print-address=3 --print-pid=4 3>"$work/$1.address" 4>"$work/$1.pid" 2>"$work/$1.log" &
  helpers+=("$!")
  poll 10 test -s "$work/$1.pid" || fail "the session bus did not start"
  bus=$(head -n 1 "$work/$1.address")
  bus_pid=$(head -n 1 "$work/$1.pid")
}

# The program with this session bus: the window in time, a run, the close box.
runs_with_bus() {
  local started
  started=$(date +%s%N)
  DBUS_SESSION_BUS_ADDRESS=$1 start_fire --stderr "$work/$fail_context.err" "$build/fire"
  window_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  (( window_ms <= kWindowSeconds * 1000 )) || fail "the window took $window_ms ms"
  press_button
  poll 10 fire_runs || fail "the fire does not run"
  press_button
  poll 10 fire_still || fail "Stop did not stop the fire"
}
ends_by_its_close_box() {
  "$build/tests/x11/close_window" "$win"
  finish 5
  [[ ! -s "$work/$fail_context.err" ]] || fail "the program wrote: $(head -n 5 "$work/$fail_context.err")"
}

fail_context="silent listener"
/usr/bin/python3 -c '
import socket, sys, time
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen(8)
held = []
while True:
    held.append(listener.accept())  # and never a word
' "$work/silent" &
helpers+=("$!")
poll 10 test -S "$work/silent" || fail "the listener did not start"
runs_with_bus "unix:path=$work/silent"
ends_by_its_close_box
echo "ok: $fail_context (the window in $window_ms ms)"

fail_context="stopped daemon"
session_bus stopped
kill -STOP "$bus_pid"
runs_with_bus "$bus"
kill -CONT "$bus_pid"
DBUS_SESSION_BUS_ADDRESS=$bus timeout 120 /usr/bin/python3 "$here/screen_reader_client.py" >"$work/client.out" 2>&1 ||
  fail "once the bus answered, the screen reader's client: $(cat "$work/client.out")"
ends_by_its_close_box
echo "ok: $fail_context (the window in $window_ms ms), then a screen reader's client ran it"

fail_context="accessibility service that never replies"
session_bus mute
DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 "$here/silent_a11y_bus.py" >"$work/mute.out" &
helpers+=("$!")
poll 10 grep -q ready "$work/mute.out" || fail "the hung service did not start"
runs_with_bus "$bus"
ends_by_its_close_box
echo "ok: $fail_context (the window in $window_ms ms)"

fail_context="accessibility service that answers with the session bus"
session_bus confused
DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 "$here/silent_a11y_bus.py" --session >"$work/confused.out" &
helpers+=("$!")
poll 10 grep -q ready "$work/confused.out" || fail "the confused service did not start"
runs_with_bus "$bus"
sleep 2  # the bridge's registration has failed by now
ends_by_its_close_box
echo "ok: $fail_context (the window in $window_ms ms), nothing printed"

# Too few descriptors for the bridge's own server (ulimit -n 8): the program
# runs without it and says nothing. Every inherited descriptor but the
# standard three is closed first, so that the limit is the same anywhere.
fail_context="ulimit -n 8"
session_bus limited
limited() {
  for fd in /proc/$BASHPID/fd/*; do fd=${fd##*/}; (( fd > 2 )) && eval "exec $fd>&-"; done
  ulimit -n 8
  exec "$build/fire"
}
DBUS_SESSION_BUS_ADDRESS=$bus start_fire --stderr "$work/$fail_context.err" limited
press_button
poll 10 fire_runs || fail "the fire does not run"
press_button
sleep 3  # the bridge has tried its server by now
ends_by_its_close_box
echo "ok: $fail_context, nothing printed"

# No thread to be had (another user's process limit): no accessibility, the
# window and its runs as always, Ctrl+Q ends with status 0, nothing printed.
fail_context="no thread (prlimit --nproc=1 as nobody)"
if id nobody >/dev/null 2>&1 && (( EUID == 0 )) && ! pgrep -u nobody >/dev/null; then
  session_bus threadless
  # The program where that user can run it (the build tree may be in a
  # home that only its owner enters).
  reachable=$(mktemp -d)
  helpers_dirs+=("$reachable")
  chmod 755 "$reachable"
  cp "$build/fire" "$reachable/fire"
  as_nobody=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups prlimit --nproc=1 "$reachable/fire")
  if grep -q 'libfltk\.so\.1\.4' <<<"$(ldd "$build/fire")"; then
    # FLTK 1.4's text needs a thread of Pango's: without one the program says
    # so and ends, rather than abort.
    status=0
    DBUS_SESSION_BUS_ADDRESS=$bus timeout 30 "${as_nobody[@]}" >/dev/null 2>"$work/$fail_context.err" || status=$?
    (( status == 1 )) || fail "status $status, not 1: $(head -n 3 "$work/$fail_context.err")"
    [[ $(wc -l <"$work/$fail_context.err") -eq 1 ]] && grep -q "cannot start a thread for the toolkit's text" "$work/$fail_context.err" ||
      fail "it said: $(head -n 3 "$work/$fail_context.err")"
    echo "ok: $fail_context: $(cat "$work/$fail_context.err")"
  else
  DBUS_SESSION_BUS_ADDRESS=$bus start_fire --stderr "$work/$fail_context.err" "${as_nobody[@]}"
  press_button
  poll 10 fire_runs || fail "the fire does not run"
  press_button
  poll 10 fire_still || fail "Stop did not stop the fire"
  xdotool key --window "$win" ctrl+q 2>/dev/null || true  # the window may be gone before the release
  finish 10
  [[ ! -s "$work/$fail_context.err" ]] || fail "the program wrote: $(head -n 5 "$work/$fail_context.err")"
  echo "ok: $fail_context"
  fi
else
  echo "skipped: $fail_context (needs root, a user nobody with no process of its own)"
fi

fail_context="hung registry"
session_bus hung
export DBUS_SESSION_BUS_ADDRESS=$bus  # the program's, the client's and the key listener's (the last case)
start_fire --stderr "$work/hung.err" "$build/fire"
poll 30 on_accessibility_bus || fail "the program did not come onto the accessibility bus"
# This session's registry: the one that sees this display.
registry=""
for pid in $(pgrep -x at-spi2-registr); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -q -x "DISPLAY=$DISPLAY" && registry=$pid
done
[[ -n "$registry" ]] || fail "no registry for this display"
# A screen reader listening to every key, as Orca does: the program asks the
# registry about each one.
/usr/bin/python3 -c '
import pyatspi
def key(event):
    return False
pyatspi.Registry.registerKeystrokeListener(key, kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))
print("listening", flush=True)
pyatspi.Registry.start()' >"$work/keys.out" 2>&1 &
helpers+=("$!")
poll 10 grep -q listening "$work/keys.out" || fail "the key listener did not start: $(cat "$work/keys.out")"
sleep 1
kill -STOP "$registry"
started=$(date +%s%N)
xdotool key --window "$win" --delay 20 space space space space space space space space space space
"$build/tests/x11/close_window" "$win"
finish 5
took_ms=$(( ($(date +%s%N) - started) / 1000000 ))
(( took_ms <= 3000 )) || fail "ten keys and the close box took $took_ms ms"
kill -CONT "$registry"
[[ ! -s "$work/hung.err" ]] || fail "the program wrote: $(head -n 5 "$work/hung.err")"
echo "ok: $fail_context (ten keys and the close box in $took_ms ms)"

# The registry stopped before the program starts: its registration waits
# for the call's timeout, and then fails, in silence.
fail_context="registry stopped before the start"
# A server of its own: nothing announced on it by the cases before.
stop_x
start_x 24
unset DBUS_SESSION_BUS_ADDRESS
session_bus early
DBUS_SESSION_BUS_ADDRESS=$bus /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' 2>/dev/null || true
early_registry=""
poll 10 sh -c 'for p in $(pgrep -x at-spi2-registr); do tr "\0" "\n" <"/proc/$p/environ" 2>/dev/null | grep -qx "DBUS_SESSION_BUS_ADDRESS=$0" && exit 0; done; exit 1' "$bus" ||
  fail "no registry came up on this bus"
for pid in $(pgrep -x at-spi2-registr); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DBUS_SESSION_BUS_ADDRESS=$bus" && early_registry=$pid
done
kill -STOP "$early_registry"
helpers+=("$early_registry")
runs_with_bus "$bus"
sleep 30  # past the registration's timeout (25 s), when the bridge gives up
ends_by_its_close_box
kill -CONT "$early_registry"
echo "ok: $fail_context, nothing printed"

