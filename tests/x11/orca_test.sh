#!/usr/bin/env bash
# What a blind user hears: Orca, already running on a desktop (openbox), with
# its speech going through speech-dispatcher to a file, as the program starts
# (and then with Orca started once the program is up, and at depth 8, where
# the program refuses the display in a message box),
# Space starts and stops a run, and the user goes to another window and back.
# Orca must say the window, the focused Start button, each new name of the
# button, the rate once a run ends, and the window again on the way back.
# What Orca said is printed.
#   orca_test.sh BUILD-DIR
set -euo pipefail
build=$1
here=$(dirname "$0")
# shellcheck source=../lib/xserver.sh
source "$here/../lib/xserver.sh"
x_test Xvfb dbus-run-session openbox xdotool xprop xmessage orca speech-dispatcher
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "SKIPPED: no AT-SPI (script/bootstrap test installs it)"; exit 77; }
modules=/usr/lib/speech-dispatcher-modules
[[ -x $modules/sd_generic ]] || { echo "SKIPPED: no speech-dispatcher generic module"; exit 77; }
kSpeechSeconds=20  # from a key to what it makes Orca say, at most
tidy() {
  if (( $1 != 0 )); then
    [[ -s "$work/speech.txt" ]] && { echo "Orca said:"; sed 's/^/  /' "$work/speech.txt"; }
    [[ -s "$work/orca.log" ]] && { echo "Orca's log ends:"; tail -n 20 "$work/orca.log"; }
  fi
  return 0
}
# Orca starts only where no other of the user's runs.
pgrep -u "$(id -u)" -x orca >/dev/null && { echo "SKIPPED: Orca is running as this user"; exit 77; }
start_x 24
export DISPLAY

# speech-dispatcher's only voice writes each message as a line of the file;
# the sound device is ALSA's null one.
mkdir -p "$work/speech/modules" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/speech/speechd.conf" <<EOF
LogLevel 1
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "file" "sd_generic" "file.conf"
DefaultModule "file"
EOF
cat >"$work/speech/modules/file.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >>'$work/speech.txt'"
AddVoice "en" "male1" "file"
GenericLanguage "en" "english" "utf-8"
EOF

# The user's session, in which everything below runs: a bus of its own, a
# fresh home, and its own runtime folder.
cat >"$work/session.sh" <<'EOF'
set -euo pipefail
source "$here/../lib/xserver.sh"
fail_context=$1
order=$2
# Whatever this session started goes with it, on a failure too: Orca refuses
# to start beside another of the same user's. Orca's shutdown can hang on its
# speech connection, so what has not ended after five seconds is killed
# (a wait for it would hold the session, and its second try, for good).
end_session() {
  kill $(jobs -p) 2>/dev/null || true
  for _ in $(seq 50); do
    [[ -z "$(jobs -pr)" ]] && break
    sleep 0.1
  done
  kill -KILL $(jobs -pr) 2>/dev/null || true
  wait 2>/dev/null || true
}
trap end_session EXIT
# The window and the button as Orca says them: "Fire frame." and "Start push
# button." in Orca 43 (Debian 12), "Fire frame" and "Start button." in later
# ones, which say a new name as "Stop button." where 43 says "Stop".
window="Fire frame\.\?"
button="Start \(push \)\?button\.\?"
renamed() { echo "$1\( button\.\)\?"; }
# heard LINE TIMES: Orca has said LINE (a whole line, a grep pattern) TIMES times.
said() {
  local count
  count=$(grep -c -x -- "$1" "$work/speech.txt" 2>/dev/null) || true
  echo "${count:-0}"
}
heard() { (( $(said "$1") >= $2 )); }
hear() {
  poll "$kSpeechSeconds" heard "$1" "${2:-1}" ||
    fail "Orca did not say \"$1\" (${2:-1} times); it said: $(tr '\n' '|' <"$work/speech.txt" 2>/dev/null)"
}
speech-dispatcher -s -t 0 -C "$work/speech" -m "$modules" -c unix_socket -S "$work/speech-$order.sock" \
  -L "$work/runtime" >"$work/speech.log" 2>&1 &
poll 10 test -S "$work/speech-$order.sock" || fail "speech-dispatcher did not start: $(tail -n 3 "$work/speech.log")"
export SPEECHD_ADDRESS=unix_socket:$work/speech-$order.sock
xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true  # the last session's
openbox --sm-disable >/dev/null 2>&1 &
# The window manager in charge before any window comes, or none gets the keyboard.
poll 60 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
start_orca() {
  orca >"$work/orca.log" 2>&1 &
  hear "Screen reader on."
}
if [[ $order == message ]]; then
  # At depth 8 the program refuses the display in a message box: Orca says
  # it as it appears (its title and its words), and its OK button; Space
  # presses OK and the program ends.
  start_orca
  "$build/fire" 2>"$work/fire.err" &
  fire_pid=$!
  poll 60 has_window "Invalid Colormode" || fail "no message box"
  hear ".*Invalid Colormode.*"
  hear ".*This program must run at a minimum of 16-bit color (65535).*"
  hear "OK \(push \)\?button\.\?"
  xdotool key --window "$(window_named "Invalid Colormode")" space 2>/dev/null || true  # the box may be gone before the release
  finish 30
  [[ ! -s "$work/fire.err" ]] || fail "the program wrote: $(head -n 5 "$work/fire.err")"
  exit 0
elif [[ $order == before ]]; then
  start_orca
  start_fire --stderr "$work/fire.err" "$build/fire"
else
  # The program settled on the accessibility bus, as it is when a user
  # starts Orca beside it.
  start_fire --stderr "$work/fire.err" "$build/fire"
  poll 30 on_accessibility_bus || fail "the program did not come onto the accessibility bus"
  start_orca
fi
hear "$window"
hear "$button"
xdotool key --window "$win" space
hear "space *"  # Orca's echo of the key: keys reach it through the program
hear "$(renamed Stop)"
sleep 1
starts=$(said "$(renamed Start)")  # later Orcas' "Start button." of the focus matches too
xdotool key --window "$win" space
hear "$(renamed Start)" $((starts + 1))
# The rate comes last, so that nothing said after it cuts it off.
poll "$kSpeechSeconds" bash -c 'tail -n 1 "$1" | grep -q -x -E "[0-9]+\.[0-9]{2} FPS"' rate "$work/speech.txt" ||
  fail "the rate was not the last thing said: $(tail -n 3 "$work/speech.txt" | tr '\n' '|')"
rate=$(tail -n 1 "$work/speech.txt")
[[ "$rate" != "0 FPS" && "$rate" != "0.00 FPS" ]] || fail "the rate said is $rate"
# Flat review's current line (KP_Up) reads what the screen shows: the rate.
# review RATE: it reads that rate.
review() {
  local lines
  lines=$(wc -l <"$work/speech.txt")
  xdotool key --window "$win" KP_Up
  reviewed() { tail -n +$((lines + 1)) "$work/speech.txt" | grep -qF "${1% FPS}"; }
  poll "$kSpeechSeconds" reviewed "$1" ||
    fail "flat review did not read the rate $1: $(tail -n +$((lines + 1)) "$work/speech.txt" | tr '\n' '|')"
}

# To another window and back: the window and its button again.
xmessage -name other -title other "another window" 2>/dev/null &
poll 10 has_window other || fail "the other window did not appear"
xdotool windowactivate --sync "$(window_named other)"
poll 10 bash -c '[[ $(xdotool getwindowfocus) == "$1" ]]' focus "$(window_named other)" ||
  fail "the other window did not take the keyboard"
xdotool windowactivate --sync "$win"
hear "$window" 2
hear "$button" 2
# Minimised, the window is iconified for a screen reader, neither showing
# nor visible; restored, it shows again. (Orca 43 says nothing as a window
# comes back from no window at all: it says a return from another window.)
window_states() {
  /usr/bin/python3 -c '
import pyatspi
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "fire":
        for w in app:
            if w is not None and w.name == "Fire":
                print(" ".join(pyatspi.stateToString(s) for s in w.getState().getStates()))' 2>/dev/null
}
minimised_states() { local s; s=$(window_states); [[ " $s " == *" iconified "* && " $s " != *" showing "* ]]; }
restored_states() { local s; s=$(window_states); [[ " $s " != *" iconified "* && " $s " == *" showing "* ]]; }
xdotool windowminimize --sync "$win"
poll 10 minimised_states || fail "minimised, the window's states are: $(window_states)"
xdotool windowactivate --sync "$win"
poll 10 restored_states || fail "restored, the window's states are: $(window_states)"
review "$rate"

# A second run, then flat review again: the second run's rate, not a copy
# of the first.
stops=$(said "$(renamed Stop)")
xdotool key --window "$win" space
hear "$(renamed Stop)" $((stops + 1))
sleep 1
xdotool key --window "$win" space
second_rate() { tail -n 1 "$work/speech.txt" | grep -x -E "[0-9]+\.[0-9]{2} FPS" | grep -qvxF "$rate"; }
poll "$kSpeechSeconds" second_rate || fail "no second rate was said: $(tail -n 3 "$work/speech.txt" | tr '\n' '|')"
review "$(tail -n 1 "$work/speech.txt")"

[[ ! -s "$work/fire.err" ]] || fail "the program wrote: $(head -n 5 "$work/fire.err")"
EOF
export here work build modules kSpeechSeconds
for order in before after message; do
  if [[ $order == message ]]; then
    stop_x
    start_x 8
  fi
  # Orca on a loaded machine now and then misses its start (once, in CI, it
  # said nothing after "Screen reader on." for twenty seconds), so an order
  # gets a second session; a fault of the program's fails both.
  for attempt in 1 2; do
    rm -f "$work/speech.txt" "$work/orca.log"
    HOME=$work/home XDG_RUNTIME_DIR=$work/runtime \
      dbus-run-session -- bash "$work/session.sh" "Orca $order the program" "$order" && break
    (( attempt == 1 )) || exit 1
    echo "note: Orca $order the program: a second session"
  done
  echo "ok: Orca $order the program; it said:"
  sed 's/^/  /' "$work/speech.txt"
done
