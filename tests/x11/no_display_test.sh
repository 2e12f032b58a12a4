#!/usr/bin/env bash
# The program started with no display: status 1, nothing on stdout, and on
# stderr exactly the one line that tells the user what to do; for DISPLAY
# unset (and, built with Wayland, WAYLAND_DISPLAY unset or naming no
# compositor), and for a DISPLAY too long to show whole (the line must still
# end).
#   no_display_test.sh FIRE
set -euo pipefail
fire=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
fail=0
# check NAME EXPECTED COMMAND...: the command's status, stdout and stderr.
check() {
  local name=$1 expected=$2 status=0
  shift 2
  "$@" >"$out" 2>"$err" </dev/null || status=$?
  [[ $status -eq 1 ]] || { echo "FAIL $name: status $status, not 1"; fail=1; }
  [[ ! -s "$out" ]] || { echo "FAIL $name: it wrote to stdout:"; cat "$out"; fail=1; }
  if [[ "$(cat "$err")" != "$expected" || "$(tail -c1 "$err" | od -An -c | tr -d ' ')" != '\n' ]]; then
    echo "FAIL $name: stderr is not the message and a newline:"
    cat "$err"
    fail=1
  fi
}
advice='Run it from a desktop session, or set DISPLAY to a running X server (for example DISPLAY=:0).'
# Not a pipe: grep -q stops reading at its match, and pipefail then takes
# the SIGPIPE of ldd's later lines as a failure.
if grep -q libwayland-client <<<"$(ldd "$fire")"; then
  # Built with Wayland too (FLTK 1.4): both ways to a display are named.
  both='Run it from a desktop session, or set WAYLAND_DISPLAY to a running Wayland compositor or DISPLAY to a running X server (for example DISPLAY=:0).'
  check unset "fire: neither WAYLAND_DISPLAY nor DISPLAY is set, so there is no display to open. $both" \
    env -u DISPLAY -u WAYLAND_DISPLAY "$fire"
  check "no compositor" "fire: cannot reach the Wayland compositor \"wayland-none\" (WAYLAND_DISPLAY), and DISPLAY is not set, so there is no display to open. $both" \
    env -u DISPLAY WAYLAND_DISPLAY=wayland-none XDG_RUNTIME_DIR=/nonexistent "$fire"
  check "X11 asked for" "fire: DISPLAY is not set, so there is no X display to open. $advice" \
    env -u DISPLAY WAYLAND_DISPLAY=wayland-none FLTK_BACKEND=x11 "$fire"
else
  check unset "fire: DISPLAY is not set, so there is no X display to open. $advice" env -u DISPLAY "$fire"
fi
long=":$(printf '9%.0s' {1..600})"
check long "fire: cannot open the X display \"${long:0:200}...\". $advice" env DISPLAY="$long" "$fire"
# What a terminal would act on (here: set its title) is shown, not sent.
check escapes "fire: cannot open the X display \":9?]0;owned?x\". $advice" env DISPLAY=$':9\e]0;owned\ax' "$fire"
exit "$fail"
