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
x_test Xvfb dbus-run-session xdotool xwininfo
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "SKIPPED: no AT-SPI (script/bootstrap test installs it)"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIPPED: no pyatspi (python3-pyatspi)"; exit 77; }
start_x 24
export DISPLAY
# The program and the client in one session; the session's bus starts the
# accessibility bus on demand.
dbus-run-session -- bash -c '
  "$1/fire" 2>"$2/fire.err" &
  fire=$!
  status=0
  timeout 120 /usr/bin/python3 "$3/screen_reader_client.py" >"$2/client.out" || status=$?
  cat "$2/client.out"
  # The window where the bus says, as X has it.
  read -r x y w h < <(sed -n "s/^window at //p" "$2/client.out")
  win=$(xdotool search --name "^Fire\$" | head -n 1)
  geometry=$(xwininfo -id "$win" | awk "/Absolute upper-left X/ { x = \$NF } /Absolute upper-left Y/ { y = \$NF }
                                       /Width:/ { w = \$NF } /Height:/ { h = \$NF } END { print x, y, w, h }")
  if (( status == 0 )) && [[ "$x $y $w $h" != "$geometry" ]]; then
    echo "FAIL: the bus has the window at $x $y $w $h, X at $geometry"
    status=1
  fi
  kill "$fire" 2>/dev/null
  wait "$fire" 2>/dev/null
  exit "$status"
' screen-reader "$build" "$work" "$here" || fail "the screen reader's run failed: $(cat "$work/fire.err")"
# However much the client asked, nothing on the terminal.
[[ ! -s "$work/fire.err" ]] || fail "the program wrote while the screen reader asked: $(head -n 5 "$work/fire.err")"
