#!/usr/bin/env bash
# Fuzzes the patched DUMB natively: builds fuzz/ (clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, 32-bit x86), writes the
# seeds, regression inputs and malformed variants, and runs.
#
#   --bits 64 (with any of the below) builds for x86-64 instead, with the
#       pointer size of the x64 DLL (Linux's long is 64 bits, Win64's 32)
#   --memory (with any of the below) builds with MemorySanitizer instead,
#       which reports every read of memory nobody wrote (x86-64 only)
#
#   scripts/fuzz.sh --format it --seconds 1800 [--workers 4]
#       fuzzes from the IT seeds for that long and prints the figures
#   scripts/fuzz.sh --replay
#       runs every regression input once
#   scripts/fuzz.sh --smoke
#       the regression inputs, then 20 seconds per format
#   scripts/fuzz.sh --build
#       only builds and writes the inputs (the test suite's first step; it
#       then replays and fuzzes each format for 20 seconds as separate tests)
#   scripts/fuzz.sh --starts
#       renders every seed, regression input and variant from several starts
#       in several orders, with the checkpoints made each way, and fails on
#       a difference or (with --memory) on any report
#
# Everything goes under $TRALMO_FUZZ_DIR (default build-fuzz/): the build
# (build/, or build-memory/), inputs/<format>/ (seeds), inputs/regression/
# and inputs/variants/, corpus/<format>/ (kept
# between runs), findings/<format>/ (inputs that crashed, leaked, hung or ran
# out of memory), logs/ and figures-<format>.txt.
. "$(dirname "$0")/common.sh"
work="${TRALMO_FUZZ_DIR:-$tralmo_root/build-fuzz}"

mode=""
format=""
seconds=0
workers=1
bits=""
memory=0
while [ $# -gt 0 ]; do
    case "$1" in
        --format) mode=fuzz; format=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --workers) workers=$2; shift 2 ;;
        --replay) mode=replay; shift ;;
        --smoke) mode=smoke; shift ;;
        --build) mode=build; shift ;;
        --starts) mode=starts; shift ;;
        --bits) bits=$2; shift 2 ;;
        --memory) memory=1; shift ;;
        *) echo "fuzz: unknown argument $1" >&2; exit 2 ;;
    esac
done
case "$mode" in
    fuzz)
        case "$format" in it|xm|s3m|mod) ;; *) echo "fuzz: --format is it, xm, s3m or mod" >&2; exit 2 ;; esac
        [ "$seconds" -gt 0 ] || { echo "fuzz: --seconds is needed" >&2; exit 2; } ;;
    replay|smoke|build|starts) ;;
    *) echo "usage: $0 [--bits 32|64] [--memory] --format it|xm|s3m|mod --seconds N [--workers N] | --replay | --smoke | --build | --starts" >&2; exit 2 ;;
esac
if [ "$memory" = 1 ]; then
    # MemorySanitizer has no 32-bit x86 runtime.
    [ "${bits:-64}" = 64 ] || { echo "fuzz: --memory builds for x86-64 only" >&2; exit 2; }
    bits=64
fi
bits=${bits:-32}
case "$bits" in 32|64) ;; *) echo "fuzz: --bits is 32 or 64" >&2; exit 2 ;; esac
build_dir="$work/build"
[ "$memory" = 0 ] || build_dir="$work/build-memory"

# An input that takes longer counts as a hang (the slowest legal ones keep
# dozens of voices busy while they are measured and rendered).
timeout_seconds=25

build() {
    # Left shifts of negative values are DUMB's fixed-point idiom in every
    # mixer; GCC, which builds the DLL, defines them (as an extension to C),
    # so only that part of the shift check is off. Shift counts, overflow and
    # the rest of UBSan stay on.
    local flags="-m$bits -g -fsanitize=address,undefined -fno-sanitize=shift-base -fno-sanitize-recover=all"
    local log="$work/logs/build.log"
    if [ "$memory" = 1 ]; then
        # Each report names where the memory read was allocated.
        flags="-m64 -g -fsanitize=memory -fsanitize-memory-track-origins -fno-omit-frame-pointer"
        log="$work/logs/build-memory.log"
    fi
    flags+=" -fsanitize=fuzzer-no-link"
    if ! { cmake -S "$tralmo_root/fuzz" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTRALMO_FUZZ_MEMORY="$memory" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" &&
        cmake --build "$build_dir" --parallel; } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "fuzz: the build failed; see $log" >&2
        return 1
    fi
    # Written aside and swapped in only when changed: runs for the other
    # formats may be reading them.
    local fresh="$work/inputs.$$"
    rm -rf "$fresh"
    "$build_dir/seed_writer" "$fresh"
    if diff -r -q "$fresh" "$work/inputs" >/dev/null 2>&1; then
        rm -rf "$fresh"
    else
        rm -rf "$work/inputs"
        mv "$fresh" "$work/inputs"
    fi
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:malloc_context_size=8:quarantine_size_mb=32}"
export MSAN_OPTIONS="${MSAN_OPTIONS:-allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# Without address-space randomisation the stack lies near the top of the
# 32-bit address space, where a pointer carried far past a stack buffer
# wraps round and UBSan reports it on every run, not only now and then.
fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed_layout=(setarch "$(uname -m)" -R)
fi
fuzzer() { "${fixed_layout[@]}" "$build_dir/module_fuzzer" "$@"; }
# The longest input tried: room for an 8-bit sample of more than 32768
# frames, from which a step of 1/65536 frame once wrapped the resampler's
# count (seeds of that shape lie just below it).
max_input_bytes=65536

replay() {
    local files=("$work"/inputs/regression/*)
    if ! fuzzer -timeout="$timeout_seconds" -rss_limit_mb=2048 "${files[@]}" >"$work/logs/replay.log" 2>&1; then
        tail -n 40 "$work/logs/replay.log" >&2
        echo "fuzz: a regression input fails; see $work/logs/replay.log" >&2
        return 1
    fi
    echo "fuzz: replayed ${#files[@]} regression inputs: no crash, leak or hang"
}

# Every seed, regression input and variant from several starts.
starts() {
    local log="$work/logs/starts.log"
    [ "$memory" = 0 ] || log="$work/logs/starts-memory.log"
    if ! "${fixed_layout[@]}" "$build_dir/start_determinism" "$work"/inputs/{it,xm,s3m,mod,regression,variants} \
        >"$log" 2>&1; then
        grep -m 1 -A 30 'WARNING\|differs' "$log" >&2 || tail -n 40 "$log" >&2
        echo "fuzz: a start renders differently or reads memory nobody wrote; see $log" >&2
        return 1
    fi
    tail -n 1 "$log"
}

# Fuzzes one format for $2 seconds with $3 processes (libFuzzer's fork mode:
# it goes on past a finding and keeps every one), then prints and records the
# figures.
fuzz_format() {
    local fmt=$1 secs=$2 procs=$3
    local corpus="$work/corpus/$fmt" findings="$work/findings/$fmt" log="$work/logs/$fmt.log"
    mkdir -p "$corpus" "$findings"
    local started="$work/logs/$fmt.started"
    touch "$started"
    local failed=0
    (cd "$work/logs" && fuzzer -fork="$procs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$secs" -timeout="$timeout_seconds" -rss_limit_mb=2048 -max_len="$max_input_bytes" \
        -artifact_prefix="$findings/" "$corpus" "$work/inputs/$fmt") >"$log" 2>&1 || failed=1
    local executions coverage features inputs found
    # Fork mode's status lines start with the executions so far: "#123456: cov: ...".
    executions=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)
    # The merged corpus's coverage, from a pass that only loads it.
    local inited
    inited=$(fuzzer -runs=0 -timeout="$timeout_seconds" -max_len="$max_input_bytes" "$corpus" 2>&1 | grep -m1 'INITED' || true)
    coverage=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$inited")
    features=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$inited")
    inputs=$(find "$corpus" -type f | wc -l)
    found=$(find "$findings" -type f -newer "$started" | wc -l)  # this run's only
    local line="fuzz: $fmt: ${executions:-0} executions in ${secs}s x $procs processes; coverage ${coverage:-?} edges, ${features:-?} features; corpus $inputs inputs; findings $found"
    echo "$line" | tee "$work/figures-$fmt.txt"
    if [ "$failed" -ne 0 ] || [ "$found" -ne 0 ]; then
        echo "fuzz: $fmt: findings in $findings; log in $log" >&2
        return 1
    fi
}

mkdir -p "$work/logs"
# One build at a time: runs for several formats may start together.
exec 9>"$work/build.lock"
flock 9
build
flock -u 9
case "$mode" in
    build) ;;
    replay) replay ;;
    starts) starts ;;
    fuzz) fuzz_format "$format" "$seconds" "$workers" ;;
    smoke)
        replay
        status=0
        pids=()
        for fmt in it xm s3m mod; do
            fuzz_format "$fmt" 20 1 &
            pids+=($!)
        done
        for pid in "${pids[@]}"; do wait "$pid" || status=1; done
        exit "$status" ;;
esac
