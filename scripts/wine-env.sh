# Sourced by our scripts: the build tree's Wine prefix, quiet and headless,
# with ALSA's default device turned into a null sink so that DirectSound
# works on machines without a sound card.
tralmo_wine_env() {
    local build_dir=$1
    export WINEPREFIX="$build_dir/wineprefix"
    export WINEARCH=win32
    export WINEDEBUG="${WINEDEBUG:--all}"
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    unset DISPLAY WAYLAND_DISPLAY
}

tralmo_null_audio() {
    local build_dir=$1
    local conf="$build_dir/asound-null.conf"
    if [ ! -f "$conf" ]; then
        printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$conf"
    fi
    export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$conf"
}

# Creates the prefix once; later runs reuse it.
tralmo_ensure_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: creating prefix $WINEPREFIX (once per build tree)"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
}
