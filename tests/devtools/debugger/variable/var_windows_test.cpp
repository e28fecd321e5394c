// The variable watch's window over a real script machine: the panes, the
// detail path, the value editor, the search field and dialog, the frame's
// commands, the group strip and what the window keeps between openings.
//
// Sections, each opened by its marker line "// [name]":
//   [fixture]   the script's globals and the watch opened over its machine
//   [panes]     the live heap's rows, the type column, the path walked by clicks
//   [editing]   the input dialog from a double click, a string longer than the buffer
//   [search]    the search field and the search dialog
//   [frame]     the frame's commands, the group boxes, the defaults, the hot row
//   [plugin]    the plug-in's window, opened once and closed, and without a group file
//   [picture]   the panes as a display shows them (on the GL renderer)
//   [display]   the value editor on a real X display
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

// [fixture] The script's globals and the watch opened over its machine.

const std::string kMainKey = std::string("HKEY_CURRENT_USER\\") + dpvariable::kMainKey;
const std::string kFontKey = std::string("HKEY_CURRENT_USER\\") + dpvariable::kFontKey;

// Globals: score, speed, title, pos, table, fn, on, grid, list (60 of Pos);
// main's locals count and label.
const std::string kProgram = "main main\nstruct Pos\nmember int x\nmember string name\nend\n"
                             "global int score = 5\nglobal float speed\nglobal string title = \"hello\"\n"
                             "global struct:Pos pos\nglobal array_int table\nglobal functype fn\nglobal bool on\n"
                             "global array_int grid rank=2\nglobal array_struct:Pos list\n"
                             "func main int\nlocal int count\nlocal string label\n" +
    testsupport::Lines("PUSH_GLOBALPAGE; PUSH 4; PUSH 3; PUSH 1; A_ALLOC; "
                       "PUSH_GLOBALPAGE; PUSH 7; PUSH 2; PUSH 3; PUSH 2; A_ALLOC; "
                       "PUSH_GLOBALPAGE; PUSH 8; PUSH 60; PUSH 1; A_ALLOC; "
                       "PUSH_LOCALPAGE; PUSH 0; PUSH 7; ASSIGN; POP; " +
                       std::string(testsupport::kSpin)) +
    "end\n";

const char* const kNames[] = {"score", "speed", "title", "pos", "table", "fn", "on", "grid", "list"};

// A point on a pane's row.
std::intptr_t RowPoint(int row, int x = 10) { return pw::MakeLong(std::uint32_t(x), std::uint32_t(row * 16 + 5)); }

class VarWindows : public testing::Test {
protected:
    void SetUp() override
    {
        m.RunSteps(100);
        ASSERT_TRUE(doc.Attach(m.vm));
        // "score" and "speed" in the group "Menu", the rest in "Game".
        std::vector<debuginfo::GroupRecord> records;
        for (const char* name : kNames)
            records.push_back({name, std::string(name).front() == 's' ? "src\\Menu\\menu.jaf" : "src\\Game\\main.jaf"});
        folder.Write("Game.DebugV", debuginfo::MakeGroupFile(records));
        ASSERT_TRUE(doc.Build(folder.Join("Game.DebugV")));
        platform::registry::WriteDWORD(kMainKey, "WindowWidth", 640);
        platform::registry::WriteDWORD(kMainKey, "WindowHeight", 400);
        frame = std::make_unique<CVarFrame>(doc);
        ASSERT_TRUE(frame->Open());
    }
    void TearDown() override
    {
        frame.reset();
        pw::Message message;
        for (int i = 0; i < 1000 && pw::PeekMessage(message); ++i)
            pw::DispatchMessage(message);
    }
    CVarWnd& Pane(int mode) { return frame->Pane(mode); }
    void Click(int mode, int row, std::uint32_t message = pw::WM_LBUTTONUP)
    {
        ui::SendPaneMessage(Pane(mode).GetHandle(), message, 0, RowPoint(row));
    }
    void Command(std::uint32_t command) { pw::SendMessage(frame->GetWindow(), pw::WM_COMMAND, command, 0); }
    std::optional<std::uint32_t> Stored(const std::string& key, const std::string& name)
    {
        platform::registry::Value value;
        if (!platform::registry::ReadValue(key, name, value) || value.bytes.size() != 4)
            return std::nullopt;
        return std::uint32_t(value.bytes[0]) | std::uint32_t(value.bytes[1]) << 8 |
            std::uint32_t(value.bytes[2]) << 16 | std::uint32_t(value.bytes[3]) << 24;
    }
    // The status line after the frame's second.
    std::string Status()
    {
        pw::SendMessage(frame->GetWindow(), pw::WM_TIMER, CVarFrame::kTimerId, 0);
        return frame->Status().window.GetText(0);
    }

    testsupport::TempFolder tmp;
    testsupport::ScopedEnv config{"XDG_CONFIG_HOME", tmp.Join("config")};
    testsupport::ScriptMachine m{kProgram, testsupport::WithSystem(5)};
    dpvariable::CVarDocument doc;
    testsupport::TempFolder folder;
    std::unique_ptr<CVarFrame> frame;
};

// [panes] The live heap's rows, the type column, the path walked by clicks.

TEST_F(VarWindows, ThePanesListTheLiveHeap)
{
    dpvariable::CVarTabWindow& tabs = frame->Tabs();
    ASSERT_EQ(tabs.GetTabCount(), 4);
    EXPECT_EQ(tabs.GetActive(), 0);
    int cw = 0, ch = 0;
    ASSERT_TRUE(pw::GetClientSize(frame->GetWindow(), cw, ch));
    EXPECT_EQ(cw, 640);
    EXPECT_EQ(ch, 400);
    pw::Rect rect;
    ASSERT_TRUE(ui::GetPaneRect(tabs.GetHandle(), rect));
    EXPECT_EQ(rect.Width(), 600) << "the tab window's default width";
    ASSERT_TRUE(ui::GetPaneRect(frame->Split().GetHandle(), rect));
    EXPECT_EQ(rect.top, 2 * (debuggerkit::CToolBarWnd::kHeight - 1));

    // Each pane counts its rows from the machine as it is now.
    struct {
        int mode;
        int rows;
    } cases[] = {{CVarWnd::kRoot, doc.GetPageCount()},
                 {CVarWnd::kGlobals, 9},
                 {CVarWnd::kCurrent, 2},
                 {CVarWnd::kStack, doc.GetCallStackRowCount()},
                 {CVarWnd::kDetail, 0}};
    for (const auto& c : cases) {
        Pane(c.mode).Refresh();
        ui::ScrollInfo info;
        ASSERT_TRUE(ui::GetPaneScrollInfo(Pane(c.mode).GetHandle(), pw::SB_VERT, info));
        EXPECT_EQ(info.max, std::max(c.rows - 1, 0)) << c.mode;
    }
    EXPECT_EQ(Status(), std::string(Sjis("ﾒﾓﾘ使用量 0 KB, ｶﾚﾝﾄ関数 = main")));
    EXPECT_EQ(frame->GetFontSize(), 16);
    std::uint32_t flags = 0;
    ASSERT_TRUE(ui::GetItemFlags(frame->Menu(), dpvariable::kCmdFontMedium, flags));
    EXPECT_TRUE(flags & ui::kMenuChecked);
    EXPECT_EQ(Stored(kFontKey, "FontSize"), 16u) << "the size is written at creation";
}

// "array@int@2" (11 cells) is the longest type name of the globals: the cell
// after the type column is blank on every row, so no name runs on from it.
TEST_F(VarWindows, TheLongestTypeNameKeepsABlankBeforeTheNames)
{
    frame->Tabs().Select(1);
    const debuggerkit::PaneHandle globals = Pane(CVarWnd::kGlobals).GetHandle();
    ui::PaintDevWindow(frame->GetWindow());
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ui::ComposeDevWindow(frame->GetWindow(), pixels, width, height));
    int px = 0, py = 0, ox = 0, oy = 0;
    ASSERT_TRUE(ui::PaneToScreen(globals, px, py));
    ASSERT_TRUE(pw::ClientToScreen(frame->GetWindow(), ox, oy));
    const int left = px - ox + 4 + 11 * 8, top = py - oy;
    ASSERT_LE(top + 9 * 16, height);
    int ink = 0;
    for (int y = top; y < top + 9 * 16; ++y)
        for (int x = left; x < left + 8; ++x)
            ink += (pixels[std::size_t(y * width + x)] & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(ink, 0);
}

TEST_F(VarWindows, ClicksWalkThePathAndARightClickReturns)
{
    frame->Tabs().Select(1);
    CVarWnd& detail = Pane(CVarWnd::kDetail);
    // A struct global opens its page as the only entry.
    Click(CVarWnd::kGlobals, 3);
    ASSERT_EQ(detail.GetPath().size(), 1u);
    EXPECT_EQ(detail.GetPathText(), "pos");
    EXPECT_EQ(Pane(CVarWnd::kGlobals).GetMarkedRow(), 3);

    // An array of structs: its element goes one level deeper, a member of it is plain.
    Click(CVarWnd::kGlobals, 8);
    ASSERT_EQ(detail.GetPath().size(), 1u);
    Click(CVarWnd::kDetail, 1);
    ASSERT_EQ(detail.GetPath().size(), 2u);
    EXPECT_EQ(detail.GetPathText(), "list[1]");
    EXPECT_EQ(frame->Status().objectText, "list[1]");
    EXPECT_NE(Status().find(Sjis(", ｵﾌﾞｼﾞｪｸﾄ = list[1]")), std::string::npos);
    Click(CVarWnd::kDetail, 0);
    EXPECT_EQ(detail.GetPath().size(), 2u) << "a plain member only marks its row";
    EXPECT_EQ(detail.GetMarkedRow(), 0);

    // A right click returns and marks the row taken; at the root it does nothing.
    Click(CVarWnd::kDetail, 0, pw::WM_RBUTTONUP);
    ASSERT_EQ(detail.GetPath().size(), 1u);
    EXPECT_EQ(detail.GetMarkedRow(), 1);
    EXPECT_EQ(detail.GetPathText(), "list");
    Click(CVarWnd::kDetail, 0, pw::WM_RBUTTONUP);
    EXPECT_EQ(detail.GetPath().size(), 1u);

    // Going deeper from a scrolled list and back puts the list where it was, the row taken marked.
    ui::SendPaneMessage(detail.GetHandle(), pw::WM_VSCROLL, pw::SB_PAGEDOWN, 0);
    const int first = detail.GetFirstLine();
    ASSERT_GT(first, 0);
    Click(CVarWnd::kDetail, 3);
    EXPECT_EQ(detail.GetPathText(), "list[" + std::to_string(first + 3) + "]");
    EXPECT_EQ(detail.GetFirstLine(), 0);
    Click(CVarWnd::kDetail, 0, pw::WM_RBUTTONUP);
    EXPECT_EQ(detail.GetFirstLine(), first);
    EXPECT_EQ(detail.GetMarkedRow(), first + 3);

    // A plain global drops the root: the detail pane and the object text are empty.
    Click(CVarWnd::kGlobals, 0);
    EXPECT_TRUE(detail.GetPath().empty());
    EXPECT_EQ(frame->Status().objectText, "");
    EXPECT_EQ(Status().find(Sjis("ｵﾌﾞｼﾞｪｸﾄ")), std::string::npos);

    // The root pane opens any page it lists; a string page is not opened but marks its row.
    const int table = m.Global(4), title = m.Global(2);
    Click(CVarWnd::kRoot, table);
    EXPECT_EQ(detail.GetPathText(), "array@int");
    Click(CVarWnd::kRoot, title);
    EXPECT_EQ(detail.GetPathText(), "array@int");
    EXPECT_EQ(Pane(CVarWnd::kRoot).GetMarkedRow(), title);
    // The call stack's row opens its frame; a row past the stack does nothing.
    if (doc.GetCallStackRowCount() > 0) {
        Click(CVarWnd::kStack, 0);
        EXPECT_EQ(detail.GetPathText(), *doc.GetStackFunctionName(0) + "()");
    }
    Click(CVarWnd::kStack, 50);
    // Rows past the list do nothing in any pane.
    Click(CVarWnd::kGlobals, 40);
    EXPECT_EQ(Pane(CVarWnd::kGlobals).GetMarkedRow(), 0);
}

// [editing] The input dialog from a double click, a string longer than the buffer.

TEST_F(VarWindows, DoubleClicksEditThroughTheInputDialog)
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    std::string shown, typed;
    dialogs.script = [&](ui::CDialogWindow& window, const testsupport::ScriptedDialogs::Send& send) {
        shown = window.GetItemText(CInputDlg::kEditCommand);
        window.SetItemText(CInputDlg::kEditCommand, typed);
        send(typed == "<cancel>" ? ui::kCancelCommand : ui::kOkCommand);
    };
    struct {
        int mode, row;
        const char* start;
        const char* text;
        int global;
        std::int32_t after;
    } cases[] = {
        {CVarWnd::kGlobals, 0, "5", "12", 0, 12},
        {CVarWnd::kGlobals, 0, "12", "many", 0, 12},     // not a number: kept
        {CVarWnd::kGlobals, 0, "12", "<cancel>", 0, 12}, // cancelled: kept
        {CVarWnd::kGlobals, 0, "12", "", 0, 12},         // empty: kept
        {CVarWnd::kGlobals, 6, "0", "3", 6, 3},          // a bool takes the integer as typed
    };
    for (const auto& c : cases) {
        typed = c.text;
        Click(c.mode, c.row, pw::WM_LBUTTONDBLCLK);
        EXPECT_EQ(shown, c.start) << c.text;
        EXPECT_EQ(m.Global(c.global), c.after) << c.text;
    }
    // A float shows six decimals; a functype opens no editor.
    typed = "<cancel>";
    Click(CVarWnd::kGlobals, 1, pw::WM_LBUTTONDBLCLK);
    EXPECT_EQ(shown, "0.000000");
    const int runs = dialogs.runs;
    Click(CVarWnd::kGlobals, 5, pw::WM_LBUTTONDBLCLK);
    EXPECT_EQ(dialogs.runs, runs);
    // The current function's local, a member in the detail pane, a string page in the root pane.
    typed = "-4";
    Click(CVarWnd::kCurrent, 0, pw::WM_LBUTTONDBLCLK);
    EXPECT_EQ(doc.GetLocalRow(doc.GetCurrentLocalPage(), 0)->value, "-4");
    Click(CVarWnd::kGlobals, 3);
    typed = "21";
    Click(CVarWnd::kDetail, 0, pw::WM_LBUTTONDBLCLK);
    EXPECT_EQ(doc.GetMemberRow(m.Global(3), 0)->value, "21");
    // A string global, then its page in the root pane: the text is written with its NUL.
    const int title = m.Global(2);
    typed = "hi";
    Click(CVarWnd::kGlobals, 2, pw::WM_LBUTTONDBLCLK);
    EXPECT_EQ(shown, "hello");
    EXPECT_EQ(m.Text(title), "hi");
    typed = "bye";
    Click(CVarWnd::kRoot, title, pw::WM_LBUTTONDBLCLK);
    EXPECT_EQ(shown, "hi");
    EXPECT_EQ(m.Text(title), "bye");
    // The script goes on with what was written.
    m.RunSteps(50);
    EXPECT_EQ(m.Global(0), 12);
}

TEST_F(VarWindows, AStringLongerThanTheFormattingBufferIsCutAtACharacter)
{
    // 1022 bytes and a two-byte character: the cut may not split it, nor run past 1023 bytes.
    const std::string longText = std::string(1022, 'a') + Sjis("漢") + "tail";
    const int title = m.Global(2);
    ASSERT_TRUE(doc.WriteString(title, longText));
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    std::string shown;
    dialogs.script = [&](ui::CDialogWindow& window, const testsupport::ScriptedDialogs::Send& send) {
        shown = window.GetItemText(CInputDlg::kEditCommand);
        send(ui::kCancelCommand);
    };
    Click(CVarWnd::kRoot, title, pw::WM_LBUTTONDBLCLK);
    EXPECT_EQ(shown, std::string(1022, 'a'));
    // The panes draw the long rows without overrunning.
    frame->Tabs().Select(1);
    Pane(CVarWnd::kGlobals).Refresh();
    Pane(CVarWnd::kRoot).Refresh();
    EXPECT_LE(doc.GetPageTextWidth(), 1023);
}

// [search] The search field and the search dialog.

TEST_F(VarWindows, TheSearchFieldFiltersTheGlobals)
{
    // Typed into the field: the globals show and the focus stays in the field for the next key.
    const ui::PaneHandle field = frame->SearchField().GetHandle();
    ui::SendPaneMessage(field, pw::WM_LBUTTONUP, 0, 0);
    ASSERT_EQ(ui::GetPaneFocus(frame->GetWindow()), field);
    pw::SendMessage(frame->GetWindow(), pw::WM_CHAR, 's', 0);
    EXPECT_EQ(frame->Tabs().GetActive(), 1) << "typing shows the globals";
    EXPECT_EQ(ui::GetPaneFocus(frame->GetWindow()), field);
    EXPECT_EQ(frame->SearchField().GetText(), "s");
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 4); // score, speed, pos, list
    // Within half a second the pane has the shorter list.
    for (int tick = 0; tick < 5; ++tick)
        ui::SendPaneMessage(frame->Tabs().GetHandle(), pw::WM_TIMER, debuggerkit::CTabWindow::kHoverTimer, 0);
    ui::ScrollInfo info;
    ASSERT_TRUE(ui::GetPaneScrollInfo(Pane(CVarWnd::kGlobals).GetHandle(), pw::SB_VERT, info));
    EXPECT_EQ(info.max, 3);
    // Keys edit the field: a backspace takes the whole last character.
    ui::SendPaneMessage(frame->SearchField().GetHandle(), pw::WM_CHAR, 'p', 0);
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 1); // speed
    // A wide character comes a byte at a time: the filter takes it once whole.
    const std::string wide = Sjis("漢");
    ui::SendPaneMessage(field, pw::WM_CHAR, std::uint8_t(wide[0]), 0);
    EXPECT_EQ(doc.GetFilterText(), "sp");
    ui::SendPaneMessage(field, pw::WM_CHAR, std::uint8_t(wide[1]), 0);
    EXPECT_EQ(doc.GetFilterText(), "sp" + wide);
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 0);
    ui::SendPaneMessage(field, pw::WM_CHAR, 8, 0);
    EXPECT_EQ(doc.GetFilterText(), "sp");
    ui::SendPaneMessage(frame->SearchField().GetHandle(), pw::WM_CHAR, 8, 0);
    ui::SendPaneMessage(frame->SearchField().GetHandle(), pw::WM_CHAR, 8, 0);
    ui::SendPaneMessage(frame->SearchField().GetHandle(), pw::WM_CHAR, 8, 0);
    EXPECT_EQ(frame->SearchField().GetText(), "");
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 9);
    // The field sits in the strip right of the tabs.
    pw::Rect rect;
    ASSERT_TRUE(ui::GetPaneRect(frame->SearchField().GetHandle(), rect));
    EXPECT_EQ(rect.left, frame->Tabs().GetRowWidth() + 2);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.Height(), 17);
}

TEST_F(VarWindows, TheSearchDialogMarksFoundRowsAndKeepsItsHistory)
{
    platform::registry::WriteString(kMainKey, "Search00", "spe");
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider provider(dialogs);
    testsupport::MessageCapture boxes;
    std::vector<int> marks;
    std::string first;
    dialogs.script = [&](ui::CDialogWindow& window, const testsupport::ScriptedDialogs::Send& send) {
        first = window.GetItemText(dpvariable::CSearchDlg::kCombo);
        window.SetItemText(dpvariable::CSearchDlg::kCombo, "s");
        send(dpvariable::CSearchDlg::kUp); // no mark: from the last row up
        marks.push_back(Pane(CVarWnd::kGlobals).GetMarkedRow());
        Pane(CVarWnd::kGlobals).SetMarkedRow(-1);
        send(dpvariable::CSearchDlg::kDown); // no mark: from row 0 down
        marks.push_back(Pane(CVarWnd::kGlobals).GetMarkedRow());
        Pane(CVarWnd::kGlobals).SetMarkedRow(8);
        send(dpvariable::CSearchDlg::kDown); // from the last row: nothing more
        marks.push_back(Pane(CVarWnd::kGlobals).GetMarkedRow());
        send(dpvariable::CSearchDlg::kCancel);
    };
    frame->Tabs().Select(0);
    Command(dpvariable::kCmdSearch);
    EXPECT_EQ(frame->Tabs().GetActive(), 1);
    EXPECT_EQ(first, "spe");
    EXPECT_EQ(marks, (std::vector<int>{8, 0, 8}));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "検索終了しました");
    // The found text went first; the older "spe" begins with it and left.
    platform::registry::Value value;
    ASSERT_TRUE(platform::registry::ReadValue(kMainKey, "Search00", value));
    EXPECT_EQ(std::string(value.bytes.begin(), value.bytes.end()).c_str(), std::string("s"));
}

// [frame] The frame's commands, the group boxes, the defaults, the hot row.

TEST_F(VarWindows, FrameCommands)
{
    // Pause and resume swap the buttons; the menu items stay as they are.
    debuggerkit::CToolBarWnd& bar = frame->ToolBar();
    EXPECT_FALSE(bar.IsButtonEnabled(dpvariable::kCmdResume));
    EXPECT_TRUE(bar.IsButtonEnabled(dpvariable::kCmdPause));
    Command(dpvariable::kCmdPause);
    EXPECT_TRUE(bar.IsButtonEnabled(dpvariable::kCmdResume));
    EXPECT_FALSE(bar.IsButtonEnabled(dpvariable::kCmdPause));
    Command(dpvariable::kCmdResume);
    EXPECT_FALSE(bar.IsButtonEnabled(dpvariable::kCmdResume));
    EXPECT_TRUE(bar.IsButtonEnabled(dpvariable::kCmdPause));
    // A click on a disabled button does nothing.
    const pw::Rect resume = bar.GetItemRect(0);
    const std::intptr_t at = pw::MakeLong(std::uint32_t(resume.left + 4), std::uint32_t(resume.top + 4));
    ui::SendPaneMessage(bar.GetHandle(), pw::WM_LBUTTONDOWN, pw::MK_LBUTTON, at);
    ui::SendPaneMessage(bar.GetHandle(), pw::WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(bar.IsButtonEnabled(dpvariable::kCmdPause));

    // Font sizes: the radio check follows and the size is written under the second key.
    Command(dpvariable::kCmdFontSmall);
    EXPECT_EQ(frame->GetFontSize(), 12);
    EXPECT_EQ(Stored(kFontKey, "FontSize"), 12u);
    EXPECT_FALSE(Stored(kMainKey, "FontSize"));
    std::uint32_t flags = 0;
    ASSERT_TRUE(ui::GetItemFlags(frame->Menu(), dpvariable::kCmdFontSmall, flags));
    EXPECT_TRUE(flags & ui::kMenuChecked);
    ASSERT_TRUE(ui::GetItemFlags(frame->Menu(), dpvariable::kCmdFontMedium, flags));
    EXPECT_FALSE(flags & ui::kMenuChecked);

    // The type column of the globals.
    frame->Tabs().Select(0);
    EXPECT_TRUE(Pane(CVarWnd::kGlobals).TypeNamesShown());
    Command(dpvariable::kCmdTypeNames);
    EXPECT_EQ(frame->Tabs().GetActive(), 1);
    EXPECT_FALSE(Pane(CVarWnd::kGlobals).TypeNamesShown());

    // The page check's box.
    testsupport::MessageCapture boxes;
    Command(dpvariable::kCmdCheckPages);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "エラーは見つかりませんでした");
}

TEST_F(VarWindows, GroupBoxesHideTheirGlobalsAndAreKept)
{
    int menu = -1;
    for (int i = 0; i < doc.GetGroupCount(); ++i)
        if (doc.GetGroupName(i) == "Menu")
            menu = i;
    ASSERT_GE(menu, 0);
    frame->Tabs().Select(0);
    // A click on the group's box.
    const std::intptr_t at = pw::MakeLong(std::uint32_t(150 * menu + 5), 5);
    ui::SendPaneMessage(frame->CheckBoxes().GetHandle(), pw::WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(doc.IsGroupShown(menu));
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 7);
    EXPECT_EQ(frame->Tabs().GetActive(), 1);
    ui::SendPaneMessage(frame->CheckBoxes().GetHandle(), pw::WM_LBUTTONUP, 0, pw::MakeLong(2000, 5));
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 7) << "past the last box";
    Click(CVarWnd::kGlobals, 6); // list, with score and speed hidden
    // Closed from the menu: the flags, the tab width and the placement are
    // written; the restored place of the window closed maximised.
    ASSERT_TRUE(pw::SetWindowPosition(frame->GetWindow(), 30, 40));
    pw::Show(frame->GetWindow(), pw::ShowCommand::Maximize);
    Command(dpvariable::kCmdClose);
    EXPECT_FALSE(frame->Exists());
    EXPECT_EQ(Stored(kMainKey, "Menu"), 0u);
    EXPECT_EQ(Stored(kMainKey, "Game"), 1u);
    EXPECT_EQ(Stored(kMainKey, "TabWndWidth"), 600u);
    EXPECT_EQ(Stored(kMainKey, "WindowX"), 30u);
    EXPECT_EQ(Stored(kMainKey, "WindowY"), 40u);
    EXPECT_EQ(Stored(kMainKey, "WindowWidth"), 640u);
    EXPECT_EQ(Stored(kMainKey, "WindowHeight"), 400u);

    // Opened again with the flags read back; the detail path stays with the panes.
    doc.SetGroupShown(menu, true);
    ASSERT_TRUE(frame->Open());
    EXPECT_FALSE(doc.IsGroupShown(menu));
    EXPECT_EQ(Pane(CVarWnd::kDetail).GetPathText(), "list");
    int cw = 0, ch = 0;
    ASSERT_TRUE(pw::GetClientSize(frame->GetWindow(), cw, ch));
    EXPECT_EQ(cw, 640);
    EXPECT_EQ(ch, 400);
    EXPECT_EQ(frame->SearchField().GetText(), "");

    // A minimised window that closes keeps the placement saved before.
    platform::registry::WriteDWORD(kMainKey, "WindowWidth", 500);
    pw::Show(frame->GetWindow(), pw::ShowCommand::Minimize);
    ASSERT_TRUE(pw::IsMinimized(frame->GetWindow()));
    Command(dpvariable::kCmdClose);
    EXPECT_EQ(Stored(kMainKey, "WindowWidth"), 500u);
}

TEST_F(VarWindows, WithoutTheMainKeyTheWatchOpensWithDefaults)
{
    frame.reset();
    testsupport::TempFolder fresh;
    testsupport::ScopedEnv otherStore{"XDG_CONFIG_HOME", fresh.Join("config")};
    ASSERT_FALSE(platform::registry::KeyExists(kMainKey));
    for (int i = 0; i < doc.GetGroupCount(); ++i)
        doc.SetGroupShown(i, false);
    CVarFrame other(doc);
    ASSERT_TRUE(other.Open());
    for (int i = 0; i < doc.GetGroupCount(); ++i)
        EXPECT_TRUE(doc.IsGroupShown(i)) << i;
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 9);
    int cw = 0, ch = 0;
    ASSERT_TRUE(pw::GetClientSize(other.GetWindow(), cw, ch));
    EXPECT_EQ(cw, 1024);
    EXPECT_EQ(ch, 768);
    EXPECT_EQ(other.GetFontSize(), 16);
}

TEST_F(VarWindows, TheHotRowFollowsTheMouseUntilTheFocusGoes)
{
    frame->Tabs().Select(1);
    CVarWnd& globals = Pane(CVarWnd::kGlobals);
    ui::SendPaneMessage(globals.GetHandle(), pw::WM_MOUSEMOVE, 0, RowPoint(4));
    EXPECT_EQ(globals.GetHotRow(), 4);
    ui::SendPaneMessage(globals.GetHandle(), pw::WM_MOUSEMOVE, 0, RowPoint(30));
    EXPECT_EQ(globals.GetHotRow(), -1) << "below the list";
    ui::SendPaneMessage(globals.GetHandle(), pw::WM_MOUSEMOVE, 0, RowPoint(2));
    ui::SendPaneMessage(globals.GetHandle(), pw::WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(globals.GetHotRow(), -1);
}

// [plugin] The plug-in's window, opened once and closed, and without a group file.

TEST_F(VarWindows, ThePluginOpensItsWindowOnceAndClosesIt)
{
    frame.reset();
    // A main system with the machine and a code name beside the group file.
    testsupport::FakeMainSystem system{{guids::IKelp0Ini}};
    system.codeName = folder.Join("Game.jab");
    system.Provide(guids::IVM, static_cast<IVM*>(m.vm));
    CreateMainSystemRegistry();
    RegisterMainSystemObject(&system);
    ASSERT_TRUE(kDPVariableComponent.create({}));
    dpvariable::CApp* app = GetDPVariable();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->Init());
    EXPECT_EQ(app->GetGroupFilePath(), folder.Join("Game.DebugV"));
    EXPECT_TRUE(app->Open());
    ASSERT_TRUE(app->Frame().Exists());
    const pw::Handle window = app->Frame().GetWindow();
    EXPECT_TRUE(app->Open()) << "open already: brought forward";
    EXPECT_EQ(app->Frame().GetWindow(), window);
    EXPECT_TRUE(app->Close());
    EXPECT_FALSE(app->Frame().Exists());
    EXPECT_TRUE(app->Open()) << "made again";
    // The plug-in goes with its window open.
    kDPVariableComponent.release();
    ReleaseMainSystemRegistry();
}

TEST_F(VarWindows, APluginWithoutItsGroupFileOpensNothing)
{
    auto* app = new dpvariable::CApp;
    EXPECT_FALSE(app->Open()); // no group file named
    EXPECT_FALSE(app->Frame().Exists());
    EXPECT_TRUE(app->Close());
    app->Release();
}

// [picture] The panes as a display shows them.

// The watch as a display shows it, drawn through the UI toolkit's GL renderer:
// the globals with a row chosen and one under the mouse, the detail of the chosen row.
// gl-tests: VarWindowsPicture.*
class VarWindowsPicture : public VarWindows {};

TEST_F(VarWindowsPicture, WatchPanes)
{
    frame->Split().DragTo(330);
    frame->Tabs().Select(1);
    Click(CVarWnd::kGlobals, 8);
    Click(CVarWnd::kDetail, 0);
    ui::SendPaneMessage(Pane(CVarWnd::kGlobals).GetHandle(), pw::WM_MOUSEMOVE, 0, RowPoint(2));
    ui::SendPaneMessage(Pane(CVarWnd::kDetail).GetHandle(), pw::WM_MOUSEMOVE, 0, RowPoint(1));
    pw::SendMessage(frame->GetWindow(), pw::WM_TIMER, CVarFrame::kTimerId, 0);
    ui::PaintDevWindow(frame->GetWindow());
    testsupport::Picture picture;
    ASSERT_TRUE(ui::DrawDevWindowOffscreen(frame->GetWindow(), picture.pixels, picture.width, picture.height));
    testsupport::ExpectGoldenPicture(picture, "tests/devtools/golden", "variable_watch_panes.png", 8);
}

// [display] The value editor on a real X display.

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
