#!/usr/bin/env bash
# Runs the render benchmark of both builds, x86 in its 32-bit Wine prefix and
# x64 in its 64-bit one, and prints their speeds side by side (the best of
# three runs each). The two builds
# mix differently (x64 with SSE, x86 with x87), so it also prints how far the
# first ten seconds of their PCM differ: how many 16-bit samples differ, and
# by how much at most.
. "$(dirname "$0")/../scripts/common.sh"

tralmo_build render_benchmark
pcm_root=$(mktemp -d)
trap 'rm -rf "$pcm_root"' EXIT
# Rounds of both builds in turn, the best figure of each case kept: on a
# shared machine one short run says little.
rounds=3
for arch in "${TRALMO_ARCHES[@]}"; do
    tralmo_use_arch "$arch"
    tralmo_ensure_prefix
    mkdir -p "$pcm_root/$arch"
done
for round in $(seq "$rounds"); do
    for arch in "${TRALMO_ARCHES[@]}"; do
        tralmo_use_arch "$arch"
        "$tralmo_arch_dir/wine-run.sh" "$tralmo_arch_dir/benchmarks/render_benchmark.exe" \
            --pcm-folder "$(winepath -w "$pcm_root/$arch" 2>/dev/null)" | tr -d '\r' >"$pcm_root/$arch.$round.txt"
        wineserver -k 2>/dev/null || true
    done
done
# The benchmark's lines after its header: format, quality, frames/s, (x real time).
for arch in "${TRALMO_ARCHES[@]}"; do
    for round in $(seq "$rounds"); do tail -n +2 "$pcm_root/$arch.$round.txt"; done |
        awk '{ key = $1 " " $2; if (!(key in best)) order[n++] = key; if ($3 > best[key]) best[key] = $3 }
             END { for (i = 0; i < n; i++) print order[i], best[order[i]] }' >"$pcm_root/$arch.txt"
done

# Differing samples and the largest difference between two raw 16-bit files.
pcm_difference() {
    paste <(od -An -v -td2 -w2 "$1") <(od -An -v -td2 -w2 "$2") |
        awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > 0) n++; if (d > m) m = d }
             END { printf "%d of %d, at most %d\n", n, NR, m }'
}

printf '%-6s  %-7s  %12s  %12s  %6s  %s\n' format quality "x86 frames/s" "x64 frames/s" x64/x86 \
    "PCM samples that differ"
paste "$pcm_root/x86.txt" "$pcm_root/x64.txt" |
    while read -r format quality x86_rate _ _ x64_rate; do
        name="${format#.}-$quality.pcm"
        printf '%-6s  %-7s  %12s  %12s  %6.2f  %s\n' "$format" "$quality" "$x86_rate" "$x64_rate" \
            "$(awk -v a="$x64_rate" -v b="$x86_rate" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
            "$(pcm_difference "$pcm_root/x86/$name" "$pcm_root/x64/$name")"
    done
