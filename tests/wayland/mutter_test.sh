#!/usr/bin/env bash
# A smoke test on GNOME's compositor (mutter, headless, no XWayland): the
# program opens its window there, a screen reader's client runs it by the
# button and reads the rate, the compositor takes the frames (its released
# buffers, counted from outside), nothing is printed; and when mutter ends,
# the program says so in one line and ends with status 1.
#   mutter_test.sh BUILD-DIR WAYLAND   (WAYLAND: "on" when the build has it)
set -euo pipefail
build=$1
here=$(dirname "$0")
if [[ ${2:-} != on ]]; then
  echo "SKIPPED: this build's toolkit has no Wayland (FLTK 1.4, on Debian 13, has it)"
  exit 77
fi
# shellcheck source=../lib/xserver.sh
source "$here/../lib/xserver.sh"
x_test mutter dbus-run-session python3
[[ -x /usr/libexec/at-spi-bus-launcher ]] && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "SKIPPED: no AT-SPI or pyatspi (script/bootstrap test installs them)"; exit 77; }
fail_context=mutter
mkdir -m 700 "$work/runtime"
head -c 4096 /dev/zero >"$work/count"
XDG_RUNTIME_DIR=$work/runtime dbus-run-session -- bash -c '
  set -u
  mutter --headless --wayland --no-x11 --virtual-monitor 800x600 --wayland-display fire-test >"$2/mutter.log" 2>&1 &
  mutter=$!
  for _ in $(seq 300); do [[ -S $XDG_RUNTIME_DIR/fire-test ]] && break; sleep 0.1; done
  [[ -S $XDG_RUNTIME_DIR/fire-test ]] || { echo "mutter did not start: $(tail -n 3 "$2/mutter.log")"; exit 2; }
  env -u DISPLAY WAYLAND_DISPLAY=fire-test FIRE_RELEASE_COUNTER="$2/count" LD_PRELOAD="$1/tests/libfire_release_counter.so" \
    "$1/fire" 2>"$2/fire.err" &
  fire=$!
  timeout 120 /usr/bin/python3 "$3/screen_reader_client.py" stay >"$2/client.out" || { echo "the client: $(cat "$2/client.out")"; exit 3; }
  kill "$mutter"
  for _ in $(seq 100); do kill -0 "$fire" 2>/dev/null || break; sleep 0.1; done
  status=0
  wait "$fire" || status=$?
  echo "$status" >"$2/status"
' mutter "$build" "$work" "$here/../x11" || fail "the session failed ($?)"
cat "$work/client.out"
released=$(od -An -t u8 -N 8 "$work/count" | tr -d ' ')
(( released > 100 )) || fail "the compositor took $released frames of the run"
status=$(cat "$work/status")
[[ $status -eq 1 ]] || fail "with mutter gone, status $status, not 1"
[[ "$(cat "$work/fire.err")" == "fire: lost the connection to the Wayland compositor; ending." ]] ||
  fail "the program wrote: $(head -n 3 "$work/fire.err")"
echo "ok: on mutter: the run's frames taken ($released buffers back), then one line as mutter ended"
