#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/ui/dev_window.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/gl_window.h"
#include "platform/window/headless.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/window.h"

namespace ui = platform::ui;
namespace win = platform::window;

// Runs on an X display only (ctest starts it under xvfb-run in a process of its own):
// a pane's picture and its scroll bar drawn over the window's frame, and a
// click on the bar's lower arrow coming back to the pane as a line down.
TEST(DevWindowSmoke, PictureAndBarAreDrawnAndTheArrowScrolls)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xdotool";
    ::unsetenv("TOBIN_HEADLESS");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    if (win::IsHeadless())
        GTEST_SKIP() << "this process already chose headless windows";

    std::vector<std::uintptr_t> scrolls;
    win::CreateParams params;
    params.title = "devsmoke";
    params.clientWidth = 200;
    params.clientHeight = 120;
    params.procedure = [](win::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        std::intptr_t result = 0;
        if (ui::RouteDevMessage(w, m, wp, lp, result))
            return result;
        if (m == win::WM_PAINT) {
            ui::PaintDevWindow(w);
            return std::intptr_t(0);
        }
        if (m == win::WM_DESTROY)
            ui::ReleaseDevWindow(w);
        return win::DefaultProcedure(w, m, wp, lp);
    };
    win::Handle window = win::Create(params);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ui::AttachDevWindow(window));
    ui::SetDevWindowBackground(window, 0x000000);
    const ui::PaneHandle pane = ui::CreatePane(
        {window, 0},
        [&](ui::PaneHandle p, std::uint32_t m, std::uintptr_t wp, std::intptr_t) {
            if (m == win::WM_PAINT) {
                std::vector<std::uint32_t> red(100 * 100, 0x00FF0000);
                ui::ShowPanePicture(p, reinterpret_cast<const std::uint8_t*>(red.data()), 100, 100, 400);
            }
            if (m == win::WM_VSCROLL)
                scrolls.push_back(wp & 0xFFFF);
            return std::intptr_t(0);
        },
        {0, 0, 120, 120});
    ASSERT_TRUE(pane);
    ui::SetPaneScrollInfo(pane, win::SB_VERT, {0, 99, 10, 0, 0}, win::SIF_ALL);
    win::Show(window, win::ShowCommand::Show);

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(win::GetSdlWindow(window), &width, &height);
    ASSERT_EQ(width, 200);
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    win::SetChromeDrawer([&](win::Handle painted) {
        ui::DrawWindowChrome(painted);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return true;
    });
    auto frames = [&] {
        for (int i = 0; i < 10; ++i) {
            win::Message m;
            for (int n = 0; n < 500 && win::PeekMessage(m); ++n)
                win::DispatchMessage(m);
            ui::PaintDevWindow(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    frames();
    win::SetChromeDrawer(ui::DrawWindowChrome);
    // GL rows count from the bottom; the window has no menu strip.
    auto rgb = [&](int x, int y) {
        const unsigned char* p = &pixels[(std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(rgb(10, 10), 0xFF0000u);  // the picture
    EXPECT_EQ(rgb(101, 10), 0x000000u); // past the picture, inside the client area
    EXPECT_NE(rgb(112, 60), 0x000000u); // the bar
    EXPECT_NE(rgb(112, 60), 0xFF0000u);
    EXPECT_EQ(rgb(150, 60), 0x000000u); // no pane

    ASSERT_EQ(std::system("xdotool search --name '^devsmoke$' mousemove --window %1 112 112 click 1"), 0);
    for (int i = 0; i < 3 && scrolls.empty(); ++i)
        frames();
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.front(), win::SB_LINEDOWN);
    EXPECT_EQ(scrolls.back(), win::SB_ENDSCROLL);
    win::Destroy(window);
    EXPECT_FALSE(ui::IsDevWindow(window));
}
