# Sourced by our scripts: where downloads are cached, outside any build tree.
TRALMO_CACHE_DIR="${TRALMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tralmo}"
TRALMO_DUMB_TARBALL_PATH="$TRALMO_CACHE_DIR/libdumb_0.9.3.orig.tar.gz"
