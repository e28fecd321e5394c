#!/bin/sh
# Runs the VM benchmark's programs as whole processes, TobinRun on a game
# folder against lua5.4 on the same program, and prints both times (processor
# time and elapsed) and the VM's speed relative to Lua's (above 1.00: the VM
# is faster). HelloWorld is start-up to the first script instruction and the
# exit after it, against Lua's start-up.
# Usage: bench/lua_compare.sh [path to vm_bench] [path to TobinRun]
#   (needs lua5.4: apt-get install -y lua5.4; configure a Release build with
#   -DTOBIN_BENCH=ON, which also builds process_timer, the timer this uses)
# RUNS=n sets the runs per program (best of them counts), PROGRAMS a subset.
set -eu
BENCH=${1:-build/bench/bench/vm_bench}
RUNNER=${2:-$(dirname "$BENCH")/../TobinRun}
TIMER=${TIMER:-$(dirname "$BENCH")/process_timer}
LUA=${LUA:-lua5.4}
command -v "$LUA" >/dev/null || { echo "lua_compare: $LUA not found (apt-get install -y lua5.4)" >&2; exit 1; }
[ -x "$BENCH" ] || { echo "lua_compare: no benchmark at $BENCH (configure with -DTOBIN_BENCH=ON)" >&2; exit 1; }
[ -x "$RUNNER" ] || { echo "lua_compare: no TobinRun at $RUNNER" >&2; exit 1; }
[ -x "$TIMER" ] || { echo "lua_compare: no process_timer at $TIMER (configure with -DTOBIN_BENCH=ON)" >&2; exit 1; }
TIMER=$(cd "$(dirname "$TIMER")" && pwd)/$(basename "$TIMER")
# Named by its full path, as TobinRun is: a search of PATH at every run would
# count against Lua, and Lua runs in each game's folder.
LUA_BIN=$(command -v "$LUA")
case $LUA_BIN in /*) ;; *) LUA_BIN=$PWD/$LUA_BIN ;; esac
RUNNER=$(cd "$(dirname "$RUNNER")" && pwd)/$(basename "$RUNNER") # it runs in each game's folder

# Both run on one processor (CPU=n, the last one by default): processors of one
# machine can differ in speed (shared cores), and a comparison across two would measure that.
if [ -z "${TOBIN_PINNED:-}" ] && command -v taskset >/dev/null; then
    TOBIN_PINNED=1 exec taskset -c "${CPU:-$(($(nproc) - 1))}" sh "$0" "$@"
fi

# Program name, size. Sizes keep each run well above process start-up, so
# that the start-up counts but does not decide; the appends come in three
# sizes to show the growth.
SIZES="IntegerLoop=10000000 RecursiveFib=32 StringBuild=300000 ArraySieve=1000000 DelegateCall=1000000
StringAppend_10k=10000 StringAppend_100k=100000 StringAppend_1M=1000000 GenericLoop=10000000
GenericGlobals=10000000 HelloWorld=0"
RUNS=${RUNS:-7}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home"
chmod 700 "$WORK/home"
# shellcheck disable=SC2086
"$BENCH" --write-games="$WORK/games" $SIZES

cat >"$WORK/programs.lua" <<'EOF'
local function loop(n) local i, sum = 0, 0 while i < n do i = i + 1 sum = sum + i end return sum end
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local function strings(n)
  local i, total, s = 0, 0, '' while i < n do s = 'k' .. tostring(i) s = s .. ':' total = total + #s i = i + 1 end
  return total
end
local function sieve(n)
  local flags = {} for k = 1, n do flags[k] = 0 end
  local count, i = 0, 2
  while i < n do
    if flags[i] == 0 then count = count + 1 local j = i + i while j < n do flags[j] = 1 j = j + i end end
    i = i + 1
  end
  return count
end
local function t1(x) return x + 1 end local function t2(x) return x + 2 end local function t3(x) return x + 3 end
local function delegates(n)
  local d = {} d[#d + 1] = t1 d[#d + 1] = t2 d[#d + 1] = t3
  local i, total = 0, 0
  while i < n do local r = 0 for k = 1, #d do r = d[k](i) end total = total + r i = i + 1 end
  return total
end
local function append(n)
  local t, i = {}, 0 while i < n do t[#t + 1] = tostring(i) i = i + 1 end
  return #table.concat(t)
end
local function generic(n)
  local i, sum = 0, 0
  while true do sum = sum + (i & 63) i = i + 1 if i > n then break end end
  return sum
end
local h = 0
local function globals(n)
  local i = 0
  repeat h = ((h ~ i) * 16777619) & 0xFFFFFFFF h = h ~ (h >> 13) i = i + 1 until i >= n
  return h
end
local programs = { IntegerLoop = loop, RecursiveFib = fib, StringBuild = strings, ArraySieve = sieve,
  DelegateCall = delegates, StringAppend = append, GenericLoop = generic, GenericGlobals = globals,
  HelloWorld = function() print('Hello, world') end }
programs[arg[1]](tonumber(arg[2]))
EOF

# Best of RUNS runs of each of two commands taking turns: "cpu wall" in
# microseconds for each, where cpu is the process's user and system time
# (what a busy machine disturbs least) and wall its elapsed time, each the
# smallest seen. (/usr/bin/time rounds to 10 ms, the size of a whole start-up.)
best_us() {
    "$TIMER" "$RUNS" "$@" || { echo "lua_compare: $* failed" >&2; exit 1; }
}

# Each program in both right after each other, so that a busy machine slows both alike.
for item in $SIZES; do
    label=${item%%=*}
    size=${item#*=}
    case " ${PROGRAMS:-$label} " in *" ${label%%_*} "* | *" $label "*) ;; *) continue ;; esac
    # The settings go in the timer's environment, not through env(1): an
    # extra exec would count against TobinRun's start-up. Lua runs in the same
    # folder and environment, taking turns with TobinRun run by run.
    both=$(cd "$WORK/games/$label" && export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/home" \
        XDG_CONFIG_HOME="$WORK/home/config" XDG_DATA_HOME="$WORK/home/data" TOBIN_HEADLESS=1 SDL_VIDEODRIVER=dummy &&
        best_us "$RUNNER" --and "$LUA_BIN" "$WORK/programs.lua" "${label%%_*}" "$size")
    echo "$label" $both | awk '{
        printf "%-18s VM %8.1f ms (wall %8.1f)   Lua 5.4 %8.1f ms (wall %8.1f)   speed vs Lua %5.2f (wall %5.2f)\n",
            $1, $2 / 1000, $3 / 1000, $4 / 1000, $5 / 1000, $4 / ($2 > 0 ? $2 : 1), $5 / ($3 > 0 ? $3 : 1) }'
done
