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
