#!/usr/bin/env bash
# Installs what is missing, builds Tavo and opens it on the sample measurement.
# The program alone, as a plain configure builds it, in a build folder of its
# own: ./test.sh switches the tests on in build/, and a cache keeps options.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release
cmake --build build-run -j"$(nproc)" --target tavo

cd examples
exec ../build-run/app/tavo
