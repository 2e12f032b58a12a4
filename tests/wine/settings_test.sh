#!/usr/bin/env bash
# The Windows build under Wine on Xvfb, with what a system's settings and a
# user's ways of starting it can do to it:
#   settings_test.sh FIRE-EXE HOST-BUILD-DIR SHOT-DIR CASE
# CASE is one of
#   dpi N          LogPixels N (outside the scales Windows offers): the window
#                  opens whole on the screen, its controls at least as large as
#                  at 96 DPI
#   font N         the message font N pixels high (the user's larger text
#                  size): the button and the label hold their texts whole
#   separators     sDecimal values: the label shows each one that reads right,
#                  "." for the rest
#   second         a second instance opens beside the first, not on top of it
#   argument       a file dropped on the program: refused in a message box
#   library        a shcore.dll beside the program is never loaded
#   endsession     asked to end, as the Restart Manager asks a program whose
#                  files an installer replaces: it agrees and ends, status 0
#   streams        --version from a console: the answer on standard output;
#                  into a full disk, one line on standard error and status 1
set -euo pipefail
exe=$1 build=$2 shots=$3 case=$4
shift 4
helpers=$build/tests/x11
window_text=$(dirname "$exe")/tests/wine/window_text.exe
planted=$(dirname "$exe")/tests/wine/shcore.dll

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
# shellcheck source=../lib/wine_prefix.sh
source "$(dirname "$0")/../lib/wine_prefix.sh"
need_tools wine wineserver Xvfb xdotool xwininfo import
if [[ ! -f "$exe" || ! -f "$window_text" || ! -f "$planted" ]]; then
  echo "SKIPPED: $exe, $window_text or $planted is not built (script/test builds them)"
  xserver_done
  exit 77
fi

work=$(mktemp -d)
second_pid=""
cleanup() {
  stop_fire
  [[ -n "$second_pid" ]] && kill "$second_pid" 2>/dev/null || true
  # The shared prefix goes back to its usual settings for the next test.
  [[ -n "${WINEPREFIX:-}" ]] && set_settings 96 . || true
  [[ -n "${WINEPREFIX:-}" ]] && wine reg delete 'HKCU\Control Panel\Desktop\WindowMetrics' /v MessageFont /f \
    >/dev/null 2>&1 || true
  end_wine
  xserver_done
  rm -rf "$work"
}
trap cleanup EXIT

# set_settings DPI SEPARATOR: the user's LogPixels and decimal separator.
set_settings() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >"$work/reg.log" 2>&1 &&
    wine reg add 'HKCU\Control Panel\International' /v sDecimal /t REG_SZ /d "$2" /f >>"$work/reg.log" 2>&1
}
# settings DPI SEPARATOR: set while no program runs, then a fresh X server
# for the program, as the window tests do.
settings() {
  poll 30 set_settings "$1" "$2" || fail "could not set the settings: $(tail -n 5 "$work/reg.log")"
  stop_x
  start_x 24
}

fail_context="wine settings, setting up"
start_x 24
use_wine_prefix "$build" "$work"

# The controls' texts and places as Windows reports them to any program.
texts() { wine "$window_text" "$1" 2>/dev/null | tr -d '\r' >"$work/texts.txt"; }
at() { sed -n "s/^At: $1 //p" "$work/texts.txt"; }
# geometry WINDOW: "X Y W H" of the window on the screen.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                           /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
screen_size() { xwininfo -root | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w, h }'; }
button_reads() { texts Fire && grep -qx "Button: $1" "$work/texts.txt"; }
# The program's resident memory in MB (the largest of the processes that
# Wine runs it in: the loader's is small).
fire_rss_mb() {
  local p
  for p in $(prefix_pids 'fire\.exe'); do awk '/^VmRSS/ { print int($2 / 1024) }' "/proc/$p/status" 2>/dev/null; done |
    sort -n | tail -n 1
}

case "$case" in
  dpi)
    dpi=$1
    fail_context="wine settings, LogPixels $dpi"
    settings 96 .
    start_fire wine "$exe"
    poll 30 button_reads Start || fail "the controls read: $(cat "$work/texts.txt")"
    usual_rss=$(fire_rss_mb)
    read -ra usual_button <<<"$(at Button)"
    "$helpers/close_window" "$win"
    finish 60

    settings "$dpi" .
    start_fire wine "$exe"
    poll 30 button_reads Start || fail "the controls read: $(cat "$work/texts.txt")"
    read -r screen_w screen_h < <(screen_size)
    read -r x y w h < <(geometry "$win")
    (( x >= 0 && y >= 0 && x + w <= screen_w && y + h <= screen_h )) ||
      fail "the window at $x,$y $w x $h is not whole on the $screen_w x $screen_h screen"
    # Legible: no control smaller than at 96 DPI, and the picture whole.
    read -ra button <<<"$(at Button)"
    read -ra label <<<"$(at Static)"
    read -ra picture <<<"$(at FirePicture)"
    (( button[2] >= usual_button[2] && button[3] >= usual_button[3] && label[3] >= usual_button[3] )) ||
      fail "the button is ${button[2]} x ${button[3]} and the label ${label[3]} high (at 96 DPI ${usual_button[2]} x ${usual_button[3]})"
    (( picture[2] >= 100 && picture[2] == picture[3] && picture[2] % 100 == 0 )) ||
      fail "the picture is ${picture[2]} x ${picture[3]}"
    rss=$(fire_rss_mb)
    import -window root "$shots/wine-logpixels-$dpi.png"
    "$helpers/close_window" "$win"
    finish 60
    echo "$fail_context: window $w x $h at $x,$y on the $screen_w x $screen_h screen, button ${button[2]} x ${button[3]}, picture ${picture[2]} x ${picture[3]}; ${rss} MB resident (${usual_rss} MB at 96)"
    ;;

  font)
    px=$1
    fail_context="wine settings, a message font of $px pixels"
    # The message font as Windows keeps it: a LOGFONTW of Tahoma, -px high.
    le32() { printf '%02x%02x%02x%02x' $(( $1 & 255 )) $(( ($1 >> 8) & 255 )) $(( ($1 >> 16) & 255 )) $(( ($1 >> 24) & 255 )); }
    face=$(printf 'Tahoma' | iconv -f utf-8 -t utf-16le | od -An -tx1 | tr -d ' \n')
    logfont="$(le32 $(( (1 << 32) - px )))$(le32 0)$(le32 0)$(le32 0)$(le32 400)0000000100000000$face"
    while (( ${#logfont} < 184 )); do logfont+=00; done
    set_font() {
      wine reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v MessageFont /t REG_BINARY /d "$logfont" /f \
        >"$work/reg.log" 2>&1
    }
    settings 96 .
    poll 30 set_font || fail "could not set the message font: $(tail -n 5 "$work/reg.log")"
    start_fire wine "$exe"
    poll 30 button_reads Start || fail "the controls read: $(cat "$work/texts.txt")"
    # Every control as large as its text in its own font, with the button's
    # border and air around its caption.
    for class in Button Static; do
      read -ra place <<<"$(at "$class")"
      read -r text_w text_h < <(sed -n "s/^Text: $class //p" "$work/texts.txt")
      across=0 down=0
      [[ $class == Button ]] && across=8 down=2
      (( text_h >= px && place[2] >= text_w + across && place[3] >= text_h + down )) ||
        fail "the $class is ${place[2]} x ${place[3]} for a text of $text_w x $text_h"
      echo "$fail_context: the $class ${place[2]} x ${place[3]} holds its text of $text_w x $text_h"
    done
    import -window root "$shots/wine-font-$px.png"
    "$helpers/close_window" "$win"
    finish 60
    ;;

  separators)
    # The user's setting, and the label's text around its rate's decimals.
    # By Unicode category: a zero-width space and a direction override (Cf)
    # and a Bengali digit (Nd) give "."; the Arabic separator and a no-break
    # space are kept.
    cases=("ab|ab" ",|," "5|." ",7|." "|." "abcd|." "abcdefgh|." "\u200b|." "\u202e|." "\u09eb|."
           "\u066b|\u066b" "\u00a0|\u00a0")
    for row in "${cases[@]}"; do
      setting=$(printf "%b" "${row%%|*}") shown=$(printf "%b" "${row#*|}")
      fail_context="wine settings, decimal separator '$setting'"
      settings 96 "$setting"
      start_fire wine "$exe"
      poll 30 button_reads Start || fail "the controls read: $(cat "$work/texts.txt")"
      xdotool windowfocus --sync "$win" 2>/dev/null || true
      xdotool key --window "$win" space
      poll 30 button_reads Stop || fail "the button reads: $(cat "$work/texts.txt")"
      sleep 1
      xdotool key --window "$win" space
      label_reads() { button_reads Start && grep -q "^Static: [0-9]*$(sed 's/[.[\*^$]/\\&/g' <<<"$shown")[0-9][0-9] FPS\$" "$work/texts.txt"; }
      poll 30 label_reads || fail "the label reads: $(grep Static "$work/texts.txt"), not a rate with '$shown'"
      echo "$fail_context: $(grep '^Static: [0-9]' "$work/texts.txt")"
      "$helpers/close_window" "$win"
      finish 60
    done
    ;;

  second)
    fail_context="wine settings, a second instance"
    settings 96 .
    start_fire wine "$exe"
    first=$win
    read -r x1 y1 _ < <(geometry "$first")
    wine "$exe" >/dev/null 2>&1 &
    second_pid=$!
    other_window() { xdotool search --name '^Fire$' 2>/dev/null | grep -vx "$first" | head -n 1; }
    poll 60 other_window >/dev/null || fail "the second instance opened no window"
    second=$(other_window)
    poll 30 viewable "$second" || fail "the second window was not shown"
    read -r x2 y2 _ < <(geometry "$second")
    (( x2 > x1 && y2 > y1 )) || fail "the second window opened at $x2,$y2, the first stands at $x1,$y1"
    import -window root "$shots/wine-second-instance.png"
    "$helpers/close_window" "$second"
    poll 30 eval '! kill -0 "$second_pid" 2>/dev/null' || fail "the second instance did not end"
    second_pid=""
    "$helpers/close_window" "$first"
    finish 60
    echo "$fail_context: opened at $x2,$y2, beside the first at $x1,$y1"
    ;;

  argument)
    fail_context="wine settings, a file dropped on the program"
    settings 96 .
    # As Explorer starts it: without standard handles.
    dropped='C:\users\Public\Downloads\a file.txt'
    wine start /wait "$(winepath -w "$exe")" "$dropped" >/dev/null 2>&1 &
    fire_pid=$!
    poll 60 has_window Fire || fail "no message box"
    box=$(window_named Fire)
    box_reads() { texts Fire && grep -qxF "Static: fire: unknown option '$dropped'; try 'fire --help'" "$work/texts.txt"; }
    poll 30 box_reads || fail "the box reads: $(cat "$work/texts.txt")"
    grep -qx "Button: OK" "$work/texts.txt" || fail "the box has no OK button: $(cat "$work/texts.txt")"
    import -window root "$shots/wine-argument.png"
    "$helpers/close_window" "$box"
    poll 30 not_running || fail "the program did not end after the box"
    status=0
    wait "$fire_pid" || status=$?
    fire_pid=""
    # start /wait passes on the program's status.
    (( status == 2 )) || fail "the program ended with status $status, not 2"
    echo "$fail_context: a message box names it, then status 2"
    ;;

  endsession)
    fail_context="wine settings, the session's end asked for"
    settings 96 .
    start_fire wine "$exe"
    poll 30 button_reads Start || fail "the controls read: $(cat "$work/texts.txt")"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key --window "$win" space  # a run going on, as when an installer comes
    poll 30 button_reads Stop || fail "the button reads: $(cat "$work/texts.txt")"
    wine "$window_text" --end-session Fire >/dev/null 2>&1 || fail "the program did not agree to end its session"
    finish 30
    echo "$fail_context: it agreed and ended, status 0"
    ;;

  streams)
    fail_context="wine settings, the command line's streams"
    settings 96 .
    status=0
    version=$(wine "$exe" --version 2>"$work/err.txt" | tr -d '\r') || status=$?
    [[ $status == 0 && $version =~ ^fire\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
      fail "--version: status $status, '$version', $(cat "$work/err.txt")"
    status=0
    wine "$exe" --version >/dev/full 2>"$work/err.txt" || status=$?
    said=$(tr -d '\r' <"$work/err.txt")
    [[ $status == 1 && $said == "fire: could not write the answer" ]] ||
      fail "--version into a full disk: status $status, standard error '$said'"
    echo "$fail_context: $version; into a full disk, status 1 and one line"
    ;;

  library)
    fail_context="wine settings, a shcore.dll beside the program"
    settings 96 .
    # The program unpacked into a folder that also holds a library of a
    # system name, which says it was loaded by leaving a file beside it.
    folder=$work/Downloads
    mkdir -p "$folder"
    cp "$exe" "$planted" "$folder/"
    # Wine has shcore.dll built in and would take its own first: asked to
    # prefer a library on disk, it searches as Windows 7 does for a library
    # that the system lacks.
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;shcore=n,b" start_fire wine "$folder/fire.exe"
    poll 30 button_reads Start || fail "the controls read: $(cat "$work/texts.txt")"
    "$helpers/close_window" "$win"
    finish 60
    [[ ! -e "$folder/planted-library-loaded" ]] || fail "the program loaded the shcore.dll beside it"
    # The planted library works: loaded by its bare name, it tells so.
    wine "$window_text" --load-library "$(winepath -w "$folder/shcore.dll")" >/dev/null 2>&1 || true
    [[ -e "$folder/planted-library-loaded" ]] || fail "the planted library does not tell when it is loaded"
    echo "$fail_context: not loaded; the system's was"
    ;;

  *) fail "unknown case $case" ;;
esac
