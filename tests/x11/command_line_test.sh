#!/usr/bin/env bash
# The program's command line, with no display (so that an option that opened a
# window would fail): status, standard output and standard error of each case.
#   command_line_test.sh FIRE VERSION
set -euo pipefail
fire=$1 version=$2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0
# Arguments that would clear the terminal if they were echoed: ESC [, and
# the one-character CSI of C1 (U+009B in UTF-8).
esc=$'\e' csi=$'\xc2\x9b'
# name # arguments # standard output: a file, full (a full disk) or closed #
# status # stdout's first line ("-" for none) # stderr ("-" for none)
while IFS='#' read -r name args to status first wanted_err; do
  status_got=0
  : >"$out"
  # shellcheck disable=SC2086
  case $to in
    file) env -u DISPLAY "$fire" $args >"$out" 2>"$err" </dev/null || status_got=$? ;;
    full) env -u DISPLAY "$fire" $args >/dev/full 2>"$err" </dev/null || status_got=$? ;;
    closed) env -u DISPLAY "$fire" $args >&- 2>"$err" </dev/null || status_got=$? ;;
  esac
  got_first=$(head -n1 "$out")
  [[ -s "$out" ]] || got_first=-
  got_err=$(cat "$err")
  [[ -s "$err" ]] || got_err=-
  if [[ $status_got != "$status" || "$got_first" != "$first" || "$got_err" != "$wanted_err" ]]; then
    echo "FAIL $name: status $status_got, stdout '$got_first', stderr '$got_err'"
    failed=1
  fi
done <<CASES
version#--version#file#0#fire $version#-
help#--help#file#0#Usage: fire [--help | --version]#-
unknown#--bogus#file#2#-#fire: unknown option '--bogus'; try 'fire --help'
extra#--version now#file#2#-#fire: --version takes no arguments; try 'fire --help'
escape#${esc}[2J#file#2#-#fire: unknown option '?[2J'; try 'fire --help'
csi#${csi}2J#file#2#-#fire: unknown option '?2J'; try 'fire --help'
help to a full disk#--help#full#1#-#fire: could not write the answer: No space left on device
version to a closed stream#--version#closed#1#-#fire: could not write the answer: Bad file descriptor
CASES
exit "$failed"
