#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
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
    bool menuOpen = false; // as WM_MENUSELECT told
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
    case win::WM_MENUSELECT: g_heard.menuOpen = !((wparam >> 16 & 0xFFFF) == 0xFFFF && lparam == 0); return 0;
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

// A menu closed with Escape is gone at once, as a chosen item's menu is: a
// click that comes with the pointer's move before the next frame is the window's.
TEST(MenuStripSmoke, AClickRightAfterEscapeClosedTheMenuIsTheWindows)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    g_heard = Heard{};
    const auto [window, bar] = OpenWithSystemMenu("escape", RecordInput);
    ASSERT_NE(window, nullptr);
    const int strip = win::MenuStripHeight(window);
    const std::string id = testsupport::ShownWindow("escape");
    ASSERT_FALSE(id.empty());
    const std::string at = "mousemove --window " + id + " ";
    // The press on the caption gave the window the keyboard, as a click does.
    ASSERT_TRUE(Xdotool(at + "20 " + std::to_string(strip / 2) + " click 1"));
    // An open menu keeps asking for frames: messages are taken one at a time until it shows open.
    win::Message message;
    for (int i = 0; i < 1000 && !g_heard.menuOpen; ++i) {
        if (win::PeekMessage(message))
            win::DispatchMessage(message);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(g_heard.menuOpen);
    ASSERT_TRUE(testsupport::KeyboardComesTo(id));
    // One command: the events all wait for the game's next frame.
    ASSERT_TRUE(Xdotool("key Escape " + at + "100 " + std::to_string(strip + 100) + " click 1"));
    for (int i = 0; i < 50 && g_heard.releases == 0; ++i) {
        DrainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(g_heard.presses, 1);
    EXPECT_EQ(g_heard.releases, 1);
    DrainQueue();
    EXPECT_FALSE(g_heard.menuOpen);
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

namespace {

// What the game window heard while the keys worked its menus.
struct KeysHeard {
    std::vector<std::uintptr_t> commands;
    int keyMessages = 0;
};
KeysHeard g_keysHeard;

std::intptr_t RecordCommandsAndKeys(win::Handle window, std::uint32_t message, std::uintptr_t wparam,
                                    std::intptr_t lparam)
{
    switch (message) {
    case win::WM_PAINT: win::PaintClientBlack(window); return 0;
    case win::WM_COMMAND: g_keysHeard.commands.push_back(wparam & 0xFFFF); return 0;
    case win::WM_KEYDOWN:
    case win::WM_KEYUP:
    case win::WM_SYSKEYDOWN:
    case win::WM_SYSKEYUP:
    case win::WM_CHAR: ++g_keysHeard.keyMessages; return 0;
    default: return win::DefaultProcedure(window, message, wparam, lparam);
    }
}

// What a frame shows below the strip: the open menus (lit, over the black
// game) and the keys' highlight (the strong blue of a hovered item).
struct MenuShot {
    int left = -1, right = -1; // lit columns below the strip; -1 when no menu shows
    int highlightTop = -1;     // top row of the highlight, counted from the window's top
    int highlightLeft = -1;
    bool Shown() const { return left >= 0; }
};

MenuShot Analyse(const std::vector<unsigned char>& pixels, int width, int height, int strip)
{
    MenuShot shot;
    for (int top = strip; top < height; ++top) {
        const int row = height - 1 - top; // GL rows count from the bottom
        int blue = 0, blueLeft = -1;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
            if (p[0] || p[1] || p[2]) {
                shot.left = shot.left < 0 ? x : std::min(shot.left, x);
                shot.right = std::max(shot.right, x);
            }
            if (p[2] > 200 && p[2] - p[0] > 100) {
                ++blue;
                blueLeft = blueLeft < 0 ? x : blueLeft;
            }
        }
        if (blue >= 20 && shot.highlightTop < 0) {
            shot.highlightTop = top;
            shot.highlightLeft = blueLeft;
        }
    }
    return shot;
}

} // namespace

// The keys work the strip's menus as the system's menus do, through the X
// server: Up and Down move the highlight round the items past separators and
// grey items, Right and Left go into and out of a sub-menu and along the
// strip, Return chooses (or opens a sub-menu), Escape closes. None of the
// keys an open menu takes reaches the game; once it has closed they do again.
TEST(MenuStripSmoke, TheKeysWorkAnOpenMenuAndNeverReachTheGame)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    g_keysHeard = KeysHeard{};
    win::CreateParams params;
    params.title = "keys";
    params.clientWidth = 320;
    params.clientHeight = 200;
    params.procedure = RecordCommandsAndKeys;
    win::Handle window = win::Create(params);
    ASSERT_NE(window, nullptr);
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle system = ui::CreatePopupMenu();
    ui::MenuHandle size = ui::CreatePopupMenu();
    ui::MenuHandle help = ui::CreatePopupMenu();
    ui::InsertItem(system, 0, Sjis("画像保存(&S)..."), 40001);
    ui::InsertSeparator(system, 1);
    ui::InsertItem(system, 2, Sjis("ﾌﾟﾚｲﾝｸﾞﾏﾆｭｱﾙ(&M)"), 40106, ui::kMenuGrayed | ui::kMenuDisabled);
    ui::InsertItem(system, 3, Sjis("タイトル画面に戻る(&R)"), 40002);
    ui::InsertItem(size, 0, Sjis("大(&B)"), 40055);
    ui::InsertItem(size, 1, Sjis("中(&N)"), 40056);
    ui::InsertSubMenu(system, 4, Sjis("ﾌｫﾝﾄｻｲｽﾞ(&F)"), size);
    ui::InsertItem(help, 0, Sjis("ﾊﾞｰｼﾞｮﾝ情報(&A)"), 40004);
    ui::InsertSubMenu(bar, 0, Sjis("ｼｽﾃﾑ(&S)"), system);
    ui::InsertSubMenu(bar, 1, Sjis("ﾍﾙﾌﾟ(&H)"), help);
    ASSERT_TRUE(ui::SetWindowMenu(window, bar));
    win::Show(window, win::ShowCommand::Show);
    const int strip = win::MenuStripHeight(window);
    ASSERT_GT(strip, 0);

    // Every frame is read back as painted, before the swap hands it over.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(win::GetSdlWindow(window), &width, &height);
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    MenuShot shot;
    win::SetChromeDrawer([&](win::Handle painted) {
        ui::DrawWindowChrome(painted);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        shot = Analyse(pixels, width, height, strip);
        return true;
    });
    // Frames of the game until the shown menus pass `shown`; false after five seconds.
    // An open menu asks for the next paint at every paint: a frame takes the queue up to one.
    const auto until = [&](const std::function<bool(const MenuShot&)>& shown) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            win::Message message;
            while (win::PeekMessage(message) && (win::DispatchMessage(message), message.message != win::WM_PAINT)) {}
            win::PaintClientBlack(window);
            if (shown(shot))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "menus shown from column " << shot.left << " to " << shot.right << ", highlight at row "
                      << shot.highlightTop << " from column " << shot.highlightLeft;
        return false;
    };
    DrainFrames(window);
    const std::string id = testsupport::ShownWindow("keys");
    ASSERT_FALSE(id.empty());
    // A key typed once the window holds the keyboard, then frames until the menus pass `shown`.
    const auto press = [&](const char* key, const std::function<bool(const MenuShot&)>& shown) {
        return testsupport::KeyboardComesTo(id) && Xdotool(std::string("key ") + key) && until(shown);
    };
    const std::string onSystem = "mousemove --window " + id + " 20 " + std::to_string(strip / 2);

    // Opened by the pointer: no item is highlighted until the keys move.
    ASSERT_TRUE(Xdotool(onSystem + " click 1"));
    ASSERT_TRUE(until([](const MenuShot& s) { return s.Shown(); }));
    const MenuShot dropped = shot;
    EXPECT_EQ(dropped.highlightTop, -1);
    ASSERT_TRUE(press("Down", [](const MenuShot& s) { return s.highlightTop >= 0; }));
    const int first = shot.highlightTop;
    ASSERT_TRUE(press("Down", [&](const MenuShot& s) { return s.highlightTop > first; }));
    const int third = shot.highlightTop; // past the separator and the grey item
    ASSERT_TRUE(press("Down", [&](const MenuShot& s) { return s.highlightTop > third; }));
    const int fourth = shot.highlightTop;
    EXPECT_GT(third - first, 2 * (fourth - third) - 2) << "the separator and the grey item are passed over";
    ASSERT_TRUE(press("Down", [&](const MenuShot& s) { return s.highlightTop == first; })) << "round the end";
    ASSERT_TRUE(press("Up", [&](const MenuShot& s) { return s.highlightTop == fourth; })) << "and back";

    // Right opens the highlighted sub-menu beside the menu, its first item highlighted; Escape closes it alone.
    ASSERT_TRUE(press("Right", [&](const MenuShot& s) {
        return s.right > dropped.right + 20 && s.highlightLeft > dropped.left + 20;
    }));
    const MenuShot subMenu = shot;
    ASSERT_TRUE(press("Escape", [&](const MenuShot& s) { return s.right == dropped.right; }));
    EXPECT_EQ(shot.highlightTop, fourth);
    EXPECT_LT(shot.highlightLeft, subMenu.highlightLeft);
    // Return opens it too, and chooses in it: the menus close and the command comes.
    ASSERT_TRUE(press("Return", [&](const MenuShot& s) { return s.right == subMenu.right; }));
    ASSERT_TRUE(press("Down", [&](const MenuShot& s) { return s.highlightTop > subMenu.highlightTop; }));
    // The command is posted: it comes in the frame after.
    ASSERT_TRUE(press("Return", [](const MenuShot& s) { return !s.Shown() && !g_keysHeard.commands.empty(); }));
    EXPECT_EQ(g_keysHeard.commands, (std::vector<std::uintptr_t>{40056}));

    // Right and Left go along the strip, round its ends; Escape closes the menu.
    ASSERT_TRUE(Xdotool(onSystem + " click 1"));
    ASSERT_TRUE(until([&](const MenuShot& s) { return s.left == dropped.left; }));
    ASSERT_TRUE(press("Right", [&](const MenuShot& s) { return s.left > dropped.left + 20; }));
    const int helpLeft = shot.left;
    EXPECT_GE(shot.highlightTop, 0) << "a menu the keys open highlights its first item";
    ASSERT_TRUE(press("Left", [&](const MenuShot& s) { return s.left == dropped.left; }));
    ASSERT_TRUE(press("Left", [&](const MenuShot& s) { return s.left == helpLeft; }));
    ASSERT_TRUE(press("Escape", [](const MenuShot& s) { return !s.Shown(); }));

    // Return on an item of the strip's menu chooses it.
    ASSERT_TRUE(Xdotool(onSystem + " click 1"));
    ASSERT_TRUE(until([](const MenuShot& s) { return s.Shown(); }));
    ASSERT_TRUE(press("Down", [&](const MenuShot& s) { return s.highlightTop == first; }));
    ASSERT_TRUE(press("Return", [](const MenuShot& s) { return !s.Shown() && g_keysHeard.commands.size() > 1; }));
    EXPECT_EQ(g_keysHeard.commands, (std::vector<std::uintptr_t>{40056, 40001}));
    EXPECT_EQ(g_keysHeard.keyMessages, 0) << "a key an open menu took reached the game";

    // With no menu open the keys are the game's again.
    ASSERT_TRUE(testsupport::KeyboardComesTo(id));
    ASSERT_TRUE(Xdotool("key Down"));
    for (int i = 0; i < 500 && g_keysHeard.keyMessages < 2; ++i) {
        DrainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(g_keysHeard.keyMessages, 2);

    win::SetChromeDrawer(ui::DrawWindowChrome);
    win::Destroy(window);
    ui::DestroyMenu(bar);
}
