/*
 * Drives the stepper against a fake script machine, so each trace is fed by hand as an offset and
 * a call depth and no script runs. The fixture loads debug information for two small sources,
 * attaches the machine and opens the stepper, which the machine then holds as its callback. Tests
 * give commands, feed traces and look at what changed: the machine's counts of breaks, goes and
 * steps, the breakpoint records, the shared debugger state and the recorded view calls. A step or
 * a stop depends on where the machine stood when the command came, so position is set before
 * command. The last two tests need no fixture.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devtools/debugger/analysis/stepper.h"
#include "platform/text/sjis.h"
#include "tests/support/fake_debug_vm.h"
#include "tools/debuginfo/debug_info_writer.h"

namespace dpanalysis {
namespace {

using testsupport::FakeDebugVM;
namespace cmd = commands;

// Stands in for the debugger's windows. Captions and scrolls are kept in call order, so a test can
// read the latest with back(); the other two calls are just counted.
struct RecordingViews : IDebuggerViews {
    void SetCaption(const std::string& text) override { captions.push_back(text); }
    void ShownFileChanged() override { ++fileChanges; }
    void ScrollToLine(int line) override { scrolls.push_back(line); }
    void Refresh() override { ++refreshes; }
    std::vector<std::string> captions;
    std::vector<int> scrolls;
    int fileChanges = 0;
    int refreshes = 0;
};

// main.src: lines 0, 1, 3 and 4 have code (10..20 belongs to line 1, line 2 has none);
// sub.src: lines 0 to 2, a called function.
debuginfo::DebugInfo Sources()
{
    debuginfo::DebugInfo info;
    info.maps = {{0, 10, -1, 20, 30, 40}, {100, 110, 120, 130}};
    info.files = {{"main.src", "a\nb\nc\nd\ne\nf"}, {"sub.src", "p\nq\nr\ns"}};
    info.varLists = {{}, {}};
    return info;
}

class Stepper : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the image must know the sources and the machine must be attached
        // before the stepper opens. The last check guards every other test, since traces reach the
        // stepper through that callback.
        const std::vector<unsigned char> file = debuginfo::MakeFile(1, Sources());
        ASSERT_TRUE(image.Load(file.data(), file.size(), state.files));
        ASSERT_TRUE(vm.Attach(&machine));
        ASSERT_TRUE(stepper.Open(&views));
        ASSERT_EQ(machine.callback, &stepper);
    }

    // Pauses at offset and depth, as a pause command while the machine stands there.
    void PauseAt(int offset, int depth)
    {
        // Position and depth go in first, because the pause command reads them for the view and
        // later stepping commands compare against them. The machine must be running: a pause
        // command given while paused does nothing.
        machine.ip = offset;
        machine.callDepth = depth;
        stepper.OnCommand(cmd::kPause);
    }

    // Feeds (offset, depth) traces; the index of the one that paused the machine, -1 when none did.
    int Feed(const std::vector<std::pair<int, int>>& traces)
    {
        // Feeding ends at the first pause, so traces after it are not delivered. Called on a
        // machine that is already paused, it would return 0 whatever the first trace was.
        for (std::size_t i = 0; i < traces.size(); ++i) {
            machine.Trace(traces[i].first, traces[i].second);
            if (vm.IsPaused())
                return static_cast<int>(i);
        }
        return -1;
    }

    // Goes through the toggle command, so a second call for the same line removes the breakpoint
    // again. The caret line counts within the shown file, which is why that is set as well, and it
    // stays changed afterwards.
    void SetBreakpoint(int file, int line)
    {
        state.shownFile = file;
        stepper.SetCaretLine(line);
        stepper.OnCommand(cmd::kToggleBreakpoint);
    }

    // Declared first so that it outlives the objects attached to it. The stepper takes references
    // to the four members above it, so they must stay declared before it.
    FakeDebugVM machine;
    SDebuggerState state;
    CDebugImage image;
    CDebugVM vm;
    CBreakpointList breakpoints;
    CStepper stepper{state, image, vm, breakpoints};
    RecordingViews views;
};

// Pause is enabled exactly when the listed commands are not, while insert-and-run stays enabled in
// both states. The walk goes running, paused, running, and repeats each command once to show that
// the repeat does not reach the machine.
TEST_F(Stepper, CommandStatesFollowPauseAndRun)
{
    const int paired[] = {cmd::kResume,    cmd::kStepInstruction,    cmd::kStepLine,          cmd::kStepLineSkipSystem,
                          cmd::kRunToReturn, cmd::kNextLine,        cmd::kNextLineSkipSystem, cmd::kToggleBreakpoint,
                          cmd::kDeleteAllBreakpoints};
    auto expectState = [&](bool paused) {
        EXPECT_EQ(stepper.IsCommandEnabled(cmd::kPause), !paused);
        for (int id : paired)
            EXPECT_EQ(stepper.IsCommandEnabled(id), paused) << id;
        EXPECT_TRUE(stepper.IsCommandEnabled(cmd::kInsertAndRun));
    };
    expectState(false);
    stepper.OnCommand(cmd::kPause);
    expectState(true);
    EXPECT_EQ(machine.breaks, 1);
    stepper.OnCommand(cmd::kPause); // already paused: no second break
    EXPECT_EQ(machine.breaks, 1);
    stepper.OnCommand(cmd::kResume);
    expectState(false);
    EXPECT_EQ(machine.goes, 1);
    // Already running: the machine gets no second go.
    stepper.OnCommand(cmd::kResume);
    EXPECT_EQ(machine.goes, 1);
}

TEST_F(Stepper, BreakpointsSharingAnOffsetStopOnce)
{
    SetBreakpoint(0, 1);
    SetBreakpoint(0, 2); // no code: the offset of line 1
    ASSERT_EQ(breakpoints.Records().size(), 2u);
    EXPECT_EQ(breakpoints.Records()[1].codeOffset, 10u);
    // The text counts lines from 1, so line index 2 reads as 3.
    EXPECT_EQ(breakpoints.Records()[1].text, platform::text::Sjis("○ main.src(3)"));
    EXPECT_EQ(Feed({{0, 1}, {6, 1}, {10, 1}}), 2);
    EXPECT_EQ(machine.breaks, 1);
    EXPECT_EQ(stepper.GetCommandState(), CStepper::CommandState::kPaused);
    EXPECT_EQ(state.currentLine, 1);
    // Paused, a trace at the same offset does not break again.
    machine.Trace(10, 1);
    EXPECT_EQ(machine.breaks, 1);
}

// The mark in the record's text follows the enabled flag, and the record keeps its place in the
// list. The selected row survives the toggle, so the same command enables it again without a new
// Select.
TEST_F(Stepper, DisabledBreakpointsDoNotStop)
{
    SetBreakpoint(0, 3);
    breakpoints.Select(0);
    stepper.OnCommand(cmd::kToggleBreakpointEnabled);
    EXPECT_EQ(breakpoints.Records()[0].text, platform::text::Sjis("× main.src(4)"));
    EXPECT_EQ(Feed({{20, 1}, {30, 1}}), -1);
    stepper.OnCommand(cmd::kToggleBreakpointEnabled);
    EXPECT_EQ(breakpoints.Records()[0].text, platform::text::Sjis("○ main.src(4)"));
    EXPECT_EQ(Feed({{20, 1}}), 0);
}

// Offsets 8 KiB apart share the quick test's bit; only the breakpoint's own stops.
TEST_F(Stepper, OnlyTheBreakpointsOwnOffsetStops)
{
    SetBreakpoint(0, 3);
    EXPECT_EQ(Feed({{20 + 8192, 1}, {20 - 8192 + 0x10000, 1}, {22, 1}, {20, 1}}), 3);
    EXPECT_FALSE(breakpoints.StopsAt(20 + 8192));
    EXPECT_TRUE(breakpoints.StopsAt(20));
    // The first enabled record of the offset, in list order.
    SetBreakpoint(0, 2); // line 1's offset
    SetBreakpoint(0, 1);
    breakpoints.Select(1);
    stepper.OnCommand(cmd::kToggleBreakpointEnabled);
    ASSERT_NE(breakpoints.FindBreakpoint(10), nullptr);
    EXPECT_EQ(breakpoints.FindBreakpoint(10)->line, 1);
    EXPECT_EQ(breakpoints.FindBreakpoint(22), nullptr);
}

// Covers edits that change the list and those that must leave it alone, such as a toggle without a
// caret or a delete with a selection outside the rows.
TEST_F(Stepper, BreakpointCommandsEditTheList)
{
    SetBreakpoint(0, 1);
    SetBreakpoint(1, 2);
    SetBreakpoint(0, 1); // toggled off
    ASSERT_EQ(breakpoints.Records().size(), 1u);
    EXPECT_EQ(breakpoints.Records()[0].file, 1);
    stepper.SetCaretLine(std::nullopt); // no caret: nothing
    stepper.OnCommand(cmd::kToggleBreakpoint);
    EXPECT_EQ(breakpoints.Records().size(), 1u);
    breakpoints.Select(3); // not a row: nothing
    stepper.OnCommand(cmd::kDeleteBreakpoint);
    EXPECT_EQ(breakpoints.Records().size(), 1u);
    breakpoints.Select(0);
    stepper.OnCommand(cmd::kDeleteBreakpoint);
    EXPECT_TRUE(breakpoints.Records().empty());
    // Deleting one row keeps the selected number, even when no row is left, whereas deleting all
    // resets it to -1.
    EXPECT_EQ(breakpoints.Selection(), 0);
    SetBreakpoint(0, 0);
    SetBreakpoint(0, 3);
    stepper.OnCommand(cmd::kDeleteAllBreakpoints);
    EXPECT_TRUE(breakpoints.Records().empty());
    EXPECT_EQ(breakpoints.Selection(), -1);
}

// Each stepping command given while paused at `from`, then a stream of traces.
TEST_F(Stepper, SteppingModesStopWhereTheirConditionHolds)
{
    // One stepping command: the offset and depth where it is given, the traces that follow, and
    // the index of the trace that must pause the machine.
    struct Case {
        const char* what;
        int command;
        std::pair<int, int> from;
        std::vector<std::pair<int, int>> traces;
        int stopsAt;
    };
    const Case cases[] = {
        {"line: the same line goes on", cmd::kStepLine, {0, 1}, {{4, 1}, {6, 1}, {10, 1}}, 2},
        {"line: into a called function", cmd::kStepLine, {10, 1}, {{14, 1}, {100, 2}}, 1},
        {"line: offsets of no line go on", cmd::kStepLine, {10, 1}, {{500, 1}, {40, 1}, {20, 1}}, 2},
        {"line ignoring System", cmd::kStepLineSkipSystem, {0, 1}, {{10, 1}}, 0},
        {"next line: a call does not stop", cmd::kNextLine, {10, 1}, {{100, 2}, {110, 2}, {120, 2}, {16, 1}, {20, 1}}, 4},
        {"next line: same line in another file", cmd::kNextLine, {10, 1}, {{110, 1}, {20, 1}}, 1},
        {"next line: the return stops", cmd::kNextLine, {110, 2}, {{112, 2}, {16, 1}}, 1},
        {"next line ignoring System", cmd::kNextLineSkipSystem, {10, 1}, {{100, 2}, {20, 1}}, 1},
        {"to the end of the function", cmd::kRunToReturn, {100, 2}, {{110, 2}, {100, 3}, {120, 2}, {14, 1}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PauseAt(c.from.first, c.from.second);
        // Taken after the pause above, which may itself have broken the machine, so the later
        // check counts the step's own break alone.
        const int breaks = machine.breaks;
        stepper.OnCommand(c.command);
        EXPECT_FALSE(vm.IsPaused());
        EXPECT_FALSE(machine.Held());
        EXPECT_EQ(stepper.GetCommandState(), CStepper::CommandState::kRunning);
        EXPECT_EQ(Feed(c.traces), c.stopsAt);
        EXPECT_EQ(machine.breaks, breaks + 1);
        // Once the step has stopped, the mode is back to plain running; otherwise the next resume
        // would go on stepping.
        EXPECT_EQ(stepper.GetMode(), CStepper::kModeRun);
        EXPECT_EQ(stepper.GetCommandState(), CStepper::CommandState::kPaused);
        // The next case starts with a pause command, which has no effect unless the machine runs.
        stepper.OnCommand(cmd::kResume);
    }
}

// With next-line stepping under way, the enabled breakpoint at 20 does not stop the machine inside
// the call. The step ends at 30, a new line at the starting depth.
TEST_F(Stepper, SteppingIgnoresBreakpoints)
{
    SetBreakpoint(0, 3);
    PauseAt(10, 1);
    stepper.OnCommand(cmd::kNextLine);
    EXPECT_EQ(Feed({{100, 2}, {20, 2}, {110, 2}, {30, 1}}), 3); // 20 is line 3's offset, but deeper
}

// A single step needs a paused machine and leaves it paused, unlike the line steps, which set it
// running until a trace meets their condition.
TEST_F(Stepper, StepInstructionStepsOnlyWhilePaused)
{
    stepper.OnCommand(cmd::kStepInstruction);
    EXPECT_EQ(machine.steps, 0);
    PauseAt(0, 1);
    stepper.OnCommand(cmd::kStepInstruction);
    EXPECT_EQ(machine.steps, 1);
    EXPECT_TRUE(vm.IsPaused());
    EXPECT_EQ(stepper.GetCommandState(), CStepper::CommandState::kPaused);
}

// The record already at the caret is neither doubled nor enabled: the disabled one stays as it was
// and the machine just runs on.
TEST_F(Stepper, InsertAndRunKeepsABreakpointAlreadyThere)
{
    SetBreakpoint(0, 3);
    breakpoints.Select(0);
    stepper.OnCommand(cmd::kToggleBreakpointEnabled);
    PauseAt(0, 1);
    stepper.SetCaretLine(3);
    stepper.OnCommand(cmd::kInsertAndRun);
    ASSERT_EQ(breakpoints.Records().size(), 1u);
    EXPECT_FALSE(breakpoints.Records()[0].enabled);
    EXPECT_FALSE(vm.IsPaused());
    EXPECT_EQ(machine.goes, 1);
    EXPECT_EQ(stepper.GetCommandState(), CStepper::CommandState::kRunning);

    stepper.SetCaretLine(4); // a new one, and it stops there
    stepper.OnCommand(cmd::kInsertAndRun);
    ASSERT_EQ(breakpoints.Records().size(), 2u);
    // Passes 20, whose breakpoint is still disabled, and stops at the new one at 30.
    EXPECT_EQ(Feed({{20, 1}, {30, 1}}), 1);

    // No code at or above the caret: nothing at all.
    stepper.OnCommand(cmd::kResume);
    // There are two sources, so 5 names no file and no offset can be found.
    state.shownFile = 5;
    stepper.OnCommand(cmd::kInsertAndRun);
    EXPECT_EQ(breakpoints.Records().size(), 2u);
}

// Offset 110 is 0x6E, line index 1 of sub.src. The caption shows the file index as it is but
// counts the line from 1, hence 2.
TEST_F(Stepper, ViewFollowsThePositionIntoShownFiles)
{
    PauseAt(110, 2);
    EXPECT_EQ(views.captions.back(),
              platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun [IP = 0x0000006E, File = \"sub.src\"(1), Line = 2]"));
    EXPECT_EQ(state.shownFile, 1);
    EXPECT_EQ(state.currentFile, 1);
    EXPECT_EQ(state.currentLine, 1);
    EXPECT_EQ(views.fileChanges, 1);
    EXPECT_EQ(views.scrolls.back(), 1);
    EXPECT_EQ(stepper.LastShownFile(), 1);

    // A hidden file: the last shown file stays, no line marked.
    state.files.SetShown(0, false);
    // Offset 20 belongs to the file just hidden, so it has a line but may not be brought up.
    machine.ip = 20;
    stepper.UpdateDebuggerView(true);
    EXPECT_EQ(state.currentFile, 1);
    EXPECT_EQ(state.currentLine, -1);
    EXPECT_EQ(state.shownFile, 1);

    // No line: the caption says NULL and nothing else changes.
    machine.ip = 0x1000;
    stepper.UpdateDebuggerView(true);
    EXPECT_EQ(views.captions.back(),
              platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun [IP = 0x00001000, File = \"NULL\"(-1), Line = 0]"));
    EXPECT_EQ(state.currentFile, 1);

    // The timer follows only while running.
    state.files.SetShown(0, true);
    machine.ip = 0;
    // Still paused, so the timer leaves sub.src in view although the position has moved to
    // main.src.
    stepper.OnTimer();
    EXPECT_EQ(state.shownFile, 1);
    stepper.OnCommand(cmd::kResume);
    machine.ip = 0;
    stepper.OnTimer();
    EXPECT_EQ(state.shownFile, 0);
}

// The command acts on the row chosen in the file list, not on the file in view, and flips its
// shown flag each time.
TEST_F(Stepper, FileListChoiceShowsAndHidesASource)
{
    state.fileListChoice = 1;
    stepper.OnCommand(cmd::kToggleSourceShown);
    EXPECT_FALSE(state.files.IsShown(1));
    stepper.OnCommand(cmd::kToggleSourceShown);
    EXPECT_TRUE(state.files.IsShown(1));
    state.fileListChoice = 7;
    stepper.OnCommand(cmd::kToggleSourceShown); // not a file: nothing
}

// Closing releases a held machine and detaches stopping from it: the same offset passes twice
// afterwards and the break count stays at 1.
TEST_F(Stepper, ClosingWhilePausedResumesAndStopsNothingAfter)
{
    SetBreakpoint(0, 1);
    EXPECT_EQ(Feed({{10, 1}}), 0);
    ASSERT_TRUE(machine.Held());
    stepper.OnCommand(cmd::kClose);
    EXPECT_FALSE(machine.Held());
    EXPECT_FALSE(vm.IsPaused());
    EXPECT_EQ(Feed({{10, 1}, {10, 1}}), -1);
    EXPECT_EQ(machine.breaks, 1);
    // Opened again: the breakpoint records are still there and stop again.
    ASSERT_TRUE(stepper.Open(&views));
    EXPECT_EQ(Feed({{0, 1}, {10, 1}}), 1);
}

// Attaching fails when the machine refuses the debug interface or is null, and a failed attempt
// does not prevent a later one on the same object.
TEST(DebugVM, AttachNeedsEveryInterface)
{
    FakeDebugVM machine;
    machine.answersDebug = false;
    CDebugVM vm;
    EXPECT_FALSE(vm.Attach(&machine));
    EXPECT_FALSE(vm.Attach(nullptr));
    // Without the control interface the position is all bits set: no line, "NULL".
    SDebuggerState state;
    CDebugImage image;
    CBreakpointList breakpoints;
    CStepper stepper(state, image, vm, breakpoints);
    // Must work without an attached machine and without Open, using the position that stands for
    // none.
    stepper.UpdateDebuggerView(true);
    EXPECT_EQ(stepper.Caption(),
              platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun [IP = 0xFFFFFFFF, File = \"NULL\"(-1), Line = 0]"));
    machine.answersDebug = true;
    EXPECT_TRUE(vm.Attach(&machine));
}

// The view stays put while the line is from first to first + page, so 20 with a page of 20 does
// not scroll. Otherwise the line is placed half a page down, rounded: 21 - 10 gives 11, 40 - 3
// gives 37. Near the top the result is held at 0, as for 9 - 10.
TEST(SourceScroll, BringsTheLineIntoSight)
{
    const struct {
        int line, first, page, expected;
    } cases[] = {
        {5, 0, 20, 0}, {20, 0, 20, 0}, {21, 0, 20, 11}, {3, 10, 20, 0}, {9, 10, 20, 0}, {40, 10, 7, 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstVisibleLineFor(c.line, c.first, c.page), c.expected) << c.line << " " << c.first;
}

} // namespace
} // namespace dpanalysis
