#!/bin/sh
# Runs the VM benchmark's programs in Lua 5.4 and prints the VM's time over Lua's.
# Usage: bench/lua_compare.sh <path to vm_bench>   (needs: apt-get install -y lua5.4)
set -eu
BENCH=${1:-build/bench/vm_bench}
LUA=${LUA:-lua5.4}
command -v "$LUA" >/dev/null || { echo "lua_compare: $LUA not found (apt-get install -y lua5.4)" >&2; exit 1; }
[ -x "$BENCH" ] || { echo "lua_compare: no benchmark at $BENCH (configure with -DTOBIN_BENCH=ON)" >&2; exit 1; }

# Both run on one processor (CPU=n, the last one by default): processors of one
# machine can differ in speed (shared cores), and a comparison across two would measure that.
if [ -z "${TOBIN_PINNED:-}" ] && command -v taskset >/dev/null; then
    TOBIN_PINNED=1 exec taskset -c "${CPU:-$(($(nproc) - 1))}" sh "$0" "$@"
fi

# Milliseconds of processor time per run of each program (os.clock, as the
# benchmark's cpu_time column), best of several runs.
lua_ms() {
    "$LUA" -e "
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
local programs = { IntegerLoop = function() return loop(1000000) end, RecursiveFib = function() return fib(25) end,
  StringBuild = function() return strings(100000) end, ArraySieve = function() return sieve(100000) end,
  DelegateCall = function() return delegates(100000) end }
local best = math.huge
for _ = 1, 10 do
  local t = os.clock() programs['$1']() best = math.min(best, os.clock() - t)
end
print(string.format('%.3f', best * 1000))"
}

# Best processor time of a VM program over ten repetitions, in milliseconds:
# the same statistic as Lua's best run.
vm_ms() {
    SDL_VIDEODRIVER=dummy TOBIN_HEADLESS=1 "$BENCH" --benchmark_format=csv --benchmark_repetitions=10 \
        --benchmark_filter="^$1/" 2>/dev/null |
        awk -F, -v n="$1" 'index($1, "\"" n "/") == 1 && $1 !~ /_(mean|median|stddev|cv)"$/ {
                u = $5; t = $4 + 0
                ms = u == "ns" ? t / 1e6 : u == "us" ? t / 1e3 : u == "s" ? t * 1e3 : t
                if (best == "" || ms < best) best = ms
            }
            END { printf "%.3f\n", best }'
}

# Each program in both right after each other, so that a busy machine slows both alike.
for name in ${PROGRAMS:-IntegerLoop RecursiveFib StringBuild ArraySieve DelegateCall}; do
    vm=$(vm_ms "$name")
    lua=$(lua_ms "$name")
    awk -v n="$name" -v v="$vm" -v l="$lua" 'BEGIN {
        printf "%-14s VM %9.3f ms   Lua 5.4 %9.3f ms   VM/Lua %6.2f\n", n, v, l, v / l }'
done
