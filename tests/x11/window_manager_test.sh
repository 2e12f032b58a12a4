#!/usr/bin/env bash
# The windows under real window managers, which publish what they let the user
# do with each window in _NET_WM_ALLOWED_ACTIONS: the fixed 16- and 32-bit
# windows may be moved and closed but neither resized, minimised nor
# maximised; the 24-bit window may be all of these. icewm follows every hint;
# openbox by its own design never lets a program take minimise away, so there
# only resizing and maximising are checked.
#   window_manager_test.sh BUILD-DIR
set -euo pipefail
build=$1
helpers=$build/tests/x11
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool xprop openbox icewm
wm_pid=""
tidy() { [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true; }

start_x 24
allowed() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null; }
managed() { allowed "$1" | grep -q _NET_WM_ACTION_CLOSE; }
fixed="MOVE CLOSE|RESIZE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT"
sizable="MOVE CLOSE RESIZE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT|"

# window manager, window, program; then the actions that must be there and
# those that must not.
cases=(
  "icewm|32-bit|$build/fire|$fixed"
  "icewm|16-bit|$helpers/show_window 16|$fixed"
  "icewm|24-bit|$helpers/show_window 24|$sizable"
  "openbox|32-bit|$build/fire|MOVE CLOSE|RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT"
  "openbox|24-bit|$helpers/show_window 24|$sizable"
)
# start_wm WM: ends the window manager that runs, if any, and starts WM.
start_wm() {
  [[ -n "$wm_pid" ]] && { kill "$wm_pid"; wait "$wm_pid" 2>/dev/null || true; }
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
  case $1 in
    openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
    icewm) icewm >/dev/null 2>&1 & ;;
  esac
  wm_pid=$!
  poll 90 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "$1 did not start"
}
running_wm=""
for case in "${cases[@]}"; do
  IFS='|' read -r wm name program present absent <<<"$case"
  fail_context="$name window under $wm"
  if [[ "$wm" != "$running_wm" ]]; then
    start_wm "$wm"
    running_wm=$wm
  fi
  $program >/dev/null 2>"$work/err" &
  fire_pid=$!
  poll 60 has_window Fire || fail "no window: $(cat "$work/err")"
  win=$(window_named Fire)
  poll 30 managed "$win" || fail "$wm did not manage the window"
  # The window manager may settle its view of the hints after mapping.
  sleep 0.5
  actions=$(allowed "$win")
  for action in $present; do
    [[ "$actions" == *"_NET_WM_ACTION_$action,"* || "$actions" == *"_NET_WM_ACTION_$action" ]] ||
      fail "$action is not allowed: $actions"
  done
  for action in $absent; do
    [[ "$actions" == *"_NET_WM_ACTION_$action,"* || "$actions" == *"_NET_WM_ACTION_$action" ]] &&
      fail "$action is allowed: $actions"
  done
  echo "$fail_context: ${actions#*= }"
  stop_fire
  wait "$fire_pid" 2>/dev/null || true
  fire_pid=""
  poll 30 sh -c '! xdotool search --name "^Fire\$" >/dev/null 2>&1' || fail "the window stayed"
done

# A second instance, while the first stands where both ask to be: the window
# manager places the second elsewhere, so that it does not hide the first.
corner() { window_corner "$1" | tr ' ' ','; }
second_pid=""
for wm in icewm openbox; do
  fail_context="two instances under $wm"
  start_wm "$wm"
  "$build/fire" 2>/dev/null &
  fire_pid=$!
  poll 60 has_window Fire || fail "no first window"
  first=$(window_named Fire)
  poll 30 managed "$first" || fail "$wm did not manage the first window"
  "$build/fire" 2>/dev/null &
  second_pid=$!
  two() { [[ $(xdotool search --name '^Fire$' 2>/dev/null | wc -l) -ge 2 ]]; }
  poll 60 two || fail "no second window"
  second=$(xdotool search --name '^Fire$' | grep -v "^$first\$" | head -n 1)
  poll 30 managed "$second" || fail "$wm did not manage the second window"
  sleep 0.5
  [[ $(corner "$first") != $(corner "$second") ]] || fail "both windows at $(corner "$first")"
  echo "$fail_context: the first at $(corner "$first"), the second at $(corner "$second")"
  kill "$second_pid" "$fire_pid" 2>/dev/null || true
  wait "$second_pid" "$fire_pid" 2>/dev/null || true
  fire_pid="" second_pid=""
done
