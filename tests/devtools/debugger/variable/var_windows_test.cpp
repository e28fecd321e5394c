// The variable watch's window over a real script machine: the panes, the
// detail path, the value editor, the search field and dialog, the frame's
// commands, the group strip and what the window keeps between openings.
//
// Sections, each opened by its marker line "// [name]":
//   [panes]     the live heap's rows, the type column, the path walked by clicks
//   [editing]   the input dialog from a double click, a string longer than the buffer
//   [search]    the search field and the search dialog
//   [frame]     the frame's commands, the group boxes, the defaults, the hot row
//   [plugin]    the plug-in's window, opened once and closed, and without a group file
//   [picture]   the panes as a display shows them (on the GL renderer)
// The fixture is var_windows_fixture.h's; the value editor on a real X display is var_watch_smoke_test.cpp's.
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
using varwindowstest::kFontKey;
using varwindowstest::kMainKey;
using varwindowstest::kNames;
using varwindowstest::RowPoint;
using varwindowstest::VarWindows;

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

} // namespace
