#!/usr/bin/env bash
# Makes the pictures of the preview pane that the README shows, from the
# current build: the demo tune in the pane with Explorer's light and with its
# dark visuals, in a Wine virtual desktop under Xvfb, cut out of the screen.
#
#   scripts/preview-picture.sh [OUT-DIR]    (default: docs/; preview-pane-light.png, preview-pane-dark.png)
set -euo pipefail
. "$(dirname "$0")/common.sh"

out=$(realpath -m "${1:-$tralmo_root/docs}")
"$tralmo_root/scripts/setup.sh" picture
tralmo_build_arch x86 tralmo_preview_picture_host tralmo_demo
host="$tralmo_build_dir/tests/preview_handler/tralmo_preview_picture_host.exe"
module="$tralmo_build_dir/demo/tralmo-demo.it"

tralmo_wine_env "$tralmo_build_dir/picture" win32
mkdir -p "$tralmo_build_dir/picture"
tralmo_ensure_prefix
# As for the settings window's picture: the fonts from the prefix's own folder.
cp -u /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf /usr/share/wine/fonts/marlett.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shoot.sh" <<'INNER'
set -eu
host=$1 module=$2 work=$3 theme=$4
wine explorer /desktop=TralmoPreview,520x300 "$host" "$(winepath -w "$module")" "$theme" >/dev/null 2>&1 &
last=""
for _ in $(seq 60); do
    sleep 0.5
    import -window root -crop 520x300+0+0 +repage "$work/screen.png"
    sum=$(md5sum <"$work/screen.png")
    if [ "$sum" = "$last" ] && [ "$(convert "$work/screen.png" -format '%k' info:)" -gt 8 ]; then
        cp "$work/screen.png" "$work/$theme.png"
        break
    fi
    last=$sum
done
wineserver -k
[ -f "$work/$theme.png" ]
INNER
mkdir -p "$out"
for theme in light dark; do
    if ! xvfb-run -a -s "-screen 0 800x640x24" bash "$work/shoot.sh" "$host" "$module" "$work" "$theme" \
        >"$work/log" 2>&1; then
        cat "$work/log" >&2
        echo "$0: the pane did not appear" >&2
        exit 1
    fi
    cp "$work/$theme.png" "$out/preview-pane-$theme.png"
    echo "wrote $(tralmo_shown_path "$out/preview-pane-$theme.png")"
done
