#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite once per
# architecture: the Windows test programs under Wine, and the native fuzz
# smoke run of DUMB (x86) or its regression replay (x86-64).
# Extra arguments go to ctest (for instance -R core).
. "$(dirname "$0")/common.sh"

tralmo_prepare test

# Each architecture's suite in its own prefix (x86: 32-bit Windows, x64:
# 64-bit Windows), with one wineserver for the whole run: each program then
# starts in well under a second. The server's output is not ours: a server
# holding our stdout would keep a pipe open.
run_suite() {
    local arch=$1
    shift
    tralmo_use_arch "$arch"
    tralmo_null_audio "$tralmo_arch_dir"
    tralmo_ensure_prefix
    wineserver -p </dev/null >/dev/null 2>&1 || true # already running is fine
    trap 'wineserver -k 2>/dev/null || true' EXIT
    echo "test: $arch, in $(tralmo_shown_path "$tralmo_arch_dir")/" >&2
    local status=0
    (cd "$tralmo_arch_dir" && ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@") || status=$?
    wineserver -k 2>/dev/null || true
    trap - EXIT
    return "$status"
}

status=0
for arch in "${TRALMO_ARCHES[@]}"; do
    run_suite "$arch" "$@" || status=1
done
exit "$status"
