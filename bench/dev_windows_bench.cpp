// The developer windows against the game's pace: the demo's development copy
// plays in the real main system on a display, and its title runs while
//   Playing/none  no developer window is open (the script's log window only),
//   Playing/five  the five are open (debugger, variable watch, log viewer,
//                 parts and sound inspectors),
//   Still/five    the five are open and the script stands paused in the
//                 debugger, so that nothing any window shows changes.
// Counters: the game's frames a second and its longest frame (from its buffer
// swaps), each window's presents a second, the processor time a tick of the
// sound and parts inspectors (their timer message and the paint it asks for),
// and the process's processor time in percent of one processor.
//
// Run on an X server of its own, pinned to two processors, e.g.
//   xvfb-run -a -s "-screen 0 1920x1300x24" taskset -c 0,1 ./dev_windows_bench
// Without a display it skips every case.
//
// Figures: Release builds on Xvfb (Mesa's llvmpipe), pinned to two processors.
// On a quiet machine, the code as it is, g++ / clang (two runs each):
//   game frames/s, none           37.6-41.8 / 41.3-41.4
//   game frames/s, five           36.0-36.3 / 35.1-35.7
//   longest frame, none             35-39 / 31-37 ms
//   longest frame, five             59-85 / 60-62 ms
//   sound tick                     1.0-1.1 / 1.2 ms
//   parts tick                        0.02 / 0.02 ms
//   presents a second with the script paused: sound inspector 12.5-12.6
//   (its music plays on while the script is paused: the play position's
//   digits are what changes), every other window 0
//   processor, still               19.4 / 19.5-19.8 %
// With all five open the game keeps 85-97 % of its frame rate with none.
// Against the code before (windows presenting and redrawing at every tick,
// every character rasterised afresh), measured beside this code alternately
// on a machine that other builds kept at a load of 10 to 18; g++ (three runs)
// and clang (one):
//                                   before                 after
//   game frames/s, none       19.1-24.5 / 27.6       24.4-31.2 / 27.6
//   game frames/s, five         0.1-1.8 / 0.8        16.1-22.4 / 22.8
//   longest frame, five     1.2 s to over 10 s     105-186 / 97 ms
//   sound tick                   5.6-8.8 ms            0.07-1.0 ms
//   parts tick                  9.0-12.3 ms            0.02-0.04 ms
//   presents a second with the script paused: debugger 1.9 / 0, variable
//   watch 2.6 / 0, parts inspector 11.6-18.1 / 0
//   processor, still            87-117 %               25-32 %
// How the parts inspector's tick grows with the scene: parts_window_bench.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devtools/debugger/analysis/dp_analysis.h"
#include "devtools/debugger/analysis/dp_frame.h"
#include "devtools/debugger/analysis/stepper.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "devtools/debugger/logviewer/viewer_window.h"
#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/debugger/variable/var_frame.h"
#include "devtools/monitors/parts/dp_parts.h"
#include "devtools/monitors/parts/parts_main_window.h"
#include "devtools/monitors/sound/dp_sound_system.h"
#include "devtools/monitors/sound/sound_main_window.h"
#include "platform/window/headless.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "startup/main_window_ids.h"
#include "tests/support/demo_run.h"

// The platform layer's entries into SDL (platform/window/sdl_library.cpp); the
// build links the swaps' through the wrapper below.
struct SDL_Window;
extern "C" const char* SDL_GetWindowTitle(SDL_Window* window);
extern "C" void __real_SDL_GL_SwapWindow(SDL_Window* window);

namespace {

namespace pw = platform::window;
using Clock = std::chrono::steady_clock;

// Every buffer swap of a window, counted with the longest time between two.
struct SwapCount {
    int swaps = 0;
    Clock::time_point last;
    Clock::duration longest{};
};
std::map<SDL_Window*, SwapCount> g_swaps;

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The windows by their titles (UTF-8), shortest names first matched as prefixes.
std::string WindowName(SDL_Window* window)
{
    const char* title = SDL_GetWindowTitle(window);
    const std::string text = title ? title : "";
    const std::pair<const char*, const char*> names[] = {
        {"TobinRun Demo script log", "script_log"},
        {"TobinRun Demo", "game"},
        {"ﾃﾞﾊﾞｯｶﾞ", "debugger"},
        {"変数デバッガ", "watch"},
        {"ログビューワ", "log_viewer"},
        {"ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ", "parts"},
        {"サウンドデバッガ", "sound"},
    };
    for (const auto& [prefix, name] : names)
        if (text.rfind(prefix, 0) == 0)
            return name;
    return "other";
}

// Processor time of one tick of an inspector: its timer message and the paint that follows.
double TickMs(pw::Handle window, int ticks)
{
    const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < ticks; ++i) {
        pw::SendMessage(window, pw::WM_TIMER, 1, 0);
        pw::SendMessage(window, pw::WM_PAINT, 0, 0);
    }
    return (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) * 1000 / ticks;
}

void DevWindows(benchmark::State& state, bool openFive, bool paused)
{
    if (pw::IsHeadless()) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    constexpr auto kSettle = std::chrono::seconds(3), kMeasure = std::chrono::seconds(10);
    for (auto _ : state) {
        testsupport::DemoDebugGame game;
        if (!game.Copied()) {
            state.SkipWithError("no development copy of the demo");
            return;
        }
        kelp0::CMainSystem mainSystem;
        if (!mainSystem.Init("", nullptr)) {
            state.SkipWithError("the game did not start");
            return;
        }
        Clock::time_point until;
        double cpuStart = 0, soundTick = 0, partsTick = 0;
        std::vector<std::function<bool()>> steps;
        const auto debugger = [] { return GetDPAnalysis(); };
        const auto isPaused = [&] { return debugger() && debugger()->DebugVM().IsPaused(); };
        steps.push_back([] { return !testsupport::DebugPrintLines().empty(); });
        if (openFive)
            steps.push_back([&] {
                const pw::Handle gameWindow = mainSystem.GetWindow().GetHandle();
                for (int i = 0; i < mainSystem.GetDebugPlugins().GetCount(); ++i)
                    pw::SendMessage(gameWindow, pw::WM_COMMAND, std::uintptr_t(kelp0::kCommandDebugPluginFirst + i), 0);
                // Beside the game's window, not over it.
                const pw::Handle windows[] = {
                    debugger()->Frame().GetWindow(),
                    GetDPVariable()->Frame().GetWindow(),
                    GetDPLogViewer()->GetWindow() ? GetDPLogViewer()->GetWindow()->GetWindow() : nullptr,
                    GetDPParts()->GetMainWindow()->GetHandle().window,
                    GetDPSound()->GetMainWindow()->GetHandle().window,
                };
                for (int row = 0; row < 5; ++row)
                    pw::SetWindowPosition(windows[row], 860 + 40 * row, 40 * row);
                if (paused)
                    pw::SendMessage(debugger()->Frame().GetWindow(), pw::WM_COMMAND, dpanalysis::commands::kPause, 0);
                return true;
            });
        steps.push_back([&] {
            if (paused && !isPaused())
                return false;
            until = Clock::now() + kSettle;
            return true;
        });
        steps.push_back([&] {
            if (Clock::now() < until)
                return false;
            g_swaps.clear();
            cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            until = Clock::now() + kMeasure;
            return true;
        });
        steps.push_back([&] {
            if (Clock::now() < until)
                return false;
            const double seconds = std::chrono::duration<double>(kMeasure).count();
            state.counters["process_cpu_pct"] = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / seconds * 100;
            // A window that never swapped shows 0.
            for (const char* name : {"script_log", "debugger", "watch", "log_viewer", "parts", "sound"})
                if (openFive || name == std::string("script_log"))
                    state.counters[std::string(name) + "_presents_per_s"] = 0;
            for (const auto& [window, count] : g_swaps) {
                const std::string name = WindowName(window);
                if (name == "game") {
                    state.counters["game_frames_per_s"] = count.swaps / seconds;
                    state.counters["game_longest_frame_ms"] =
                        std::chrono::duration<double, std::milli>(count.longest).count();
                } else {
                    state.counters[name + "_presents_per_s"] += count.swaps / seconds;
                }
            }
            if (openFive) {
                soundTick = TickMs(GetDPSound()->GetMainWindow()->GetHandle().window, 62);
                partsTick = TickMs(GetDPParts()->GetMainWindow()->GetHandle().window, 62);
                state.counters["sound_tick_ms"] = soundTick;
                state.counters["parts_tick_ms"] = partsTick;
            }
            if (paused)
                pw::SendMessage(debugger()->Frame().GetWindow(), pw::WM_COMMAND, dpanalysis::commands::kResume, 0);
            return true;
        });
        steps.push_back([&] { return !isPaused(); });
        testsupport::RunDemoSteps(mainSystem, steps);
    }
}

} // namespace

// Every window's buffer swaps counted, then swapped.
extern "C" void __wrap_SDL_GL_SwapWindow(SDL_Window* window)
{
    SwapCount& count = g_swaps[window];
    const Clock::time_point now = Clock::now();
    if (count.swaps++ > 0)
        count.longest = std::max(count.longest, now - count.last);
    count.last = now;
    __real_SDL_GL_SwapWindow(window);
}

BENCHMARK_CAPTURE(DevWindows, Playing_none, false, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DevWindows, Playing_five, true, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DevWindows, Still_five, true, true)->Iterations(1)->Unit(benchmark::kSecond);
