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
need_tools Xvfb xdotool xwininfo import compare strace
work=$(mktemp -d)
home=$(mktemp -d)
cleanup() {
  stop_fire
  xserver_done
  rm -rf "$work" "$home"
}
trap cleanup EXIT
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
