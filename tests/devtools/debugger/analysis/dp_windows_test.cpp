// The debugger's window over a real script machine: the plug-in opens it,
// the frame routes its commands to the stepping machine and greys them as
// the machine's state says, the source view marks the current line and takes
// the caret, the panes list files, call stack and breakpoints, and closing
// the window lets a held script run on.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/vm.h"
#include "base/mainsystem/main_system_registry.h"
#include "devtools/debugger/analysis/dp_analysis.h"
#include "devtools/debugger/analysis/balloon_help.h"
#include "devtools/debugger/analysis/dp_frame.h"
#include "devtools/debugger/analysis/row_pane.h"
#include "devtools/debugger/analysis/source_view.h"
#include "devtools/debugger/analysis/value_text.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/ui/menu.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "services/libraries/file_browser.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/golden_picture.h"
#include "tests/support/message_capture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_support.h"
#include "vm/debug/vm_set_trace_callback.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;
namespace ui = platform::ui;
namespace cmd = commands;
using platform::text::Sjis;

// Lines from 0 of the source the debug information holds ("key 5" first).
const std::string kProgram = "main main\n"                // 1
                             "func helper int\n"          // 2
                             "  PUSH 5\n"                 // 3
                             "  RETURN\n"                 // 4
                             "end\n"                      // 5
                             "func main int\n"            // 6
                             "  local int count\n"        // 7
                             "  PUSH 1\n"                 // 8
                             "  POP\n"                    // 9
                             "  CALLFUNC helper\n"        // 10
                             "  POP\n"                    // 11
                             "\n"                         // 12
                             "  SH_LOCALASSIGN count 2\n" // 13
                             "  PUSH 3\n"                 // 14
                             "  POP\n"                    // 15
                             "spin:\n"                    // 16
                             "  JUMP spin\n"              // 17
                             "end\n";

// Fixture shared by the window tests: a script machine running kProgram, debug information for the
// same program in a temporary folder, and the plug-in started on both. SetUp stops short of
// opening the window, so each test calls Open itself and can change the files or settings first.
// The app pointer comes from GetDPAnalysis and is not owned here; it must not be used after the
// component is released.
class DebuggerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // Assembled apart from the machine's own copy, with "key 5" put in front as a line of
        // text. That extra line is why a count from 0 in the stored source gives the numbers
        // written beside kProgram: "CALLFUNC helper" is the tenth line of kProgram and index 10
        // here.
        const qinasm::AssembleOutput out = testsupport::AssembleScript("key 5\n" + kProgram);
        ASSERT_FALSE(out.debugFile.empty());
        folder.Write("Game.DebugA", out.debugFile);
        // Only the name matters: no Game.jab is written here. The debug file lies in the same
        // folder under the same base name, which is how Open comes to it.
        main.codeName = folder.Join("Game.jab");
        // The machine is provided before main is registered and before the component is created,
        // so a lookup made during creation or Init already finds the machine held in m.
        main.Provide(guids::IVM, static_cast<IVM*>(m.vm));
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main);
        ASSERT_TRUE(kDPAnalysisComponent.create({}));
        app = GetDPAnalysis();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->Init());
    }
    // Releases in the reverse order of SetUp: the component goes while the registry, the main
    // system object and the machine still exist. The queue is emptied last, so that messages left
    // by closed windows are not delivered during the next test.
    void TearDown() override
    {
        kDPAnalysisComponent.release();
        ReleaseMainSystemRegistry();
        pw::Message message;
        // The limit of 1000 ends the loop even if handling a message keeps posting new ones.
        for (int i = 0; i < 1000 && pw::PeekMessage(message); ++i)
            pw::DispatchMessage(message);
    }
    CDebuggerFrame& Frame() { return app->Frame(); }
    // Sent and not posted: the tests check menus, records and colours on the next line, so the
    // command must have been carried out when this returns.
    void Command(int id) { pw::SendMessage(Frame().GetWindow(), pw::WM_COMMAND, std::uintptr_t(id), 0); }
    // A click on a line of the source view (font size 16, gap 1).
    void ClickLine(int line)
    {
        ui::SendPaneMessage(Frame().Source().GetHandle(), pw::WM_LBUTTONUP, 0,
                            pw::MakeLong(20, std::uint32_t((line - Frame().Source().GetFirstLine()) * 17 + 5)));
    }
    // An item missing from the menu fails the expectation and then reads as not greyed, because
    // the flags stay 0.
    bool Greyed(int id)
    {
        std::uint32_t flags = 0;
        EXPECT_TRUE(ui::GetItemFlags(Frame().Menu(), std::uint32_t(id), flags));
        return (flags & ui::kMenuGrayed) != 0;
    }
    // Every command whose state follows the machine: greyed in the menu
    // exactly when disabled on the tool bar.
    void ExpectStates(bool paused)
    {
        for (int id : {cmd::kPause, cmd::kResume, cmd::kStepInstruction, cmd::kStepLine, cmd::kStepLineSkipSystem,
                       cmd::kRunToReturn, cmd::kNextLine, cmd::kNextLineSkipSystem, cmd::kToggleBreakpoint,
                       cmd::kDeleteAllBreakpoints}) {
            // Pause is the one command that works the other way round: it is enabled while the
            // script runs, and the remaining ones while it is held.
            const bool enabled = id == cmd::kPause ? !paused : paused;
            EXPECT_EQ(Greyed(id), !enabled) << id;
            if (id != cmd::kNextLineSkipSystem) { // the one without a button
                EXPECT_EQ(Frame().ToolBar().IsButtonEnabled(std::uint32_t(id)), enabled) << id;
            }
        }
        // Insert-and-run stays available in both states, so it is checked apart from the list.
        EXPECT_FALSE(Greyed(cmd::kInsertAndRun));
    }
    // Runs the machine; at every pause the next step looks and gives its command.
    void Run(std::vector<std::function<void()>> steps)
    {
        // Steps are tied to pauses and not to pump counts. A step that gives a resuming command
        // makes the next one wait for the next stop; a step that leaves the machine paused would
        // be followed by the next one at the same stop.
        std::size_t next = 0;
        int after = 0;
        m.system.onPump = [&](int pumps) {
            // The script ends in an endless jump, so a stop that does not come would hang the
            // test. Returning false ends the run instead, and the count check after it then
            // reports the steps that were not reached.
            if (pumps > 100000)
                return false;
            // After the last step the script gets 39 more pumps and the 40th ends the run. This
            // shows that it goes on without trouble after the final command, for instance after
            // the window was closed.
            if (next == steps.size())
                return ++after < 40;
            // The index moves on before the step is called, so a pump that happens inside a step
            // cannot start the same step again.
            if (app->DebugVM().IsPaused())
                steps[next++]();
            return true;
        };
        m.Run();
        EXPECT_EQ(next, steps.size());
    }
    // Takes the line as the caption shows it, counted from 1, while State().currentLine counts
    // from 0: a stop at index 10 is compared with Caption(11).
    std::string Caption(int line)
    {
        const std::string& name = app->State().files.GetSourceFileName(0);
        return FormatCaption(name, line);
    }
    static std::string FormatCaption(const std::string& name, int line)
    {
        // The text "%08X" is meant literally here. WithoutIP puts the same characters in place of
        // the eight digits, so the two strings can be compared whatever the instruction address
        // is.
        return std::string(Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun [IP = 0x")) + "%08X" + ", File = \"" + name +
            "\"(0), Line = " + std::to_string(line) + "]";
    }

    // Declaration order matters: config takes its path from tmp, so tmp has to be made first and
    // destroyed after it. Pointing the user's configuration folder there keeps window sizes and
    // fonts stored by one test out of the next.
    testsupport::TempFolder tmp;
    testsupport::ScopedEnv config{"XDG_CONFIG_HOME", tmp.Join("config")};
    testsupport::ScriptMachine m{kProgram, testsupport::WithSystem(5)};
    testsupport::TempFolder folder;
    testsupport::FakeMainSystem main{{guids::IKelp0Ini}};
    CApp* app = nullptr;
};

// The caption without its IP, which moves with every instruction.
std::string WithoutIP(const std::string& caption)
{
    // Keeps everything up to and including "0x", drops the eight digits after it and copies the
    // rest: "0x0000001A, File" becomes "0x%08X, File". A text without "0x" comes back unchanged;
    // one that has it must have at least eight characters following.
    const std::size_t at = caption.find("0x");
    return at == std::string::npos ? caption : caption.substr(0, at + 2) + "%08X" + caption.substr(at + 10);
}

// Follows one window through its life: the layout after the first Open, the function tree, a
// second Open on the living window, Close, and an Open that makes it anew.
TEST_F(DebuggerWindow, OpenMakesTheFrameOnceAndCloseTakesItAway)
{
    EXPECT_EQ(std::string(app->GetMenuCaption()), std::string(Sjis("ﾃﾞﾊﾞｯｶﾞ(&D)")));
    ASSERT_TRUE(app->Open());
    ASSERT_TRUE(Frame().Exists());
    EXPECT_TRUE(Frame().IsTopLevel());
    int cw = 0, ch = 0;
    // No size has been stored in the fresh settings folder, so these are the default client
    // measures.
    ASSERT_TRUE(pw::GetClientSize(Frame().GetWindow(), cw, ch));
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    ASSERT_EQ(Frame().Tabs().GetTabCount(), 4);
    EXPECT_EQ(Frame().Tabs().GetActive(), 0);
    EXPECT_EQ(Frame().Tabs().GetTabWindow(0), Frame().FileList().GetHandle());
    EXPECT_EQ(Frame().Tabs().GetTabWindow(3), Frame().CallStack().GetHandle());
    // The splits are nested: the outer one holds the inner one on its right, and the inner one has
    // the source view on the left and the breakpoint list on the right.
    EXPECT_EQ(Frame().OuterSplit().GetRight(), Frame().InnerSplit().GetHandle());
    EXPECT_EQ(Frame().InnerSplit().GetLeft(), Frame().Source().GetHandle());
    EXPECT_EQ(Frame().InnerSplit().GetRight(), Frame().BreakpointPane().GetHandle());
    EXPECT_EQ(Frame().Status().GetPartCount(), 2);
    ExpectStates(false);
    EXPECT_TRUE(app->Stepper().IsOpen()) << "the trace test is installed";
    // The function tree lists the script's functions; activating one shows its line.
    debuggerkit::CTreeView& tree = Frame().FunctionTree();
    std::vector<std::string> labels;
    // Item 0 stands for the root here, so its children are the top-level entries. The single
    // source lies in no folder, which is why both functions appear directly at this level.
    for (debuggerkit::TreeItem item : tree.GetChildren(0))
        labels.push_back(tree.GetItemText(item));
    EXPECT_EQ(labels, (std::vector<std::string>{"helper()", "main()"}));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(tree.GetImageCount(), kWorkspaceImageCount);
    EXPECT_EQ(Frame().MethodTree().GetImageCount(), kWorkspaceImageCount);
    EXPECT_EQ(tree.GetItemImage(tree.GetChildren(0)[0]), 6) << "a function's picture";
    tree.SelectItem(tree.GetChildren(0)[0]);
    const SWorkspaceItem* record = Frame().WorkSpace().Record(tree, tree.GetSelection());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Frame().WorkSpace().FileOf(*record), 0) << record->path;
    EXPECT_TRUE(Frame().WorkSpace().OnItemActivate(tree.GetHandle(), 0, 0));
    EXPECT_EQ(Frame().Source().LineColour(2), CSourceView::kSelectedColour);

    // Comparing the handle tells a window brought forward from one that was closed and made again,
    // which Exists alone could not.
    const pw::Handle window = Frame().GetWindow();
    EXPECT_TRUE(app->Open()) << "open already: brought forward";
    EXPECT_EQ(Frame().GetWindow(), window);
    EXPECT_TRUE(app->Close());
    EXPECT_FALSE(Frame().Exists());
    EXPECT_FALSE(app->Stepper().IsOpen());
    EXPECT_TRUE(app->Open()) << "made again";
    EXPECT_TRUE(Frame().Exists());
}

// The inner split's panes open at their own widths (source view 600,
// breakpoint list 200) where the frame has room, and share it in that
// proportion where not: the breakpoint list is never left a sliver.
TEST_F(DebuggerWindow, ThePanesOpenWideEnoughToReadARow)
{
    const std::string key = "HKEY_CURRENT_USER\\Software\\Marrowind\\Kelp2IDE\\DPAnalysis";
    // In both cases the tabs take 160 and 4 more lie outside the three panes. At 800 that leaves
    // 636 for the two inner panes, less than the 800 they ask for, so they share it 3 to 1: 477
    // and 159. At 1400 there are 1236, so the source view gets its full 600 and the list takes the
    // remaining 636.
    struct {
        int frameWidth, source, breakpoints;
    } cases[] = {{800, 477, 159}, {1400, 600, 636}};
    for (const auto& c : cases) {
        // Written before each Open, since the width is read while the frame is made. It must also
        // come after the previous Close, which stores the placement of the window just closed and
        // would otherwise overwrite it.
        platform::registry::WriteDWORD(key, "WindowWidth", std::uint32_t(c.frameWidth));
        ASSERT_TRUE(app->Open());
        pw::Rect source, breakpoints, tabs;
        ASSERT_TRUE(ui::GetPaneRect(Frame().Source().GetHandle(), source));
        ASSERT_TRUE(ui::GetPaneRect(Frame().BreakpointPane().GetHandle(), breakpoints));
        ASSERT_TRUE(ui::GetPaneRect(Frame().Tabs().GetHandle(), tabs));
        EXPECT_EQ(tabs.Width(), 160) << c.frameWidth;
        EXPECT_EQ(source.Width(), c.source) << c.frameWidth;
        EXPECT_EQ(breakpoints.Width(), c.breakpoints) << c.frameWidth;
        EXPECT_TRUE(app->Close());
    }
}

// Tells closing the window from closing the plug-in. The window's own close command leaves the
// debugger's trace callback in the machine, while app->Close puts the dummy back, after which the
// component can be released and the machine still run.
TEST_F(DebuggerWindow, ClosingThePluginGivesTheMachineItsOwnTraceCallback)
{
    auto* hook = static_cast<kelp3vm::CVMSetTraceCallBack*>(m.vm->QueryInterface(&guids::IVMSetTraceCallback));
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(hook->IsDummy());
    ASSERT_TRUE(app->Open());
    EXPECT_FALSE(hook->IsDummy());
    Command(cmd::kClose);
    EXPECT_FALSE(hook->IsDummy()) << "the window's own close keeps it; it stops nothing";
    ASSERT_TRUE(app->Open());
    EXPECT_TRUE(app->Close());
    EXPECT_TRUE(hook->IsDummy());
    // TearDown releases the component a second time, so release has to bear being called twice.
    kDPAnalysisComponent.release();
    m.RunSteps(100); // nothing calls into the debugger that went
}

TEST_F(DebuggerWindow, WithoutItsDebugInformationNothingOpens)
{
    // Init has already succeeded with the file in place, so the failure below shows that Open
    // itself reads the debug information.
    std::remove(folder.Join("Game.DebugA").c_str());
    EXPECT_FALSE(app->Open());
    EXPECT_FALSE(Frame().Exists());
    EXPECT_FALSE(app->Stepper().IsOpen()) << "no window: no trace stops the script";
}

// Goes through five places in the script: held at the start, stopped at the breakpoint on 10,
// inside helper at 3, and back in main at 11, where closing the window releases the script. Each
// step of Run checks one stop and gives the command that leads to the next.
TEST_F(DebuggerWindow, ABreakpointSetAtTheCaretStopsTheScriptAndTheViewsFollow)
{
    ASSERT_TRUE(app->Open());
    ASSERT_EQ(app->State().files.Count(), 1);
    ClickLine(10);
    EXPECT_FALSE(Frame().Source().CaretLine()) << "running: a click places no caret";
    // Given before the machine has run at all, so the first step meets a held script and can place
    // the caret, which a click does only while paused.
    Command(cmd::kPause);
    ExpectStates(true);
    Run({
        [&] {
            ClickLine(10);
            EXPECT_EQ(Frame().Source().CaretLine(), 10);
            // The status bar counts lines from 1, hence 11 for index 10.
            EXPECT_EQ(Frame().Status().GetText(1), std::string(Sjis("11行")));
            Command(cmd::kToggleBreakpoint);
            ASSERT_EQ(app->Breakpoints().Records().size(), 1u);
            EXPECT_EQ(app->Breakpoints().Records()[0].line, 10);
            EXPECT_EQ(Frame().Source().LineColour(10), CSourceView::kBreakColour);
            // The list's scroll ranges follow its records: one row, as wide as its text.
            ui::ScrollInfo rows, columns;
            ASSERT_TRUE(ui::GetPaneScrollInfo(Frame().BreakpointPane().GetHandle(), pw::SB_VERT, rows));
            ASSERT_TRUE(ui::GetPaneScrollInfo(Frame().BreakpointPane().GetHandle(), pw::SB_HORZ, columns));
            // A scroll range ends at the last index and not at the count: one row gives 0, and a
            // text of n characters gives n - 1.
            EXPECT_EQ(rows.max, 0);
            EXPECT_EQ(columns.max, int(app->Breakpoints().Records()[0].text.size()) - 1);
            Command(cmd::kResume);
            ExpectStates(false);
        },
        [&] {
            // Stopped before the call: caption, current line (over the breakpoint's colour), states.
            EXPECT_EQ(WithoutIP(app->Stepper().Caption()), Caption(11));
            // The stop comes before the line is carried out, so helper has not been entered yet
            // and the line step below is what goes into it.
            EXPECT_EQ(app->State().currentLine, 10);
            EXPECT_EQ(Frame().Source().LineColour(10), CSourceView::kCurrentColour);
            ExpectStates(true);
            Command(cmd::kStepLine);
            ExpectStates(false);
        },
        [&] {
            // Into the called function: the call stack's last row is the running call.
            EXPECT_EQ(app->State().currentLine, 3);
            ExpectStates(true);
            // The timer message is sent by hand, so the check does not depend on real time
            // passing.
            pw::SendMessage(Frame().GetWindow(), pw::WM_TIMER, CDebuggerFrame::kTimerId, 0);
            EXPECT_EQ(app->State().currentLine, 3) << "paused: the timer does not follow";
            const std::vector<SStackRow>& stack = Frame().Stack();
            ASSERT_EQ(int(stack.size()), app->DebugVM().GetCallDepth() - 1) << "the outermost entry is left out";
            ASSERT_GE(stack.size(), 2u);
            EXPECT_EQ(stack[stack.size() - 2].display, "main");
            EXPECT_EQ(stack.back().display, "helper");
            // A click on the row shows the function's first line as the chosen one.
            const int helperRow = int(stack.size()) - 1;
            // Rows of the call stack have the same height of 17 as source lines, so the last row
            // is hit at its top edge plus 5.
            ui::SendPaneMessage(Frame().CallStack().GetHandle(), pw::WM_LBUTTONUP, 0,
                                pw::MakeLong(10, std::uint32_t(helperRow * 17 + 5)));
            EXPECT_EQ(Frame().StackSelection(), helperRow);
            EXPECT_EQ(Frame().Source().LineColour(2), CSourceView::kSelectedColour) << "helper's line";
            Command(cmd::kRunToReturn);
        },
        [&] {
            // Running to the return ends behind the call, on the "POP" that takes helper's result,
            // and not on the call line again, where the breakpoint is.
            EXPECT_EQ(app->State().currentLine, 11);
            // Closing the window lets the held script run on.
            Command(cmd::kClose);
            EXPECT_FALSE(Frame().Exists());
            EXPECT_FALSE(app->DebugVM().IsPaused());
        },
    });
    // Checked once more after the extra pumps: the breakpoint on 10 lies behind the script, and
    // with the window gone nothing has held it again.
    EXPECT_FALSE(app->DebugVM().IsPaused());
}

// Inserting at a line that already has a breakpoint must add no second record, yet still let the
// script run to it. The second stop is then used to try the breakpoint pane and the value balloon.
TEST_F(DebuggerWindow, InsertAndRunKeepsTheBreakpointAndRunsAgain)
{
    ASSERT_TRUE(app->Open());
    Command(cmd::kPause);
    int stops = 0;
    Run({
        [&] {
            ClickLine(14);
            Command(cmd::kToggleBreakpoint);
            ClickLine(9);
            Command(cmd::kToggleBreakpoint);
            Command(cmd::kResume);
        },
        [&] {
            ++stops;
            EXPECT_EQ(app->State().currentLine, 9);
            ClickLine(14);
            Command(cmd::kInsertAndRun);
            ExpectStates(false);
        },
        [&] {
            ++stops;
            EXPECT_EQ(app->State().currentLine, 14);
            EXPECT_EQ(app->Breakpoints().Records().size(), 2u) << "the existing one is kept";
            // The breakpoint pane: a click while paused selects the row and shows its line; 40060 disables it.
            ui::SendPaneMessage(Frame().BreakpointPane().GetHandle(), pw::WM_LBUTTONUP, 0, pw::MakeLong(10, 20));
            EXPECT_EQ(app->Breakpoints().Selection(), 1);
            EXPECT_EQ(Frame().Source().LineColour(9), CSourceView::kSelectedColour);
            Command(cmd::kToggleBreakpointEnabled);
            EXPECT_FALSE(app->Breakpoints().Records()[1].enabled);
            EXPECT_EQ(Frame().Source().LineColour(14), CSourceView::kCurrentColour);
            // The mouse on "count" of line 13 (columns 17 to 22) shows its value; off it, nothing.
            CSourceView& source = Frame().Source();
            ui::SendPaneMessage(source.GetHandle(), pw::WM_MOUSEMOVE, 0, pw::MakeLong(150, 13 * 17 + 3));
            ASSERT_TRUE(source.Balloon().Exists());
            EXPECT_EQ(source.Balloon().Text(), std::string(Sjis("ﾛｰｶﾙ ")) + "int count = 2");
            EXPECT_EQ(source.Balloon().ColourIndex(), 2);
            pw::Rect rect;
            ASSERT_TRUE(ui::GetPaneRect(source.Balloon().GetHandle(), rect));
            EXPECT_EQ(rect.Height(), 12 + 4);
            // Moves left on the same line, away from the word; the balloon must go and not keep
            // the old value.
            ui::SendPaneMessage(source.GetHandle(), pw::WM_MOUSEMOVE, 0, pw::MakeLong(100, 13 * 17 + 3));
            EXPECT_FALSE(source.Balloon().Exists());
            // A local of a function not on the stack reads "?".
            SVarSource away = *source.VarSourceAt(150, 13 * 17 + 3);
            away.function = 99;
            EXPECT_EQ(VarSourceValueText(away, app->DebugVM()), std::string(Sjis("ﾛｰｶﾙ ")) + "int count = ?");
            Command(cmd::kResume);
        },
    });
    EXPECT_EQ(stops, 2);
}

// Runs the export twice through the folder chooser, first cancelled and then with a refused and an
// accepted entry. A cancelled choice is reported with the same message as a failed export.
TEST_F(DebuggerWindow, SourceExportAsksForAFolderAndSaysHowItWent)
{
    ASSERT_TRUE(app->Open());
    testsupport::MessageCapture boxes;
    testsupport::TempFolder out;
    std::string chooserCaption;
    // The dialog script captures this flag by reference, so changing it between the two commands
    // chooses the other course without a new script.
    bool cancel = true;
    testsupport::ScriptedDialogs dialogs;
    dialogs.script = [&](ui::CDialogWindow& dialog, const testsupport::ScriptedDialogs::Send& send) {
        chooserCaption = dialog.Caption();
        const auto status = [&] { return dialog.GetItemText(filedialog::CFileBrowser::kStatusText); };
        EXPECT_EQ(status(), Sjis("初期化しました"));
        if (cancel) {
            send(ui::kCancelCommand);
            return;
        }
        send(filedialog::CFileBrowser::kUpButton);
        EXPECT_EQ(status(), Sjis("選択が変更されました"));
        // The entry names a folder that does not exist. The chooser must refuse it and stay open,
        // so that the second entry can be given in the same dialog.
        dialog.SetItemText(filedialog::CFileBrowser::kNameEdit, out.Join("src"));
        send(ui::kOkCommand); // not a folder yet: stays open
        EXPECT_FALSE(dialog.Ended());
        EXPECT_EQ(status(), Sjis("不正な入力です"));
        dialog.SetItemText(filedialog::CFileBrowser::kNameEdit, out.Join(""));
        send(ui::kOkCommand);
    };
    testsupport::ScopedDialogProvider provider(dialogs);
    Command(cmd::kExportSource);
    EXPECT_EQ(chooserCaption, std::string(Sjis("フォルダの参照")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "ソースコードの出力に失敗しました");
    cancel = false;
    Command(cmd::kExportSource);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], "ソースコードを出力しました");
    const std::string name = app->State().files.GetSourceFileName(0);
    // The exported text begins with "key 5" because it comes from the debug information and not
    // from the program the machine was built with.
    EXPECT_EQ(testsupport::ReadWholeFile(out.Join(name)), "key 5\n" + kProgram);
}

// The source view as a display shows it, drawn through the UI toolkit's GL
// renderer: the current line, two breakpoints, the underlined words and the
// value balloon of the word under the mouse.
// gl-tests: DebuggerWindowPicture.*
class DebuggerWindowPicture : public DebuggerWindow {};

TEST_F(DebuggerWindowPicture, SourceView)
{
    ASSERT_TRUE(app->Open());
    Command(cmd::kPause);
    Run({
        [&] {
            ClickLine(9);
            Command(cmd::kToggleBreakpoint);
            Command(cmd::kResume);
        },
        [&] {
            // Stopped at 9; the next-line step stops at 10; a breakpoint at 13, the mouse on "count".
            Command(cmd::kNextLine);
        },
        [&] {
            ClickLine(13);
            Command(cmd::kToggleBreakpoint);
            // Moves the caret away from 13, so that the new breakpoint's row is drawn without it.
            ClickLine(15);
            ui::SendPaneMessage(Frame().Source().GetHandle(), pw::WM_MOUSEMOVE, 0, pw::MakeLong(150, 13 * 17 + 3));
            ui::PaintDevWindow(Frame().GetWindow());
            testsupport::Picture picture;
            ASSERT_TRUE(ui::DrawDevWindowOffscreen(Frame().GetWindow(), picture.pixels, picture.width, picture.height));
            testsupport::ExpectGoldenPicture(picture, "tests/devtools/golden", "debugger_source_view.png", 8);
            // The breakpoint on 13 lies ahead and can hold the script again. Run ends all the
            // same, because after the last step it counts pumps whether the machine is paused or
            // not.
            Command(cmd::kResume);
        },
    });
}

TEST_F(DebuggerWindow, FontCommandsResizeThePanesAndAreKept)
{
    ASSERT_TRUE(app->Open());
    EXPECT_EQ(Frame().GetFontSize(), 16);
    struct {
        // The medium size comes last because the window opens with it; in this order each command
        // makes a real change.
        int command, size;
    } cases[] = {{cmd::kFontLarge, 20}, {cmd::kFontSmall, 12}, {cmd::kFontMedium, 16}};
    for (const auto& c : cases) {
        Command(c.command);
        EXPECT_EQ(Frame().GetFontSize(), c.size);
        EXPECT_EQ(Frame().Source().GetMetrics().lineHeight, c.size);
        // The three items behave as one choice: exactly the command just given is checked, and the
        // earlier mark must be gone.
        for (int id : {cmd::kFontLarge, cmd::kFontMedium, cmd::kFontSmall}) {
            std::uint32_t flags = 0;
            ASSERT_TRUE(ui::GetItemFlags(Frame().Menu(), std::uint32_t(id), flags));
            EXPECT_EQ((flags & ui::kMenuChecked) != 0, id == c.command) << c.command << " " << id;
        }
    }
    // Leaves a size other than the default 16, so that finding 20 after reopening proves it was
    // stored.
    Command(cmd::kFontLarge);
    ASSERT_TRUE(pw::SetClientSize(Frame().GetWindow(), 700, 500));
    ASSERT_TRUE(pw::SetWindowPosition(Frame().GetWindow(), 30, 40));
    // Maximized after size and place were set. The close has to store the 700 by 500 at 30, 40
    // from before, and not the maximized measures.
    pw::Show(Frame().GetWindow(), pw::ShowCommand::Maximize); // its restored place is kept
    EXPECT_TRUE(app->Close());
    ASSERT_TRUE(app->Open());
    EXPECT_EQ(Frame().GetFontSize(), 20) << "read back from the settings";
    int cw = 0, ch = 0;
    ASSERT_TRUE(pw::GetClientSize(Frame().GetWindow(), cw, ch));
    EXPECT_EQ(cw, 700) << "the placement stored at the close";
    EXPECT_EQ(ch, 500);
    pw::Rect rect;
    ASSERT_TRUE(pw::GetWindowRect(Frame().GetWindow(), rect));
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
}

// Each "@" becomes "::", and a digit after it decides what follows: 0 repeats the text written so
// far, 1 puts "~" before it and 2 puts "!". For "Foo@Bar@1" that text is already "Foo::Bar", hence
// the doubled name. The copy ends there, so "@rest" after "CFoo@0" is dropped.
TEST(StackDisplayName, CopiesTheTextWrittenForConstructorsAndDestructors)
{
    struct {
        const char* name;
        const char* shown;
    } cases[] = {{"main", "main"},
                 {"CFoo@0", "CFoo::CFoo"},
                 {"CFoo@1", "CFoo::~CFoo"},
                 {"CFoo@2", "CFoo::!CFoo"},
                 {"CFoo@Draw", "CFoo::Draw"},
                 {"Foo@Bar@1", "Foo::Bar::~Foo::Bar"},
                 {"CFoo@0@rest", "CFoo::CFoo"},
                 {"end@", "end::"}};
    for (const auto& c : cases)
        EXPECT_EQ(StackDisplayName(c.name), c.shown) << c.name;
    // A two-byte character whose second byte is "@" is copied whole.
    const std::string wide = std::string("\x81\x40") + "@0";
    EXPECT_EQ(StackDisplayName(wide), std::string("\x81\x40::\x81\x40"));
}

// Headings carry -1 in place of a file index, and going back to the top folder gives an empty one.
// Because of them a row's position differs from its file: "c.txt" is row 3 but file 2, so callers
// have to use the row's file field.
TEST(FileList, AHeadingWhereverTheFolderChanges)
{
    CSourceFileTable files;
    files.SetSourceFileCount(4);
    const char* names[] = {"a.txt", "sub\\b.txt", "sub\\c.txt", "d.txt"};
    for (int i = 0; i < 4; ++i)
        files.SetSourceFileName(i, names[i]);
    const std::vector<SFileRow> rows = FileListRows(files);
    const std::vector<std::pair<std::string, int>> expected = {{"a.txt", 0}, {"sub\\", -1}, {"b.txt", 1},
                                                               {"c.txt", 2}, {"", -1},      {"d.txt", 3}};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text, expected[i].first) << i;
        EXPECT_EQ(rows[i].file, expected[i].second) << i;
    }
}

TEST(SourceComments, AreasOfTheSplitText)
{
    using Areas = std::vector<std::pair<std::size_t, std::size_t>>;
    struct {
        std::string split;
        Areas areas;
    } cases[] = {
        {std::string("a // c\0b\0", 9), {{2, 7}}},
        {std::string("/* x\0 y */z\0", 12), {{0, 10}}},
        // Unclosed: neither it nor the later line comment counts.
        {std::string("a\0/* x\0// y\0", 13), {}},
        // Quotes are not strings.
        {std::string("\"//\"\0", 5), {{1, 5}}},
        // A two-byte character whose second byte is "/" starts nothing.
        {std::string("\x81/* \0", 5), {}},
        // A lead byte last takes no pair past the end.
        {std::string("/*\x81", 3), {}},
        {std::string("x\x81", 2), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindCommentAreas(c.split), c.areas) << testing::PrintToString(c.split);
}

TEST(PopupValueText, ConstantsTypesAndKindsWithoutAMachine)
{
    // Not attached to any machine, so globals, locals and members cannot be read and show "?".
    // Int, float and string constants carry their value in the source record itself and need no
    // machine.
    CDebugVM none;
    auto source = [](int kind, int type, const char* name) {
        SVarSource s;
        s.kind = kind;
        s.type = type;
        s.name = name;
        return s;
    };
    SVarSource i = source(SVarSource::kConstant, 10, "N");
    i.intConstant = -7;
    SVarSource f = source(SVarSource::kConstant, 11, "F");
    f.floatConstant = 1.5f;
    SVarSource t = source(SVarSource::kConstant, 12, "T");
    t.stringConstant = "hi";
    SVarSource st = source(SVarSource::kGlobal, 13, "p");
    st.typeName = "Pos";
    struct {
        SVarSource source;
        std::string text;
    } cases[] = {
        {i, "const int N = -7"},
        {f, "const float F = 1.500000"},
        {t, "const string T = \"hi\""},
        {source(SVarSource::kConstant, 47, "B"), "const bool B = ?"},
        {source(SVarSource::kGlobal, 47, "on"), std::string(Sjis("ｸﾞﾛｰﾊﾞﾙ ")) + "bool on = ?"},
        {st, std::string(Sjis("ｸﾞﾛｰﾊﾞﾙ ")) + "Pos p = ?"},
        {source(SVarSource::kMember, 99, "m"), std::string(Sjis("ﾒﾝﾊﾞ ")) + "(?) m = ?"}, // no type
        {source(7, 10, "x"), "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarSourceValueText(c.source, none), c.text) << c.source.name;
    // Without a machine there are no elements to list, and only the braces remain.
    EXPECT_EQ(ArrayDump(none, 3, 14), "{\n}");
}

} // namespace
} // namespace dpanalysis

namespace dpanalysis {
namespace {

// Makes the smallest record the tree builders accept in these tests; parameters stay empty unless
// the test fills them in.
SFunctionInfo Function(const std::string& name, const std::string& file, int mark = 0)
{
    SFunctionInfo f;
    f.name = name;
    f.file = file;
    f.mark = mark;
    f.line = 1;
    return f;
}

// The images and labels of a built tree, depth first, folders' children indented.
void Flatten(const SWorkspaceNode& node, int depth, std::vector<std::string>& out)
{
    // The root itself is not written, so depth 0 is its children. The recursion goes as deep as
    // the tree, which relies on the builder's limit on nesting.
    for (const SWorkspaceNode& child : node.children) {
        out.push_back(std::string(std::size_t(depth) * 2, ' ') + std::to_string(child.image) + " " + child.label);
        Flatten(child, depth + 1, out);
    }
}

// The first path component and the file name are dropped, and what lies between becomes folders:
// "root\A\z.jaf" goes under "A". Folders come before functions, each group in byte order, and the
// two folders named "B" stay apart under their own parents.
TEST(Workspace, FunctionsByFolderSortedByKindThenBytes)
{
    SFunctionInfo withParams = Function("draw", "root\\A\\B\\draw.jaf");
    withParams.params = {{10, 0, "", "x"}, {17, 2, "Pos", "grid"}, {63, 3, "Fn", "cb"}, {99, 0, "", "odd"}};
    const std::vector<SFunctionInfo> functions = {
        Function("zeta", "root\\A\\z.jaf"),     withParams,
        Function("Alpha", "root\\A\\a.jaf"),    Function("top", "root\\top.jaf"),
        Function("bare", "bare.jaf", 1),        Function("CFoo@Draw", "root\\A\\f.jaf"),
        Function("NULL", "root\\n.jaf"),        Function("0", "root\\n.jaf"),
        Function("other", "root\\C\\B\\o.jaf"),
    };
    std::vector<std::string> labels;
    Flatten(BuildFunctionTree(functions), 0, labels);
    const std::vector<std::string> expected = {
        "5 A",         "  5 B",         "    6 draw(int x, array@Pos@2 grid, Fn cb, ??? odd)",
        "  6 Alpha()", "  6 zeta()",    "5 C",
        "  5 B",       "    6 other()", "7 #bare()",
        "6 top()"};
    EXPECT_EQ(labels, expected);
}

TEST(Workspace, StructsWithConstructorsDestructorsAndMethods)
{
    SStructInfo s{"CFoo", "root\\G\\foo.jaf", 3, {}};
    s.members = {Function("CFoo@Draw", "root\\G\\foo.jaf"), Function("CFoo@1", "root\\G\\foo.jaf"),
                 Function("CFoo@0", "root\\G\\foo.jaf"), Function("CFoo@CFooMake", "root\\G\\foo.jaf")};
    std::vector<std::string> labels;
    Flatten(BuildMethodTree({s, SStructInfo{"Bar", "bar.jaf", 1, {}}}), 0, labels);
    // Members are ordered by picture and then by name: constructor, destructor, other methods.
    // CFooMake, whose name begins with the struct's, shares picture 3 with the constructor. Bar
    // has no folder in its path, so it stands at the top level after the folder.
    const std::vector<std::string> expected = {"5 G",           "  0 CFoo",     "    3 CFoo()", "    3 CFooMake()",
                                               "    4 ~CFoo()", "    6 Draw()", "0 Bar"};
    EXPECT_EQ(labels, expected);
    // A damaged path of many folders nests no deeper than 64.
    std::string deep = "root";
    for (int i = 0; i < 100000; ++i)
        deep += "\\d";
    std::vector<std::string> nested;
    Flatten(BuildFunctionTree({Function("f", deep + "\\f.jaf")}), 0, nested);
    // 64 nested folders and the one function inside the last make 65 lines. Without the limit, a
    // path like this would drive recursive code such as Flatten 100000 calls deep.
    EXPECT_EQ(nested.size(), 65u);
    EXPECT_EQ(nested.back(), std::string(64 * 2, ' ') + "6 f()");
    EXPECT_EQ(DropFirstComponent("a\\b\\c"), "b\\c");
    EXPECT_EQ(DropFirstComponent("c.jaf"), "c.jaf");
    // The first backslash byte belongs to the character begun by 0x81, so the cut has to come at
    // the second one. A search by single bytes would cut inside the character and leave "\x.jaf".
    EXPECT_EQ(DropFirstComponent(std::string("\x81\\\\x.jaf")), "x.jaf") << "a two-byte character's second byte";
}

} // namespace
} // namespace dpanalysis
