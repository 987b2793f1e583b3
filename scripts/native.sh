#!/usr/bin/env bash
# Builds benchmarks/native/ (the project's patched DUMB with the system's
# compilers, natively) and runs one of its programs.
#
#   --bits 32 (with any of the below) builds for 32-bit x86, whose long and
#       pointers have the sizes of the x86 DLL's; the default is x86-64
#
#   scripts/native.sh --sameness [MODULE|FOLDER ...]
#       every module's length and seeks as loading gives them against DUMB's
#       full silent run: the streaming benchmark's modules, the fuzzer's seeds
#       and regression inputs, and any modules or folders named (a fuzz
#       corpus, say); exits nonzero on a difference
#   scripts/native.sh --songs
#       the songs found in modules that hold several, against each case's
#       songs and libopenmpt's song search (x86-64 only); exits nonzero on an
#       unexplained difference
#   scripts/native.sh --determinism [MODULE|FOLDER ...]
#       the PCM after each of several starts of every fuzz seed, regression
#       input and malformed variant, and of any modules named, the same
#       whatever the order of the starts and whoever made the checkpoints;
#       exits nonzero on a difference
#   scripts/native.sh --benchmark [MODULE|FOLDER ...]
#       the load of each of the streaming benchmark's modules and of those
#       named, with its length, against libopenmpt's (x86-64 only)
#
# Everything goes under $TRALMO_NATIVE_DIR (default build-native/).
. "$(dirname "$0")/common.sh"
work="${TRALMO_NATIVE_DIR:-$tralmo_root/build-native}"

mode=""
bits=64
while [ $# -gt 0 ]; do
    case "$1" in
        --sameness) mode=sameness; shift ;;
        --determinism) mode=determinism; shift ;;
        --benchmark) mode=benchmark; shift ;;
        --songs) mode=songs; shift ;;
        --bits) bits=$2; shift 2 ;;
        --*) echo "native: unknown argument $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
case "$mode" in
    sameness|determinism|benchmark|songs) ;;
    *) echo "usage: $0 [--bits 32|64] --sameness|--determinism|--songs|--benchmark [MODULE|FOLDER ...]" >&2; exit 2 ;;
esac
case "$bits" in 32|64) ;; *) echo "native: --bits is 32 or 64" >&2; exit 2 ;; esac
if { [ "$mode" = benchmark ] || [ "$mode" = songs ]; } && [ "$bits" != 64 ]; then
    echo "native: --$mode is x86-64 only (libopenmpt is)" >&2
    exit 2
fi

build="$work/build-$bits"
mkdir -p "$work/logs"
log="$work/logs/build-$bits.log"
if ! { cmake -S "$tralmo_root/benchmarks/native" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-m$bits" -DCMAKE_CXX_FLAGS="-m$bits" &&
    cmake --build "$build" --parallel; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "native: the build failed; see $log" >&2
    exit 1
fi

scratch="$work/modules-$bits"
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
case "$mode" in
    sameness)
        "$build/seed_writer" "$scratch/fuzz-inputs"
        "$build/length_sameness" "$scratch" "$scratch/fuzz-inputs" "$@" ;;
    determinism)
        "$build/seed_writer" "$scratch/fuzz-inputs"
        "$build/start_determinism" "$scratch/fuzz-inputs" "$@" ;;
    benchmark)
        "$build/load_benchmark" "$scratch" "$@" ;;
    songs)
        "$build/song_reference" ;;
esac
