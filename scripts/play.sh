#!/usr/bin/env bash
# Plays a tracker module through the Tralmo Source Filter under Wine, from a
# fresh Debian 12 machine on: installs and builds what is missing, registers
# tralmo.dll in the project's Wine prefix and runs tralmo_player.
#
#   scripts/play.sh [player options] [FILE]
#
# Without FILE it plays the project's demo tune. Player options, in any order
# with FILE: --wav OUT.wav (write the PCM instead of playing), --info,
# --no-progress, --help.
# Machines without a sound card play to a null audio device.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${TRALMO_BUILD_DIR:-$root/build}"

# The module may stand anywhere among the options; it and the WAV file are
# handed to the player as Windows paths once the prefix exists.
file=""
wav=""
options=()
while [ $# -gt 0 ]; do
    case $1 in
        --wav)
            if [ $# -lt 2 ]; then
                options+=("$1") # the player says what is missing
                shift
            else
                wav=$2
                shift 2
            fi
            ;;
        -*) options+=("$1"); shift ;;
        *)
            if [ -z "$file" ]; then file=$1; else options+=("$1"); fi
            shift
            ;;
    esac
done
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
[ -z "$wav" ] || plays_aloud=0
for option in ${options[@]+"${options[@]}"}; do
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

arguments=("$(winepath -w "$file" 2>/dev/null)")
if [ -n "$wav" ]; then
    arguments+=(--wav "$(winepath -w "$wav" 2>/dev/null)")
fi
arguments+=(${options[@]+"${options[@]}"})

# Wine's ALSA driver looks for a MIDI sequencer that machines without a sound
# card lack, and Wine's GStreamer glue trips over its own assertions when
# RenderFile meets a file it cannot play. Neither is about the player, which
# reports its own failures in one line, so those lines (and the blank lines
# around GLib's) are dropped; everything else on standard error stays. The
# filter ignores Ctrl+C, which is the player's to handle.
drop_wine_noise() {
    trap '' INT
    grep --line-buffered -v -E \
        -e '^ALSA lib seq_hw\.c:[0-9]+:\(snd_seq_hw_open\) open /dev/snd/seq failed' \
        -e '^\(wine:[0-9]+\): GStreamer-CRITICAL \*\*' -e '^$'
}
set +e
{ wine "$build_dir/tools/tralmo_player.exe" "${arguments[@]}" 2>&1 1>&3 3>&- | drop_wine_noise >&2 3>&-; } 3>&1
exit "${PIPESTATUS[0]}"
