#!/usr/bin/env bash
# What a blind user hears: Orca, already running on a desktop (openbox), with
# its speech going through speech-dispatcher to a file, as the program starts,
# Space starts and stops a run, and the user goes to another window and back.
# Orca must say the window, the focused Start button, each new name of the
# button, the rate once a run ends, and the window again on the way back.
# The speech is printed at the end.
#   orca_test.sh BUILD-DIR
set -euo pipefail
build=$1
here=$(dirname "$0")
# shellcheck source=../lib/xserver.sh
source "$here/../lib/xserver.sh"
need_tools Xvfb dbus-run-session openbox xdotool xmessage orca speech-dispatcher
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "SKIPPED: no AT-SPI (script/bootstrap test installs it)"; exit 77; }
modules=/usr/lib/speech-dispatcher-modules
[[ -x $modules/sd_generic ]] || { echo "SKIPPED: no speech-dispatcher generic module"; exit 77; }
kSpeechSeconds=20  # from a key to what it makes Orca say, at most
work=$(mktemp -d)
cleanup() {
  [[ -s "$work/speech.txt" ]] && { echo "Orca said:"; sed 's/^/  /' "$work/speech.txt"; }
  xserver_done
  rm -rf "$work"
}
trap cleanup EXIT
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
# heard LINE TIMES: Orca has said LINE (a whole line, a grep pattern) TIMES times.
heard() {
  local count
  count=$(grep -c -x -- "$1" "$work/speech.txt" 2>/dev/null) || true
  (( ${count:-0} >= $2 ))
}
hear() {
  poll "$kSpeechSeconds" heard "$1" "${2:-1}" ||
    fail "Orca did not say \"$1\" (${2:-1} times); it said: $(tr '\n' '|' <"$work/speech.txt" 2>/dev/null)"
}
speech-dispatcher -s -t 0 -C "$work/speech" -m "$modules" -c unix_socket -S "$work/speech.sock" \
  -L "$work/runtime" >"$work/speech.log" 2>&1 &
speechd=$!
poll 10 test -S "$work/speech.sock" || fail "speech-dispatcher did not start: $(tail -n 3 "$work/speech.log")"
export SPEECHD_ADDRESS=unix_socket:$work/speech.sock
openbox >/dev/null 2>&1 &
wm=$!
orca >"$work/orca.log" 2>&1 &
orca=$!
hear "Screen reader on."

start_fire --stderr "$work/fire.err" "$build/fire"
hear "Fire frame."
hear "Start push button."
xdotool key --window "$win" space
hear "space *"  # Orca's echo of the key: keys reach it through the program
hear "Stop"
sleep 1
xdotool key --window "$win" space
hear "Start"
# The rate comes last, so that nothing said after it cuts it off.
poll "$kSpeechSeconds" bash -c 'tail -n 1 "$1" | grep -q -x -E "[0-9]+\.[0-9]{2} FPS"' rate "$work/speech.txt" ||
  fail "the rate was not the last thing said: $(tail -n 3 "$work/speech.txt" | tr '\n' '|')"
rate=$(tail -n 1 "$work/speech.txt")
[[ "$rate" != "0 FPS" && "$rate" != "0.00 FPS" ]] || fail "the rate said is $rate"

# To another window and back: the window and its button again.
xmessage -name other -title other "another window" 2>/dev/null &
other=$!
poll 10 has_window other || fail "the other window did not appear"
xdotool windowactivate --sync "$(window_named other)"
poll 10 bash -c '[[ $(xdotool getwindowfocus) == "$1" ]]' focus "$(window_named other)" ||
  fail "the other window did not take the keyboard"
xdotool windowactivate --sync "$win"
hear "Fire frame." 2
hear "Start push button." 2
kill "$other" "$fire_pid" "$orca" "$wm" "$speechd" 2>/dev/null || true
wait "$fire_pid" 2>/dev/null || true
[[ ! -s "$work/fire.err" ]] || fail "the program wrote: $(head -n 5 "$work/fire.err")"
EOF
export here work build modules kSpeechSeconds
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime \
  dbus-run-session -- bash "$work/session.sh" "Orca before the program"
