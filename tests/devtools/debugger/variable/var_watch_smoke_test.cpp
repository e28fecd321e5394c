// The variable watch's value editor on a real X display (ctest starts it
// under xvfb-run, bare and under a window manager): where it opens, what the
// keys typed into it do, and where the keyboard goes as it and the watch close.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/mainsystem/main_system_registry.h"
#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/debugger/variable/input_dlg.h"
#include "devtools/debugger/variable/search_dlg.h"
#include "devtools/debugger/variable/var_frame.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/ui/menu.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/devtools/debugger/variable/var_windows_fixture.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/golden_picture.h"
#include "tests/support/message_capture.h"
#include "tests/support/script_machine.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/test_window.h"
#include "tools/debuginfo/group_file_writer.h"

namespace {

namespace pw = platform::window;
namespace ui = platform::ui;
using dpvariable::CInputDlg;
using dpvariable::CVarFrame;
using dpvariable::CVarWnd;
using platform::text::Sjis;
using varwindowstest::kMainKey;
using varwindowstest::RowPoint;
using varwindowstest::VarWindows;

// On a display (ctest starts it under xvfb-run): a double click opens the
// value editor at the real cursor, and the window the X server shows is the
// 160 by 24 pixel box around that point, the edit and the close button side
// by side in it.
class VarWatchSmoke : public VarWindows {
protected:
    void SetUp() override
    {
        if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
            GTEST_SKIP() << why;
        platform::registry::WriteDWORD(kMainKey, "WindowX", 0);
        platform::registry::WriteDWORD(kMainKey, "WindowY", 0);
        VarWindows::SetUp();
    }
    // A few frames of the watch: it shows and draws its panes.
    static void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            pw::Message message;
            while (pw::PeekMessage(message))
                pw::DispatchMessage(message);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool EditOnScreen(int row, const std::function<void(const std::string& id)>& act);
    bool EditOnScreen(int row, const std::string& keys) { return EditOnScreen(row, Keys(keys)); }
    static std::function<void(const std::string&)> Keys(const std::string& keys)
    {
        return [keys](const std::string&) { std::system(("timeout 10 xdotool " + keys).c_str()); };
    }
};


std::set<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// A field of xwininfo's report ("  Width: 160"), -1 when missing.
int InfoField(const std::string& info, const std::string& name)
{
    const std::size_t at = info.find(name + ":");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size() + 1);
}

// A window's top-left on the screen.
std::pair<int, int> Corner(const std::string& id)
{
    const std::string info = testsupport::CommandOutput("timeout 10 xwininfo -id " + id);
    return {InfoField(info, "Absolute upper-left X"), InfoField(info, "Absolute upper-left Y")};
}

// The colour of a pixel of the screen, 0xRRGGBB; 0xFF000000 when unread.
std::uint32_t ScreenPixel(int x, int y)
{
    unsigned char rgb[3] = {};
    std::size_t read = 0;
    const std::string command = "timeout 10 import -window root -crop 1x1+" + std::to_string(x) + "+" +
        std::to_string(y) + " -depth 8 rgb:- 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        read = std::fread(rgb, 1, sizeof rgb, pipe);
        ::pclose(pipe);
    }
    return read == sizeof rgb ? std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2] : 0xFF000000u;
}

struct ShownDialog {
    std::array<int, 4> rect{-1, -1, -1, -1}; // x, y, width, height on the screen
    int width = 0;
    std::vector<unsigned char> rgb; // the window's pixels, 3 bytes each
    bool hadKeyboard = false;
    std::uint32_t Pixel(int x, int y) const
    {
        const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return at + 2 < rgb.size() ? std::uint32_t(rgb[at]) << 16 | std::uint32_t(rgb[at + 1]) << 8 | rgb[at + 2]
                                   : 0xFF000000u;
    }
};

TEST_F(VarWatchSmoke, TheValueEditorOpensAroundTheCursor)
{
    frame->Tabs().Select(1);
    const ui::PaneHandle pane = Pane(CVarWnd::kGlobals).GetHandle();
    const std::string pid = std::to_string(::getpid());
    const std::string windows = testsupport::FindWindowCommand("--visible --pid " + pid) + " 2>/dev/null";
    auto pump = [](int frames) {
        pw::Message message;
        for (int i = 0; i < frames; ++i) {
            while (pw::PeekMessage(message))
                pw::DispatchMessage(message);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    pump(10);
    // Rows 0 (an int) and 2 (a string), at two places along them.
    for (const auto& [px, row] : {std::pair{150, 0}, std::pair{350, 2}}) {
        int sx = px, sy = row * 16 + 5;
        ASSERT_TRUE(ui::PaneToScreen(pane, sx, sy));
        ASSERT_EQ(std::system(
                      ("timeout 10 xdotool mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy)).c_str()),
                  0);
        // The cursor the watch reads is the one its window's events brought.
        int cx = -1, cy = -1;
        for (int i = 0; i < 100 && (cx != sx || cy != sy); ++i) {
            pump(1);
            pw::GetCursorScreenPos(cx, cy);
        }
        ASSERT_EQ(std::pair(cx, cy), std::pair(sx, sy));

        // The person: finds the new window, reads where it stands and what it
        // shows with the pointer at its far corner, then presses Escape.
        const std::set<std::string> before = Words(testsupport::CommandOutput(windows));
        const std::string shot = tmp.Join("dialog.rgb");
        ShownDialog shown;
        std::atomic<bool> ended{false};
        std::thread person([&] {
            std::string id;
            for (int i = 0; i < 100 && id.empty(); ++i) {
                for (const std::string& w : Words(testsupport::CommandOutput(windows)))
                    if (!before.count(w))
                        id = w;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!id.empty()) {
                const std::string info = testsupport::CommandOutput("timeout 10 xwininfo -id " + id);
                const int x = InfoField(info, "Absolute upper-left X"), y = InfoField(info, "Absolute upper-left Y");
                shown.rect = {x, y, InfoField(info, "Width"), InfoField(info, "Height")};
                shown.width = shown.rect[2];
                std::system(("timeout 10 xdotool mousemove --sync " + std::to_string(x + shown.rect[2] - 1) + " " +
                             std::to_string(y + shown.rect[3] - 1) + " >/dev/null 2>&1")
                                .c_str());
                // What it shows once two readings in a row agree.
                std::vector<unsigned char> last;
                for (int i = 0; i < 50 && (shown.rgb.empty() || shown.rgb != last); ++i) {
                    last = std::move(shown.rgb);
                    std::system(
                        ("timeout 10 import -window " + id + " -depth 8 rgb:" + shot + " >/dev/null 2>&1").c_str());
                    shown.rgb = testsupport::ReadBytes(shot);
                }
            }
            // Escape where the keyboard is: the editor takes it as it shows.
            shown.hadKeyboard = !id.empty() && testsupport::KeyboardComesTo(id);
            for (int i = 0; i < 5 && !ended; ++i) {
                // Failed after the first: the keyboard given then only ends the editor.
                std::system(((i == 0 || id.empty() ? std::string("timeout 10 xdotool")
                                                   : "timeout 10 xdotool windowfocus --sync " + id) +
                             " key Escape >/dev/null 2>&1")
                                .c_str());
                for (int j = 0; j < 50 && !ended; ++j)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        ui::SendPaneMessage(pane, pw::WM_LBUTTONDBLCLK, 0, RowPoint(row, px));
        ended = true;
        person.join();

        EXPECT_TRUE(shown.hadKeyboard) << row << ": the editor did not take the keyboard as it showed";
        EXPECT_EQ(shown.rect, (std::array<int, 4>{sx - 80, sy - 12, 160, 24})) << row;
        ASSERT_EQ(shown.rgb.size(), 160u * 24u * 3u) << row;
        // Edit (2, 2, 136, 20) and button (138, 2, 20, 20), each a fill of its own
        // colour on the dialog's face.
        const std::uint32_t edit = shown.Pixel(135, 12), button = shown.Pixel(139, 12);
        EXPECT_NE(edit, button);
        for (const auto& [x, y] : {std::pair{2, 12}, std::pair{137, 12}, std::pair{135, 2}, std::pair{135, 21}})
            EXPECT_EQ(shown.Pixel(x, y), edit) << x << "," << y;
        for (const auto& [x, y] : {std::pair{1, 12}, std::pair{135, 1}, std::pair{135, 22}})
            EXPECT_NE(shown.Pixel(x, y), edit) << x << "," << y;
        for (const auto& [x, y] : {std::pair{138, 12}, std::pair{157, 12}, std::pair{140, 2}, std::pair{140, 21}})
            EXPECT_EQ(shown.Pixel(x, y), button) << x << "," << y;
        for (const auto& [x, y] : {std::pair{158, 12}, std::pair{140, 1}, std::pair{140, 22}})
            EXPECT_NE(shown.Pixel(x, y), button) << x << "," << y;
    }
}

// The person at the screen edits a value: double-clicks the row with the real
// pointer, waits for the value editor to show, then does `act` with its
// window (types and ends it with xdotool's `keys`, say) and waits for it to go. Keys go wherever the keyboard is, as a
// person's do: the editor must hold it from the start. Answers false when the editor never showed or did not end (it is
// then closed by force).
bool VarWatchSmoke::EditOnScreen(int row, const std::function<void(const std::string& id)>& act)
{
    const ui::PaneHandle pane = Pane(CVarWnd::kGlobals).GetHandle();
    const std::string windows =
        testsupport::FindWindowCommand("--visible --pid " + std::to_string(::getpid())) + " 2>/dev/null";
    auto pump = [] {
        pw::Message message;
        while (pw::PeekMessage(message))
            pw::DispatchMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    int sx = 150, sy = row * 16 + 5;
    if (!ui::PaneToScreen(pane, sx, sy))
        return false;
    const std::set<std::string> before = Words(testsupport::CommandOutput(windows));
    std::atomic<bool> done{false};
    bool shown = false, ended = false;
    std::thread person([&] {
        std::system(("timeout 10 xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) +
                     " click --repeat 2 --delay 80 1")
                        .c_str());
        std::string id;
        for (int i = 0; i < 100 && id.empty(); ++i) {
            for (const std::string& w : Words(testsupport::CommandOutput(windows)))
                if (!before.count(w))
                    id = w;
            if (id.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        shown = !id.empty();
        if (shown) {
            // A person starts typing once the box is in front of them.
            testsupport::KeyboardComesTo(id, 5);
            act(id);
            for (int i = 0; i < 50 && !ended; ++i) {
                ended = !Words(testsupport::CommandOutput(windows)).count(id);
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // Never leave the test waiting in the dialog (failed by then: the keyboard given only ends it).
            for (int i = 0; i < 5 && Words(testsupport::CommandOutput(windows)).count(id); ++i)
                std::system(("timeout 10 xdotool windowfocus --sync " + id + " key Escape; sleep 0.5").c_str());
        }
        done = true;
    });
    while (!done)
        pump();
    person.join();
    for (int i = 0; i < 5; ++i)
        pump();
    return shown && ended;
}

// A quick Ctrl+A chord, its keys up before a frame of the editor may see
// the A, still selects the whole text, so typing replaces it; ten times over.
TEST_F(VarWatchSmoke, AQuickCtrlASelectsTheWholeText)
{
    frame->Tabs().Select(1);
    Settle();
    for (int i = 0; i < 10; ++i) {
        // End first: the text the editor opens with is selected already.
        ASSERT_TRUE(EditOnScreen(0,
                                 "key --delay 50 End && timeout 10 xdotool key ctrl+a && "
                                 "timeout 10 xdotool key --delay 50 4 2 Return"));
        EXPECT_EQ(m.Global(0), 42) << i;
    }
}

// Alt+F4 typed to the watch closes it as its close box does: the keyboard
// is the window's after a click on one of its panes, which hands the key on
// (without a window manager nothing else takes it).
TEST_F(VarWatchSmoke, AltF4ClosesTheWatch)
{
    frame->Tabs().Select(1);
    Settle();
    const pw::Handle window = frame->GetWindow();
    const std::string windows =
        testsupport::FindWindowCommand("--visible --pid " + std::to_string(::getpid())) + " 2>/dev/null";
    int sx = 150, sy = 16 * 6 + 5; // the row of a bool
    ASSERT_TRUE(ui::PaneToScreen(Pane(CVarWnd::kGlobals).GetHandle(), sx, sy));
    std::atomic<bool> done{false};
    std::thread person([&] {
        std::system(
            ("timeout 10 xdotool mousemove --sync " + std::to_string(sx) + " " + std::to_string(sy) + " click 1")
                .c_str());
        // A person types once the window is in front of them.
        const auto focused = [] {
            const std::string id = testsupport::CommandOutput("timeout 10 xdotool getwindowfocus 2>/dev/null");
            return id.substr(0, id.find('\n'));
        };
        for (int i = 0; i < 50 && !Words(testsupport::CommandOutput(windows)).count(focused()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::system("timeout 10 xdotool key alt+F4");
        done = true;
    });
    // The watch's pump runs until the key has gone out and the window has gone (20 s at most).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!done || pw::IsWindow(window)) && std::chrono::steady_clock::now() < end) {
        pw::Message message;
        while (pw::PeekMessage(message))
            pw::DispatchMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    person.join();
    EXPECT_FALSE(pw::IsWindow(window));
}

TEST_F(VarWatchSmoke, TypedValuesAreStoredOnReturnOnly)
{
    frame->Tabs().Select(1);
    Settle();
    // The edit holds the value selected: typing replaces it; Return stores it.
    ASSERT_TRUE(EditOnScreen(0, "key --delay 50 1 2 Return"));
    EXPECT_EQ(m.Global(0), 12);
    EXPECT_EQ(doc.GetGlobalRow(0)->value, "12");
    // The keys of an edit work in it: the end, a rubbed-out digit, the keypad.
    ASSERT_TRUE(EditOnScreen(0, "key --delay 50 End BackSpace KP_7 Return"));
    EXPECT_EQ(m.Global(0), 17);
    // Escape and the close button leave the value as it was.
    ASSERT_TRUE(EditOnScreen(0, "key --delay 50 9 9 Escape"));
    EXPECT_EQ(m.Global(0), 17);
    ASSERT_TRUE(EditOnScreen(0, [](const std::string& id) {
        std::system("timeout 10 xdotool key --delay 50 9 8");
        const auto [x, y] = Corner(id);
        std::system(("timeout 10 xdotool mousemove --sync " + std::to_string(x + 148) + " " + std::to_string(y + 12) +
                     " click 1")
                        .c_str());
    }));
    EXPECT_EQ(m.Global(0), 17);
    EXPECT_EQ(doc.GetGlobalRow(0)->value, "17");
    // Another program's window raised over the editor covers it, as over any
    // other window; the editor has the keys again once that window is gone.
    std::uint32_t edit = 0, covered = 0;
    ASSERT_TRUE(EditOnScreen(0, [&](const std::string& id) {
        const auto [x, y] = Corner(id);
        edit = ScreenPixel(x + 135, y + 12);
        std::system(("xmessage -title other -xrm '*background: red' -geometry 300x120+" + std::to_string(x - 70) + "+" +
                     std::to_string(y - 50) + " other >/dev/null 2>&1 &")
                        .c_str());
        const std::string other = testsupport::ShownWindow("other");
        for (int i = 0; i < 50 && (covered = ScreenPixel(x + 135, y + 12)) != 0xFF0000; ++i) {
            std::system(("timeout 10 xdotool windowraise " + other).c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::system(("timeout 10 xdotool windowkill " + other).c_str());
        testsupport::KeyboardComesTo(id);
        std::system("timeout 10 xdotool key --delay 50 5 Return");
    }));
    EXPECT_NE(edit, 0xFF0000u);
    EXPECT_EQ(covered, 0xFF0000u);
    EXPECT_EQ(m.Global(0), 5);
    // A string: its text, selected whole, replaced.
    const int title = m.Global(2);
    ASSERT_TRUE(EditOnScreen(2, "key --delay 50 ctrl+a b y e Return"));
    EXPECT_EQ(m.Text(title), "bye");
}

// The keyboard comes back to where it was each time a window of the watch
// goes, as the person at the screen expects when typing on: after the value
// editor's Return and its Escape, to the watch; after the watch is closed, to
// the window that had it before (the game's, say). The keys are typed with
// nothing given the keyboard by the test; without a window manager nobody
// but the program moves it.
TEST_F(VarWatchSmoke, TheKeyboardComesBackAfterTheEditorAndTheWatch)
{
    frame->Tabs().Select(1);
    // The game's window, shown before the watch is turned to.
    pw::CreateParams params;
    params.title = "game";
    params.clientWidth = 200;
    params.clientHeight = 100;
    params.procedure = pw::DefaultProcedure;
    const pw::Handle game = pw::Create(params);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(pw::SetWindowPosition(game, 700, 500));
    pw::Show(game, pw::ShowCommand::Show);
    // reached(): pumps while F11 is typed; the window it reached (null: none within 5 s).
    const auto reached = [] {
        std::thread person([] { std::system("timeout 10 xdotool key F11"); });
        pw::Handle to = nullptr;
        for (int i = 0; i < 500 && !to; ++i) {
            pw::Message message;
            while (pw::PeekMessage(message)) {
                if (message.message == pw::WM_KEYDOWN && message.wparam == pw::VK_F11)
                    to = message.window;
                pw::DispatchMessage(message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        person.join();
        return to;
    };
    // Then the watch, in front with the keyboard.
    pw::SetFocus(frame->GetWindow());
    for (int i = 0; i < 500 && pw::GetActiveWindow() != frame->GetWindow(); ++i) {
        pw::Message message;
        while (pw::PeekMessage(message))
            pw::DispatchMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(EditOnScreen(0, "key --delay 50 1 2 Return"));
    EXPECT_EQ(m.Global(0), 12);
    EXPECT_EQ(reached(), frame->GetWindow()) << "after the value editor's Return";
    ASSERT_TRUE(EditOnScreen(0, "key --delay 50 9 Escape"));
    EXPECT_EQ(m.Global(0), 12);
    EXPECT_EQ(reached(), frame->GetWindow()) << "after the value editor's Escape";
    // Its close box.
    pw::PostMessage(frame->GetWindow(), pw::WM_CLOSE, 0, 0);
    EXPECT_EQ(reached(), game) << "after the watch was closed";
    pw::Destroy(game);
}

} // namespace
