#!/usr/bin/env bash
# Makes the picture of the settings window that docs/settings.md and the
# README show, from the current build: the window as a new user first sees it
# (no settings stored), in a Wine virtual desktop under Xvfb, cut out of the
# screen.
#
#   scripts/settings-picture.sh [OUT.png]    (default: docs/settings-window.png)
set -euo pipefail
. "$(dirname "$0")/common.sh"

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
program=$1 work=$2
wine reg delete 'HKCU\Software\Corvane\Tralmo' /f >/dev/null 2>&1 || true
# The desktop's own colour all round the window lets -trim cut it out.
wine explorer /desktop=TralmoSettings,640x600 "$program" >/dev/null 2>&1 &
last=""
for _ in $(seq 60); do
    sleep 0.5
    import -window root -crop 640x600+0+0 +repage "$work/screen.png"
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
if ! xvfb-run -a -s "-screen 0 800x640x24" bash "$work/shoot.sh" "$program" "$work" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "$0: the window did not appear" >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$work/window.png" "$out"
echo "wrote $(tralmo_shown_path "$out")"
