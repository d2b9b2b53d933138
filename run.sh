#!/usr/bin/env bash
# Installs what is missing, builds Tavo and opens it on the sample measurement.
# The program alone, in a build folder of its own: the tests' build folder
# keeps its options (a cache with the tests switched off would make test.sh
# run none).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DTAVO_TESTS=OFF -DTAVO_BENCH=OFF
cmake --build build-run -j"$(nproc)" --target tavo

cd examples
exec ../build-run/app/tavo
