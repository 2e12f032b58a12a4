#!/usr/bin/env bash
# Configures and builds one of the other trees that the tests run, inside the
# test tree, so that a test always runs what was just built from the sources:
#   build_tree.sh windows SOURCE-DIR TREE   fire.exe and the Wine tests' tools (mingw-w64)
#   build_tree.sh windows-contract SOURCE-DIR TREE   the contract's host for Windows (GoogleTest)
#   build_tree.sh web SOURCE-DIR TREE       the page (Emscripten)
#   build_tree.sh web-tests SOURCE-DIR TREE the core's tests in WebAssembly, then runs them under node
# Quiet when it works; on failure it prints the configure or build output.
set -euo pipefail
kind=${1:-} source=${2:-} tree=${3:-}
if [[ -z "$kind" || -z "$source" || -z "$tree" ]]; then
  echo "usage: build_tree.sh windows|windows-contract|web|web-tests SOURCE-DIR TREE" >&2
  exit 2
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Runs a step with its output kept aside, shown only when the step fails.
quiet() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "build_tree: '$*' failed" >&2
    exit 1
  fi
}
# Debian's emscripten finds its JavaScript modules here when node is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
tree=$(realpath -m "$tree")
cd "$source"  # where the presets are (CMakePresets.json); each tree is the test tree's own
case "$kind" in
  windows)
    quiet cmake --preset windows -B "$tree"
    quiet cmake --build "$tree"
    ;;
  windows-contract)
    quiet cmake --preset windows-contract -B "$tree"
    quiet cmake --build "$tree" --target contract_win32
    ;;
  web)
    quiet emcmake cmake --preset web -B "$tree"
    quiet cmake --build "$tree" --target fire_site contract_site
    ;;
  web-tests)
    quiet emcmake cmake --preset web-tests -B "$tree" \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
    quiet cmake --build "$tree"
    exec ctest --test-dir "$tree" --output-on-failure
    ;;
  *)
    echo "usage: build_tree.sh windows|windows-contract|web|web-tests SOURCE-DIR TREE" >&2
    exit 2
    ;;
esac
