# Sourced by our scripts: the build tree's Wine prefix, quiet and headless,
# with ALSA's default device turned into a null sink so that DirectSound
# works on machines without a sound card.

# tralmo_wine_env BUILD_DIR [win32|win64]: the x86 build's prefix is 32-bit
# Windows; the x64 build's is 64-bit Windows, which runs both kinds.
tralmo_wine_env() {
    local build_dir=$1
    export WINEPREFIX="$build_dir/wineprefix"
    export WINEARCH="${2:-win32}"
    export WINEDEBUG="${WINEDEBUG:--all}"
    # No .NET or HTML engine to install, and no menu entries or file
    # associations written into the user's home.
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
    # Headless, except for a program whose windows are drawn on purpose (the
    # settings window's tests, under Xvfb).
    unset WAYLAND_DISPLAY
    [ -n "${TRALMO_KEEP_DISPLAY:-}" ] || unset DISPLAY
    # Wine takes command lines and file names in the locale's character set;
    # in one that is not UTF-8 (LANG=C, or none at all, as on a fresh
    # machine), names outside ASCII would not reach a program unchanged.
    if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
        export LC_ALL=C.UTF-8
    fi
}

# tralmo_remove_test_prefix WHO: ends the wineserver of a test's own prefix
# ($WINEPREFIX) and removes the prefix, unless TRALMO_KEEP_TEST_FILES=1 asks
# to keep it for looking into a failure.
tralmo_remove_test_prefix() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if [ "${TRALMO_KEEP_TEST_FILES:-0}" = 1 ]; then
        echo "$1: the prefix is kept in $WINEPREFIX (TRALMO_KEEP_TEST_FILES=1)" >&2
    else
        rm -rf "$WINEPREFIX"
    fi
}

tralmo_null_audio() {
    local build_dir=$1
    local conf="$build_dir/asound-null.conf"
    if [ ! -f "$conf" ]; then
        printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$conf"
    fi
    export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$conf"
}

# A filter for a Wine program's standard error. Wine's ALSA driver looks for a
# MIDI sequencer that machines without a sound card lack, and Wine's GStreamer
# glue trips over its own assertions (GLib puts a blank line before each) when
# RenderFile meets a file it cannot play. Exactly those lines are dropped;
# every other line stays, whatever bytes it holds. Ctrl+C is the program's to
# handle, so the filter ignores it and reads on to the end.
tralmo_drop_wine_chatter() {
    trap '' INT
    local LC_ALL=C line held_blank=0
    local alsa_midi='^ALSA lib seq_hw\.c:[0-9]+:\(snd_seq_hw_open\) open /dev/snd/seq failed: [^:]*$'
    local gstreamer='^\(wine:[0-9]+\): GStreamer-CRITICAL \*\*: [0-9:.]+: .* assertion .* failed$'
    while IFS= read -r line || [ -n "$line" ]; do
        if [ "$held_blank" -eq 1 ]; then
            held_blank=0
            [[ $line =~ $gstreamer ]] && continue
            printf '\n'
        fi
        if [ -z "$line" ]; then
            held_blank=1
        elif ! [[ $line =~ $alsa_midi || $line =~ $gstreamer ]]; then
            printf '%s\n' "$line"
        fi
    done
    [ "$held_blank" -eq 0 ] || printf '\n'
}
