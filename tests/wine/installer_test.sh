#!/usr/bin/env bash
# The Windows installer under Wine, as a user installs, runs, upgrades and
# removes it:
#   installer_test.sh MSI MSI-SOURCE-DIR HOST-BUILD-DIR
# MSI-SOURCE-DIR holds the installer's source and the files it installs (the
# Windows build gathers them there); the test builds the next version from
# it to upgrade to. The product must install fire.exe, README.txt and
# LICENSE.txt into Program Files\Fire with a Start-menu shortcut and an entry
# in Installed apps with its publisher and icon; the installed program must
# open its window; the next version must replace it in place; and removing
# it must leave none of it behind.
set -euo pipefail
msi=$1 msi_source=$2 build=$3

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
# shellcheck source=../lib/wine_prefix.sh
source "$(dirname "$0")/../lib/wine_prefix.sh"
need_tools wine wineserver wixl Xvfb xdotool
if [[ ! -f "$msi" || ! -f "$msi_source/fire.wxs" ]]; then
  echo "SKIPPED: $msi is not built (script/test builds it; it needs wixl)"
  xserver_done
  exit 77
fi

work=$(mktemp -d)
cleanup() {
  stop_fire
  end_wine
  xserver_done
  rm -rf "$work"
}
trap cleanup EXIT

fail_context="installer, setting up"
start_x 24
use_wine_prefix "$build" "$work"

folder="$WINEPREFIX/drive_c/Program Files/Fire"
# Windows puts a per-machine shortcut in the all-users Start menu; Wine's
# installer puts it in the user's. Either is the Start menu the user sees.
shortcuts=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Fire.lnk"
           "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Fire.lnk")
shortcut() { local s; for s in "${shortcuts[@]}"; do [[ -f "$s" ]] && { echo "$s"; return; }; done; return 0; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The entries in Installed apps named Fire, one "CODE VERSION PUBLISHER" line
# each.
installed() {
  wine reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY/ { if (name == "Fire") print code, version, publisher
              n = split($0, parts, "\\"); code = parts[n]; name = version = publisher = "" }
    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
    $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); version = $0 }
    $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); publisher = $0 }
    END { if (name == "Fire") print code, version, publisher }'
}
msiexec() { wine msiexec "$@" /qn >"$work/msiexec.log" 2>&1; }

# What an earlier, failed run left is removed first.
while read -r code _; do
  [[ -n "$code" ]] && msiexec /x "$code"
done < <(installed)
[[ -z "$(installed)" && ! -e "$folder" ]] || fail "could not remove an earlier install: $(installed)"

fail_context="installer, installing"
msiexec /i "$(winepath -w "$msi")" || fail "msiexec /i failed: $(tail -n 5 "$work/msiexec.log")"
for file in fire.exe README.txt LICENSE.txt; do
  [[ -f "$folder/$file" ]] || fail "no $file in Program Files\\Fire: $(ls "$folder" 2>&1)"
done
shortcut=$(shortcut)
[[ -n "$shortcut" ]] || fail "no Start-menu shortcut"
tr -d '\0' <"$shortcut" | grep -aqi 'Fire\\fire\.exe' || fail "the shortcut does not point at fire.exe"
mapfile -t entries < <(installed)
(( ${#entries[@]} == 1 )) || fail "${#entries[@]} entries in Installed apps: ${entries[*]}"
read -r code version publisher <<<"${entries[0]}"
[[ "$publisher" == "The Fire authors" ]] || fail "Installed apps shows the publisher '$publisher'"
# Installed apps shows an installed product's icon from the copy the
# installer keeps, which the product's ProductIcon names.
icon="$WINEPREFIX/drive_c/windows/Installer/$code/fire.ico"
cmp -s "$icon" "$msi_source/fire.ico" || fail "the installer kept no copy of the program's icon for Installed apps"
wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | tr -d '\r' |
  grep -qiF "ProductIcon    REG_SZ    C:\\windows\\Installer\\${code}\\fire.ico" || fail "the product names no icon"
installed_version=$version

fail_context="installer, running the installed program"
wine "C:\\Program Files\\Fire\\fire.exe" >/dev/null 2>&1 &
fire_pid=$!
poll 90 has_window Fire || fail "the installed program opened no window"
"$build/tests/x11/close_window" "$(window_named Fire)"
finish 60

fail_context="installer, upgrading"
# The next version from the same source: the same UpgradeCode, a new
# product code and a higher version.
next_version=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$installed_version")
cp -r "$msi_source" "$work/next"
(cd "$work/next" && wixl -a x64 -D Version="$next_version" -o next.msi fire.wxs) >"$work/wixl.log" 2>&1 ||
  fail "wixl failed: $(tail -n 5 "$work/wixl.log")"
msiexec /i "$(winepath -w "$work/next/next.msi")" || fail "msiexec /i of $next_version failed: $(tail -n 5 "$work/msiexec.log")"
mapfile -t entries < <(installed)
(( ${#entries[@]} == 1 )) || fail "after the upgrade, ${#entries[@]} entries in Installed apps: ${entries[*]}"
read -r next_code version _ <<<"${entries[0]}"
[[ "$version" == "$next_version" && "$next_code" != "$code" ]] ||
  fail "after the upgrade Installed apps shows $next_code $version, not a new product at $next_version"
[[ -f "$folder/fire.exe" && -n "$(shortcut)" ]] || fail "the upgrade lost the program or its shortcut"

fail_context="installer, removing"
msiexec /x "$next_code" || fail "msiexec /x failed: $(tail -n 5 "$work/msiexec.log")"
[[ ! -e "$folder" ]] || fail "Program Files\\Fire is still there: $(ls -A "$folder")"
[[ -z "$(shortcut)" ]] || fail "the Start-menu shortcut is still there: $(shortcut)"
[[ -z "$(installed)" ]] || fail "Installed apps still lists: $(installed)"
[[ ! -e "$WINEPREFIX/drive_c/windows/Installer/$next_code" ]] || fail "the installer's copy of the icon is still there"
echo "installer: installed $installed_version (files, shortcut, Installed apps), ran it, upgraded to $next_version in place, removed it all"
