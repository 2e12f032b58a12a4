#!/usr/bin/env bash
# The installed tree, as a Linux desktop finds it: cmake --install into a
# temporary prefix, the files where they belong, the desktop entry and the
# metainfo valid, and the program that the entry names opening a window whose
# X class is the entry's StartupWMClass.
#   install_test.sh BUILD-DIR
set -euo pipefail
build=$1

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
need_tools desktop-file-validate appstreamcli identify Xvfb xprop xdotool

fail_context="installed tree"
prefix=$(mktemp -d)
cleanup() { stop_fire; xserver_done; rm -rf "$prefix"; }
trap cleanup EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
entry=$(ls "$share"/applications/*.desktop)
id=$(basename "$entry" .desktop)
for file in bin/fire "share/metainfo/$id.metainfo.xml" share/man/man1/fire.1.gz share/doc/fire/copyright; do
  [[ -s "$prefix/$file" ]] || fail "$file is not installed"
done
[[ -x "$prefix/bin/fire" ]] || fail "bin/fire is not executable"
for size in 48 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f "$icon" ]] || fail "no ${size}px icon"
  [[ "$(identify -format '%wx%h' "$icon")" == "${size}x${size}" ]] || fail "the ${size}px icon has another size"
done

desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Icon=$id" "$entry" || fail "the entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo launches another entry"
grep -q '^\.TH FIRE 1' <<<"$(zcat "$share/man/man1/fire.1.gz")" || fail "the man page has no title"

# The entry's command, found on PATH as a desktop would find it.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ "$exec_line" == fire ]] || fail "Exec is '$exec_line'"
start_x 24
PATH="$prefix/bin:$PATH" $exec_line >/dev/null 2>"$prefix/err" &
fire_pid=$!
poll 60 has_window Fire || fail "the installed program opened no window: $(cat "$prefix/err")"
class=$(xprop -id "$(window_named Fire)" WM_CLASS)
[[ "$class" == "WM_CLASS(STRING) = \"fire\", \"$wm_class\"" ]] ||
  fail "window class $class does not match StartupWMClass=$wm_class"
echo "installed tree: files, validators, and a window of class $wm_class"
