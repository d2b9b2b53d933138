#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, component and
# end-to-end (the end-to-end tests start their own Xvfb). Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
