#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite under Wine.
# Extra arguments go to ctest (for instance -R core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="${TRALMO_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

. "$root/scripts/wine-env.sh"
tralmo_wine_env "$build_dir"
tralmo_null_audio "$build_dir"
tralmo_ensure_prefix

# One wineserver for the whole run: each program then starts in well under a second.
# Its output is not ours: a server holding our stdout would keep a pipe open.
wineserver -p </dev/null >/dev/null 2>&1 || true  # already running is fine
trap 'wineserver -k 2>/dev/null || true' EXIT

cd "$build_dir"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
