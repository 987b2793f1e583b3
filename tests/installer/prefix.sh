#!/bin/sh
# The installer tests' own 64-bit prefix, FOLDER/wineprefix:
#   prefix.sh make FOLDER   makes it afresh (Windows that never saw Tralmo)
#                           and keeps one wineserver running for it
#   prefix.sh end FOLDER    ends that wineserver
set -e
. "$(dirname "$0")/../../scripts/wine-env.sh"
tralmo_wine_env "$2" win64
tralmo_null_audio "$2"
wineserver -k 2>/dev/null || true
[ "$1" = make ] || exit 0
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
# Wine's services outlive the program that starts them; started here, they
# hold only /dev/null, not CTest's pipes.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
