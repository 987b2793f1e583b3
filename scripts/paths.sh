# Sourced by our scripts: where downloads are cached, outside any build tree,
# and the DUMB tarball's name and SHA-256 (DUMB_TARBALL, DUMB_SHA256).
. "$(dirname "${BASH_SOURCE[0]}")/../cmake/dumb_tarball.txt"
TRALMO_CACHE_DIR="${TRALMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tralmo}"
TRALMO_DUMB_TARBALL_PATH="$TRALMO_CACHE_DIR/$DUMB_TARBALL"

# Every build makes and tests both architectures, each in its own tree: x86
# in the build directory itself, x64 in its x64/ folder.
TRALMO_ARCHES=(x86 x64)
tralmo_arch_tree() { # BUILD_DIR ARCH
    case $2 in x86) echo "$1" ;; x64) echo "$1/x64" ;; *) tralmo_unknown_arch "$2" ;; esac
}
tralmo_arch_toolchain() { # ARCH
    case $1 in x86) echo i686-w64-mingw32 ;; x64) echo x86_64-w64-mingw32 ;; *) tralmo_unknown_arch "$1" ;; esac
}
tralmo_arch_winearch() { # ARCH: the kind of Windows its tests run in
    case $1 in x86) echo win32 ;; x64) echo win64 ;; *) tralmo_unknown_arch "$1" ;; esac
}
# Their answers are taken by command substitutions: an empty one would name
# the wrong tree.
tralmo_unknown_arch() {
    echo "$0: no architecture '$1' (there are ${TRALMO_ARCHES[*]})" >&2
    return 1
}
