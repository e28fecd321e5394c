// A frame of part motions: every part's sixteen motion lists evaluated at
// the frame's time through the part's walk, as the parts engine's motion
// update reads them, half of the lists moving along curves of the main EX
// file, beside a bare linear interpolation of the same segments (plain
// values and times, one walk, no curves). MotionTurns' "speed" (bare over
// parts) was 0.30–0.84 before the walk read one block a part and is
// 0.62–1.22 since (both compilers, 1,000 to 4,000 parts; see
// docs/notes/parts-engine.md). Run pinned:
//   taskset -c N parts_motion_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/spread.h"
#include "data/ex/ex_text_compile.h"
#include "data/main_ex_file.h"
#include "parts/core/gui_model.h"
#include "platform/fs/native_path.h"
#include "tools/exc/ex_binary_writer.h"

namespace {

using namespace partsengine;

constexpr int kSegments = 4;      // per list
constexpr int kSegmentTime = 500; // ms
constexpr int kMotionTime = kSegments * kSegmentTime;
const char* const kCurves[] = {"Ease", "Bounce"};

// The main EX file with two curves: two pieces and three pieces.
struct Tables {
    Tables()
    {
        const std::string text = "Ease(float x, float y) { 0.0, 0.0; 0.2, 0.0; 0.3, 0.8; 0.5, 0.9; 0.8, 1.0; }\n"
                                 "Bounce(float x, float y) { 0.0, 0.0; 0.1, 0.6; 0.2, 1.2; 0.3, 1.0; 0.4, 0.7;"
                                 " 0.5, 0.7; 0.6, 1.0; 0.8, 1.1; 0.9, 1.0; 1.0, 1.0; }\n";
        exfile::CDefineDataList list;
        std::string log, error;
        std::vector<unsigned char> file;
        char folder[] = "/tmp/motion_bench_XXXXXX";
        if (!exfile::CompileEXTextMemory(text.data(), text.size(), list, log) ||
            !exc::WriteEXBinary(list, file, error) || !mkdtemp(folder) || !kMainEXFileComponent.create({}))
            std::abort();
        path = std::string(folder) + "/curves.ex";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!GetMainEXFileComponent()->LoadMain(false, platform::fs::FromNativePath(path).c_str(), ""))
            std::abort();
    }
    ~Tables()
    {
        std::remove(path.c_str());
        rmdir(path.substr(0, path.rfind('/')).c_str());
    }
    std::string path;
};

void EnsureTables() { static Tables tables; }

using benchbits::Spread;

// A bare list: its segments as plain values and times.
struct BareSegment {
    float begin, end;
    int beginTime, endTime;
};
struct BareList {
    std::vector<BareSegment> segments;
    bool integer = false;
};
constexpr int kLists = 16;

struct Scene {
    explicit Scene(int parts)
    {
        EnsureTables();
        lists.resize(std::size_t(parts));
        bare.resize(std::size_t(parts) * kLists);
        Spread spread;
        for (int p = 0; p < parts; ++p) {
            int index = 0;
            lists[std::size_t(p)].ForEach([&](auto& list) {
                BareList& b = bare[std::size_t(p) * kLists + std::size_t(index)];
                b.integer = !std::is_same_v<std::decay_t<decltype(list)>, CMotionDataFloatList>;
                // Every other list of a part is on a curve.
                const std::string curve = index % 2 ? kCurves[(p + index / 2) % 2] : "";
                using Segment = typename std::decay_t<decltype(list)>::Segment;
                using Value = decltype(Segment::beginValue);
                for (int k = 0; k < kSegments; ++k) {
                    const int v0 = spread.Next(1000), v1 = spread.Next(1000);
                    const int t0 = k * kSegmentTime, t1 = t0 + kSegmentTime - spread.Next(100);
                    list.Add(Segment(Value(v0), Value(v1), t0, t1, curve));
                    b.segments.push_back({float(v0), float(v1), t0, t1});
                }
                list.SortByBeginTime();
                ++index;
            });
        }
    }

    // The parts path: each list's value through the part's walk, as the
    // engine's motion update reads them.
    float PartsFrame(int t)
    {
        float sum = 0;
        for (CGUIMotionLists& m : lists)
            m.Walk(t, ~0u, [&](int, auto value) { sum += float(value); });
        return sum;
    }

    float BareFrame(int t) const
    {
        float sum = 0;
        for (const BareList& b : bare) {
            float value = b.segments.front().begin;
            for (const BareSegment& s : b.segments) {
                if (t < s.beginTime)
                    break;
                if (t < s.endTime) {
                    const float f = float(t - s.beginTime) / float(s.endTime - s.beginTime);
                    value =
                        b.integer ? float(int(s.begin) + int((s.end - s.begin) * f)) : s.begin + (s.end - s.begin) * f;
                    break;
                }
                value = s.end;
            }
            sum += value;
        }
        return sum;
    }

    std::vector<CGUIMotionLists> lists;
    std::vector<BareList> bare;
};

void MotionParts(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    scene.PartsFrame(1); // the curves are looked up at their first use
    int t = 0;
    for (auto _ : state) {
        t = (t + 16) % kMotionTime;
        benchmark::DoNotOptimize(scene.PartsFrame(t));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kLists);
}
BENCHMARK(MotionParts)->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void MotionBare(benchmark::State& state)
{
    Scene scene(int(state.range(0)));
    int t = 0;
    for (auto _ : state) {
        t = (t + 16) % kMotionTime;
        benchmark::DoNotOptimize(scene.BareFrame(t));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kLists);
}
BENCHMARK(MotionBare)->Arg(100)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Both paths in turns of 10 frames over the same scene, so that a busy
// machine slows both alike: "speed" is the bare loop's time over the parts
// path's (at least 0.5 wanted: the parts path taking at most twice as long).
void MotionTurns(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scene scene(int(state.range(0)));
    scene.PartsFrame(1);
    Clock::duration parts{}, bare{};
    int t = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const int start = t;
        const Clock::time_point a = Clock::now();
        for (int k = 0; k < 10; ++k)
            benchmark::DoNotOptimize(scene.PartsFrame(t = (t + 16) % kMotionTime));
        const Clock::time_point b = Clock::now();
        t = start;
        for (int k = 0; k < 10; ++k)
            benchmark::DoNotOptimize(scene.BareFrame(t = (t + 16) % kMotionTime));
        const Clock::time_point c = Clock::now();
        parts += b - a;
        bare += c - b;
        frames += 10;
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / double(frames);
    };
    state.counters["parts_us"] = us(parts);
    state.counters["bare_us"] = us(bare);
    state.counters["speed"] = us(bare) / us(parts);
}
BENCHMARK(MotionTurns)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The first frame of new motions, which looks every curve up in the table.
void MotionFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.PartsFrame(1));
        state.PauseTiming();
        scene = Scene(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kLists);
}
BENCHMARK(MotionFirstFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
