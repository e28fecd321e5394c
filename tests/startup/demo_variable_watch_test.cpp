// The variable watch on the demo's development copy, in the real main system
// with the real script machine: the menu entry opens it on the demo's globals
// by group, and its editor writes shakeSize, so "Start" then shakes harder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "devtools/debugger/logviewer/output_log.h"
#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/debugger/variable/input_dlg.h"
#include "devtools/debugger/variable/var_frame.h"
#include "platform/text/sjis.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "tests/support/demo_run.h"
#include "tests/support/scripted_dialogs.h"

namespace {

namespace pw = platform::window;
namespace ui = platform::ui;
using dpvariable::CInputDlg;
using dpvariable::CVarWnd;
using platform::text::Sjis;

// The size of the last "the screen shakes" line the demo printed; -1 for none.
int LastShakeSize()
{
    static const std::string prefix = "demo: the screen shakes, size ";
    const std::vector<std::string> lines = testsupport::DebugPrintLines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->compare(0, prefix.size(), prefix) == 0)
            return std::atoi(line->c_str() + prefix.size());
    return -1;
}

bool Printed(const std::string& text)
{
    const std::vector<std::string> lines = testsupport::DebugPrintLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The steps run from the game's own pump, so the edit lands while the player's
// loop runs, after the options set shakeSize.
TEST(DemoVariableWatch, TheMenuEntryOpensTheDemosGlobalsAndTheEditorMakesStartShakeHarder)
{
    testsupport::DemoDebugGame game; // the watch finds its group file in the game's folder
    ASSERT_TRUE(game.Copied()) << testsupport::DemoDebugFolder();

    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    dpvariable::CApp* watch = GetDPVariable();
    ASSERT_NE(watch, nullptr) << "the debug copy loads the plug-ins";
    ASSERT_NE(GetDPLogViewer(), nullptr);
    kelp0::CMainWindow& window = mainSystem.GetWindow();
    const pw::Handle gameWindow = window.GetHandle();

    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    int defaultSize = -1;
    std::string before, shown;
    // "Start" is part 20.
    const testsupport::ViewPress pressStart(window, 512, 329);
    std::vector<std::function<bool()>> steps;
    steps.push_back([&] { return Printed("demo: the title is shown"); }); // the player's loop follows
    steps.push_back(pressStart);
    steps.push_back([&] {
        defaultSize = LastShakeSize();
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
            shown = dialog.GetItemText(CInputDlg::kEditCommand);
            dialog.SetItemText(CInputDlg::kEditCommand, "9");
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
        const int size = LastShakeSize();
        if (size == defaultSize)
            return false;
        EXPECT_EQ(size, 9);
        EXPECT_GT(size, defaultSize);
        EXPECT_TRUE(watch->Close());
        return true;
    });
    EXPECT_EQ(testsupport::RunDemoSteps(mainSystem, steps), steps.size());
    mainSystem.Shutdown();
}

} // namespace
