#!/usr/bin/env bash
# A system with no fonts for the toolkit: the program ends with status 1 and
# one line in its own name that says what is wrong.   no_fonts_test.sh BUILD-DIR
set -euo pipefail
build=$1
# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
x_test Xvfb
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/fonts.conf"
start_x 24
status=0
FONTCONFIG_FILE=$work/fonts.conf timeout 60 "$build/fire" >"$work/out" 2>"$work/err" </dev/null || status=$?
(( status == 1 )) || fail "status $status, not 1"
[[ ! -s "$work/out" ]] || fail "it wrote to stdout: $(cat "$work/out")"
[[ "$(cat "$work/err")" == "fire: Unable to find fonts. Check your FontConfig configuration." ]] ||
  fail "stderr: $(cat "$work/err")"
echo "no fonts: status 1, and the toolkit's line in the program's name"
