#!/usr/bin/env bash
# The program writes no files: a run with the mouse and the keyboard (which
# draws the focus box, the first thing that makes the toolkit look for its
# options), then Ctrl+Q, which ends it as a close does, under a fresh HOME;
# afterwards HOME is still empty and nothing of the toolkit's under /etc or
# /tmp is newer than the start.
#   no_files_test.sh BUILD-DIR
set -euo pipefail
build=$1
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
need_tools Xvfb xdotool xwininfo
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
HOME=$home XDG_CONFIG_HOME=$home/.config "$build/fire" &
fire_pid=$!
poll 60 has_window Fire || fail "no fire window"
win=$(window_named Fire)
poll 30 sh -c "xwininfo -id $win | grep -q IsViewable" || fail "the window was not shown"
xdotool mousemove --window "$win" 20 112 click 1
sleep 0.5
xdotool key --window "$win" space
sleep 0.5
xdotool key --window "$win" ctrl+q 2>/dev/null || true  # the window may be gone before the release is sent
finish 10
written=$(find "$home" -mindepth 1; find /etc /tmp -xdev -newer "$work/start" -path '*fltk*' 2>/dev/null || true)
[[ -z "$written" ]] || fail "the program wrote: $written"
echo "no files written"
