# Shared by the Wayland end-to-end tests: a private headless compositor (sway,
# drawing with pixman, no input devices but the tests' virtual keyboard) in a
# runtime folder of its own, and what the tests read of the program's window
# through the compositor. Sourced after xserver.sh, whose poll, fail and
# x_test it uses; the caller calls sway_done from its cleanup.

sway_pid=""

# start_sway SCALE [PREFIX...]: sway on one 800 x 600 output at that scale,
# without XWayland, started under PREFIX (for example taskset -c 3) when
# given; sets WAYLAND_DISPLAY and SWAYSOCK once it answers.
start_sway() {
  local scale=$1; shift
  local runtime=$work/runtime
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  rm -f "$runtime"/wayland-* "$runtime"/sway-ipc.*
  cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution 800x600 scale $scale
xwayland disable
CONF
  XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    WAYLAND_DISPLAY= DISPLAY= "$@" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  export XDG_RUNTIME_DIR=$runtime
  poll 30 sway_answers || fail "sway did not start: $(tail -n 3 "$work/sway.log")"
}
sway_answers() {
  local socket
  socket=$(ls "$XDG_RUNTIME_DIR"/wayland-[0-9] 2>/dev/null | head -n 1) || return 1
  [[ -n $socket ]] || return 1
  export WAYLAND_DISPLAY=${socket##*/}
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  export SWAYSOCK
  [[ -n $SWAYSOCK ]] && swaymsg -t get_version >/dev/null 2>&1
}
stop_sway() {
  if [[ -n "$sway_pid" ]]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
  fi
}
sway_done() { stop_sway; }

# fire_node [TREE]: the program's window as sway has it (or as TREE, a
# saved get_tree, had it), one line: "SHELL APP_ID X Y WIDTH HEIGHT", where
# X Y WIDTH HEIGHT is its client area in the output's logical pixels.
# Nothing while there is no such window.
fire_node() {
  { if [[ -n "${1:-}" ]]; then cat "$1"; else swaymsg -t get_tree 2>/dev/null; fi; } | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == "Fire" and node.get("shell"):
        r, w = node["rect"], node["window_rect"]
        print(node["shell"], node.get("app_id"), r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' 2>/dev/null | head -n 1
}
has_fire_node() { [[ -n "$(fire_node)" ]]; }

# The program's client area as grim takes it ("X,Y WxH"), and a part of it:
# client_part WxH+X+Y, in logical pixels.
client_part() {
  local node x y
  node=$(fire_node)
  read -r _ _ x y _ _ <<<"$node"
  local size=${1%%+*} at=${1#*+}
  echo "$((x + ${at%%+*})),$((y + ${at#*+})) $size"
}
# The picture's part of the client area: the app's layout at 96 dpi (a
# 104-pixel client, the 100 x 100 picture at its top, centred as the window
# widens).
picture_part() {
  local width
  width=$(fire_node | awk '{ print $5 }')
  client_part "100x100+$(( (width - 104) / 2 ))+0"
}
# shoot FILE [PART]: a screenshot of the output, or of a part of it.
shoot() { if [[ -n "${2:-}" ]]; then grim -g "$2" "$1"; else grim "$1"; fi; }
# picture_moves: the picture changes between two looks.
picture_moves() {
  shoot "$work/look-a.png" "$(picture_part)" 2>/dev/null || return 1
  sleep 0.2
  shoot "$work/look-b.png" "$(picture_part)" 2>/dev/null || return 1
  [[ "$(compare -metric AE "$work/look-a.png" "$work/look-b.png" null: 2>&1 || true)" != 0 ]]
}
picture_still() { ! picture_moves; }
# press KEY...: keys typed on a virtual keyboard of its own. The first moment
# is the compositor's, to give the new keyboard's keymap to the program.
press() {
  local keys=() key
  for key in "$@"; do keys+=(-k "$key"); done
  wtype -s 300 "${keys[@]}"
}
# press_ctrl KEY: Ctrl and that key.
press_ctrl() { wtype -s 300 -M ctrl -k "$1" -m ctrl; }
# A keyboard that stays (the compositor has none of its own): a virtual one
# that waits, in keyboard_pid, until stop_keyboard.
start_keyboard() {
  wtype -s 600000 -k Shift_L &
  keyboard_pid=$!
  x_helpers+=("$keyboard_pid")
}
stop_keyboard() { kill "$keyboard_pid" 2>/dev/null || true; wait "$keyboard_pid" 2>/dev/null || true; }
