#!/bin/sh
# The installer on 32-bit Windows: in a fresh 32-bit prefix FOLDER/wineprefix,
# a silent install puts the x86 DLLs alone into C:\Program Files\Tralmo with
# the licences and registers them, beside the x86 settings program with its
# Start-menu entry, and a silent uninstall removes them again.
#   on_32bit_windows.sh FOLDER SETUP DLL...
set -eu
folder=$1 setup=$2
shift 2
mkdir -p "$folder"
. "$(dirname "$0")/../../scripts/wine-env.sh"
tralmo_wine_env "$folder" win32
tralmo_null_audio "$folder"
fail() { echo "on 32-bit Windows: $*" >&2; exit 1; }
trap 'tralmo_remove_test_prefix "on 32-bit Windows"' EXIT

wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
program_files="$WINEPREFIX/drive_c/Program Files"
[ ! -d "$WINEPREFIX/drive_c/Program Files (x86)" ] || fail "the prefix is not 32-bit Windows"

# The value of NAME (or the default value) in KEY, empty when missing.
registry_value() {
    if [ $# -eq 2 ]; then
        wine reg query "$1" /v "$2" 2>/dev/null
    else
        wine reg query "$1" /ve 2>/dev/null
    fi | tr -d '\r' | sed -n 's/^ .*REG_[A-Z_]* *//p'
}

wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
for dll in "$@"; do
    [ -f "$program_files/Tralmo/$dll" ] || fail "$dll is not in C:\\Program Files\\Tralmo"
done
[ -f "$program_files/Tralmo/uninstall.exe" ] || fail "no uninstaller"
[ -f "$program_files/Tralmo/tralmo_settings.exe" ] || fail "no settings program"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tralmo Settings.lnk"
[ -f "$shortcut" ] || fail "no Start-menu entry for the settings program"
[ -f "$program_files/Tralmo/LICENSE.txt" ] || fail "no LICENSE.txt"
[ -f "$program_files/Tralmo/third_party_licenses/DUMB.txt" ] || fail "no DUMB licence"
class_id=$(registry_value 'HKLM\Software\Classes\Media Type\Extensions\.it' "Source Filter")
[ -n "$class_id" ] || fail "no source filter for .it"
server=$(registry_value "HKLM\\Software\\Classes\\CLSID\\$class_id\\InprocServer32")
[ "$server" = 'C:\Program Files\Tralmo\tralmo.dll' ] || fail "the class is served by '$server'"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tralmo'
[ "$(registry_value "$key" DisplayName)" = "Tralmo Source Filter" ] || fail "no uninstall entry"

# The uninstaller copies itself away and returns at once; wineserver -w waits
# until that copy, like every other program of the prefix, has ended.
wine "C:\\Program Files\\Tralmo\\uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall failed"
wineserver -w
[ ! -e "$program_files/Tralmo" ] || fail "C:\\Program Files\\Tralmo is left"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
[ -z "$(registry_value "HKLM\\Software\\Classes\\CLSID\\$class_id\\InprocServer32")" ] || fail "the class is left"
[ -z "$(registry_value "$key" DisplayName)" ] || fail "the uninstall entry is left"
echo "on 32-bit Windows: installed the x86 DLLs alone and removed them"
