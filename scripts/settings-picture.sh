#!/usr/bin/env bash
# Makes the picture of the settings window that docs/settings.md and the
# README show, from the current build: the window as a new user first sees it
# (no settings stored), in a Wine virtual desktop under Xvfb, cut out of the
# screen. With --every-value-wrong, each of the nine values is stored in a
# form the window shows differently first, to see its note whole.
#
#   scripts/settings-picture.sh [--every-value-wrong] [OUT.png]
#   (default: docs/settings-window.png)
set -euo pipefail
. "$(dirname "$0")/common.sh"

wrong=0
if [ "${1:-}" = --every-value-wrong ]; then
    wrong=1
    shift
fi
out=$(realpath -m "${1:-$tralmo_root/docs/settings-window.png}")
"$tralmo_root/scripts/setup.sh" picture
tralmo_build_arch x86 tralmo_settings
program="$tralmo_build_dir/settings/tralmo_settings.exe"

# A prefix of its own, so that no stored settings show.
tralmo_wine_env "$tralmo_build_dir/picture" win32
mkdir -p "$tralmo_build_dir/picture"
tralmo_ensure_prefix
# Wine here does not read the fonts of Debian's fonts-wine from its own
# folder: without them the dialog font is another and the caption buttons
# show letters. The prefix's font folder is read.
cp -u /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf /usr/share/wine/fonts/marlett.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shoot.sh" <<'INNER'
set -eu
program=$1 work=$2 wrong=$3
key='HKCU\Software\Corvane\Tralmo'
wine reg delete "$key" /f >/dev/null 2>&1 || true
if [ "$wrong" = 1 ]; then
    while read -r name type data; do
        wine reg add "$key" /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1
    done <<'VALUES'
SampleRate REG_SZ 480
ItMaxToMix REG_DWORD 0
Volume REG_DWORD 900
ResamplingQuality REG_DWORD 5
BufferSize REG_DWORD 0
InitialRunthrough REG_BINARY 0100
LoopedPlayback REG_EXPAND_SZ 1
Mono REG_MULTI_SZ 1
8Bit REG_SZ on
VALUES
fi
# The desktop's own colour all round the window lets -trim cut it out.
wine explorer /desktop=TralmoSettings,700x860 "$program" >/dev/null 2>&1 &
last=""
for _ in $(seq 60); do
    sleep 0.5
    import -window root -crop 700x860+0+0 +repage "$work/screen.png"
    size=$(convert "$work/screen.png" -trim -format '%wx%h' info: 2>/dev/null || true)
    width=${size%x*}
    if [ "${width:-0}" -gt 200 ] && [ "$size" = "$last" ]; then
        convert "$work/screen.png" -trim +repage "$work/window.png"
        break
    fi
    last=$size
done
wineserver -k
[ -f "$work/window.png" ]
INNER
if ! xvfb-run -a -s "-screen 0 800x900x24" bash "$work/shoot.sh" "$program" "$work" "$wrong" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "$0: the window did not appear" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$work/window.png" "$out"
echo "wrote $(tralmo_shown_path "$out")"
