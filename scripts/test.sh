#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite: the Windows test
# programs under Wine, and the native fuzz smoke run of DUMB.
# Extra arguments go to ctest (for instance -R core).
set -euo pipefail
. "$(dirname "$0")/common.sh"

tralmo_prepare test
tralmo_null_audio "$tralmo_build_dir"

# One wineserver for the whole run: each program then starts in well under a second.
# Its output is not ours: a server holding our stdout would keep a pipe open.
wineserver -p </dev/null >/dev/null 2>&1 || true  # already running is fine
trap 'wineserver -k 2>/dev/null || true' EXIT

cd "$tralmo_build_dir"
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
