/*
 * Tests the file dialog library from its fixed-size record up to whole script calls. A script call
 * opens a browser window, which the fixture hands to ScriptedDialogs; the test's script then
 * presses buttons and reads the window's texts while the call is still running. When the call
 * returns, the result word tells whether a file was chosen, and the path string holds it or keeps
 * its old text. The fixture's temporary folder supplies the files, and its fake main system
 * supplies the window that owns the dialog.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/fs/file_system.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/message_box.h"
#include "services/libraries/file_browser.h"
#include "services/libraries/file_dialog.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

using filedialog::CFileBrowser;
using platform::text::Sjis;
using testsupport::FakeArray;
using testsupport::FakeString;
namespace ui = platform::ui;

namespace {

TEST(FileDialogObject, FilterListAndBufferLimits)
{
    filedialog::COpenFileDlg dialog;
    EXPECT_EQ(dialog.Record().structSize, 88u);
    EXPECT_EQ(dialog.Record().flags, 0x0Cu);
    // The save record differs from the open record in one flag bit, 0x02.
    EXPECT_EQ(filedialog::CSaveFileDlg().Record().flags, 0x0Eu);
    EXPECT_EQ(dialog.Record().maxFile, 511u);
    EXPECT_EQ(dialog.Record().filterIndex, 0u);

    ASSERT_TRUE(dialog.AddFilter(Sjis("画像"), "*.png;*.bmp"));
    ASSERT_TRUE(dialog.AddFilter(Sjis("すべて"), "*.*"));
    dialog.EndFilters();
    // The list is description, NUL, pattern, NUL for each filter, then one more NUL. The NULs are
    // added as single characters, because a literal with a NUL inside would end there when made
    // into a string.
    const std::string expected =
        std::string(Sjis("画像")) + '\0' + "*.png;*.bmp" + '\0' + Sjis("すべて") + '\0' + "*.*" + '\0' + '\0';
    // FilterLength leaves out the closing NUL, hence the 1.
    EXPECT_EQ(dialog.FilterLength(), static_cast<int>(expected.size()) - 1);
    EXPECT_EQ(std::string(dialog.FilterBuffer(), expected.size()), expected);

    // Texts that would not fit are refused whole.
    const std::string long1000(1000, 'x');
    const int before = dialog.FilterLength();
    // The pair would need 1000 + 1 + 1000 + 1 bytes. Length and closing NUL stay as they were, so
    // the list remains usable after a refusal.
    EXPECT_FALSE(dialog.AddFilter(long1000.c_str(), long1000.c_str()));
    EXPECT_EQ(dialog.FilterLength(), before);
    EXPECT_EQ(dialog.FilterBuffer()[before], '\0');
    filedialog::COpenFileDlg fresh;
    EXPECT_TRUE(fresh.AddFilter(std::string(1019, 'd').c_str(), "p")); // 1019 + 1 + 1 + 1 + final NUL
    // Even an empty pair costs two NULs: 1022 used + 2 + the closing one = 1025, which is too
    // much, while the 1023 above still fit.
    EXPECT_FALSE(fresh.AddFilter("", ""));

    // The limits leave room for the NUL: 259 characters for the folder, and 511 for the name, the
    // same figure as maxFile.
    EXPECT_TRUE(dialog.SetInitialFolder(std::string(259, 'f').c_str()));
    EXPECT_FALSE(dialog.SetInitialFolder(std::string(260, 'f').c_str()));
    EXPECT_TRUE(dialog.SetFileName(std::string(511, 'n').c_str()));
    EXPECT_FALSE(dialog.SetFileName(std::string(512, 'n').c_str()));
}

// A ".." removes the part before it. At a root there is nothing to remove and it is dropped, while
// a relative path keeps it: in a\..\..\b the first ".." cancels a, the second stays, giving ..\b.
// Forward slashes become backslashes, and a closing backslash goes unless it is the root's own.
TEST(FileBrowserPaths, NormaliseAndMatch)
{
    const struct {
        std::string in, out;
    } paths[] = {
        {"\\a\\.\\b\\..\\c\\", "\\a\\c"},
        {"\\..\\a", "\\a"},
        {"\\", "\\"},
        {"C:\\x\\..", "C:\\"},
        {"a\\..\\..\\b", "..\\b"},
        {"\\a/b", "\\a\\b"},
        {std::string("\\") + Sjis("表") + "\\..", "\\"}, // 0x5C as a trail byte is no separator
    };
    for (const auto& p : paths)
        EXPECT_EQ(CFileBrowser::Normalise(p.in), p.out) << p.in;
    // Patterns are split at semicolons, blanks around them are ignored and so is case. An empty
    // pattern list matches nothing here, yet a dialog opened without filters lists all files, as
    // the test of typed names shows.
    EXPECT_TRUE(CFileBrowser::MatchesFilter("*.png; *.BMP", "x.bmp"));
    EXPECT_FALSE(CFileBrowser::MatchesFilter("*.png;*.bmp", "x.jpg"));
    EXPECT_FALSE(CFileBrowser::MatchesFilter("", "x.jpg"));
}

using testsupport::ScriptedDialogs;

// The window has a fixed number of entry rows; a row without an entry is recognised by its
// disabled button.
std::vector<std::string> Entries(const ui::CDialogWindow& window)
{
    std::vector<std::string> out;
    for (int row = 0; row < CFileBrowser::kEntryRows; ++row)
        if (window.IsItemEnabled(CFileBrowser::kFirstEntryButton + row))
            out.push_back(window.GetItemText(CFileBrowser::kFirstEntryButton + row));
    return out;
}

// Finds the button by its text, so scripts don't depend on the order of entries. A missing entry
// is recorded as a failure, but the script runs on with 0.
int EntryButton(const ui::CDialogWindow& window, const std::string& text)
{
    for (int row = 0; row < CFileBrowser::kEntryRows; ++row)
        if (window.GetItemText(CFileBrowser::kFirstEntryButton + row) == text)
            return CFileBrowser::kFirstEntryButton + row;
    ADD_FAILURE() << "no entry " << text;
    return 0;
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder_.Join("pics/sub"));
        // The name with a leading dot must not appear in any listing below, even under a filter
        // that it matches.
        for (const char* name : {"pics/a.png", "pics/b.bmp", "pics/c.txt", "pics/.hidden.png", "pics/sub/d.png"})
            folder_.Write(name, "x");
        system_.window = &window_;
        // The registry has to exist before the fake main system can be registered in it.
        ASSERT_TRUE(CreateMainSystemRegistry());
        ASSERT_TRUE(RegisterMainSystemObject(&system_));
        ui::SetDialogProvider(&dialogs_);
    }
    void TearDown() override
    {
        // The providers are global and would outlast the test. dialogs_ is about to be destroyed,
        // and an answer function may refer to local variables of a test that has ended.
        ui::SetDialogProvider(nullptr);
        ui::SetMessageAnswerProvider({});
        ReleaseMainSystemRegistry();
    }

    // Runs function 0 or 1; path is written back into path_.
    bool Call(int function, const std::string& folder, std::vector<std::string> descriptions,
              std::vector<std::string> patterns, const std::string& title = "")
    {
        FakeString titleString(title);
        FakeString folderString(folder);
        FakeArray<FakeString> descriptionArray(descriptions);
        FakeArray<FakeString> patternArray(patterns);
        // The path string comes first and serves both ways: it gives the starting name and
        // receives the chosen file.
        std::intptr_t args[5] = {path_.Word(), titleString.Word(), folderString.Word(), descriptionArray.Word(),
                                 patternArray.Word()};
        // The 77 is neither 0 nor 1, so the check below also proves that a result was written.
        std::intptr_t result = 77;
        EXPECT_TRUE(kFileDialogLibrary.library->Call(function, args, &result));
        EXPECT_TRUE(result == 0 || result == 1);
        return result == 1;
    }
    // Expected paths pass through the same conversion as the folder given to the dialog, so they
    // agree wherever the temporary folder lies.
    std::string P(const std::string& name) const { return platform::fs::FromNativePath(folder_.Join(name)); }

    testsupport::TempFolder folder_;
    testsupport::FakeMainSystem system_{{guids::IMainWindow}};
    // Its address is what serves as the handle; the tests compare that pointer with the dialog's
    // owner.
    int window_ = 0; // the game window's handle
    ScriptedDialogs dialogs_;
    FakeString path_;
};

TEST_F(FileDialogTest, PickAFileThroughTheFolders)
{
    const std::string before = platform::fs::GetCurrentFolder();
    std::vector<std::vector<std::string>> seen;
    // This runs inside Call, while the dialog is open. The listings are gathered in seen and
    // compared after the call returns.
    dialogs_.script = [&](ui::CDialogWindow& w, const ScriptedDialogs::Send& send) {
        EXPECT_EQ(w.Caption(), Sjis("開く"));
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFolderText), P("pics"));
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFilterText), Sjis("画像"));
        seen.push_back(Entries(w));
        send(CFileBrowser::kFilterButton);
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFilterText), Sjis("すべて"));
        seen.push_back(Entries(w));
        // Folders are listed first and end in a backslash. Pressing one enters it, while pressing
        // a file just fills the name field, so OK is still needed.
        send(EntryButton(w, "sub\\"));
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFolderText), P("pics\\sub"));
        seen.push_back(Entries(w));
        send(EntryButton(w, "d.png"));
        EXPECT_EQ(w.GetItemText(CFileBrowser::kNameEdit), "d.png");
        send(ui::kOkCommand);
    };
    EXPECT_TRUE(Call(0, P("pics"), {Sjis("画像"), Sjis("すべて")}, {"*.png;*.bmp", "*.*"}));
    EXPECT_EQ(path_.text, P("pics\\sub\\d.png"));
    EXPECT_EQ(dialogs_.owner, &window_);
    const std::vector<std::vector<std::string>> expected{
        {"sub\\", "a.png", "b.bmp"}, {"sub\\", "a.png", "b.bmp", "c.txt"}, {"d.png"}};
    EXPECT_EQ(seen, expected);
    // Browsing through folders must not move the process's current folder, which relative paths
    // depend on.
    EXPECT_EQ(platform::fs::GetCurrentFolder(), before);
}

TEST_F(FileDialogTest, TypedNamesAndTheUpButton)
{
    path_.text = P("pics\\start.txt"); // a folder part in the path is where the browser starts
    dialogs_.script = [&](ui::CDialogWindow& w, const ScriptedDialogs::Send& send) {
        EXPECT_EQ(w.Caption(), "Title");
        EXPECT_EQ(w.GetItemText(CFileBrowser::kNameEdit), "start.txt");
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFilterText), "");
        EXPECT_EQ(Entries(w), (std::vector<std::string>{"sub\\", "a.png", "b.bmp", "c.txt"}));
        // An empty name or a pattern is no file to return, so OK leaves the dialog open.
        for (const char* ignored : {"", "*.png"}) {
            w.SetItemText(CFileBrowser::kNameEdit, ignored);
            send(ui::kOkCommand);
            EXPECT_FALSE(w.Ended());
        }
        w.SetItemText(CFileBrowser::kNameEdit, "sub"); // a folder's name enters it
        send(ui::kOkCommand);
        EXPECT_FALSE(w.Ended());
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFolderText), P("pics\\sub"));
        send(CFileBrowser::kUpButton);
        EXPECT_EQ(w.GetItemText(CFileBrowser::kFolderText), P("pics"));
        // A typed name may contain a path. From pics it leads through sub and back, so the result
        // is pics\new.png; the file need not exist.
        w.SetItemText(CFileBrowser::kNameEdit, "sub\\..\\new.png");
        send(ui::kOkCommand);
    };
    EXPECT_TRUE(Call(0, "", {}, {}, "Title"));
    EXPECT_EQ(path_.text, P("pics\\new.png"));
}

TEST_F(FileDialogTest, CancelAndRefusals)
{
    path_.text = "kept";
    dialogs_.script = [](ui::CDialogWindow&, const ScriptedDialogs::Send& send) { send(ui::kCancelCommand); };
    EXPECT_FALSE(Call(0, P("pics"), {}, {}));
    EXPECT_EQ(path_.text, "kept");
    EXPECT_EQ(dialogs_.runs, 1);

    dialogs_.runs = 0;
    // Each of these three calls is refused before a dialog opens, which the run count of 0 proves:
    // two descriptions for one pattern, a folder name of 300 characters, and no main window to own
    // the dialog.
    EXPECT_FALSE(Call(0, P("pics"), {"one", "two"}, {"*.*"}));
    EXPECT_FALSE(Call(1, std::string(300, 'f'), {}, {}));
    system_.Answer(guids::IMainWindow, false);
    EXPECT_FALSE(Call(0, P("pics"), {}, {}));
    EXPECT_EQ(dialogs_.runs, 0);
    EXPECT_EQ(path_.text, "kept");

    std::intptr_t args[5] = {};
    std::intptr_t result = 77;
    EXPECT_FALSE(kFileDialogLibrary.library->Call(2, args, &result));
    EXPECT_EQ(result, 77);
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAFile)
{
    // The first OK asks and gets No, so the dialog stays open with its name; the second gets Yes
    // and ends it.
    std::vector<ui::MessageAnswer> answers{ui::MessageAnswer::No, ui::MessageAnswer::Yes};
    int asked = 0;
    ui::SetMessageAnswerProvider([&](const ui::MessageBoxRequest&) { return answers[asked++]; });
    dialogs_.script = [&](ui::CDialogWindow& w, const ScriptedDialogs::Send& send) {
        EXPECT_EQ(w.Caption(), Sjis("名前を付けて保存"));
        EXPECT_EQ(w.GetItemText(ui::kOkCommand), Sjis("保存"));
        w.SetItemText(CFileBrowser::kNameEdit, "a.png");
        send(ui::kOkCommand);
        EXPECT_FALSE(w.Ended());
        send(ui::kOkCommand);
        EXPECT_TRUE(w.Ended());
    };
    EXPECT_TRUE(Call(1, P("pics"), {}, {}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(path_.text, P("pics\\a.png"));

    // A new name needs no question.
    dialogs_.script = [&](ui::CDialogWindow& w, const ScriptedDialogs::Send& send) {
        w.SetItemText(CFileBrowser::kNameEdit, "new.png");
        send(ui::kOkCommand);
    };
    EXPECT_TRUE(Call(1, P("pics"), {}, {}));
    EXPECT_EQ(asked, 2);
}

TEST_F(FileDialogTest, PagesOfEntries)
{
    std::filesystem::create_directories(folder_.Join("many"));
    // Counting from 10 keeps all names at two digits, so sorting by name equals sorting by number.
    // The first page takes f10 to f19 and leaves two for the second.
    for (int i = 0; i < 12; ++i)
        folder_.Write("many/f" + std::to_string(10 + i) + ".txt", "");
    dialogs_.script = [&](ui::CDialogWindow& w, const ScriptedDialogs::Send& send) {
        EXPECT_EQ(Entries(w).size(), 10u);
        EXPECT_FALSE(w.IsItemEnabled(CFileBrowser::kPreviousButton));
        // Without filters there is nothing to switch between, so the filter button is disabled.
        EXPECT_FALSE(w.IsItemEnabled(CFileBrowser::kFilterButton));
        send(CFileBrowser::kNextButton);
        EXPECT_EQ(Entries(w), (std::vector<std::string>{"f20.txt", "f21.txt"}));
        EXPECT_FALSE(w.IsItemEnabled(CFileBrowser::kNextButton));
        send(CFileBrowser::kNextButton); // nothing further
        send(EntryButton(w, "f21.txt"));
        send(ui::kOkCommand);
    };
    EXPECT_TRUE(Call(0, P("many"), {}, {}));
    EXPECT_EQ(path_.text, P("many\\f21.txt"));
}

TEST_F(FileDialogTest, HeadlessRunsAnswerCancel)
{
    // With the headless provider no script runs and the call returns as if cancelled, keeping the
    // path. TearDown takes this provider out again.
    ui::SetDialogProvider(&ui::HeadlessDialogProvider());
    path_.text = "kept";
    EXPECT_FALSE(Call(0, P("pics"), {Sjis("画像")}, {"*.png"}));
    EXPECT_EQ(path_.text, "kept");
}

} // namespace
