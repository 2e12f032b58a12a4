#!/usr/bin/env bash
# Started by a launcher with a startup id, the program puts the id on its
# window (_NET_STARTUP_ID) and sends the launcher the "remove" message, which
# ends the launcher's busy cursor.   startup_notification_test.sh BUILD-DIR
set -euo pipefail
build=$1
helpers=$build/tests/x11
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool xprop
start_x 24
"$helpers/startup_listener" 60 >"$work/heard" &
listener_pid=$!
x_helpers+=("$listener_pid")
poll 30 grep -q ready "$work/heard" || fail "the listener did not start"
id='fire-test "launch" 1_TIME42'  # a space, quotes: the message must quote them
DESKTOP_STARTUP_ID=$id "$build/fire" &
fire_pid=$!
poll 60 has_window Fire || fail "no fire window"
win=$(window_named Fire)
on_window=$(xprop -id "$win" _NET_STARTUP_ID)
[[ $on_window == "_NET_STARTUP_ID(UTF8_STRING) = \"fire-test \\\"launch\\\" 1_TIME42\"" ]] ||
  fail "the window's startup id: $on_window"
wait "$listener_pid" || fail "no startup message heard: $(cat "$work/heard")"
listener_pid=""
heard=$(sed -n 2p "$work/heard")
[[ $heard == 'remove: ID="fire-test \"launch\" 1_TIME42"' ]] || fail "the message: $heard"
xdotool key --window "$win" ctrl+q 2>/dev/null || true
finish 10
echo "startup notification: the id on the window, and $heard"
