#!/usr/bin/env bash
# Configures and builds the project into build/ (or $TRALMO_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${TRALMO_BUILD_DIR:-$root/build}"
. "$root/scripts/paths.sh"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
        -DTRALMO_DUMB_TARBALL="$TRALMO_DUMB_TARBALL_PATH"
fi
cmake --build "$build_dir" --parallel
