// SealEngine calls: 1,000,000 calls of the camera, viewport, projection and
// scene-settings functions (167-305, each in turn) through the dispatcher,
// against the same rows' handlers called directly after the same plug-in and
// instance checks and the same failure value. Items per second are calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine3d/core/seal_engine_library.h"

namespace {

using namespace sealengine;

constexpr int kCalls = 1000000;
constexpr int kFirst = 167;
constexpr int kLast = 305;

// One plug-in with one instance.
struct Target final : ISealEngineTarget {
    int PluginSlotCount() const override { return 1; }
    bool HasPlugin(int) const override { return true; }
    int InstanceSlotCount(int) const override { return 1; }
    bool HasInstance(int, int) const override { return true; }
};

// Words for every row: plug-in 0, instance 0, zero ints and floats, and live
// variables for the references.
struct Words {
    std::int32_t refs[16] = {};
    std::intptr_t words[16] = {};
    Words()
    {
        for (int i = 1; i < 16; ++i)
            words[i] = reinterpret_cast<std::intptr_t>(&refs[i]);
    }
};

void Dispatcher(benchmark::State& state)
{
    Target target;
    SetSealEngineTarget(&target);
    Words w;
    std::intptr_t sum = 0;
    for (auto _ : state) {
        int n = kFirst;
        for (int k = 0; k < kCalls; ++k) {
            std::intptr_t result = 0;
            CallSealEngineFunction(std::uint32_t(n), w.words, &result);
            sum += result;
            n = n == kLast ? kFirst : n + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    SetSealEngineTarget(nullptr);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// What a hand-written switch over the same handlers does per call.
void DirectHandlers(benchmark::State& state)
{
    Target concrete;
    // Reached through the interface, as the engine's plug-in table would be.
    ISealEngineTarget* through = &concrete;
    benchmark::DoNotOptimize(through);
    ISealEngineTarget& target = *through;
    Words w;
    const auto rows = SealEngineFunctions();
    // Which checks each row makes, as a switch would know them.
    std::vector<char> plugin(rows.size()), instance(rows.size());
    for (const SealEngineFunction& row : rows) {
        plugin[std::size_t(row.number)] = row.arguments[0] == 'p';
        instance[std::size_t(row.number)] = plugin[std::size_t(row.number)] && row.arguments[1] == 'o';
    }
    std::intptr_t sum = 0;
    for (auto _ : state) {
        int n = kFirst;
        for (int k = 0; k < kCalls; ++k) {
            const SealEngineFunction& row = rows[std::size_t(n)];
            std::intptr_t result = 0;
            if (row.result != 'v')
                result = FailureResultWord(row.result, row.failureWord);
            const CLibraryArgs args(w.words);
            bool there = true;
            if (plugin[std::size_t(n)]) {
                const int p = args.Int(0);
                there = p >= 0 && p < target.PluginSlotCount() && target.HasPlugin(p);
                if (there && instance[std::size_t(n)]) {
                    const int i = args.Int(1);
                    there = i >= 0 && i < target.InstanceSlotCount(p) && target.HasInstance(p, i);
                }
            }
            if (there) {
                CSealCall call(&target, args, &result);
                row.handler(call);
            }
            sum += result;
            n = n == kLast ? kFirst : n + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(Dispatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectHandlers)->Unit(benchmark::kMillisecond);
