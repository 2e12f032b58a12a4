#!/usr/bin/env bash
# The program reads and writes no files of its own: a run with the mouse and
# the keyboard (which draws the focus box, the first thing that makes the
# toolkit look for its options), then Ctrl+Q, which ends it as a close does,
# under a fresh HOME; afterwards HOME is still empty, nothing of the toolkit's
# under /etc or /tmp is newer than the start, and the program never even
# looked for a preference file (traced with strace).
#   no_files_test.sh BUILD-DIR
set -euo pipefail
build=$1
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool xwininfo import compare strace
home=$work/home
mkdir "$home"
start_x 24
touch "$work/start"
sleep 1  # file times are to the second on some file systems
HOME=$home XDG_CONFIG_HOME=$home/.config start_fire strace -f -qq -e trace=%file -o "$work/trace" "$build/fire"
press_button  # Start, with the mouse
poll 30 fire_runs || fail "the fire did not start"
xdotool key --window "$win" space  # Stop, with the keyboard (the focus box is drawn)
poll 30 fire_still || fail "Space did not stop the fire"
xdotool key --window "$win" ctrl+q 2>/dev/null || true  # the window may be gone before the release is sent
finish 10
written=$(find "$home" -mindepth 1; find /etc /tmp -xdev -newer "$work/start" -path '*fltk*' 2>/dev/null || true)
[[ -z "$written" ]] || fail "the program wrote: $written"
# FLTK's option files, /etc/fltk/fltk.org/fltk.prefs and ~/.fltk/fltk.org/fltk.prefs,
# are never opened. (The library's own printer settings, printers.prefs, are
# looked for by a constructor of the library as it loads, before the program
# runs; it only reads, and nothing of the program uses them.)
looked=$(grep -E 'fltk\.prefs' "$work/trace" || true)
[[ -z "$looked" ]] || fail "the program looked for the toolkit's preference files: $looked"
grep -q 'execve(' "$work/trace" || fail "the trace is empty"
echo "no files read or written"

# With a session bus and a screen reader's client that talks to it (it
# presses Start and Stop and reads the rate): the accessibility bridge makes
# a socket for the client, and whatever the program makes (traced) is gone
# once it has ended; HOME stays empty. The session's own services keep their
# files in XDG_RUNTIME_DIR while the session lasts.
if command -v dbus-run-session >/dev/null && [[ -x /usr/libexec/at-spi-bus-launcher ]] &&
   /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  export DISPLAY
  # Ended by its close box, and by SIGTERM (a logout), which ends it as the
  # signal does once it has cleaned up.
  for ending in close SIGTERM; do
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  HOME=$home XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$home/.config dbus-run-session -- bash -c '
    "$1/fire" 2>"$2/fire.err" &
    fire=$!
    strace -f -qq -e trace=mkdir,mkdirat,bind,open,openat,creat -o "$2/made" -p "$fire" 2>/dev/null &
    tracer=$!
    sleep 0.5  # the tracer attached
    timeout 120 /usr/bin/python3 "$3/screen_reader_client.py" >"$2/client.out" || exit 3
    if [[ $4 == close ]]; then
      "$1/tests/x11/close_window" "$(xdotool search --name "^Fire\$" | head -n 1)"
      wait "$fire" || exit 4
    else
      kill -TERM "$fire"
      status=0
      wait "$fire" || status=$?
      (( status == 143 )) || exit 5  # 128 + SIGTERM: ended as by the signal
    fi
    wait "$tracer" 2>/dev/null || true
  ' no-files "$build" "$work" "$(dirname "$0")" "$ending" 2>"$work/session.err" || {
    status=$?
    rm -rf "$runtime"
    fail "the run with a screen reader, ended by $ending, failed ($status): $(cat "$work/client.out" "$work/fire.err" 2>/dev/null)"
  }
  # What the program made: bound sockets, new directories, created files.
  made=$(sed -n -e 's/.*bind(.*sun_path="\([^"]*\)".*) = 0$/\1/p' \
                -e 's/.*mkdir[a-z]*(\(AT_FDCWD, \)\{0,1\}"\([^"]*\)".*) = 0$/\2/p' \
                -e 's/.*open[a-z]*(\(AT_FDCWD, \)\{0,1\}"\([^"]*\)".*O_CREAT.*) = [0-9]*$/\2/p' "$work/made")
  grep -q 'bind(' "$work/made" || { rm -rf "$runtime"; fail "the client never connected to the program: $(cat "$work/client.out")"; }
  left=""
  for path in $made; do [[ -e "$path" ]] && left+=" $path"; done
  left+=$(find "$home" -mindepth 1 -printf ' %p')
  rm -rf "$runtime"
  [[ -z "$left" ]] || fail "left behind after the run with a screen reader, ended by $ending:$left"
  echo "with a screen reader, ended by $ending: nothing left of what the program made ($(echo "$made" | wc -w) made and removed)"
  done
fi
