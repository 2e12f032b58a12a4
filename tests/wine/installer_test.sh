#!/usr/bin/env bash
# The Windows installer under Wine, as users and administrators install,
# rebuild, upgrade, downgrade and remove it:
#   installer_test.sh MSI MSI-SOURCE-DIR HOST-BUILD-DIR SHOT-DIR
# MSI-SOURCE-DIR holds the installer's source, build-msi.sh and the files it
# installs (the Windows build gathers them there); the test builds a rebuild
# of the same version and the next version from it, each with a fire.exe of
# its own bytes, so that a replaced program can be told from the old one.
# Then the dialogs a user sees on a double-click: installed with Install and
# Finish, and cancelled with nothing installed.
set -euo pipefail
msi=$1 msi_source=$2 build=$3 shots=$4
window_text=$(dirname "$msi")/tests/wine/window_text.exe

# shellcheck source=../lib/xserver.sh
source "$(dirname "$0")/../lib/xserver.sh"
# shellcheck source=../lib/wine_prefix.sh
source "$(dirname "$0")/../lib/wine_prefix.sh"
need_tools wine wineserver wixl msibuild msiinfo Xvfb xdotool import
if [[ ! -f "$msi" || ! -f "$msi_source/fire.wxs" || ! -f "$window_text" ]]; then
  echo "SKIPPED: $msi or $window_text is not built (script/test builds them; the installer needs wixl and msitools)"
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

drive_c=$(realpath "$WINEPREFIX/drive_c")
# Windows puts a per-machine shortcut in the all-users Start menu; Wine's
# installer puts it in the user's. Either is the Start menu the user sees.
shortcuts=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Fire.lnk"
           "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Fire.lnk")
shortcut() { local s; for s in "${shortcuts[@]}"; do [[ -f "$s" ]] && { echo "$s"; return; }; done; return 0; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The entries in Installed apps named Fire, one line each:
# CODE|VERSION|PUBLISHER|LOCATION|COMMENTS.
installed() {
  wine reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
    function value(line) { sub(/^ *[A-Za-z]+ +REG_[A-Z_]+ */, "", line); return line }
    function flush() { if (name == "Fire") print code "|" version "|" publisher "|" location "|" comments }
    /^HKEY/ { flush(); n = split($0, parts, "\\"); code = parts[n]; name = version = publisher = location = comments = "" }
    $1 == "DisplayName" { name = value($0) }
    $1 == "DisplayVersion" { version = value($0) }
    $1 == "Publisher" { publisher = value($0) }
    $1 == "InstallLocation" { location = value($0) }
    $1 == "Comments" { comments = value($0) }
    END { flush() }'
}
# No installer runs (Wine's installer service lingers a moment after an
# install, and holds the one install at a time that Windows allows).
installer_idle() { [[ -z "$(prefix_pids 'msiexec\.exe')" ]]; }
# msiexec ARGS...: silent, with the installer's own log in msi.log; its
# status. Windows Installer runs one install at a time, and the one before
# may still be finishing in the installer's service: "another installation
# is in progress" (1618, whose low byte the shell sees) is waited out.
msiexec() {
  poll 60 installer_idle || fail "an installer still runs: $(prefix_pids 'msiexec\.exe' | xargs -r ps -o args= -p)"
  local status deadline=$((SECONDS + 60))
  while :; do
    rm -f "$work/msi.log"
    status=0
    wine msiexec "$@" /qn /l "$(winepath -w "$work/msi.log")" >"$work/msiexec.log" 2>&1 || status=$?
    (( status == 1618 % 256 && SECONDS < deadline )) || return "$status"
    sleep 1
  done
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }
# A Windows path's folder in the prefix.
unix_path() { realpath -m "$(winepath -u "$1" 2>/dev/null)"; }

# What an earlier, failed run left is removed first.
remove_all() {
  local entry
  while IFS='|' read -r entry _; do
    if [[ -n "$entry" ]]; then
      msiexec /x "$entry" || fail "could not remove $entry: $(tail -n 5 "$work/msiexec.log")"
    fi
  done < <(installed)
  rm -rf "$drive_c/Program Files/Fire" "$drive_c/Games"
}
remove_all
[[ -z "$(installed)" ]] || fail "could not remove an earlier install: $(installed)"

fail_context="installer, the package"
# fire.exe is installed as the versioned file it is: its resource's version
# in the File table, no hash row (which only unversioned files have).
version=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" { print $2 }')
file_version=$(msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' '$1 == "fire.exe" { print $5 }')
[[ "$file_version" == "$version.0" ]] || fail "fire.exe is in the File table with version '$file_version', not $version.0"
! msiinfo export "$msi" MsiFileHash | tr -d '\r' | grep -q '^fire\.exe' || fail "fire.exe has a hash row, as an unversioned file"

# An upgrade removes the installed version inside its own transaction, after
# InstallInitialize, so that a failed upgrade can roll back to it.
sequence_of() { msiinfo export "$msi" InstallExecuteSequence | tr -d '\r' | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
(( $(sequence_of RemoveExistingProducts) > $(sequence_of InstallInitialize) )) ||
  fail "RemoveExistingProducts is at $(sequence_of RemoveExistingProducts), before InstallInitialize ($(sequence_of InstallInitialize))"

# The packages of the table: this one, a rebuild of the same version and the
# next version, each fire.exe with bytes of its own (a tail the program's
# loader ignores).
declare -A package program
package[current]=$msi program[current]=$msi_source/fire.exe
next_version=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")
for kind in rebuild next; do
  cp -r "$msi_source" "$work/$kind"
  printf 'the %s build' "$kind" >>"$work/$kind/fire.exe"
  v=$version; [[ $kind == next ]] && v=$next_version
  "$work/$kind/build-msi.sh" "$work/$kind" "$v" "$work/$kind/fire.msi" >"$work/build-msi.log" 2>&1 ||
    fail "build-msi.sh failed: $(tail -n 5 "$work/build-msi.log")"
  package[$kind]=$work/$kind/fire.msi program[$kind]=$work/$kind/fire.exe
done
declare -A version_of=([current]=$version [rebuild]=$version [next]=$next_version)
[[ "$(product_code "${package[rebuild]}")" != "$(product_code "$msi")" ]] || fail "a rebuild has the same product code"

# The installer's own dialogs. dialog_reads TEXT: the setup
# window shows that text (Windows reports the dialog's controls to any
# program).
setup_window() { window_named "Fire Setup"; }
dialog_reads() {
  wine "$window_text" "Fire Setup" 2>/dev/null | tr -d '\r' >"$work/dialog.txt" || return 1
  grep -qF "$1" "$work/dialog.txt"
}
# click TEXT: a click on the dialog's button of that text (as dialog_reads
# last read it), where Windows says it stands. The mouse, not keys: Wine
# can take a key sent to one dialog as pressed in the next one.
# The dialog is read again until the button is in it: a dialog is read
# while Windows still adds its controls.
button_listed() { grep -qxF "Button: $1" "$work/dialog.txt" || { dialog_reads "" && grep -qxF "Button: $1" "$work/dialog.txt"; }; }
click() {
  local place=() client=()
  poll 30 button_listed "$1" || fail "no button '$1' in the dialog: $(cat "$work/dialog.txt")"
  read -ra place < <(grep -A1 -xF "Button: $1" "$work/dialog.txt" | sed -n 's/^At: Button //p') || true
  read -ra client < <(sed -n 's/^Client: //p' "$work/dialog.txt") || true
  (( ${#place[@]} == 4 && ${#client[@]} == 4 )) || fail "no place for the button '$1': $(cat "$work/dialog.txt")"
  xdotool mousemove $((client[0] + place[0] + place[2] / 2)) $((client[1] + place[1] + place[3] / 2)) click 1
}
default_folder='C:\Program Files\Fire\'
own_folder='C:\Games\Fire\'
# Each row starts from what the row before left:
#   what | action (install PACKAGE or remove) | properties | exit status |
#   the package then installed (or none) | its folder
table=(
  "a first install         | install current | -                     | 0    | current | $default_folder"
  "a rebuild of it         | install rebuild | -                     | 0    | rebuild | $default_folder"
  "removed                 | remove          | -                     | 0    | none    | -"
  "into a folder chosen    | install current | INSTALLDIR=$own_folder | 0    | current | $own_folder"
  "the next version        | install next    | -                     | 0    | next    | $own_folder"
  "a downgrade             | install current | -                     | 1603 | next    | $own_folder"
  "removed at last         | remove          | -                     | 0    | none    | -"
)
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
for row in "${table[@]}"; do
  IFS='|' read -r what action properties status expected folder <<<"$row"
  what=$(trim "$what") action=$(trim "$action") properties=$(trim "$properties") status=$(trim "$status")
  expected=$(trim "$expected") folder=$(trim "$folder")
  fail_context="installer, $what"
  args=()
  [[ "$properties" != - ]] && args+=("$properties")
  was=$(installed)
  result=0
  if [[ "$action" == remove ]]; then
    msiexec /x "${was%%|*}" || result=$?
  else
    msiexec /i "$(winepath -w "${package[${action#install }]}")" "${args[@]}" || result=$?
  fi
  # A process's status reaches the shell as its low byte.
  (( result == status % 256 )) || fail "msiexec ended with $result, not $status: $(tail -n 5 "$work/msiexec.log")"
  if [[ $what == "a downgrade" ]]; then
    # Double-clicked, the refusal says why.
    poll 60 installer_idle || fail "an installer still runs: $(prefix_pids 'msiexec\.exe' | xargs -r ps -o args= -p)"
    wine msiexec /i "$(winepath -w "${package[${action#install }]}")" >"$work/msiexec.log" 2>&1 &
    fire_pid=$!
    refusal_reads() {
      wine "$window_text" "Install Failed" 2>/dev/null | tr -d '\r' >"$work/refusal.txt" &&
        grep -qx "Static: A newer version of Fire is already installed." "$work/refusal.txt"
    }
    poll 60 refusal_reads || fail "the refusal does not say why: $(cat "$work/refusal.txt" 2>/dev/null)"
    import -window root "$shots/wine-installer-downgrade.png"
    cp "$work/refusal.txt" "$work/dialog.txt"
    click OK
    # Then the end, as for any failed install: nothing was changed.
    poll 60 dialog_reads "Fire was not installed" || fail "no closing dialog: $(cat "$work/dialog.txt" 2>/dev/null)"
    grep -qF "nothing on this computer was changed" "$work/dialog.txt" || fail "the closing dialog reads: $(cat "$work/dialog.txt")"
    click "&Finish"
    poll 60 not_running || fail "the refused installer did not end: $(cat "$work/dialog.txt")"
    wait "$fire_pid" || true
    fire_pid=""
  fi
  mapfile -t entries < <(installed)
  if [[ "$expected" == none ]]; then
    (( ${#entries[@]} == 0 )) || fail "Installed apps still lists: ${entries[*]}"
    for gone in "$drive_c/Program Files/Fire" "$drive_c/Games/Fire"; do
      [[ ! -e "$gone" ]] || fail "$gone is still there: $(ls -A "$gone")"
    done
    [[ -z "$(shortcut)" ]] || fail "the Start-menu shortcut is still there: $(shortcut)"
    ! wine reg query 'HKLM\Software\Fire' >/dev/null 2>&1 || fail "the registry still holds HKLM\\Software\\Fire"
    [[ -z "$(ls "$drive_c/windows/Installer" 2>/dev/null | grep -i '^{')" ]] ||
      fail "the installer's copies are still there: $(ls "$drive_c/windows/Installer")"
    echo "$fail_context: nothing left"
    continue
  fi
  (( ${#entries[@]} == 1 )) || fail "${#entries[@]} entries in Installed apps: ${entries[*]}"
  IFS='|' read -r code shown_version publisher location comments <<<"${entries[0]}"
  [[ "$code" == "$(product_code "${package[$expected]}")" && "$shown_version" == "${version_of[$expected]}" ]] ||
    fail "Installed apps shows $code $shown_version, not the $expected package ($(product_code "${package[$expected]}") ${version_of[$expected]})"
  [[ "$publisher" == "The Fire authors" ]] || fail "Installed apps shows the publisher '$publisher'"
  [[ "$location" == "$folder" ]] || fail "Installed apps shows the location '$location', not '$folder'"
  [[ "$comments" == "A real-time fire demo and small benchmark" ]] || fail "Installed apps shows the comment '$comments'"
  dir=$(unix_path "$folder")
  for file in README.txt LICENSE.txt; do [[ -f "$dir/$file" ]] || fail "no $file in $folder: $(ls "$dir" 2>&1)"; done
  cmp -s "$dir/fire.exe" "${program[$expected]}" || fail "$folder\\fire.exe is not the $expected package's"
  for other in "$drive_c/Program Files/Fire" "$drive_c/Games/Fire"; do
    [[ "$other" == "$dir" || ! -e "$other" ]] || fail "$other is there as well: $(ls -A "$other")"
  done
  link=$(shortcut)
  [[ -n "$link" ]] || fail "no Start-menu shortcut"
  tr -d '\0' <"$link" | grep -aqiF "${folder}fire.exe" || fail "the shortcut does not point at ${folder}fire.exe"
  # Installed apps shows an installed product's icon from the copy the
  # installer keeps, which the product's ProductIcon names.
  cmp -s "$drive_c/windows/Installer/$code/fire.ico" "$msi_source/fire.ico" ||
    fail "the installer kept no copy of the program's icon for Installed apps"
  echo "$fail_context: $code ${version_of[$expected]} in $folder"
done

fail_context="installer, running the installed program"
msiexec /i "$(winepath -w "$msi")" || fail "msiexec /i failed: $(tail -n 5 "$work/msiexec.log")"
start_fire wine "C:\\Program Files\\Fire\\fire.exe"
"$build/tests/x11/close_window" "$win"
finish 60

# An upgrade and a removal while the program runs: the package asks it to
# close first (as closing its window does), so that the files are replaced
# or removed at once, with no reboot (3010) and nothing left waiting.
fail_context="installer, upgraded while the program runs"
start_fire wine "C:\\Program Files\\Fire\\fire.exe"
msiexec /i "$(winepath -w "${package[next]}")" || fail "msiexec ended with $?: $(tail -n 5 "$work/msiexec.log")"
finish 30
cmp -s "$drive_c/Program Files/Fire/fire.exe" "${program[next]}" || fail "fire.exe is not the next version's"
[[ "$(installed | cut -d'|' -f2)" == "$next_version" ]] || fail "Installed apps shows: $(installed)"
! wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
  >/dev/null 2>&1 || fail "files wait for a reboot"
echo "$fail_context: the program closed, $next_version in place, no reboot"
fail_context="installer, removed while the program runs"
start_fire wine "C:\\Program Files\\Fire\\fire.exe"
msiexec /x "$(product_code "${package[next]}")" || fail "msiexec /x ended with $?: $(tail -n 5 "$work/msiexec.log")"
finish 30
[[ -z "$(installed)" && ! -e "$drive_c/Program Files/Fire" ]] ||
  fail "left after the removal: $(installed) $(ls -A "$drive_c/Program Files/Fire" 2>&1)"
echo "$fail_context: the program closed, nothing left"

# Double-clicked: the installer's own dialogs.
for choice in Install Cancel; do
  fail_context="installer, double-clicked, $choice"
  poll 60 installer_idle || fail "an installer still runs: $(prefix_pids 'msiexec\.exe' | xargs -r ps -o args= -p)"
  wine msiexec /i "$(winepath -w "$msi")" >"$work/msiexec.log" 2>&1 &
  fire_pid=$!
  poll 60 dialog_reads "Install Fire $version" || { import -window root "$shots/wine-installer-no-welcome.png"; fail "no welcome dialog (the installer $(running && echo runs || echo ended)): $(cat "$work/dialog.txt" 2>/dev/null)"; }
  grep -qF 'C:\Program Files\Fire\' "$work/dialog.txt" || fail "the welcome dialog names no folder: $(cat "$work/dialog.txt")"
  import -window root "$shots/wine-installer-welcome.png"
  if [[ "$choice" == Install ]]; then
    click "&Install"
    poll 120 dialog_reads "Fire $version is installed" || fail "no closing dialog: $(cat "$work/dialog.txt" 2>/dev/null)"
    import -window root "$shots/wine-installer-finished.png"
    click "&Finish"
    finish 60
    [[ "$(installed | cut -d'|' -f2)" == "$version" ]] || fail "not installed: $(installed)"
  else
    click Cancel
    poll 60 dialog_reads "Fire was not installed" || fail "no dialog after Cancel: $(cat "$work/dialog.txt" 2>/dev/null)"
    import -window root "$shots/wine-installer-cancelled.png"
    click "&Finish"
    poll 60 not_running || fail "the installer did not end"
    wait "$fire_pid" || true
    fire_pid=""
    [[ -z "$(installed)" && ! -e "$drive_c/Program Files/Fire" ]] || fail "installed after Cancel: $(installed)"
  fi
  remove_all
  echo "$fail_context: its dialogs shown and answered"
done

# Installed, the package double-clicked again: the maintenance dialog, whose
# Remove removes it and says so; then a removal in the full UI (msiexec /x)
# says it removed, not that it installed.
# installed_then_ui ARGS...: the package installed silently, then msiexec
# ARGS in the full UI, in the background.
installed_then_ui() {
  msiexec /i "$(winepath -w "$msi")" || fail "could not install: $(tail -n 5 "$work/msiexec.log")"
  poll 60 installer_idle || fail "an installer still runs"
  wine msiexec "$@" >"$work/msiexec.log" 2>&1 &
  fire_pid=$!
}
fail_context="installer, installed and double-clicked again"
installed_then_ui /i "$(winepath -w "$msi")"
poll 60 dialog_reads "Fire $version is installed" || fail "no maintenance dialog: $(cat "$work/dialog.txt" 2>/dev/null)"
button_listed "Re&pair" || fail "the maintenance dialog offers no Repair: $(cat "$work/dialog.txt")"
import -window root "$shots/wine-installer-maintenance.png"
click "&Remove"
poll 120 dialog_reads "Fire $version was removed" || fail "no closing dialog for the removal: $(cat "$work/dialog.txt" 2>/dev/null)"
import -window root "$shots/wine-installer-removed.png"
click "&Finish"
finish 60
poll 60 installer_idle || fail "an installer still runs"
[[ -z "$(installed)" && ! -e "$drive_c/Program Files/Fire/fire.exe" ]] ||
  fail "still installed after Remove: $(installed) $(ls "$drive_c/Program Files/Fire" 2>&1)"
echo "$fail_context: Remove removed it and said so"
fail_context="installer, removed in the full UI"
installed_then_ui /x "$(product_code "$msi")"
poll 120 dialog_reads "Fire $version was removed" || fail "the removal's closing dialog reads: $(cat "$work/dialog.txt" 2>/dev/null)"
grep -qF "is installed" "$work/dialog.txt" && fail "the removal's closing dialog says installed: $(cat "$work/dialog.txt")"
click "&Finish"
finish 60
[[ -z "$(installed)" ]] || fail "still installed after msiexec /x: $(installed)"
echo "$fail_context: it said it removed"
# What a validation looks for: an ErrorDialog and its dialog, which the
# installer shows its errors in; a Cancel while the install runs.
[[ "$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ErrorDialog" { print $2 }')" == ErrorDlg ]] ||
  fail "no ErrorDialog property"
attributes=$(msiinfo export "$msi" Dialog | tr -d '\r' | awk -F'\t' '$1 == "ErrorDlg" { print $6 }')
(( attributes & 65536 )) || fail "ErrorDlg is not an error dialog ($attributes)"
cancels=$(msiinfo export "$msi" Control | tr -d '\r' | awk -F'\t' '$1 == "ProgressDlg" && $2 == "Cancel"' | wc -l)
(( cancels == 1 )) || fail "no Cancel on the progress dialog"
# The dialogs Windows shows when a running program holds a file to replace
# (Wine's installer shows none): each lists the programs.
for dialog in FilesInUse MsiRMFilesInUse; do
  lists=$(msiinfo export "$msi" Control | tr -d '\r' |
    awk -F'\t' -v d="$dialog" '$1 == d && $3 == "ListBox" && $9 == "FileInUseProcess"' | wc -l)
  (( lists == 1 )) || fail "no $dialog dialog listing the programs"
done
# _Validation describes every column of every table.
for table in $(msiinfo tables "$msi" | tr -d '\r' | grep -v '^_'); do
  columns=$(msiinfo export "$msi" "$table" | tr -d '\r' | awk -F'\t' 'NR == 1 { n = NF } END { print n }')
  described=$(msiinfo export "$msi" _Validation | tr -d '\r' | awk -F'\t' -v t="$table" 'NR > 3 && $1 == t' | wc -l)
  (( described == columns )) || fail "_Validation describes $described of the $columns columns of $table"
done
echo "installer, its tables: ErrorDialog, Cancel, the files-in-use dialogs, every column validated"
echo "installer: installs, a rebuild and the next version replace it in its folder, a downgrade is refused, removal leaves nothing, the dialogs guide a double-click"
