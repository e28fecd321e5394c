// A click on one of our windows while another of ours holds the keyboard,
// with a real pointer on an X server without a window manager (nothing else
// moves the keyboard there): the click activates the window before its press
// arrives, and the press stays down until its release.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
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
};

// What the queue brings within the time, as a game's frames take it.
std::vector<ClickSeen> TakeFor(int ms)
{
    std::vector<ClickSeen> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        win::Message m;
        while (win::PeekMessage(m)) {
            seen.push_back({m.window, m.message, m.wparam});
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

} // namespace

TEST(ClickActivationSmoke, AClickOnAWindowWithoutTheKeyboardActivatesItBeforeItsPress)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    auto make = [](const char* title, int x) {
        win::CreateParams params;
        params.title = title;
        params.clientWidth = 300;
        params.clientHeight = 200;
        params.procedure = win::DefaultProcedure;
        const win::Handle window = win::Create(params);
        if (window) {
            win::SetWindowPosition(window, x, 0);
            win::Show(window, win::ShowCommand::Show);
        }
        return window;
    };
    const win::Handle game = make("click game", 0);
    const win::Handle tool = make("click tool", 400);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(tool, nullptr);
    TakeFor(200);
    ASSERT_TRUE(XdotoolRun("search --name '^click tool$' windowfocus --sync %1"));
    TakeFor(300);
    ASSERT_EQ(win::GetActiveWindow(), tool) << "the other window holds the keyboard";

    ASSERT_TRUE(XdotoolRun("search --name '^click game$' mousemove --window %1 50 50"));
    TakeFor(100);
    ASSERT_TRUE(XdotoolRun("mousedown 1"));
    const std::vector<ClickSeen> pressed = TakeFor(400);
    const bool heldAfterFocusMoved = win::IsKeyDownInQueue(win::VK_LBUTTON);
    XdotoolRun("mouseup 1");
    const std::vector<ClickSeen> released = TakeFor(200);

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
