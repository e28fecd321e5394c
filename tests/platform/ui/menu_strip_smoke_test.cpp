#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "platform/text/sjis.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_layers.h"
#include "platform/window/gl_window.h"
#include "platform/window/headless.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/window.h"
#include "tests/support/test_window.h"

namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

// Runs on an X display only (ctest starts it under xvfb-run in a process of its own).
TEST(MenuStripSmoke, StripIsDrawnAboveABlackClientArea)
{
    if (const std::string why = testsupport::WhyNoXDisplay(false); !why.empty())
        GTEST_SKIP() << why;

    win::CreateParams params;
    params.title = "smoke";
    params.clientWidth = 320;
    params.clientHeight = 200;
    params.procedure = win::DefaultProcedure;
    win::Handle window = win::Create(params);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(win::GetGLContext(window), nullptr);

    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle system = ui::CreatePopupMenu();
    ui::MenuHandle help = ui::CreatePopupMenu();
    ui::InsertItem(system, 0, Sjis("ゲームを終了する(&X)        Alt+F4"), 40003);
    ui::InsertItem(help, 0, Sjis("ﾊﾞｰｼﾞｮﾝ情報(&A)"), 40004);
    ui::InsertSubMenu(bar, 0, Sjis("ｼｽﾃﾑ(&S)"), system);
    ui::InsertSubMenu(bar, 1, Sjis("ﾍﾙﾌﾟ(&H)"), help);
    ASSERT_TRUE(ui::SetWindowMenu(window, bar));
    win::Show(window, win::ShowCommand::Show);
    const int strip = win::MenuStripHeight(window);
    ASSERT_GT(strip, 0);

    // The "screenshot": the frame as painted, read before the swap hands it over.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(win::GetSdlWindow(window), &width, &height);
    ASSERT_EQ(height, 200 + strip);
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    int shots = 0;
    win::SetChromeDrawer([&](win::Handle painted) {
        ui::DrawWindowChrome(painted);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        ++shots;
        return true;
    });
    win::Message message;
    for (int i = 0; i < 3; ++i) {
        while (win::PeekMessage(message))
            win::DispatchMessage(message);
        win::PaintClientBlack(window);
    }
    win::SetChromeDrawer(ui::DrawWindowChrome);
    ASSERT_GE(shots, 3);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // GL rows count from the bottom: the strip is the top `strip` rows of the window.
    int stripLit = 0, clientLit = 0;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
            const bool lit = p[0] || p[1] || p[2];
            (row >= height - strip ? stripLit : clientLit) += lit;
        }
    EXPECT_GT(stripLit, width * strip / 2);
    EXPECT_EQ(clientLit, 0);

    win::Destroy(window);
    ui::DestroyMenu(bar);
}

namespace {

std::intptr_t PaintOnRequest(win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (message == win::WM_PAINT) {
        win::PaintClientBlack(window);
        return 0;
    }
    return win::DefaultProcedure(window, message, wparam, lparam);
}

// Takes what the queue holds, as a game's frame does; false when it does not
// run dry within a bound far above what a few pointer events bring.
bool DrainQueue()
{
    win::Message message;
    for (int i = 0; i < 500; ++i) {
        if (!win::PeekMessage(message))
            return true;
        win::DispatchMessage(message);
    }
    return false;
}

// A few frames of a game: the queue drained, then the window drawn (which
// draws the strip too).
bool DrainFrames(win::Handle window)
{
    bool dry = true;
    for (int i = 0; i < 10; ++i) {
        dry = DrainQueue() && dry;
        win::PaintClientBlack(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return dry;
}

bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// A 320 by 200 game window with a one-item system menu (Exit, 40003), shown
// and drawn a few frames; null when the window cannot be made.
struct MenuWindow {
    win::Handle window = nullptr;
    ui::MenuHandle bar = nullptr;
};
MenuWindow OpenWithSystemMenu(const char* title, win::Procedure procedure)
{
    win::CreateParams params;
    params.title = title;
    params.clientWidth = 320;
    params.clientHeight = 200;
    params.procedure = procedure;
    MenuWindow opened{win::Create(params), nullptr};
    if (!opened.window)
        return opened;
    opened.bar = ui::CreateMenuBar();
    ui::MenuHandle system = ui::CreatePopupMenu();
    ui::InsertItem(system, 0, Sjis("ゲームを終了する(&X)"), 40003);
    ui::InsertSubMenu(opened.bar, 0, Sjis("ｼｽﾃﾑ(&S)"), system);
    EXPECT_TRUE(ui::SetWindowMenu(opened.window, opened.bar));
    win::Show(opened.window, win::ShowCommand::Show);
    DrainFrames(opened.window);
    return opened;
}

} // namespace

// A drag over the game with a real pointer: the press must neither keep the
// strip painting (the game's frame would never get the queue back) nor freeze
// the cursor position the game reads at the press.
TEST(MenuStripSmoke, APressHeldOverTheClientLeavesTheQueueToTheGameAndTheCursorFollows)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    const auto [window, bar] = OpenWithSystemMenu("drag", PaintOnRequest);
    ASSERT_NE(window, nullptr);

    // Placed by the server's own idea of where the window is, not ours.
    const int strip = win::MenuStripHeight(window);
    const std::string id = testsupport::ShownWindow("drag");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(Xdotool("mousemove --window " + id + " 100 " + std::to_string(strip + 100)));
    DrainFrames(window);
    int pressX = 0, pressY = 0;
    ASSERT_TRUE(win::GetCursorPos(window, pressX, pressY));
    EXPECT_EQ(pressX, 100);
    EXPECT_EQ(pressY, 100);

    ASSERT_TRUE(Xdotool("mousedown 1 mousemove_relative 60 30"));
    const bool dry = DrainFrames(window);
    int heldX = 0, heldY = 0;
    ASSERT_TRUE(win::GetCursorPos(window, heldX, heldY));
    Xdotool("mouseup 1");
    DrainFrames(window);

    EXPECT_TRUE(dry);
    EXPECT_EQ(heldX, 160);
    EXPECT_EQ(heldY, 130);
    win::Destroy(window);
    ui::DestroyMenu(bar);
}

namespace {

// What a game window that draws only while `painting` heard.
struct Heard {
    bool painting = true;
    bool command = false;
    int presses = 0, releases = 0;
};
Heard g_heard;

std::intptr_t RecordInput(win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    switch (message) {
    case win::WM_PAINT:
        if (g_heard.painting)
            win::PaintClientBlack(window);
        return 0;
    case win::WM_COMMAND:
        // The game turns to the command (opens a window, loads) and draws no frame for a while.
        g_heard.command = g_heard.command || (wparam & 0xFFFF) == 40003;
        g_heard.painting = false;
        return 0;
    case win::WM_LBUTTONDOWN: ++g_heard.presses; return 0;
    case win::WM_LBUTTONUP: ++g_heard.releases; return 0;
    default: return win::DefaultProcedure(window, message, wparam, lparam);
    }
}

} // namespace

// A menu item chosen with a real pointer closes its menu at once: the next
// click on the game is the game's, even before the game draws again.
TEST(MenuStripSmoke, AClickAfterAChosenItemIsTheWindowsBeforeTheNextFrame)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    g_heard = Heard{};
    const auto [window, bar] = OpenWithSystemMenu("choose", RecordInput);
    ASSERT_NE(window, nullptr);

    const int strip = win::MenuStripHeight(window);
    const std::string id = testsupport::ShownWindow("choose");
    ASSERT_FALSE(id.empty());
    const std::string at = "mousemove --window " + id + " ";
    ASSERT_TRUE(Xdotool(at + "20 " + std::to_string(strip / 2) + " click 1"));
    DrainFrames(window);
    ASSERT_TRUE(Xdotool(at + "30 " + std::to_string(strip + 12) + " click 1"));
    for (int i = 0; i < 500 && !g_heard.command; ++i) {
        DrainQueue();
        if (g_heard.painting)
            win::PaintClientBlack(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(g_heard.command);

    ASSERT_TRUE(Xdotool(at + "100 " + std::to_string(strip + 100) + " click 1"));
    for (int i = 0; i < 50 && g_heard.releases == 0; ++i) {
        DrainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(g_heard.presses, 1);
    EXPECT_EQ(g_heard.releases, 1);
    win::Destroy(window);
    ui::DestroyMenu(bar);
}

namespace {

std::intptr_t EscapeEndsDialog(ui::CDialogWindow* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    if (message == ui::WM_INITDIALOG) {
        dialog->SetItemText(40142, "message");
        return 1;
    }
    if (message == ui::WM_ACTIVATE) {
        // The user presses Escape in the dialog window.
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* sdl = SDL_GetWindowFromID(id);
                sdl && std::string(SDL_GetWindowTitle(sdl)) == "smoke dialog") {
                SDL_Event key{};
                key.type = SDL_KEYDOWN;
                key.key.windowID = id;
                key.key.keysym.sym = SDLK_ESCAPE;
                key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&key);
            }
        return 0;
    }
    if (message == ui::WM_COMMAND && (wparam & 0xFFFF) == ui::kCancelCommand)
        dialog->EndDialog(42);
    return 0;
}

} // namespace

TEST(DrawnDialogSmoke, EscapeReachesTheProcedureAsCancel)
{
    if (const std::string why = testsupport::WhyNoXDisplay(false); !why.empty())
        GTEST_SKIP() << why;

    ui::DialogTemplate dialog;
    dialog.caption = "smoke dialog";
    dialog.width = 263;
    dialog.height = 165;
    dialog.controls = {
        {ui::ControlKind::ReadOnlyEdit, 40142, "", 5, 5, 255, 50},
        {ui::ControlKind::Button, 40146, "continue", 172, 144, 40, 14},
        {ui::ControlKind::DefaultButton, 40144, "stop", 217, 144, 40, 14},
    };
    EXPECT_EQ(ui::DrawnDialogProvider().RunModal(dialog, nullptr, EscapeEndsDialog, 0, -1), 42);
}
