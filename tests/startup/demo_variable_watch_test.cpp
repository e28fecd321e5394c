// The variable watch on the demo's development copy, in the real main system
// with the real script machine: the menu entry opens it on the demo's globals
// by group, and its editor writes shakeSize (the size "Start" shakes with).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/filesystem/base_folder.h"
#include "base/usernotice/message_box.h"
#include "devtools/debugger/variable/dp_variable.h"
#include "devtools/debugger/variable/var_frame.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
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

TEST(DemoVariableWatch, TheMenuEntryOpensTheDemosGlobalsAndTheEditorWritesShakeSize)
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
    pw::SendMessage(mainSystem.GetWindow().GetHandle(), pw::WM_COMMAND, 40011, 0); // 変数(&V)
    ASSERT_TRUE(watch->Frame().Exists());

    dpvariable::CVarDocument& doc = watch->Document();
    ASSERT_TRUE(doc.GroupsLoaded());
    std::vector<std::string> groups;
    for (int i = 0; i < doc.GetGroupCount(); ++i)
        groups.push_back(doc.GetGroupName(i));
    for (const std::string& group : std::vector<std::string>{"System", Sjis("ルート"), "Title"})
        EXPECT_NE(std::find(groups.begin(), groups.end(), group), groups.end()) << group;

    int shakeRow = -1;
    for (int row = 0; row < doc.GetVisibleGlobalCount(); ++row)
        if (doc.GetGlobalRow(row) && doc.GetGlobalRow(row)->name == "shakeSize")
            shakeRow = row;
    ASSERT_GE(shakeRow, 0) << "shakeSize is listed";
    const std::string before = doc.GetGlobalRow(shakeRow)->value;

    // The editor's input dialog shows the value and takes a larger one.
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    std::string shown;
    dialogs.script = [&](ui::CDialogWindow& window, const testsupport::ScriptedDialogs::Send& send) {
        shown = window.GetItemText(CVarWnd::kEditCommand);
        window.SetItemText(CVarWnd::kEditCommand, "9");
        send(ui::kOkCommand);
    };
    watch->Frame().Pane(CVarWnd::kGlobals).EditValue(shakeRow);
    EXPECT_EQ(shown, before);
    EXPECT_EQ(doc.GetGlobalRow(shakeRow)->value, "9");

    EXPECT_TRUE(watch->Close());
    mainSystem.Shutdown();
}

} // namespace
