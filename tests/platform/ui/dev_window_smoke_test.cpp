#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/ui/dev_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/gl_window.h"
#include "platform/window/headless.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/window.h"
#include "tests/support/test_window.h"

namespace ui = platform::ui;
namespace win = platform::window;

// Runs on an X display only (ctest starts it under xvfb-run in a process of its own):
// a pane's picture and its scroll bar drawn over the window's frame, and a
// click on the bar's lower arrow coming back to the pane as a line down.
TEST(DevWindowSmoke, PictureAndBarAreDrawnAndTheArrowScrolls)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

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
    const ui::PaneHandle pane =
        ui::CreatePane({window, 0},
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

    const std::string id = testsupport::ShownWindow("devsmoke");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(std::system(("xdotool mousemove --window " + id + " 112 112 click 1").c_str()), 0);
    for (int i = 0; i < 3 && scrolls.empty(); ++i)
        frames();
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(scrolls.front(), win::SB_LINEDOWN);
    EXPECT_EQ(scrolls.back(), win::SB_ENDSCROLL);
    win::Destroy(window);
    EXPECT_FALSE(ui::IsDevWindow(window));
}

// A right click on a pane opens a pop-up through TrackPopup, as the log pages
// do: the menu is drawn over the panes, a choice by mouse or keys reaches the
// window as WM_COMMAND, and Escape or a click outside close it with none.
TEST(DevWindowSmoke, PanePopupIsDrawnAndAnswersMouseAndKeys)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    constexpr std::uint32_t kFirst = 101, kSecond = 102, kGrey = 103;
    std::string userAction; // xdotool's arguments, run once the pop-up is open
    std::string id;         // the window on the screen
    std::atomic<bool> popupDrawn{false}, keyless{false};
    std::thread person; // the user, acting once the pop-up shows
    std::vector<std::uintptr_t> commands;
    int tracked = 0;
    bool trackResult = false;
    bool closeUnderPopup = false;
    win::CreateParams params;
    params.title = "devpopup";
    params.clientWidth = 240;
    params.clientHeight = 200;
    params.procedure = [&](win::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        std::intptr_t result = 0;
        if (ui::RouteDevMessage(w, m, wp, lp, result))
            return result;
        switch (m) {
        case win::WM_PAINT: ui::PaintDevWindow(w); return std::intptr_t(0);
        case win::WM_DESTROY: ui::ReleaseDevWindow(w); break;
        case win::WM_COMMAND: commands.push_back(wp); return std::intptr_t(0);
        case win::WM_MENUSELECT:
            if ((wp >> 16) != 0xFFFF && closeUnderPopup) {
                win::PostMessage(w, win::WM_CLOSE, 0, 0);
                return std::intptr_t(0);
            }
            // The pop-up's own loop holds this thread: the user acts from another, once it is drawn.
            if ((wp >> 16) != 0xFFFF && !userAction.empty()) {
                person = std::thread([&popupDrawn, &keyless, &id, action = userAction] {
                    for (int i = 0; i < 1000 && !popupDrawn; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    // The click that opened it gave the window the keyboard; without it the
                    // keys would go elsewhere, and a click outside ends the pop-up instead.
                    keyless = !testsupport::KeyboardComesTo(id);
                    std::system(("xdotool " + (keyless ? "mousemove --window " + id + " 200 180 click 1" : action) +
                                 " >/dev/null 2>&1")
                                    .c_str());
                });
                userAction.clear();
            }
            return std::intptr_t(0);
        default: break;
        }
        return win::DefaultProcedure(w, m, wp, lp);
    };
    win::Handle window = win::Create(params);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ui::AttachDevWindow(window));
    const ui::PaneHandle pane = ui::CreatePane(
        {window, 0},
        [&](ui::PaneHandle p, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            if (m == win::WM_PAINT) {
                std::vector<std::uint32_t> red(240 * 200, 0x00FF0000);
                ui::ShowPanePicture(p, reinterpret_cast<const std::uint8_t*>(red.data()), 240, 200, 240 * 4);
            }
            if (m == win::WM_RBUTTONUP) {
                ui::MenuHandle menu = ui::CreatePopupMenu();
                ui::InsertItem(menu, -1, "Copy(&C)", kFirst);
                ui::InsertSeparator(menu, -1);
                ui::InsertItem(menu, -1, "Clear(&L)", kSecond);
                ui::InsertItem(menu, -1, "Save(&S)", kGrey, ui::kMenuGrayed);
                ui::MenuHandle more = ui::CreatePopupMenu();
                ui::InsertItem(more, -1, "Find(&F)", kGrey + 1);
                ui::InsertSubMenu(menu, -1, "More(&M)", more);
                int x = win::PointX(lp), y = win::PointY(lp);
                ui::PaneToScreen(p, x, y);
                trackResult = ui::TrackPopup(menu, p.window, x, y);
                ++tracked;
                ui::DestroyMenu(menu);
                return std::intptr_t(0);
            }
            return ui::DefPaneProcedure(p, m, wp, lp);
        },
        {0, 0, 240, 200});
    ASSERT_TRUE(pane);
    win::Show(window, win::ShowCommand::Show);

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(win::GetSdlWindow(window), &width, &height);
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4), openShot;
    win::SetChromeDrawer([&](win::Handle painted) {
        ui::DrawWindowChrome(painted);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (ui::IUiLayer* layer = ui::GetUiLayer(painted); layer && layer->PopupActive())
        {
            openShot = pixels;
            popupDrawn = true;
        }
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
    id = testsupport::ShownWindow("devpopup");
    ASSERT_FALSE(id.empty());

    // The pop-up opens at (40, 30); its first item is a row of the font's height below an 8-pixel margin.
    const std::string at = "mousemove --window " + id + " ";
    const struct {
        const char* what;
        std::string action;
        std::vector<std::uintptr_t> chosen;
    } cases[] = {
        {"a click on the first item", at + "100 45 click 1", {kFirst}},
        {"Down, Enter", "key Down Return", {kFirst}},
        {"Down twice over the separator, Enter", "key Down Down Return", {kSecond}},
        {"Up from no item to the last, Up over the grey item, Enter", "key Up Up Return", {kSecond}},
        {"Down round past the end, over the grey item", "key Down Down Down Down Return", {kFirst}},
        {"the access key", "key l", {kSecond}},
        {"the grey item's access key chooses nothing", "key s Escape", {}},
        {"Enter on a sub-menu's opener opens it, Enter chooses in it", "key Up Return Return", {kGrey + 1}},
        {"Right opens the sub-menu, Escape closes it alone", "key Up Right Escape Up Return", {kSecond}},
        {"Escape", "key Escape", {}},
        {"a click outside", at + "200 180 click 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        commands.clear();
        openShot.clear();
        popupDrawn = keyless = false;
        userAction = c.action;
        const int before = tracked;
        ASSERT_EQ(std::system(("xdotool " + at + "40 30 click 3").c_str()), 0);
        for (int i = 0; i < 50 && tracked == before; ++i)
            frames();
        if (person.joinable())
            person.join();
        ASSERT_EQ(tracked, before + 1);
        frames();
        EXPECT_TRUE(trackResult);
        EXPECT_FALSE(keyless) << "the window did not hold the keyboard under its pop-up";
        EXPECT_EQ(commands, c.chosen);
        EXPECT_TRUE(userAction.empty()) << "the pop-up never opened";
        ASSERT_FALSE(openShot.empty()) << "the pop-up was never drawn";
        // GL rows count from the bottom: the pop-up covers the panes at its corner, not away from it.
        auto rgb = [&](int x, int y) {
            const unsigned char* p = &openShot[(std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 4];
            return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        };
        EXPECT_NE(rgb(46, 36), 0xFF0000u);
        EXPECT_EQ(rgb(220, 190), 0xFF0000u);
    }

    // The window closed under its open pop-up (a reset closes developer windows): the pop-up's loop ends.
    closeUnderPopup = true;
    const int before = tracked;
    ASSERT_EQ(std::system(("xdotool " + at + "40 30 click 3").c_str()), 0);
    for (int i = 0; i < 20 && tracked == before; ++i)
        frames();
    EXPECT_EQ(tracked, before + 1);
    EXPECT_FALSE(win::IsWindow(window));
    win::SetChromeDrawer(ui::DrawWindowChrome);
}
