// The variable watch on the demo's development copy, in the real main system
// with the real script machine: the menu entry opens it on the demo's globals
// by group, and its editor writes shakeSize, so "Start" then shakes harder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/filesystem/base_folder.h"
#include "base/usernotice/message_box.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/debugger/variable/var_frame.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "tests/support/build_paths.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

namespace {

namespace pw = platform::window;
namespace ui = platform::ui;
using dpvariable::CVarWnd;
using platform::text::Sjis;

// The build writes the copy beside the other examples (examples/demo_debug).
std::filesystem::path DemoDebugFolder()
{
    return std::filesystem::path(testsupport::FixtureDir()).parent_path().parent_path() / "examples" / "demo_debug";
}

// The size of the last "the screen shakes" line the demo printed to the log viewer's first page; -1 for none.
int LastShakeSize(dplogviewer::COutputLog& log)
{
    static const std::string prefix = "demo: the screen shakes, size ";
    const dplogviewer::CLogWnd* page = log.GetDefaultPage();
    if (!page)
        return -1;
    const std::vector<std::string>& lines = page->GetLines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->compare(0, prefix.size(), prefix) == 0)
            return std::atoi(line->c_str() + prefix.size());
    return -1;
}

bool LogHas(dplogviewer::COutputLog& log, const std::string& text)
{
    const dplogviewer::CLogWnd* page = log.GetDefaultPage();
    if (!page)
        return false;
    const std::vector<std::string>& lines = page->GetLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The steps run from the game's own pump (a timer on a window of the test's), so
// the edit lands while the player's loop runs, after the options set shakeSize.
TEST(DemoVariableWatch, TheMenuEntryOpensTheDemosGlobalsAndTheEditorMakesStartShakeHarder)
{
    const std::filesystem::path source = DemoDebugFolder();
    ASSERT_TRUE(std::filesystem::exists(source / "demo.DebugV")) << source;
    testsupport::TempFolder home, game;
    std::filesystem::copy(source, game.Path(), std::filesystem::copy_options::recursive);
    testsupport::ScopedEnv homeEnv{"HOME", home.Path()};
    testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", home.Path()};
    testsupport::ScopedEnv configEnv{"XDG_CONFIG_HOME", home.Join("config")};
    testsupport::ScopedEnv dataEnv{"XDG_DATA_HOME", home.Join("data")};
    // The game's name captions every message box of the program: the next tests get theirs back.
    struct Caption {
        std::string before = usernotice::GetMessageCaption();
        ~Caption() { usernotice::SetMessageCaption(before.c_str()); }
    } caption;
    filesystem::SetBaseFolder(platform::fs::FromNativePath(game.Path()));
    // The game runs in its folder, as the program is started; the watch finds its group file there.
    testsupport::ScopedCurrentFolder cwd(game.Path());

    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    dpvariable::CApp* watch = GetDPVariable();
    ASSERT_NE(watch, nullptr) << "the debug copy loads the plug-ins";
    dplogviewer::COutputLog* log = GetDPLogViewer();
    ASSERT_NE(log, nullptr);
    kelp0::CMainWindow& window = mainSystem.GetWindow();
    const pw::Handle gameWindow = window.GetHandle();

    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    int defaultSize = -1;
    std::string before, shown;
    int pressTick = 0;
    // Presses "Start" (part 20) over a few ticks: the parts engine reads the cursor and the
    // button as the game window's queue left them. True once released.
    const auto pressStart = [&] {
        const int tick = pressTick++;
        if (tick == 0)
            pw::SetHeadlessActive(gameWindow, true); // input counts in the active window; the watch takes it away
        if (tick == 2) {
            EXPECT_TRUE(window.SetCursorPosInView(512, 329));
            int x = 0, y = 0;
            pw::GetCursorPos(gameWindow, x, y);
            pw::PostMessage(gameWindow, pw::WM_MOUSEMOVE, 0, pw::MakeLong(std::uint32_t(x), std::uint32_t(y)));
        }
        if (tick == 6) { // the button hovered first
            int x = 0, y = 0;
            pw::GetCursorPos(gameWindow, x, y);
            pw::PostMessage(gameWindow, pw::WM_LBUTTONDOWN, 1, pw::MakeLong(std::uint32_t(x), std::uint32_t(y)));
        }
        if (tick == 12) {
            int x = 0, y = 0;
            pw::GetCursorPos(gameWindow, x, y);
            pw::PostMessage(gameWindow, pw::WM_LBUTTONUP, 0, pw::MakeLong(std::uint32_t(x), std::uint32_t(y)));
            pressTick = 0;
            return true;
        }
        return false;
    };
    // Each step runs on every tick until it reports itself done; a failed check ends the run.
    std::vector<std::function<bool()>> steps;
    steps.push_back([&] { return LogHas(*log, "demo: the title is shown"); }); // the player's loop follows
    steps.push_back(pressStart);
    steps.push_back([&] {
        defaultSize = LastShakeSize(*log);
        return defaultSize >= 0;
    });
    steps.push_back([&] {
        pw::SendMessage(gameWindow, pw::WM_COMMAND, 40011, 0); // 変数(&V)
        EXPECT_TRUE(watch->Frame().Exists());
        dpvariable::CVarDocument& doc = watch->Document();
        EXPECT_TRUE(doc.GroupsLoaded());
        std::vector<std::string> groups;
        for (int i = 0; i < doc.GetGroupCount(); ++i)
            groups.push_back(doc.GetGroupName(i));
        for (const std::string& group : std::vector<std::string>{"System", Sjis("ルート"), "Title"})
            EXPECT_NE(std::find(groups.begin(), groups.end(), group), groups.end()) << group;
        int shakeRow = -1;
        for (int row = 0; row < doc.GetVisibleGlobalCount(); ++row)
            if (doc.GetGlobalRow(row) && doc.GetGlobalRow(row)->name == "shakeSize")
                shakeRow = row;
        EXPECT_GE(shakeRow, 0) << "shakeSize is listed";
        if (shakeRow < 0)
            return true;
        before = doc.GetGlobalRow(shakeRow)->value;
        // The editor's input dialog shows the value and takes a larger one.
        dialogs.script = [&](ui::CDialogWindow& dialog, const testsupport::ScriptedDialogs::Send& send) {
            shown = dialog.GetItemText(CVarWnd::kEditCommand);
            dialog.SetItemText(CVarWnd::kEditCommand, "9");
            send(ui::kOkCommand);
        };
        watch->Frame().Pane(CVarWnd::kGlobals).EditValue(shakeRow);
        EXPECT_EQ(shown, before);
        EXPECT_EQ(before, std::to_string(defaultSize)) << "the watch shows the size the game shook with";
        EXPECT_EQ(doc.GetGlobalRow(shakeRow)->value, "9");
        return true;
    });
    steps.push_back(pressStart);
    steps.push_back([&] {
        const int size = LastShakeSize(*log);
        if (size == defaultSize)
            return false;
        EXPECT_EQ(size, 9);
        EXPECT_GT(size, defaultSize);
        EXPECT_TRUE(watch->Close());
        pw::PostQuitMessage(0);
        return true;
    });

    std::size_t next = 0;
    int ticks = 0;
    pw::CreateParams params;
    params.messageOnly = true;
    params.procedure = [&](pw::Handle handle, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (message != pw::WM_TIMER)
            return pw::DefaultProcedure(handle, message, wparam, lparam);
        if (next == steps.size())
            return std::intptr_t(0);
        if (++ticks > 6000 || testing::Test::HasFailure()) {
            ADD_FAILURE() << "the run ended at step " << next;
            next = steps.size();
            pw::PostQuitMessage(1);
            return std::intptr_t(0);
        }
        if (steps[next]())
            ++next;
        return std::intptr_t(0);
    };
    const pw::Handle driver = pw::Create(params);
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(pw::SetTimer(driver, 1, 10));
    mainSystem.Run();
    pw::KillTimer(driver, 1);
    pw::Destroy(driver);
    EXPECT_EQ(next, steps.size());
    mainSystem.Shutdown();
}

} // namespace
