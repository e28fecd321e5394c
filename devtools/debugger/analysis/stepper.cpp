/*
 * Decides after each traced instruction whether the script is held, and keeps the views in step
 * with the machine's position. A command records where the step began, releases the machine and
 * sets a mode; OnTrace then tests that mode's condition and, once it is met, holds the machine
 * again. The mode, the saved position and the saved call depth link the two. UpdateDebuggerView
 * turns the instruction pointer into the caption and the shared state that the panes draw from.
 * Open has to succeed before a trace has any effect.
 */
#include "devtools/debugger/analysis/stepper.h"

#include <algorithm>
#include "base/fileimage/text_utils.h"
#include "devtools/debugger/analysis/source_link.h"
#include "platform/text/sjis.h"

namespace dpanalysis {

// The file table is left alone, so which files are shown or hidden outlasts a reset.
void SDebuggerState::Reset()
{
    shownFile = 0;
    currentFile = -1;
    currentLine = -1;
    fileListChoice = 0;
    linkFile = -1;
    linkLine = 0;
}

int FirstVisibleLineFor(int line, int firstVisible, int page)
{
    if (line < firstVisible || line - firstVisible > page)
        return std::max(0, line - page / 2);
    return firstVisible;
}

// Fails when the machine offers no trace hook, as OnTrace would then never be called.
bool CStepper::Open(IDebuggerViews* views)
{
    state_.Reset();
    vm_.ResetPaused();
    views_ = views;
    commandState_ = CommandState::kRunning;
    open_ = vm_.TraceHook() != nullptr;
    if (open_)
        vm_.TraceHook()->SetTraceCallback(this);
    return open_;
}

// The callback stays installed; with open_ false, OnTrace returns before it tests anything.
void CStepper::Close()
{
    // Nobody could resume a script held by a window that is gone.
    vm_.LeaveBreak();
    mode_ = kModeRun;
    commandState_ = CommandState::kRunning;
    views_ = nullptr;
    open_ = false;
}

// Goes by commandState_, not by the machine, so code that holds or releases the script must set
// both. Ids not listed are enabled in either state.
bool CStepper::IsCommandEnabled(int id) const
{
    using namespace commands;
    const bool paused = commandState_ == CommandState::kPaused;
    switch (id) {
    case kPause: return !paused;
    case kResume:
    case kStepInstruction:
    case kStepLine:
    case kStepLineSkipSystem:
    case kRunToReturn:
    case kNextLine:
    case kNextLineSkipSystem:
    case kToggleBreakpoint:
    case kDeleteAllBreakpoints: return paused;
    default: return true;
    }
}

void CStepper::SaveSourcePosition() { saved_ = image_.FindSourcePosition(vm_.GetIP()); }

int CStepper::OnCommand(int id)
{
    using namespace commands;
    // Only the low 16 bits are the id; in a Win32 command message the upper half carries a
    // notification code.
    switch (id & 0xFFFF) {
    case kClose: Close(); break;
    case kToggleSourceShown:
        if (state_.fileListChoice >= 0 && state_.fileListChoice < state_.files.Count()) {
            state_.files.SetShown(state_.fileListChoice, !state_.files.IsShown(state_.fileListChoice));
            if (views_)
                views_->Refresh();
        }
        break;
    case kPause:
        UpdateDebuggerView(true);
        vm_.EnterBreak();
        mode_ = kModeRun;
        commandState_ = CommandState::kPaused;
        break;
    case kResume:
        UpdateDebuggerView(true);
        vm_.LeaveBreak();
        mode_ = kModeRun;
        commandState_ = CommandState::kRunning;
        break;
    // The machine stays held here: neither the mode nor the command state changes.
    case kStepInstruction:
        if (vm_.IsPaused() && vm_.Debug())
            vm_.Debug()->Step();
        UpdateDebuggerView(true);
        break;
    case kStepLine:
    case kStepLineSkipSystem:
        // Taken before the machine is released, so that OnTrace compares with the line the step
        // began on.
        SaveSourcePosition();
        vm_.LeaveBreak();
        UpdateDebuggerView(true);
        mode_ = (id & 0xFFFF) == kStepLine ? kModeLine : kModeLineSkipSystem;
        commandState_ = CommandState::kRunning;
        break;
    case kRunToReturn:
        // Begun at depth 3, this mode stops at the first trace with a depth of 2 or less.
        savedDepth_ = vm_.GetCallDepth();
        vm_.LeaveBreak();
        UpdateDebuggerView(true);
        mode_ = kModeToReturn;
        commandState_ = CommandState::kRunning;
        break;
    case kNextLine:
    case kNextLineSkipSystem:
        SaveSourcePosition();
        savedDepth_ = vm_.GetCallDepth();
        vm_.LeaveBreak();
        UpdateDebuggerView(true);
        mode_ = (id & 0xFFFF) == kNextLine ? kModeNextLine : kModeNextLineSkipSystem;
        commandState_ = CommandState::kRunning;
        break;
    case kToggleBreakpoint: ToggleBreakpointAtCaret(); break;
    case kDeleteAllBreakpoints:
        breakpoints_.DeleteAllBreakpoints();
        if (views_)
            views_->Refresh();
        break;
    case kInsertAndRun: InsertAndRun(); break;
    case kExportSource: {
        // With no views the chooser answers false, so nothing is written. A cancelled choice is
        // reported as false too, just like a failed write.
        const bool ok =
            ExportSources(image_, [this](std::string& folder) { return views_ && views_->ChooseExportFolder(folder); });
        if (views_)
            views_->ExportFinished(ok);
        break;
    }
    case kOpenInEnvironment: OpenSourceInEnvironment(environment_, state_); break;
    case kToggleBreakpointEnabled: breakpoints_.ToggleBreakpointEnabled(state_.files); break;
    case kDeleteBreakpoint: breakpoints_.DeleteSelectedBreakpoint(); break;
    default: break; // the windows' own commands
    }
    return 0;
}

void CStepper::ToggleBreakpointAtCaret()
{
    if (!caretLine_)
        return;
    std::uint32_t offset = 0;
    // When the line yields no code offset the breakpoint list stays as it is, yet the views are
    // still redrawn.
    if (image_.LineToCodeOffset(*caretLine_, state_.shownFile, offset))
        breakpoints_.ToggleBreakpoint(state_.shownFile, offset, *caretLine_, state_.files);
    if (views_)
        views_->Refresh();
}

void CStepper::InsertAndRun()
{
    std::uint32_t offset = 0;
    // Leaves before anything changes, so without a caret or a code offset the script is not set
    // running either.
    if (!caretLine_ || !image_.LineToCodeOffset(*caretLine_, state_.shownFile, offset))
        return;
    // A breakpoint already on the line is kept, whether enabled or not.
    if (!breakpoints_.IsBreakpoint(state_.shownFile, *caretLine_))
        breakpoints_.ToggleBreakpoint(state_.shownFile, offset, *caretLine_, state_.files);
    UpdateDebuggerView(true);
    vm_.LeaveBreak();
    mode_ = kModeRun;
    commandState_ = CommandState::kRunning;
}

// Ends a step. Going back to kModeRun drops the step's condition, so it cannot stop the script a
// second time after a resume.
void CStepper::Stop()
{
    vm_.EnterBreak();
    mode_ = kModeRun;
    commandState_ = CommandState::kPaused;
    UpdateDebuggerView(true);
}

// Breakpoints are looked up in kModeRun alone; during a step only the step's own condition counts.
// The answer is true in every case, and holding the script is done through EnterBreak.
bool CStepper::OnTrace(int traceOffset)
{
    if (!open_)
        return true;
    const auto offset = static_cast<std::uint32_t>(traceOffset);
    switch (mode_) {
    case kModeRun:
        if (breakpoints_.StopsAt(offset)) {
            vm_.EnterBreak();
            commandState_ = CommandState::kPaused;
            UpdateDebuggerView(true);
        }
        break;
    case kModeLine:
    case kModeLineSkipSystem: {
        const SSourcePosition at = image_.FindSourcePosition(offset);
        // Code without a source position never ends a step; the script runs on to the next
        // instruction that has one.
        if (at.file != -1 && at.line != -1 && at != saved_)
            Stop();
        break;
    }
    case kModeToReturn:
        if (vm_.GetCallDepth() < savedDepth_)
            Stop();
        break;
    case kModeNextLine:
    case kModeNextLineSkipSystem: {
        // Begun at depth 2, a call at depth 3 runs through unseen, a return to depth 1 stops
        // whatever the line, and at depth 2 a new line number is needed.
        const int depth = vm_.GetCallDepth();
        if (depth < savedDepth_) {
            Stop();
        } else if (depth == savedDepth_) {
            // Only the line is compared: the same line number in another file goes on.
            const SSourcePosition at = image_.FindSourcePosition(offset);
            if (at.file != -1 && at.line != -1 && at.line != saved_.line)
                Stop();
        }
        break;
    }
    default: break;
    }
    return true;
}

// The caption is renewed on every call, but a position without a file ends the work there, leaving
// the current line and the views as they were. The timer passes follow as false while the script
// is held, so the user can scroll and look at other files.
void CStepper::UpdateDebuggerView(bool follow)
{
    const std::uint32_t ip = vm_.GetIP();
    const SSourcePosition at = image_.FindSourcePosition(ip);
    if (at.file >= 0 && at.file < state_.files.Count())
        caption_ = FormatString(platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun [IP = 0x%08X, File = \"%s\"(%d), Line = %d]"),
                                ip, state_.files.GetSourceFileName(at.file).c_str(), at.file, at.line + 1);
    else
        caption_ =
            FormatString(platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun [IP = 0x%08X, File = \"NULL\"(%d), Line = %d]"), ip,
                         at.file, at.line + 1);
    if (views_)
        views_->SetCaption(caption_);
    if (at.file < 0)
        return;
    // A hidden file is never displayed and marks no line.
    if (state_.files.IsShown(at.file)) {
        state_.currentFile = at.file;
        state_.currentLine = at.line;
    } else {
        // Falls back to the file that was current before; line -1 matches no row, so LineColour
        // marks none.
        state_.currentFile = lastShownFile_;
        state_.currentLine = -1;
    }
    if (follow) {
        // The file change is announced before the scroll, because the scroll ranges must fit the
        // new file first.
        if (state_.shownFile != state_.currentFile) {
            state_.shownFile = state_.currentFile;
            if (views_)
                views_->ShownFileChanged();
        }
        if (views_)
            views_->ScrollToLine(state_.currentLine);
    }
    if (views_)
        views_->Refresh();
    lastShownFile_ = state_.currentFile;
}

} // namespace dpanalysis
