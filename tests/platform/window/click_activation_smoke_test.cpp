// A click on one of our windows while another of ours holds the keyboard,
// with a real pointer on an X server without a window manager (nothing else
// moves the keyboard there): the click activates the window before its press
// arrives, the press stays down until its release, and a drag it starts
// follows the pointer past the window's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/test_window.h"

namespace win = platform::window;

namespace {

bool XdotoolRun(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

struct ClickSeen {
    win::Handle window;
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

// What the queue brings within the time, as a game's frames take it.
std::vector<ClickSeen> TakeFor(int ms)
{
    std::vector<ClickSeen> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        win::Message m;
        while (win::PeekMessage(m)) {
            seen.push_back({m.window, m.message, m.wparam, m.lparam});
            win::DispatchMessage(m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return seen;
}

// What the queue brings until `done` holds for it (or 10 s passed): a loaded
// machine may take its time to bring the server's events.
template <typename Done>
std::vector<ClickSeen> TakeUntil(Done done)
{
    std::vector<ClickSeen> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(seen) && std::chrono::steady_clock::now() < end) {
        win::Message m;
        while (win::PeekMessage(m)) {
            seen.push_back({m.window, m.message, m.wparam, m.lparam});
            win::DispatchMessage(m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return seen;
}

// The index of the first message of that window, or -1.
int FindSeen(const std::vector<ClickSeen>& seen, win::Handle window, std::uint32_t message)
{
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i].window == window && seen[i].message == message)
            return int(i);
    return -1;
}

// A 300 x 200 window shown at (x, 0).
win::Handle ShowAt(const char* title, int x, win::Procedure procedure = win::DefaultProcedure)
{
    win::CreateParams params;
    params.title = title;
    params.clientWidth = 300;
    params.clientHeight = 200;
    params.procedure = std::move(procedure);
    const win::Handle window = win::Create(params);
    if (window) {
        win::SetWindowPosition(window, x, 0);
        win::Show(window, win::ShowCommand::Show);
    }
    return window;
}

} // namespace

TEST(ClickActivationSmoke, AClickOnAWindowWithoutTheKeyboardActivatesItBeforeItsPress)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    const win::Handle game = ShowAt("click game", 0);
    const win::Handle tool = ShowAt("click tool", 400);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(tool, nullptr);
    TakeFor(200);
    const std::string toolId = testsupport::ShownWindow("click tool"), gameId = testsupport::ShownWindow("click game");
    ASSERT_FALSE(toolId.empty() || gameId.empty());
    // The subject: another window was given the keyboard before the click.
    ASSERT_TRUE(XdotoolRun("windowfocus --sync " + toolId));
    TakeUntil([&](const auto&) { return win::GetActiveWindow() == tool; });
    ASSERT_EQ(win::GetActiveWindow(), tool) << "the other window holds the keyboard";

    // From outside both windows: the pointer may rest at that point already.
    ASSERT_TRUE(XdotoolRun("mousemove 350 300 mousemove --window " + gameId + " 50 50"));
    TakeUntil([&](const auto& seen) { return FindSeen(seen, game, win::WM_MOUSEMOVE) >= 0; });
    ASSERT_TRUE(XdotoolRun("mousedown 1"));
    // Until the press came and the keyboard moved (the other window's deactivation with it).
    const std::vector<ClickSeen> pressed = TakeUntil([&](const auto& seen) {
        return FindSeen(seen, game, win::WM_LBUTTONDOWN) >= 0 && win::GetActiveWindow() == game;
    });
    const bool heldAfterFocusMoved = win::IsKeyDownInQueue(win::VK_LBUTTON);
    XdotoolRun("mouseup 1");
    const std::vector<ClickSeen> released =
        TakeUntil([&](const auto& seen) { return FindSeen(seen, game, win::WM_LBUTTONUP) >= 0; });

    const int press = FindSeen(pressed, game, win::WM_LBUTTONDOWN);
    ASSERT_GE(press, 0) << "the press reaches the window under the pointer";
    const int activate = FindSeen(pressed, game, win::WM_ACTIVATE);
    ASSERT_GE(activate, 0) << "the click activates the window";
    EXPECT_LT(activate, press) << "activated before its press";
    EXPECT_NE(win::LowWord(pressed[std::size_t(activate)].wparam), win::WA_INACTIVE);
    EXPECT_TRUE(heldAfterFocusMoved) << "the other window's deactivation keeps our button down";
    EXPECT_GE(FindSeen(released, game, win::WM_LBUTTONUP), 0);
    EXPECT_EQ(win::GetActiveWindow(), game) << "the keyboard followed the click";

    win::Destroy(tool);
    win::Destroy(game);
    TakeFor(50);
}

// A drag begun by the click that activated its window: the window that had the
// keyboard held the pointer at the press, and the keyboard's move freed it.
// The pressed window holds it from then on, so the pointer's motion past its
// edge and the release there still come to it (and the button is not left
// held), whether the window asks for the mouse on its press (the game) or
// leaves it to the press's own hold (a developer window).
TEST(ClickActivationSmoke, ADragThatActivatedItsWindowFollowsThePointerPastItsEdge)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    const auto capturing = [](win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (message == win::WM_LBUTTONDOWN)
            win::SetCapture(window);
        if (message == win::WM_LBUTTONUP)
            win::ReleaseCapture();
        return win::DefaultProcedure(window, message, wparam, lparam);
    };
    const struct {
        const char* game;
        const char* tool;
        win::Procedure procedure;
    } cases[] = {{"drag game", "drag tool", capturing}, {"drag pane", "drag other", win::DefaultProcedure}};
    for (const auto& c : cases) {
        const win::Handle game = ShowAt(c.game, 0, c.procedure);
        const win::Handle tool = ShowAt(c.tool, 400);
        ASSERT_NE(game, nullptr);
        ASSERT_NE(tool, nullptr);
        TakeFor(200);
        const std::string toolId = testsupport::ShownWindow(c.tool), gameId = testsupport::ShownWindow(c.game);
        ASSERT_FALSE(toolId.empty() || gameId.empty()) << c.game;
        // The subject: another window was given the keyboard before the press.
        ASSERT_TRUE(XdotoolRun("windowfocus --sync " + toolId));
        TakeUntil([&](const auto&) { return win::GetActiveWindow() == tool; });
        ASSERT_EQ(win::GetActiveWindow(), tool) << c.game;

        ASSERT_TRUE(XdotoolRun("mousemove 350 300 mousemove --window " + gameId + " 50 50"));
        TakeUntil([&](const auto& seen) { return FindSeen(seen, game, win::WM_MOUSEMOVE) >= 0; });
        ASSERT_TRUE(XdotoolRun("mousedown 1"));
        TakeUntil([&](const auto& seen) {
            return FindSeen(seen, game, win::WM_LBUTTONDOWN) >= 0 && win::GetActiveWindow() == game;
        });
        ASSERT_TRUE(XdotoolRun("mousemove 150 600")); // below the window, which ends at 200 and some
        const auto below = [&](const std::vector<ClickSeen>& seen) {
            for (const ClickSeen& m : seen)
                if (m.window == game && m.message == win::WM_MOUSEMOVE &&
                    std::int16_t(win::HighWord(std::uintptr_t(m.lparam))) > 300)
                    return true;
            return false;
        };
        const std::vector<ClickSeen> dragged = TakeUntil(below);
        XdotoolRun("mouseup 1");
        const std::vector<ClickSeen> released =
            TakeUntil([&](const auto& seen) { return FindSeen(seen, game, win::WM_LBUTTONUP) >= 0; });

        int lowest = 0;
        for (const ClickSeen& m : dragged)
            if (m.window == game && m.message == win::WM_MOUSEMOVE)
                lowest = std::max(lowest, int(std::int16_t(win::HighWord(std::uintptr_t(m.lparam)))));
        EXPECT_GT(lowest, 300) << c.game << ": the motion past the window's edge";
        EXPECT_GE(FindSeen(released, game, win::WM_LBUTTONUP), 0) << c.game << ": the release past the edge";
        EXPECT_FALSE(win::IsKeyDownInQueue(win::VK_LBUTTON)) << c.game;

        win::Destroy(tool);
        win::Destroy(game);
        TakeFor(50);
    }
}
