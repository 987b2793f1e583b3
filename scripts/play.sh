#!/usr/bin/env bash
# Plays a tracker module through the Tralmo Source Filter under Wine, from a
# fresh Debian 12 machine on: installs and builds what is missing, registers
# tralmo.dll in the project's Wine prefix and runs tralmo_player.
#
#   scripts/play.sh [player options] [FILE]
#
# Without FILE it plays the project's demo tune. The options are the player's
# (scripts/play.sh --help lists them), in any order with FILE. Machines
# without a sound card play to a null audio device.
. "$(dirname "$0")/common.sh"

# The player's options, from the table it is built with, for finding FILE
# among them; the player itself checks the command line and says what is
# wrong with it. A table that cannot be read ends play.sh here (a command
# substitution), instead of making every option an unknown one.
option_table=$(sed -n 's/^TRALMO_PLAYER_OPTION(L"\([^"]*\)", \([01]\))$/\1 \2/p' "$tralmo_root/player/player_options.def")
switches=" "
options_with_value=" "
while read -r option takes_value; do
    if [ "$takes_value" = 1 ]; then
        options_with_value+="$option "
    else
        switches+="$option "
    fi
done <<<"$option_table"

file=""
files=0
understood=1
help=0
media_foundation=0
arguments=("$@")
options_ended=0
while [ $# -gt 0 ]; do
    # As the player takes them: after "--" every argument is a file, and
    # "--name=value" is "--name value".
    if [ "$options_ended" -eq 1 ]; then
        file=$1
        files=$((files + 1))
        shift
        continue
    elif [ "$1" = -- ]; then
        options_ended=1
        shift
        continue
    elif [[ $1 == --*=* ]]; then
        [[ $options_with_value == *" ${1%%=*} "* ]] || understood=0
        shift
        continue
    elif [[ $options_with_value == *" $1 "* ]]; then
        [ $# -ge 2 ] || understood=0
        shift $(($# >= 2 ? 2 : 1))
        continue
    fi
    case $1 in
        --help | -h | /\?) help=1 ;;
        --mf) media_foundation=1 ;;
    esac
    if [[ $switches == *" $1 "* ]]; then
        :
    elif [[ $1 == -?* ]]; then
        understood=0
    else
        file=$1
        files=$((files + 1))
    fi
    shift
done

# The player says the same, but only after the whole set-up.
if [ -n "$file" ]; then
    if [ -d "$file" ]; then
        echo "$0: $file is a folder, not a file" >&2
        exit 2
    elif [ ! -e "$file" ]; then
        echo "$0: $file: no such file" >&2
        exit 2
    fi
fi

player="$tralmo_build_dir/player/tralmo_player.exe"
# The player answers --help and usage errors itself; before it is built,
# that waits for set-up and the build, and the user is told so.
if { [ "$help" -eq 1 ] || [ "$understood" -eq 0 ]; } && [ ! -f "$player" ]; then
    echo "$0: the player answers this, and it is not built yet: setting up and building it first" >&2
fi
tralmo_prepare play tralmo tralmo_mf tralmo_player tralmo_demo

# A sound card, or a sound server that ALSA's default device reaches.
has_sound_output() {
    compgen -G "/dev/snd/pcmC*p" >/dev/null && return 0
    [ -n "${PULSE_SERVER:-}" ] && return 0
    [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ] && return 0
    return 1
}
# Without one, the default device is a null sink, and the player says so
# when it plays to it (not before a usage error, nor for --info or --wav).
if ! has_sound_output; then
    tralmo_null_audio "$tralmo_build_dir"
    export TRALMO_NULL_AUDIO=1
fi

# tralmo.dll, and for --mf the Media Foundation handler too.
dlls=("$tralmo_build_dir/directshow/tralmo.dll")
[ "$media_foundation" -eq 0 ] || dlls+=("$tralmo_build_dir/mediafoundation/tralmo_mf.dll")
for dll in "${dlls[@]}"; do
    if ! wine regsvr32 /s "$(winepath -w "$dll" 2>/dev/null)"; then
        echo "$0: regsvr32 could not register $(tralmo_shown_path "$dll")" >&2
        exit 4
    fi
done

if [ "$files" -eq 0 ] && [ "$understood" -eq 1 ]; then
    arguments+=("$(tralmo_shown_path "$tralmo_build_dir/demo/tralmo-demo.it")")
fi

# Paths go to the player as the user wrote them, and it prints them so: Wine
# resolves relative ones against the current folder, and absolute ones
# against the current drive, which is Z: (the root of the file system)
# everywhere outside the prefix's own drive C:.
case $PWD/ in
    "$WINEPREFIX"/*)
        for i in "${!arguments[@]}"; do
            [[ ${arguments[$i]} != /* ]] || arguments[$i]=$(winepath -w "${arguments[$i]}" 2>/dev/null)
        done
        ;;
esac

export TRALMO_PLAYER_COMMAND="$0"

# Standard error goes through the filter of Wine's own chatter, standard
# output straight to ours.
set +e
{ wine "$player" ${arguments[@]+"${arguments[@]}"} 2>&1 1>&3 3>&- |
    tralmo_drop_wine_chatter >&2 3>&-; } 3>&1
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && [ "$help" -eq 1 ]; then
    echo "Without FILE, $0 plays the project's demo tune."
fi
exit "$status"
