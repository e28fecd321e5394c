// The log viewer's window and the script log window on the developer
// windows: opening, closing without ending the game, the placement kept, and
// golden pictures of a page with a selection and of the script log window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/debug/debug_print.h"
#include "base/mainsystem/main_system_registry.h"
#include "devtools/debugger/crayfish/crayfish_log_viewer.h"
#include "devtools/debugger/logviewer/log_page_wnd.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dev_window.h"
#include "platform/ui/message_box.h"
#include "platform/window/headless.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_script_values.h"
#include "services/libraries/file_browser.h"
#include "tests/support/golden_picture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/test_window.h"
#include "tools/settings_files/settings_writer.h"

namespace {

namespace pw = platform::window;
namespace ui = platform::ui;
using platform::text::Sjis;
using testsupport::FakeString;

constexpr const char* kGoldenFolder = "tests/devtools/golden";
const std::string kViewerKey = "HKEY_CURRENT_USER\\Software\\Marrowind\\Kelp2IDE\\DPLogViewer";

// Whatever is queued, handed out; false when a quit request was among it.
bool PumpWithoutQuit()
{
    bool quit = false;
    pw::Message message;
    for (int i = 0; i < 1000 && pw::PeekMessage(message); ++i) {
        quit = quit || message.message == pw::WM_QUIT;
        pw::DispatchMessage(message);
    }
    return !quit;
}

testsupport::Picture Compose(pw::Handle window)
{
    ui::PaintDevWindow(window);
    testsupport::Picture picture;
    EXPECT_TRUE(ui::ComposeDevWindow(window, picture.pixels, picture.width, picture.height));
    return picture;
}

std::intptr_t Point(int x, int y) { return pw::MakeLong(std::uint32_t(x), std::uint32_t(y)); }

// The settings store in a folder of the test's own.
class LogWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main_);
    }
    void TearDown() override
    {
        PumpWithoutQuit();
        ReleaseMainSystemRegistry();
    }
    std::uint32_t StoredDWORD(const std::string& name)
    {
        platform::registry::Value value;
        if (!platform::registry::ReadValue(kViewerKey, name, value) || value.bytes.size() != 4)
            return 0xFFFFFFFF;
        return std::uint32_t(value.bytes[0]) | std::uint32_t(value.bytes[1]) << 8 |
            std::uint32_t(value.bytes[2]) << 16 | std::uint32_t(value.bytes[3]) << 24;
    }
    std::intptr_t Text(const std::string& text)
    {
        strings_.emplace_back(text);
        return strings_.back().Word();
    }

    testsupport::TempFolder tmp_;
    testsupport::ScopedEnv config_{"XDG_CONFIG_HOME", tmp_.Join("config")};
    testsupport::FakeMainSystem main_{{guids::ISetCallback, guids::IWindow}};
    std::deque<FakeString> strings_;
};

TEST_F(LogWindowsTest, TheViewerWindowComesAndGoesWhileThePagesStay)
{
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    dplogviewer::COutputLog* viewer = GetDPLogViewer();
    platform::registry::WriteDWORD(kViewerKey, "WindowX", 30);
    platform::registry::WriteDWORD(kViewerKey, "WindowY", 40);
    platform::registry::WriteDWORD(kViewerKey, "WindowWidth", 500);
    platform::registry::WriteDWORD(kViewerKey, "WindowHeight", 300);
    DebugPrint("before\n");
    EXPECT_TRUE(viewer->Open());
    ASSERT_NE(viewer->GetWindow(), nullptr);
    pw::Rect rect;
    ASSERT_TRUE(pw::GetWindowRect(viewer->GetWindow()->GetWindow(), rect));
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.Width(), 500);
    EXPECT_EQ(rect.Height(), 300);

    // A page made while open gets its tab at once; text follows into the page's window.
    EXPECT_EQ(viewer->CreateTab("second"), 1);
    EXPECT_EQ(viewer->GetWindow()->GetTabs().GetTabCount(), 2);
    EXPECT_EQ(viewer->GetWindow()->GetTabs().GetActive(), 0);
    std::string many;
    for (int i = 0; i < 60; ++i)
        many += "line " + std::to_string(i) + "\n";
    DebugPrint("%s", many.c_str());
    dplogviewer::CLogPageWnd* pageWindow = viewer->GetPage(0)->GetWindow();
    ASSERT_NE(pageWindow, nullptr);
    EXPECT_GT(pageWindow->GetFirstLine(), 0) << "the last line was brought into view";
    EXPECT_TRUE(PumpWithoutQuit());

    // Closing keeps every page and ends nothing; opening again shows the same
    // tabs, the first active. Closed maximised, it keeps its restored place.
    pw::Show(viewer->GetWindow()->GetWindow(), pw::ShowCommand::Maximize);
    EXPECT_TRUE(viewer->Close());
    EXPECT_EQ(viewer->GetWindow(), nullptr);
    EXPECT_TRUE(PumpWithoutQuit());
    EXPECT_EQ(viewer->GetPageCount(), 2);
    EXPECT_EQ(viewer->GetPage(0)->GetLines().front(), "before");
    EXPECT_EQ(viewer->GetPage(0)->GetWindow(), nullptr);
    EXPECT_EQ(StoredDWORD("WindowX"), 30u);
    EXPECT_EQ(StoredDWORD("WindowY"), 40u);
    EXPECT_EQ(StoredDWORD("WindowWidth"), 500u);
    EXPECT_EQ(StoredDWORD("WindowHeight"), 300u) << "the same place at every opening";

    EXPECT_TRUE(viewer->Open());
    ASSERT_NE(viewer->GetWindow(), nullptr);
    EXPECT_EQ(viewer->GetWindow()->GetTabs().GetTabCount(), 2);
    EXPECT_EQ(viewer->GetWindow()->GetTabs().GetActive(), 0);
    EXPECT_TRUE(viewer->Open()); // open already: the same window
    EXPECT_EQ(viewer->GetWindow()->GetTabs().GetTabCount(), 2);

    // The menu's close, then the plug-in goes with its window open.
    pw::SendMessage(viewer->GetWindow()->GetWindow(), pw::WM_COMMAND, dplogviewer::CViewerWindow::kCloseCommand, 0);
    EXPECT_EQ(viewer->GetWindow(), nullptr);
    EXPECT_TRUE(PumpWithoutQuit());
    EXPECT_TRUE(viewer->Open());
    kDPLogViewerComponent.release();
    EXPECT_TRUE(PumpWithoutQuit());
}

TEST_F(LogWindowsTest, ALogPageWithASelection)
{
    platform::registry::WriteDWORD(kViewerKey, "WindowWidth", 240);
    platform::registry::WriteDWORD(kViewerKey, "WindowHeight", 160);
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    dplogviewer::COutputLog* viewer = GetDPLogViewer();
    EXPECT_TRUE(viewer->Open());
    ASSERT_NE(viewer->GetWindow(), nullptr);
    DebugPrint("%s", (std::string("abc def\n") + Sjis("ログ表示") + "\tx\n" + "0123456789\n").c_str());
    dplogviewer::CLogPageWnd* page = viewer->GetPage(0)->GetWindow();
    ASSERT_NE(page, nullptr);
    // From "c" of the first line to just past "表" of the second.
    ui::SendPaneMessage(page->GetHandle(), pw::WM_LBUTTONDOWN, 0, Point(20, 6));
    ui::SendPaneMessage(page->GetHandle(), pw::WM_MOUSEMOVE, 0, Point(50, 22));
    ui::SendPaneMessage(page->GetHandle(), pw::WM_LBUTTONUP, 0, Point(50, 22));
    EXPECT_EQ(viewer->GetPage(0)->GetCopyText(), "c def\r\n" + std::string(Sjis("ログ表")));
    testsupport::ExpectGoldenPicture(Compose(viewer->GetWindow()->GetWindow()), kGoldenFolder, "log_page_selection.png",
                                     0);

    // Ctrl+C on the focused page, and the context menu's copy as the viewer window hands it to the page shown.
    const pw::Handle window = viewer->GetWindow()->GetWindow();
    ui::SetClipboardText("");
    pw::PostMessage(window, pw::WM_KEYDOWN, pw::VK_CONTROL, 0);
    pw::PostMessage(window, pw::WM_KEYDOWN, 'C', 0);
    PumpWithoutQuit();
    EXPECT_EQ(ui::GetClipboardText(), "c def\r\n" + std::string(Sjis("ログ表")));
    pw::PostMessage(window, pw::WM_KEYUP, pw::VK_CONTROL, 0);
    ui::SetClipboardText("");
    pw::SendMessage(window, pw::WM_COMMAND, dplogviewer::kCopyCommand, 0);
    EXPECT_EQ(ui::GetClipboardText(), "c def\r\n" + std::string(Sjis("ログ表")));
    // The menu's clear: the lines go.
    pw::SendMessage(window, pw::WM_COMMAND, dplogviewer::kClearCommand, 0);
    EXPECT_TRUE(viewer->GetPage(0)->GetLines().empty());
    kDPLogViewerComponent.release();
}

TEST_F(LogWindowsTest, TheScriptLogWindow)
{
    tmp_.Write("pos/LogViewerWindowPos.sav", settingsfiles::MakeLogViewerWindowPosSav({0, 0, 260, 180}));
    ASSERT_TRUE(kCrayfishLogViewerComponent.create({}));
    crayfish::CCrayfishLogViewer* viewer = GetCrayfishLogViewer();
    viewer->SetFolder(platform::fs::FromNativePath(tmp_.Join("pos")).c_str());
    viewer->SetCaption("log");
    viewer->AddText("first line\n");
    viewer->AddText((std::string(Sjis("二行目")) + "\tand more text than fits\r\n").c_str());
    for (int i = 3; i <= 6; ++i)
        viewer->AddText(("line " + std::to_string(i) + "\n").c_str());
    ASSERT_EQ(viewer->Open(), 1);
    testsupport::ExpectGoldenPicture(Compose(viewer->GetWindow().GetWindow()), kGoldenFolder, "crayfish_window.png", 0);
    // The system close takes the window away and leaves the game running.
    pw::SendMessage(viewer->GetWindow().GetWindow(), pw::WM_CLOSE, 0, 0);
    EXPECT_EQ(viewer->IsOpen(), 0);
    EXPECT_TRUE(PumpWithoutQuit());
    kCrayfishLogViewerComponent.release();
}

TEST_F(LogWindowsTest, SavingFromTheMenus)
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    std::vector<std::string> boxes;
    ui::SetMessageAnswerProvider([&](const ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + "|" + request.text);
        return ui::MessageAnswer::Ok;
    });
    std::string typed;
    std::string offered;
    dialogs.script = [&](ui::CDialogWindow& w, const testsupport::ScriptedDialogs::Send& send) {
        offered = w.GetItemText(filedialog::CFileBrowser::kNameEdit);
        w.SetItemText(filedialog::CFileBrowser::kNameEdit, typed);
        send(ui::kOkCommand);
    };
    const std::string folder = platform::fs::FromNativePath(tmp_.Path());

    // The script log window: a dated name is offered in its folder; the box tells the outcome.
    ASSERT_TRUE(kCrayfishLogViewerComponent.create({}));
    crayfish::CCrayfishLogViewer* log = GetCrayfishLogViewer();
    log->SetFolder(folder.c_str());
    log->AddText("abc\n");
    ASSERT_EQ(log->Open(), 1);
    typed = "saved.txt";
    pw::SendMessage(log->GetWindow().GetWindow(), pw::WM_COMMAND, crayfish::CLogViewerWindow::kSaveCommand, 0);
    EXPECT_EQ(offered.rfind("Log", 0), 0u) << offered;
    EXPECT_EQ(testsupport::ReadWholeFile(tmp_.Join("saved.txt")), "abc\r\n\r\n");
    typed = "missing\\saved.txt";
    pw::SendMessage(log->GetWindow().GetWindow(), pw::WM_COMMAND, crayfish::CLogViewerWindow::kSaveCommand, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "ログビューワ|【 " + folder + "\\saved.txt 】\n保存しました");
    EXPECT_EQ(boxes[1], "ログビューワ|【 " + folder + "\\missing\\saved.txt 】\n保存に失敗しました");
    kCrayfishLogViewerComponent.release();

    // The log viewer saves the active page at the chosen full path.
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    dplogviewer::COutputLog* viewer = GetDPLogViewer();
    EXPECT_TRUE(viewer->Open());
    ASSERT_NE(viewer->GetWindow(), nullptr);
    viewer->GetPage(0)->AddText("one\ntwo");
    dialogs.script = [&](ui::CDialogWindow& w, const testsupport::ScriptedDialogs::Send& send) {
        w.SetItemText(filedialog::CFileBrowser::kNameEdit, folder + "\\page.txt");
        send(ui::kOkCommand);
    };
    pw::SendMessage(viewer->GetWindow()->GetWindow(), pw::WM_COMMAND, dplogviewer::CViewerWindow::kSaveCommand, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(tmp_.Join("page.txt")), "one\r\ntwo\r\n");
    kDPLogViewerComponent.release();
    ui::SetMessageAnswerProvider({});
}

// On a display (ctest starts it under xvfb-run): a right click on a page opens
// its menu over the viewer window, and the keys choose "clear" from it.
class LogViewerSmoke : public LogWindowsTest {};

TEST_F(LogViewerSmoke, APagesMenuIsWorkedByTheKeys)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    platform::registry::WriteDWORD(kViewerKey, "WindowX", 0);
    platform::registry::WriteDWORD(kViewerKey, "WindowY", 0);
    platform::registry::WriteDWORD(kViewerKey, "WindowWidth", 400);
    platform::registry::WriteDWORD(kViewerKey, "WindowHeight", 300);
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    dplogviewer::COutputLog* viewer = GetDPLogViewer();
    ASSERT_TRUE(viewer->Open());
    DebugPrint("one\ntwo\n");
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i) {
            PumpWithoutQuit();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    frames(10);
    ASSERT_FALSE(viewer->GetPage(0)->GetLines().empty());
    // The window under the pointer (at the screen's corner): the right click gives it the keyboard.
    const std::string w = testsupport::CommandOutput(
        "xdotool mousemove --sync 200 200 getmouselocation --shell | sed -n 's/^WINDOW=//p'");
    ASSERT_FALSE(w.empty());

    // The menu's own loop holds this thread from the click on: the keys come from the background,
    // once, when the menu's items are drawn below the pointer (the screen there is watched from
    // before the click) and the window holds the keyboard. A menu that never took them has failed
    // the test: Escape, with the keyboard given to the window, only ends it. The test waits for the
    // background, so that no key reaches the windows of a later test.
    ASSERT_FALSE(testsupport::ScreenReader().empty());
    const std::string stop = tmp_.Join("keys.stop"), done = tmp_.Join("keys.done"), ready = tmp_.Join("keys.ready");
    const std::string keys = "w=" + w.substr(0, w.find('\n')) + "; '" + testsupport::ScreenReader() +
        "' --change 205 203 140 45 100 10 " + ready + " && for i in $(seq 100); do [ -e " + stop +
        " ] && break; [ \"$(xdotool getwindowfocus)\" = \"$w\" ] && "
        "{ xdotool key Down Down Return; break; }; sleep 0.1; done; "
        "for i in $(seq 100); do [ -e " +
        stop + " ] && break; sleep 0.1; done; [ -e " + stop +
        " ] || xdotool windowfocus --sync \"$w\" key Escape; touch " + done;
    ASSERT_EQ(std::system(("(" + keys + ") >/dev/null 2>&1 &").c_str()), 0);
    for (int i = 0; i < 500 && !std::filesystem::exists(ready); ++i)
        frames(1);
    EXPECT_TRUE(std::filesystem::exists(ready)) << "the screen was not watched";
    ASSERT_EQ(std::system("xdotool click 3"), 0);
    for (int i = 0; i < 500 && !viewer->GetPage(0)->GetLines().empty(); ++i)
        frames(1);
    EXPECT_TRUE(viewer->GetPage(0)->GetLines().empty());
    tmp_.Write("keys.stop", "");
    for (int i = 0; i < 1500 && !std::filesystem::exists(done); ++i)
        frames(1);
    EXPECT_TRUE(std::filesystem::exists(done));
    kDPLogViewerComponent.release();
}

namespace {

// A rectangle of the screen as RGB bytes.
std::string ScreenRgb(int x, int y, int width, int height)
{
    return testsupport::CommandOutput("timeout 10 import -window root -crop " + std::to_string(width) + "x" +
                                      std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                      " -depth 8 rgb:- 2>/dev/null");
}

// Polls check every 100 ms for up to seconds.
template <class Check>
bool Within(int seconds, Check check)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (check())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return check();
}

} // namespace

// The viewer's menu chose "save as": the menu is gone from the window while
// the save dialog the command opened is up, not left drawn over the page.
TEST_F(LogViewerSmoke, AMenuIsGoneWhileTheDialogItsCommandOpenedIsUp)
{
    if (const std::string why = testsupport::WhyNoXDisplay(true); !why.empty())
        GTEST_SKIP() << why;

    platform::registry::WriteDWORD(kViewerKey, "WindowX", 0);
    platform::registry::WriteDWORD(kViewerKey, "WindowY", 0);
    platform::registry::WriteDWORD(kViewerKey, "WindowWidth", 900);
    platform::registry::WriteDWORD(kViewerKey, "WindowHeight", 700);
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    dplogviewer::COutputLog* viewer = GetDPLogViewer();
    ASSERT_TRUE(viewer->Open());
    DebugPrint("one\ntwo\n");
    const auto frames = [](int count) {
        for (int i = 0; i < count; ++i) {
            PumpWithoutQuit();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    frames(20);
    const pw::Handle window = viewer->GetWindow()->GetWindow();
    pw::Rect rect;
    ASSERT_TRUE(pw::GetWindowRect(window, rect));
    int clientX = 0, clientY = 0;
    ASSERT_TRUE(pw::ClientToScreen(window, clientX, clientY));
    // Where the file menu drops down: under its caption, at the strip's left.
    const int areaX = rect.left + 4, areaY = clientY + 4, areaWidth = 100, areaHeight = 24;
    const std::string page = ScreenRgb(areaX, areaY, areaWidth, areaHeight);
    ASSERT_EQ(page.size(), std::size_t(areaWidth * areaHeight * 3));
    const std::string windows =
        testsupport::FindWindowCommand("--visible --pid " + std::to_string(::getpid())) + " 2>/dev/null";
    const std::string before = testsupport::CommandOutput(windows);

    // The person: opens the menu with the pointer, chooses with the keys,
    // looks at the window while the dialog is up, then closes the dialog.
    std::atomic<bool> done{false}, menuShown{false}, dialogShown{false}, menuGone{false}, dialogHadKeyboard{false};
    std::thread person([&] {
        std::system(("timeout 10 xdotool mousemove " + std::to_string(rect.left + 15) + " " +
                     std::to_string((rect.top + clientY) / 2) + " click 1")
                        .c_str());
        menuShown = Within(10, [&] { return ScreenRgb(areaX, areaY, areaWidth, areaHeight) != page; });
        std::system("timeout 10 xdotool key Down Return");
        std::string dialog;
        dialogShown = Within(10, [&] {
            std::istringstream ids(testsupport::CommandOutput(windows));
            for (std::string id; ids >> id;)
                if (before.find(id) == std::string::npos)
                    dialog = id;
            return !dialog.empty();
        });
        menuGone = dialogShown && Within(5, [&] { return ScreenRgb(areaX, areaY, areaWidth, areaHeight) == page; });
        // Escape ends the dialog, which takes the keyboard as it shows.
        const auto dialogUp = [&] {
            return !dialog.empty() && testsupport::CommandOutput(windows).find(dialog) != std::string::npos;
        };
        dialogHadKeyboard = dialogShown && testsupport::KeyboardComesTo(dialog);
        if (dialogShown) {
            std::system("timeout 10 xdotool key Escape");
            Within(10, [&] { return !dialogUp(); });
        }
        // Never leave the test waiting in it: failed by then, the keyboard given only ends it.
        for (int i = 0; i < 5 && dialogUp(); ++i)
            std::system(("timeout 10 xdotool windowfocus --sync " + dialog + " key Escape; sleep 1").c_str());
        done = true;
    });
    while (!done)
        frames(1);
    person.join();
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(dialogHadKeyboard) << "the dialog the command opened did not take the keyboard";
    EXPECT_TRUE(menuGone) << "the menu stayed drawn while the dialog was up";
    kDPLogViewerComponent.release();
}

} // namespace
