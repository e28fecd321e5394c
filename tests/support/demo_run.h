#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kelp0 {
class CMainSystem;
class CMainWindow;
} // namespace kelp0

// The demo's development-mode copy run in the real main system, driven by
// steps that run from the game's own pump.
namespace testsupport {

// Where the build writes the copy, beside the other examples (examples/demo_debug).
std::filesystem::path DemoDebugFolder();

// The copy in a folder of its own, the program's home, run-time, settings and
// data folders in another, and the game's folder as the base and the current
// folder, as the program is started there; all undone at the end but the base.
class DemoDebugGame {
public:
    DemoDebugGame();
    ~DemoDebugGame();
    DemoDebugGame(const DemoDebugGame&) = delete;
    DemoDebugGame& operator=(const DemoDebugGame&) = delete;

    // False when the build made no copy with its debug file.
    bool Copied() const { return copied_; }
    const TempFolder& Game() const { return game_; }

private:
    TempFolder home_, game_;
    ScopedEnv homeEnv_, runtimeEnv_, configEnv_, dataEnv_;
    ScopedCurrentFolder current_;
    // The game's name captions every message box: later tests get theirs back.
    std::string caption_;
    bool copied_ = false;
};

// Runs the main system, calling the steps from its pump (a 10 ms timer on a
// window of the test's): the current step runs on every tick until it answers
// true. A failed check, or 6,000 ticks, ends the run with a failure naming the
// step. Answers how many steps were done.
std::size_t RunDemoSteps(kelp0::CMainSystem& mainSystem, const std::vector<std::function<bool()>>& steps);

// A step: a left-button press at a point of the game's view over a dozen
// ticks (the pointer first, so that the part under it is hovered, then held),
// as the parts engine reads the cursor and the button that the game window's
// queue left. The game window is made active first: input counts only there.
// True once released; a copy of the step presses anew.
class ViewPress {
public:
    ViewPress(kelp0::CMainWindow& window, int x, int y) : window_(&window), x_(x), y_(y) {}
    bool operator()();

private:
    kelp0::CMainWindow* window_;
    int x_, y_;
    int tick_ = 0;
};

// Posts a mouse message to the game window at the cursor's point in its view,
// as the window's queue would have it from the X server.
void PostMouseAtCursor(kelp0::CMainWindow& window, std::uint32_t message, std::uintptr_t wparam);

// The lines of the log viewer's first page, where the debug print goes in
// development mode; none without the log viewer.
std::vector<std::string> DebugPrintLines();

} // namespace testsupport
