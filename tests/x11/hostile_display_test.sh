#!/usr/bin/env bash
# Displays that misbehave: another client destroys the fire window while it
# runs, a server refuses the connection for want of its authority cookie,
# and a DISPLAY accepts the connection and never answers. Each way the
# program ends by itself, in bounded time, with a one-line message of
# its own and status 1, never Xlib's error dump.
#   hostile_display_test.sh BUILD-DIR
set -euo pipefail
build=$1
helpers=$build/tests/x11
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb xdotool xauth mcookie xdpyinfo
silent_pid="" refusing_pid=""
tidy() {
  [[ -n "$fire_pid" ]] && kill -9 "$fire_pid" 2>/dev/null || true
  [[ -n "$silent_pid" ]] && kill "$silent_pid" 2>/dev/null || true
  [[ -n "$refusing_pid" ]] && kill "$refusing_pid" 2>/dev/null || true
  return 0
}

# ended_with SECONDS MESSAGE: the program ends within SECONDS with status 1 and
# exactly one line on stderr, which contains MESSAGE.
ended_with() {
  poll "$1" not_running || fail "the program did not end within $1 s"
  local status=0
  wait "$fire_pid" || status=$?
  fire_pid=""
  (( status == 1 )) || fail "status $status, stderr: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "more than one line on stderr: $(cat "$work/err")"
  grep -q "$2" "$work/err" || fail "no clear message: $(cat "$work/err")"
  grep -q "X Error of failed request" "$work/err" && fail "Xlib's error dump: $(cat "$work/err")"
  echo "$fail_context: $(cat "$work/err")"
}

# Destroyed while idle and while the fire runs: the same end either way.
for when in idle running; do
  fail_context="window destroyed while $when"
  start_x 24
  start_fire --stderr "$work/err" "$build/fire"
  if [[ $when == running ]]; then
    press_button  # Start
    poll 30 fire_runs || fail "the fire did not start"
  fi
  "$helpers/close_window" --destroy "$win"
  ended_with 30 "the window was destroyed"
  stop_x
done

fail_context="display that never answers"
"$helpers/silent_server" >"$work/silent" &
silent_pid=$!
poll 30 test -s "$work/silent" || fail "the silent server did not start"
DISPLAY=$(cat "$work/silent") "$build/fire" 2>"$work/err" &
fire_pid=$!
ended_with 40 "cannot open the X display"

# A server that requires an authority cookie, met without one (a wrong
# XAUTHORITY, another user's session): the refusal told as such, in one line
# with the server's reason, not as a display that is not there.
fail_context="display that refuses the connection"
number=$(( 100 + RANDOM % 900 ))
while [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]]; do number=$(( 100 + RANDOM % 900 )); done
xauth -f "$work/authority" add ":$number" . "$(mcookie)" 2>/dev/null
Xvfb ":$number" -displayfd 3 -noreset -nolisten tcp -auth "$work/authority" 3>"$work/refusing" >/dev/null 2>&1 &
refusing_pid=$!
poll 60 test -s "$work/refusing" || fail "the refusing server did not start"
# With its cookie the display opens: the server is there.
XAUTHORITY=$work/authority DISPLAY=:$number xdpyinfo >/dev/null 2>&1 || fail "the refusing server does not answer its own cookie"
XAUTHORITY=$work/no-such-file DISPLAY=:$number "$build/fire" 2>"$work/err" &
fire_pid=$!
ended_with 30 "refused the connection (Authorization required"
grep -qF "XAUTHORITY ($work/no-such-file)" "$work/err" || fail "the message does not name XAUTHORITY: $(cat "$work/err")"
kill "$refusing_pid"
wait "$refusing_pid" 2>/dev/null || true
refusing_pid=""

# A screen the server does not have, negative (which Xlib takes) or too
# large: told as such before the toolkit sees it, never a crash.
start_x 24
for screen in -1 99; do
  fail_context="display with no screen $screen"
  DISPLAY=$DISPLAY.$screen "$build/fire" 2>"$work/err" &
  fire_pid=$!
  ended_with 30 "has no screen $screen (it has 1 screen, numbered 0)"
done
# No file descriptors left for the connection and the start: the limit told,
# not the display, whatever the program inherited. (Every descriptor but the
# three standard ones closed first: the harness leaves some open.)
for limit in 4 5 6; do
  fail_context="ulimit -n $limit"
  bash -c 'for fd in /proc/$$/fd/*; do fd=${fd##*/}; (( fd > 2 )) && eval "exec $fd>&-"; done
           ulimit -n "$1" && exec "$0"' "$build/fire" "$limit" 2>"$work/err" &
  fire_pid=$!
  ended_with 30 "may open no more files (the limit of open files, ulimit -n"
done
stop_x

# A locale that names no locale (a path, as an attacker or a typo gives
# it): the window opens as in the C locale, and nothing is printed.
fail_context="a locale that is a path"
start_x 24
LC_ALL=../../../../tmp/x start_fire --stderr "$work/err" "$build/fire"
"$helpers/close_window" "$win"
finish 30
[[ ! -s "$work/err" ]] || fail "the program wrote: $(head -n 3 "$work/err")"
stop_x

# A server with as many clients as it takes: told as such, not as a missing
# cookie or a missing server.
fail_context="display at its client limit"
xvfb_options=(-maxclients 64)
start_x 24
/usr/bin/python3 -c '
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
held = []
while True:
    d = x.XOpenDisplay(None)
    if not d:
        break
    held.append(d)
print(len(held), flush=True)
time.sleep(600)' >"$work/filler" 2>/dev/null &
x_helpers+=($!)
poll 30 test -s "$work/filler" || fail "could not fill the server"
"$build/fire" 2>"$work/err" &
fire_pid=$!
ended_with 30 "as many programs connected as it takes"
grep -q XAUTHORITY "$work/err" && fail "a full server told as an authority problem: $(cat "$work/err")"
stop_x
echo "every refusal told in its own words"

# Memory refused at the start (ulimit -v, from where the program loads at all
# to where it runs): it runs, or it ends with status 1 and its own line on
# out of memory, never by a signal (an abort, a segmentation fault).
fail_context="little memory"
# (A sanitizer's runtime needs far more address space than the program and
# ends it by its own rules: the case is for the plain build.)
if grep -qa __asan_init "$build/fire"; then
  echo "$fail_context: skipped in a sanitizer build"
  exit 0
fi
# Fontconfig short of memory may write the caches of what it could read, a
# fraction of the fonts, for every later program: here it writes them to a
# scratch folder of its own, never to the machine's.
mkdir -p "$work/fontcache"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE=$work/fonts.conf
fc-cache >/dev/null 2>&1 || true
start_x 24
ended=0
for limit in $(seq 16000 2000 40000); do
  bash -c 'ulimit -v "$1" && exec "$0"' "$build/fire" "$limit" 2>"$work/err" &
  fire_pid=$!
  sleep 2
  if running; then
    stop_fire
    wait "$fire_pid" 2>/dev/null || true
    fire_pid=""
    continue
  fi
  status=0
  wait "$fire_pid" || status=$?
  fire_pid=""
  grep -q "error while loading shared libraries" "$work/err" && continue  # below what the loader needs
  (( status == 1 )) || fail "ulimit -v $limit: status $status: $(head -n 3 "$work/err")"
  ended=$((ended + 1))
done
stop_x
unset FONTCONFIG_FILE
echo "$fail_context: $ended limits ended with status 1, the rest ran"
