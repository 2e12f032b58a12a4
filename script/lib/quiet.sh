# Sourced by the scripts: `quiet COMMAND...` runs a step with its output kept
# aside; it prints nothing when the step works, and the whole output and the
# step when it fails, then ends the script with the step's status.
quiet() {
  local log status
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    rm -f "$log"
    return 0
  else
    status=$?
  fi
  cat "$log" >&2
  rm -f "$log"
  echo "${0##*/}: failed: $*" >&2
  exit "$status"
}

# `usage TEXT` prints the script's usage line and ends with status 2.
usage() {
  echo "usage: $1" >&2
  exit 2
}

# `configure_tree [TREE] [FLAGS...]` configures a build tree, build/ unless
# told, with the flags every script gives it, so that script/run, script/test,
# script/icon and script/screenshot share build/ without reconfiguring it
# for one another.
configure_tree() {
  local tree=build
  if [[ $# -gt 0 && "$1" != -* ]]; then tree=$1; shift; fi
  quiet cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIRE_WERROR=ON -DFIRE_TESTS=ON "$@"
}
