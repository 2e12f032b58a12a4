# The Wine tests' prefix, for scripts that have sourced xserver.sh and
# started an X server: one prefix in the build tree, created once, shared by
# the tests one at a time.
#   use_wine_prefix BUILD-DIR WORK-DIR   sets WINEPREFIX and the rest, creates
#                                        the prefix when missing, starts a
#                                        server for the test's run
#   end_wine                             stops that server and waits for it
# No Wine helper that writes outside the prefix runs: no menu entries or
# file associations in HOME for what an installer installs.
use_wine_prefix() {
  export WINEPREFIX=$1/wineprefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  local log=$2/wine-setup.log
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "creating the Wine prefix (once per build tree)"
    wineboot -i >"$log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$log")"
    wineserver -w  # the prefix is complete once its first server has gone
    # No window manager here: unmanaged windows close without Wine's wait for one.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$log" 2>&1 ||
      fail "could not set up the Wine prefix: $(tail -n 5 "$log")"
    wineserver -w
  fi
  wineserver -w  # a server left by an earlier run must be gone before ours starts
  wineserver -p 300
}

# windows_path UNIX-PATH: the path as Wine's programs name it (winepath -w),
# asked again for a few seconds while winepath gives none; status 1 if it
# never does.
windows_path() {
  local said attempt
  for attempt in 1 2 3 4 5; do
    said=$(winepath -w "$1" 2>/dev/null) && [[ -n "$said" ]] && { printf '%s\n' "$said"; return 0; }
    sleep 1
  done
  return 1
}

# prefix_pids PATTERN: the processes of this test's prefix whose command line
# matches PATTERN; another prefix's programs on the same machine are not ours.
prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1"); do
    # (A process that ended meanwhile has no environment to read: not ours.)
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}

# -k only signals the server; wait for it, or the next test's first wine call
# can reach a server that is going away.
end_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
