#!/usr/bin/env bash
# Whole-process timings of the real program on generated measurement files,
# in a private Xvfb:
#   first chart  - start to exit, with q typed as soon as the window is mapped:
#                  the program reads q only after its first chart is on screen
#   peak memory  - maximum resident set size
# With gnuplot installed, the same files through its png terminal as well.
# The time from a key to the redrawn picture is measured by
# BUILD_DIR/bench/key_latency, run at the end for the same sizes.
#
# usage: bench/whole_process.sh [BUILD_DIR] [RUNS] [SAMPLES...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-5}
shift $(( $# > 2 ? 2 : $# )) || true
sizes=("${@:-1000000 10000000}")
read -r -a sizes <<< "${sizes[*]}"

work=$(mktemp -d /tmp/tavo-bench-XXXXXX)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# One run: prints wall seconds and peak kB.
run_once() { # folder
    local folder=$1
    (
        cd "$folder"
        /usr/bin/time -f '%e %M' -o time.txt "$build/app/tavo" >out.txt 2>&1 &
        pid=$!
        # Poll quickly: xdotool's own --sync waits half a second between looks.
        for _ in $(seq 2000); do
            wid=$(xdotool search --name 'Tavo 2-build-unknown' 2>/dev/null | head -1) || true
            [ -n "$wid" ] && break
            kill -0 $pid 2>/dev/null || break
            sleep 0.005
        done
        if [ -z "$wid" ]; then
            echo "tavo did not open its window:" >&2
            cat out.txt >&2
            kill $pid 2>/dev/null
            exit 1
        fi
        xdotool windowfocus --sync "$wid" key q
        wait $pid
        cat time.txt
    )
}

printf '%-10s %12s %12s %14s\n' samples 'file MB' 'first chart' 'peak memory'
for n in "${sizes[@]}"; do
    folder="$work/$n"
    mkdir -p "$folder"
    "$build/bench/make_measurement" "$n" "$folder/TAVO.DAT"
    mb=$(( $(stat -c %s "$folder/TAVO.DAT") / 1000000 ))
    run_once "$folder" >/dev/null # warm the page cache
    times=() peak=()
    for _ in $(seq "$runs"); do
        read -r t m < <(run_once "$folder")
        times+=("$t") peak+=("$m")
    done
    first=$(printf '%s\n' "${times[@]}" | median)
    mem=$(printf '%s\n' "${peak[@]}" | median)
    printf '%-10s %12s %11ss %11s MB\n' "$n" "$mb" "$first" "$((mem / 1024))"

    if command -v gnuplot >/dev/null; then
        times=()
        for _ in $(seq "$runs"); do
            /usr/bin/time -f '%e' -o "$work/gnuplot.txt" gnuplot -e "set terminal png size 1024,640; set output '/dev/null'; plot '$folder/TAVO.DAT' using 1:2 with lines, '' using 1:3 with lines" >/dev/null 2>&1
            times+=("$(cat "$work/gnuplot.txt")")
        done
        printf '%-10s %12s %11ss   (gnuplot png)\n' "$n" "$mb" "$(printf '%s\n' "${times[@]}" | median)"
    fi
    rm -f "$folder/TAVO.DAT"
done

if [ -x "$build/bench/key_latency" ]; then
    for n in "${sizes[@]}"; do "$build/bench/key_latency" "$n" 20; done
fi
