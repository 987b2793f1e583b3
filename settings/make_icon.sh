#!/usr/bin/env bash
# Draws the project's icon, tralmo.ico (two beamed notes on a blue tile), in
# the sizes Windows asks for, and the installer's two pictures from it: the
# tall one of its finish page and the small one at the right of its other
# pages' headers. They are committed; run this again only to change them.
# Needs ImageMagick (Debian's imagemagick).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 xc:none \
    -fill '#1d5f96' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill '#2f7fc1' -draw 'roundrectangle 8,8 247,200 44,44' \
    -fill white \
    -draw 'polygon 112,74 204,52 204,86 112,108' \
    -draw 'rectangle 112,74 126,184' \
    -draw 'rectangle 190,52 204,164' \
    -draw 'translate 92,186 rotate -22 ellipse 0,0 34,24 0,360' \
    -draw 'translate 170,166 rotate -22 ellipse 0,0 34,24 0,360' \
    "$work/tralmo-256.png"
convert "$work/tralmo-256.png" -define icon:auto-resize=64,48,32,24,16 "$here/tralmo.ico"

# 164 x 314 and 150 x 57 pixels, the sizes the installer's pages show them
# at; 8-bit colour, which keeps them small.
convert -size 164x314 gradient:'#2f7fc1-#1d5f96' \
    \( "$work/tralmo-256.png" -resize 112x112 \) -geometry +26+40 -composite \
    -type Palette BMP3:"$here/../installer/finish-page.bmp"
convert -size 150x57 xc:white \
    \( "$work/tralmo-256.png" -resize 48x48 \) -geometry +98+4 -composite \
    -type Palette BMP3:"$here/../installer/header.bmp"
