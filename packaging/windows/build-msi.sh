#!/usr/bin/env bash
# Builds the Windows installer from a folder that holds fire.wxs, the files
# it installs and dialogs/ (the Windows build gathers them there):
#   build-msi.sh FOLDER VERSION OUTPUT
# wixl writes the product from fire.wxs; msibuild then adds what wixl cannot
# write: the dialogs a user sees on a double-click (dialogs/*.idt: a
# welcome, progress with Cancel, a closing dialog that says what was done,
# and once installed a maintenance dialog with Remove and Repair; the error
# dialog the installer shows its errors in, and the files-in-use dialogs,
# FilesInUse and the Restart Manager's MsiRMFilesInUse, which Windows shows
# when a program holds a file to replace), an
# upgrade that also replaces a rebuild of the same version, fire.exe as the
# versioned file it is, and the properties that pass from the dialogs to the
# install; and, before the files are checked (InstallValidate), the helper
# that asks a running Fire to close (Binary/close-app.exe, a custom
# action of type 66: an executable from the Binary table whose exit status
# is not awaited as a verdict), for an upgrade, a repair or a removal.
set -euo pipefail
folder=$1 version=$2 output=$3
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "build-msi: version '$version' is not N.N.N" >&2; exit 2; }
cd "$folder"
wixl -a x64 -D Version="$version" -o "$output" fire.wxs
dialogs=()
for table in Dialog Control ControlEvent ControlCondition EventMapping TextStyle ListBox RadioButton Binary; do dialogs+=(-i "dialogs/$table.idt"); done
# The row that finds the versions to replace, again with attributes 513:
# 1 migrates the features, 512 includes the maximum, so that the product
# found at this very version (a rebuild) is replaced too. (Attributes is part
# of the table's key: the row is written anew.)
upgrade_code=$(msiinfo export "$output" Property | tr -d '\r' | awk -F'\t' '$1 == "UpgradeCode" { print $2 }')
[[ -n "$upgrade_code" ]] || { echo "build-msi: wixl wrote no UpgradeCode" >&2; exit 1; }
# fire.exe's version is its resource's (packaging/windows/fire.rc.in); a
# versioned file has no hash row. The installed version is removed inside the
# new install's transaction (right after InstallInitialize, not before it as
# wixl schedules it), so that an upgrade that fails rolls back to it.
msibuild "$output" "${dialogs[@]}" \
  -q "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'" \
  -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')" \
  -q "UPDATE File SET Version = '$version.0' WHERE File = 'fire.exe'" \
  -q "DELETE FROM MsiFileHash WHERE File_ = 'fire.exe'" \
  -q "UPDATE InstallExecuteSequence SET Sequence = 1501 WHERE Action = 'RemoveExistingProducts'" \
  -q "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;INSTALLDIR;OLDINSTALLDIR' WHERE Property = 'SecureCustomProperties'" \
  -q "INSERT INTO Property (Property, Value) VALUES ('DefaultUIFont', 'DialogFont')" \
  -q "INSERT INTO Property (Property, Value) VALUES ('ErrorDialog', 'ErrorDlg')" \
  -q "INSERT INTO Property (Property, Value) VALUES ('FireRMOption', 'UseRM')" \
  -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('CloseApp', 66, 'CloseApp', '')" \
  -q "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('CloseApp', 'WIX_UPGRADE_DETECTED OR Installed', 1399)" \
  -q "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('MaintenanceDlg', 'Installed AND NOT REMOVE AND NOT Preselected', 1296)" \
  -q "INSERT INTO InstallUISequence (Action, Condition, Sequence) VALUES ('WelcomeDlg', 'NOT Installed', 1297)" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('ProgressDlg', 1299)" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('ExitDlg', -1)" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('UserExitDlg', -2)" \
  -q "INSERT INTO InstallUISequence (Action, Sequence) VALUES ('FatalErrorDlg', -3)"

# The _Validation table: every column of every table, whether it may be
# empty and its kind, so that a validation (the ICE checks) can run on the
# package. The column's type as the table declares it gives both: an upper
# case letter may be empty; s and l are text, v is binary, i a number.
validation=$(mktemp -d)
trap 'rm -rf "$validation"' EXIT
# The table's own columns and types, as an .idt file's first two lines.
columns=$'Table\tColumn\tNullable\tMinValue\tMaxValue\tKeyTable\tKeyColumn\tCategory\tSet\tDescription\ns32\ts32\ts4\tI4\tI4\tS255\tI2\tS32\tS255\tS255'
{
  printf '%s\n_Validation\tTable\tColumn\n' "$columns"
  describe() {
    awk -F'\t' -v table="$1" 'NR == 1 { for (i = 1; i <= NF; i++) name[i] = $i; n = NF }
      NR == 2 { for (i = 1; i <= n; i++) {
        type = $i; first = substr(type, 1, 1)
        nullable = (first ~ /[A-Z]/) ? "Y" : "N"
        kind = tolower(first) == "v" ? "Binary" : (tolower(first) == "i" ? "" : "Text")
        printf "%s\t%s\t%s\t\t\t\t\t%s\t\t\n", table, name[i], nullable, kind } }'
  }
  for table in $(msiinfo tables "$output" | tr -d '\r' | grep -v '^_'); do
    msiinfo export "$output" "$table" | tr -d '\r' | describe "$table"
  done
  printf '%s\n' "$columns" | describe _Validation
} >"$validation/_Validation.idt"
msibuild "$output" -i "$validation/_Validation.idt"
