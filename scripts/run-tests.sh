#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer, the
# fuzz targets with clang, and runs them all through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOBIN_SANITIZE=ON -DTOBIN_FUZZ=ON
cmake --build build/tests
cd build/tests
ctest --output-on-failure -j "$(nproc)" --timeout 600
