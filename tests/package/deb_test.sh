#!/usr/bin/env bash
# On a fresh Debian root (as root): the .deb installs with apt-get, pulling in
# what it needs, and `fire` then opens its window on an X server.
#   deb_test.sh PATH-TO-DEB      (script/check-package runs it in a pristine root)
set -euo pipefail
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "$deb" >/dev/null
command -v fire >/dev/null || { echo "FAIL: no fire on PATH after installing $deb"; exit 1; }
echo "deb: installed $(dpkg-query -W -f='${Package} ${Version}' fire) as $(command -v fire)"
# The X server and the tools to look at it are the test's, not the package's.
apt-get install -y -qq --no-install-recommends xvfb x11-utils xdotool >/dev/null

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
fail_context="installed package"
cleanup() { stop_fire; xserver_done; }
trap cleanup EXIT
start_x 24
fire >/tmp/fire.err 2>&1 &
fire_pid=$!
poll 30 has_window Fire || fail "no Fire window: $(cat /tmp/fire.err)"
sleep 1
running || fail "fire ended by itself: $(cat /tmp/fire.err)"
echo "deb: fire opened its window on $DISPLAY"
