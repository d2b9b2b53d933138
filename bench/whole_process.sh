#!/usr/bin/env bash
# Whole-process figures of the real program on generated measurement files:
#   first chart  - from start to the first chart on screen, in a private Xvfb,
#                  and peak memory (BUILD_DIR/bench/first_chart)
#   PNG          - `tavo --png` of the whole file, without a display; beside
#                  gnuplot's png terminal on the same file where gnuplot is
#                  installed
#   key latency  - from a key to the changed picture (BUILD_DIR/bench/key_latency)
# Files are kept in $TAVO_BENCH_DATA (default /tmp/tavo-bench-data).
#
# usage: bench/whole_process.sh [BUILD_DIR] [RUNS] [SAMPLES...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-5}
shift $(( $# > 2 ? 2 : $# )) || true
sizes=("${@:-1000000 10000000}")
read -r -a sizes <<< "${sizes[*]}"
data=${TAVO_BENCH_DATA:-/tmp/tavo-bench-data}
export TAVO_BENCH_DATA=$data

work=$(mktemp -d /tmp/tavo-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# Wall seconds of a command, `runs` times after one run that warms the cache.
timed() {
    "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%e' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
        cat "$work/time.txt"
    done | median
}

for n in "${sizes[@]}"; do
    "$build/bench/first_chart" "$n" "$runs" | tail -1
    file=$data/measurement-$n.dat
    printf '%s samples: tavo --png median %ss\n' "$n" "$(timed "$build/app/tavo" --png "$work/t.png" "$file")"
    if command -v gnuplot >/dev/null; then
        printf '%s samples: gnuplot png median %ss\n' "$n" "$(timed gnuplot -e \
            "set terminal png size 1024,640; set output '$work/g.png'; plot '$file' using 1:2 with lines, '' using 1:3 with lines")"
    fi
done
for n in "${sizes[@]}"; do "$build/bench/key_latency" "$n" 20; done
