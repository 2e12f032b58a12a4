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

# `configure_tree [PRESET] [FLAGS...]` configures the tree of a preset of
# CMakePresets.json, dev (build/) unless told, so that script/run,
# script/test, script/icon and script/screenshot share build/ without
# reconfiguring it for one another.
configure_tree() {
  local preset=dev
  if [[ $# -gt 0 && "$1" != -* ]]; then preset=$1; shift; fi
  quiet cmake --preset "$preset" "$@"
}

# `identity TREE`: the version and app id of the program, as CMake wrote them
# into a configured tree, as the variables version and app_id.
identity() {
  # shellcheck source=/dev/null
  source "$1/identity.sh"
}
