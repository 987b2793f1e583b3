#!/bin/sh
# The installer tests' own 64-bit prefix, FOLDER/wineprefix:
#   prefix.sh make FOLDER   makes it afresh (Windows that never saw Tralmo)
#                           and keeps one wineserver running for it
#   prefix.sh end FOLDER    ends that wineserver and removes the prefix,
#                           unless TRALMO_KEEP_TEST_FILES=1 asks to keep it
#                           for looking into a failure
set -e
. "$(dirname "$0")/../../scripts/wine-env.sh"
tralmo_wine_env "$2" win64
tralmo_null_audio "$2"
if [ "$1" = end ]; then
    tralmo_remove_test_prefix "installer prefix"
    exit 0
fi
wineserver -k 2>/dev/null || true
# A first wineboot in a tree that was just built has been seen to fail at
# once, once, and not again by hand: show what it said and try once more.
log="$2/wineboot.log"
make_prefix() {
    rm -rf "$WINEPREFIX"
    wineboot -i >"$log" 2>&1 && wineserver -w
}
if ! make_prefix; then
    echo "installer prefix: wineboot failed; what it said:" >&2
    cat "$log" >&2
    wineserver -k 2>/dev/null || true
    sleep 1
    make_prefix
fi
# Wine's services outlive the program that starts them; started here, they
# hold only /dev/null, not CTest's pipes.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
