# Sourced by our scripts: where downloads are cached, outside any build tree,
# and the DUMB tarball's name and SHA-256 (DUMB_TARBALL, DUMB_SHA256).
. "$(dirname "${BASH_SOURCE[0]}")/../cmake/dumb_tarball.txt"
TRALMO_CACHE_DIR="${TRALMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tralmo}"
TRALMO_DUMB_TARBALL_PATH="$TRALMO_CACHE_DIR/$DUMB_TARBALL"

# Every build makes and tests both architectures, each in its own tree: x86
# in the build directory itself, x64 in its x64/ folder.
TRALMO_ARCHES=(x86 x64)
tralmo_arch_tree() { # BUILD_DIR ARCH
    case $2 in x86) echo "$1" ;; x64) echo "$1/x64" ;; esac
}
tralmo_arch_toolchain() { # ARCH
    case $1 in x86) echo i686-w64-mingw32 ;; x64) echo x86_64-w64-mingw32 ;; esac
}
tralmo_arch_winearch() { # ARCH: the kind of Windows its tests run in
    case $1 in x86) echo win32 ;; x64) echo win64 ;; esac
}
