#!/usr/bin/env bash
# The program as a screen reader meets it: in a D-Bus session with the
# accessibility bus, an AT-SPI client finds the window, presses Start and Stop
# by the button's name and reads the rate from the label.
#   screen_reader_test.sh BUILD-DIR
set -euo pipefail
build=$1
here=$(dirname "$0")
# shellcheck source=../lib/xserver.sh
source "$here/../lib/xserver.sh"
need_tools Xvfb dbus-run-session
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "SKIPPED: no AT-SPI (script/bootstrap test installs it)"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIPPED: no pyatspi (python3-pyatspi)"; exit 77; }
work=$(mktemp -d)
cleanup() {
  xserver_done
  rm -rf "$work"
}
trap cleanup EXIT
start_x 24
export DISPLAY
# The program and the client in one session; the session's bus starts the
# accessibility bus on demand.
dbus-run-session -- bash -c '
  "$1/fire" 2>"$2/fire.err" &
  fire=$!
  status=0
  timeout 120 /usr/bin/python3 "$3/screen_reader_client.py" || status=$?
  kill "$fire" 2>/dev/null
  wait "$fire" 2>/dev/null
  exit "$status"
' screen-reader "$build" "$work" "$here" || fail "the screen reader's run failed: $(cat "$work/fire.err")"
