#!/bin/sh
# Writes app/startup_order.txt: the functions of TobinRun that a headless run
# of a one-instruction script executes, then the variables, tables and
# vtables it reads or writes, which the link places first and together in
# their sections (see the top-level CMakeLists.txt). Run it again after
# larger changes to the start-up or exit path; names it lists that no longer
# exist are ignored, symbols it misses keep the compiler's order.
# Usage: scripts/startup-order.sh [Release build folder configured with -DTOBIN_BENCH=ON]
# Needs valgrind and python3.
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
LC_ALL=C comm -12 "$WORK/called" "$WORK/defined" >"$WORK/functions"

# The data: every load and store of the run, matched to the executable's
# objects (TobinRun sits at a fixed address, so the addresses are its own).
valgrind -q --tool=lackey --trace-mem=yes --log-file="$WORK/accesses" "$BUILD/TobinRun"
nm -S "$BUILD/TobinRun" >"$WORK/symbols"
python3 - "$WORK/accesses" "$WORK/symbols" >"$WORK/data" <<'EOF'
import bisect, sys
objects = []
for line in open(sys.argv[2]):
    fields = line.split()
    if len(fields) == 4 and fields[2] in "rRdDbBVu" and int(fields[1], 16) > 0:
        objects.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
objects.sort()
starts = [o[0] for o in objects]
used = set()
for line in open(sys.argv[1]):
    fields = line.split()
    if len(fields) != 2 or fields[0] not in ("L", "S", "M"):
        continue
    address = int(fields[1].split(",")[0], 16)
    at = bisect.bisect_right(starts, address) - 1
    if at >= 0 and address < objects[at][0] + objects[at][1]:
        used.add(objects[at][2])
print("\n".join(sorted(used)))
EOF
cat "$WORK/functions" "$WORK/data" >"$ROOT/app/startup_order.txt"
echo "startup-order: $(wc -l <"$WORK/functions") functions and $(wc -l <"$WORK/data") objects in app/startup_order.txt"
