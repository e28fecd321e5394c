// The parts inspector's window as its 33 ms timer runs it, over 100, 1,000
// and 10,000 parts (the scene of parts_scene.h): the engine read at every
// 31st tick, the queue pumped after each tick as the game's frame pumps it
// (the window's paint).
//   Still   the engine stands as it is, as under a paused script: nothing
//           the window shows changes;
//   Moving  every part moves between two readings, as in a playing scene:
//           the window shows each reading.
// Counters: the time of a tick (an iteration is a reading's 31 ticks) and the
// presents a reading. With a display (xvfb-run) the window presents through
// GL; without one it presents offscreen. Run pinned, e.g.
//   xvfb-run -a -s "-screen 0 1920x1300x24" taskset -c 0,1 ./parts_window_bench
//
// Figures: Release, Xvfb, pinned to two processors (the machine lightly
// shared), g++ / clang, two runs each; the time of a tick:
//                  Still                   Moving
//      100     0.022-0.028 / 0.022-0.023   0.46-0.49 / 0.47-0.50 ms
//    1,000     0.025-0.026 / 0.025-0.032   0.54-0.59 / 0.44 ms
//   10,000     0.083-0.093 / 0.058-0.066   0.56-0.58 / 0.50-0.54 ms
// Still presents nothing, Moving once a reading. A hundred times the parts
// cost the reading (every part read and sorted, at the 31st tick) 1.1 to
// 2.0 ms more; what the window draws and presents is a page of rows and stays
// as it is: a present (12-15 ms of real time on llvmpipe, about 2.5 ms of the
// main thread's) is most of Moving's reading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/parts_scene.h"
#include "devtools/monitors/parts/dp_parts.h"
#include "devtools/monitors/parts/parts_main_window.h"
#include "platform/ui/dev_window.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/parts_harness.h"
#include "tests/support/test_support.h"

namespace {

namespace pw = platform::window;
constexpr int kTicksAReading = 31;

// Pumps the queue as the game's frame does between two ticks.
void Pump()
{
    pw::Message m;
    for (int i = 0; i < 100 && pw::PeekMessage(m); ++i)
        pw::DispatchMessage(m);
}

void PartsWindow(benchmark::State& state, bool moving)
{
    const int parts = int(state.range(0));
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Join("config"));
    partstest::EngineHarness h;
    h.AddCG("cg", 32, 32);
    partsengine::CGUIControllerStack& stack = h.stack();
    benchbits::DealParts(stack, parts, "cg");
    h.Frame({});

    dpparts::DPParts plugin;
    if (!plugin.Open()) {
        state.SkipWithError("the inspector did not open");
        return;
    }
    const pw::Handle window = plugin.GetMainWindow()->GetHandle().window;
    // Only the benchmark ticks it.
    pw::KillTimer(window, 1);
    const auto tick = [&] {
        pw::SendMessage(window, pw::WM_TIMER, 1, 0);
        Pump();
    };
    for (int i = 0; i < kTicksAReading; ++i)
        tick();
    const int presentsBefore = platform::ui::DevWindowPresentCount(window);
    std::chrono::steady_clock::duration ticking{};
    int step = 0;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            ++step;
            for (int i = 0; i < parts; ++i)
                stack.FindComponent(i + 1)->Model().x = float((i * 7 + step) % 1024);
            h.Frame({});
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTicksAReading; ++i)
            tick();
        ticking += std::chrono::steady_clock::now() - start;
    }
    const double readings = std::max(double(state.iterations()), 1.0);
    state.counters["tick_ms"] =
        std::chrono::duration<double, std::milli>(ticking).count() / (readings * kTicksAReading);
    state.counters["presents_a_reading"] =
        (platform::ui::DevWindowPresentCount(window) - presentsBefore) / readings;
    plugin.Close();
}

} // namespace

BENCHMARK_CAPTURE(PartsWindow, Still, false)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PartsWindow, Moving, true)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
