#!/usr/bin/env bash
# Installs what is missing, builds Tavo and opens it on the sample measurement.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target tavo

cd examples
exec ../build/app/tavo
