#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Non-zero on any failure.
#   1. unit, component and end-to-end tests (the end-to-end tests start their
#      own Xvfb; one whole session also runs under valgrind memcheck)
#   2. the unit and component tests again, built with AddressSanitizer and
#      UndefinedBehaviorSanitizer
#   3. the data and window tests, where threads meet, built with ThreadSanitizer
#   4. the fuzzers, for a bounded time, from the loader's and the tables' test files
# TAVO_FUZZ_SECONDS sets the fuzzing time (default 40; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh --test
jobs=$(nproc)
# Each step says how long the run has taken so far, in seconds.
step() { printf '\n== %s (at %ds)\n' "$*" "$SECONDS"; }

# A plain configure builds the program alone: each build below switches on
# what it runs, also in a folder that an earlier configure left otherwise.
step "Release build and all tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVO_TESTS=ON -DTAVO_E2E=ON -DTAVO_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

step "Unit and component tests with AddressSanitizer and UndefinedBehaviorSanitizer"
# The sanitizer builds use clang, which builds them in about half gcc's time
# (the Release build above is gcc's, as the program is shipped).
cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DTAVO_SANITIZE=ON \
    -DTAVO_TESTS=ON -DTAVO_E2E=OFF -DTAVO_BENCH=OFF
cmake --build build-asan -j"$jobs"
# SDL 1.2's compatibility layer on SDL 2 (versions 1.2.50 and up) leaks its
# dummy screen; tests/lsan.supp tells those leaks apart by SDL_SetVideoMode in
# their stacks, which only the slow unwinder follows through SDL 2.
asan_options=detect_leaks=1:abort_on_error=1
sdl_version=$(pkg-config --modversion sdl)
[ "${sdl_version##*.}" -ge 50 ] && asan_options+=:fast_unwind_on_malloc=0
ASAN_OPTIONS=$asan_options LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
    UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j"$jobs"

step "Data and window tests with ThreadSanitizer"
# The threads meet in the reader, the loader and the window; the parser's own
# tests run on one thread and are left out.
cmake -S . -B build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVO_THREAD_SANITIZE=ON -DTAVO_TESTS=ON -DTAVO_E2E=OFF -DTAVO_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target data_tests window_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure \
    -j"$jobs" -E '_NOT_BUILT$|^(OriginalParser|ReadFloat|ReadDouble)\.'

fuzz_seconds=${TAVO_FUZZ_SECONDS:-40}
if [ "$fuzz_seconds" -gt 0 ]; then
    step "Fuzzing for ${fuzz_seconds}s"
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAVO_FUZZ=ON -DTAVO_TESTS=OFF -DTAVO_BENCH=OFF
    cmake --build build-fuzz -j"$jobs" --target fuzz_load fuzz_table fuzz_chart
    work=$(mktemp -d /tmp/tavo-fuzz-XXXXXX)
    trap 'rm -rf "$work"' EXIT
    root=$PWD
    # One fuzzer for `seconds`, from the loader's and the tables' test files.
    # Crashes, sanitizer reports, broken checks and hangs (-timeout) end it
    # with a non-zero status, and the input that caused it is kept in
    # build-fuzz/findings/.
    mkdir -p build-fuzz/findings
    fuzz() {
        local target=$1 seconds=$2
        mkdir -p "$work/$target"
        cp tests/fixtures/load_*.dat tests/fixtures/table_* "$work/$target/"
        (cd "$work" && "$root/build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" \
            -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
            -artifact_prefix="$root/build-fuzz/findings/$target-" "$work/$target" 2>"$work/$target.log") \
            || { tail -60 "$work/$target.log"; return 1; }
        grep -E "stat::number_of_executed_units|DONE" "$work/$target.log" || true
    }
    # Each fuzzer runs on one core: the whole chart on one for the whole time,
    # the two parsers, which are fast, one after the other on the other.
    fuzz fuzz_chart "$fuzz_seconds" &
    chart=$!
    parsers=0
    { fuzz fuzz_load $(( (fuzz_seconds + 1) / 2 )) && fuzz fuzz_table $(( (fuzz_seconds + 1) / 2 )); } \
        || parsers=1
    wait "$chart" || parsers=1
    [ "$parsers" -eq 0 ] || exit 1
fi
step "All tests passed"
