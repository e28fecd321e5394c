#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer, the
# fuzz targets with clang, and runs them all through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
launcher=()
# Rebuilds on the same machine reuse earlier objects.
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOBIN_SANITIZE=ON -DTOBIN_FUZZ=ON "${launcher[@]}"
cmake --build build/tests
cd build/tests
ctest --output-on-failure -j "$(nproc)" --timeout 600
