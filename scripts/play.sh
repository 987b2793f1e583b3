#!/usr/bin/env bash
# Plays a tracker module through the Tralmo Source Filter under Wine, from a
# fresh Debian 12 machine on: installs and builds what is missing, registers
# tralmo.dll in the project's Wine prefix and runs tralmo_player.
#
#   scripts/play.sh [FILE] [player options]
#
# Without FILE it plays the project's demo tune. Player options: --wav OUT.wav
# (write the PCM instead of playing), --info, --no-progress, --help.
# Machines without a sound card play to a null audio device.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${TRALMO_BUILD_DIR:-$root/build}"

file=""
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    file=$1
    shift
fi
if [ -n "$file" ] && [ ! -f "$file" ]; then
    # The player says the same, but only after the whole setup.
    echo "play: $file: no such file" >&2
    exit 2
fi

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

. "$root/scripts/wine-env.sh"
tralmo_wine_env "$build_dir"

# A sound card, or a sound server that ALSA's default device reaches.
has_sound_output() {
    compgen -G "/dev/snd/pcmC*p" >/dev/null && return 0
    [ -n "${PULSE_SERVER:-}" ] && return 0
    [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && return 0
    return 1
}
plays_aloud=1
for option in "$@"; do
    case $option in --wav | --info | --help | -h) plays_aloud=0 ;; esac
done
if ! has_sound_output; then
    if [ "$plays_aloud" -eq 1 ]; then
        echo "play: no sound card found; playing to a null audio device"
    fi
    tralmo_null_audio "$build_dir"
fi
tralmo_ensure_prefix

if [ -z "$file" ]; then
    file="$build_dir/demo/tralmo-demo.it"
fi

dll=$(winepath -w "$build_dir/server/tralmo.dll" 2>/dev/null)
if ! wine regsvr32 /s "$dll"; then
    echo "play: regsvr32 could not register $dll" >&2
    exit 4
fi

exec wine "$build_dir/tools/tralmo_player.exe" "$(winepath -w "$file" 2>/dev/null)" "$@"
