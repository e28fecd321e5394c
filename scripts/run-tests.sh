#!/usr/bin/env bash
# Builds every test and fuzz target in one clang build with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs them all through ctest. It builds
# every benchmark too, so that one that no longer builds fails the run; none
# runs here (their timings come from Release builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then
  # Objects are cached by paths relative to the tree, so a clone in another
  # folder of the machine reuses what an earlier build compiled.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  # Files compiled against a precompiled header (cmake/TobinPch.cmake) are
  # cached by the sum of its headers written beside it, not its bytes, which
  # name the build folder; the header holds no macros of the time.
  export CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_PCH_EXTSUM=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOBIN_SANITIZE=ON -DTOBIN_FUZZ=ON -DTOBIN_BENCH=ON "${launcher[@]}"
cmake --build build/tests
cd build/tests
ctest --output-on-failure -j "$(nproc)" --timeout 600
