#!/usr/bin/env bash
# Builds TobinRun and plays the demo game that the build makes under examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOBIN_TESTS=OFF
cmake --build build/release
cd build/release/examples/demo
exec ../../TobinRun "$@"
