#!/bin/sh
# Writes app/startup_order.txt: the functions of TobinRun that a headless run
# of a one-instruction script executes, which the link places first and
# together (see the top-level CMakeLists.txt). Run it again after larger
# changes to the start-up or exit path; names it lists that no longer exist
# are ignored, functions it misses keep the compiler's order.
# Usage: scripts/startup-order.sh [Release build folder configured with -DTOBIN_BENCH=ON]
# Needs valgrind.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build/bench}" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home"
chmod 700 "$WORK/home"
"$BUILD/bench/vm_bench" --write-games="$WORK/games" HelloWorld=0
cd "$WORK/games/HelloWorld"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/home" XDG_CONFIG_HOME="$WORK/home/config" \
    XDG_DATA_HOME="$WORK/home/data" TOBIN_HEADLESS=1 SDL_VIDEODRIVER=dummy
# The first run makes the settings files; the second is the usual start.
"$BUILD/TobinRun"
valgrind -q --tool=callgrind --demangle=no --compress-strings=no --callgrind-out-file="$WORK/profile" \
    "$BUILD/TobinRun"
sed -n 's/^fn=//p' "$WORK/profile" | LC_ALL=C sort -u >"$WORK/called"
nm "$BUILD/TobinRun" | awk '$2 ~ /^[tTwW]$/ {print $3}' | LC_ALL=C sort -u >"$WORK/defined"
LC_ALL=C comm -12 "$WORK/called" "$WORK/defined" >"$ROOT/app/startup_order.txt"
echo "startup-order: $(wc -l <"$ROOT/app/startup_order.txt") functions in app/startup_order.txt"
