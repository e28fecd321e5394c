#pragma once
// The stepping machine of the debugger: the commands that pause, run and
// step the script, the trace test the machine calls after every
// instruction, the command states, and the position the views follow.
#include <cstdint>
#include <optional>
#include <string>

#include "base/interfaces/vm_debug.h"
#include "devtools/debugger/analysis/breakpoints.h"
#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/debug_vm.h"

class IIDEWnd;

namespace dpanalysis {

// Command ids of the debugger's menu, tool bar and pane menus.
namespace commands {
inline constexpr int kClose = 40003;
inline constexpr int kToggleSourceShown = 40034;
inline constexpr int kExportSource = 40035;
inline constexpr int kPause = 40036;
inline constexpr int kResume = 40037;
inline constexpr int kStepInstruction = 40038;
inline constexpr int kStepLine = 40039;
inline constexpr int kStepLineSkipSystem = 40041;
inline constexpr int kRunToReturn = 40043;
inline constexpr int kNextLine = 40045;
inline constexpr int kNextLineSkipSystem = 40047;
inline constexpr int kToggleBreakpoint = 40049;
inline constexpr int kDeleteAllBreakpoints = 40051;
inline constexpr int kInsertAndRun = 40052;
inline constexpr int kFontLarge = 40055;
inline constexpr int kFontMedium = 40056;
inline constexpr int kFontSmall = 40057;
inline constexpr int kToggleBreakpointEnabled = 40060;
inline constexpr int kDeleteBreakpoint = 40061;
inline constexpr int kOpenInEnvironment = 40203;
} // namespace commands

// The debugger's shared state; Reset gives the values a fresh window starts with.
struct SDebuggerState {
    int shownFile = 0;
    int currentFile = -1;
    int currentLine = -1;
    int fileListChoice = 0;
    int linkFile = -1;
    int linkLine = 0; // from 1
    CSourceFileTable files;

    void Reset();
};

// What the windows do when the position changes; the windows implement it.
class IDebuggerViews {
public:
    virtual void SetCaption(const std::string& text) = 0;
    // The shown file changed: the source view fits its scroll ranges.
    virtual void ShownFileChanged() = 0;
    // The source view brings the line into sight.
    virtual void ScrollToLine(int line) = 0;
    // File list, call stack and source view drawn anew.
    virtual void Refresh() = 0;
    // The source export's folder chooser; false when cancelled.
    virtual bool ChooseExportFolder(std::string&) { return false; }
    // The source export ended: the message box of success or failure.
    virtual void ExportFinished(bool) {}
    virtual ~IDebuggerViews() = default;
};

// The first visible line that shows `line` in a source view whose page holds
// `page` lines: unchanged while the line is in sight, else the line half a page down.
int FirstVisibleLineFor(int line, int firstVisible, int page);

class CStepper : public IVMTraceCallback {
public:
    enum Mode {
        kModeRun = 0,
        kModeLine = 1,
        kModeLineSkipSystem = 2,
        kModeToReturn = 3,
        kModeNextLine = 4,
        kModeNextLineSkipSystem = 5
    };
    enum class CommandState { kRunning, kPaused };

    CStepper(SDebuggerState& state, const CDebugImage& image, CDebugVM& vm, CBreakpointList& breakpoints)
        : state_(state),
          image_(image),
          vm_(vm),
          breakpoints_(breakpoints)
    {}

    // The window opened: the trace test is installed and the script runs on.
    bool Open(IDebuggerViews* views);
    // The window closed: a held script runs on, and no later trace stops it.
    void Close();
    bool IsOpen() const { return open_; }

    // One command; every command answers 0.
    int OnCommand(int id);
    // Whether the menu entry and tool-bar button of the command are enabled.
    bool IsCommandEnabled(int id) const;
    CommandState GetCommandState() const { return commandState_; }

    // The development environment's window holder (switch H), or none.
    void SetEnvironment(IIDEWnd* environment) { environment_ = environment; }
    // The caret line of the source view, none when it has no caret.
    void SetCaretLine(std::optional<int> line) { caretLine_ = line; }

    // The machine's call after every instruction, with the next one's offset.
    bool OnTrace(int offset) override;

    // Caption, current position and shown file from the machine's position.
    void UpdateDebuggerView(bool follow);
    // The frame's half-second timer.
    void OnTimer() { UpdateDebuggerView(!vm_.IsPaused()); }

    int GetMode() const { return mode_; }
    const std::string& Caption() const { return caption_; }
    int LastShownFile() const { return lastShownFile_; }

private:
    void SaveSourcePosition();
    void Stop();
    void ToggleBreakpointAtCaret();
    void InsertAndRun();

    SDebuggerState& state_;
    const CDebugImage& image_;
    CDebugVM& vm_;
    CBreakpointList& breakpoints_;
    IDebuggerViews* views_ = nullptr;
    IIDEWnd* environment_ = nullptr;
    bool open_ = false;

    int mode_ = kModeRun;
    SSourcePosition saved_;
    int savedDepth_ = 0;
    int lastShownFile_ = 0;
    CommandState commandState_ = CommandState::kRunning;
    std::optional<int> caretLine_;
    std::string caption_;
};

} // namespace dpanalysis
