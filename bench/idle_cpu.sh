#!/usr/bin/env bash
# idle_cpu.sh [TAVO] [SECONDS] [FILE]
# The processor time the whole program uses while its window idles: TAVO
# (default build/app/tavo) shows FILE (default examples/TAVO.DAT) in a private
# Xvfb; once the chart is up (3 s), no input comes for SECONDS (default 30).
# Prints the user and system time of all its threads over that while, from
# /proc/PID/stat, and their context switches (each one a wake-up or a
# preemption), from /proc/PID/task/*/status.
set -euo pipefail
cd "$(dirname "$0")/.."
tavo=$(readlink -f "${1:-build/app/tavo}")
seconds=${2:-30}
file=$(readlink -f "${3:-examples/TAVO.DAT}")

work=$(mktemp -d /tmp/tavo-idle-XXXXXX)
xpid=
tpid=
cleanup() {
    [[ -n $tpid ]] && kill "$tpid" 2>/dev/null || true
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# Xvfb names its display on the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
display=:$(head -1 "$work/display")
(cd "$work" && exec env DISPLAY="$display" "$tavo" "$file" >/dev/null 2>&1 </dev/null) &
tpid=$!
sleep 3

ticks() { awk '{ print $14 + $15 }' "/proc/$tpid/stat"; }
switches() {
    cat /proc/"$tpid"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches/ { s += $2 } END { print s }'
}
t0=$(ticks)
s0=$(switches)
sleep "$seconds"
t1=$(ticks)
s1=$(switches)
hz=$(getconf CLK_TCK)
awk -v t="$((t1 - t0))" -v hz="$hz" -v s="$seconds" -v c="$((s1 - s0))" 'BEGIN {
    printf "idle %d s: %.2f s of processor time (%.3f %% of a core), %d context switches (%.1f a second)\n",
        s, t / hz, 100 * t / hz / s, c, c / s }'
