#pragma once
// The debugger's window: the frame with its menu, tool bar and status bar,
// the tab window of file list, function and method trees and call stack, the
// source view and the breakpoint list. The stepping machine does the work;
// the frame routes commands to it and draws what it holds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devtools/debugger/analysis/stepper.h"
#include "devtools/debugger/analysis/workspace.h"
#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "devtools/debugger/kit/tab_window.h"
#include "devtools/debugger/kit/text_child_wnd.h"
#include "devtools/debugger/kit/tree_view.h"
#include "platform/ui/menu.h"

namespace dpanalysis {

inline constexpr char kMainKey[] = "Software\\Marrowind\\Kelp2IDE\\DPAnalysis";

// The value pop-up: lines of text on one of five backgrounds, 20 pixels
// right of and below the mouse; a click takes it away.
class CBalloonHelp final : public debuggerkit::CWindow {
public:
    static constexpr int kLineHeight = 12, kMargin = 2, kOffset = 20;
    static constexpr std::uint32_t kBackgrounds[5] = {0xFFFFE0, 0xFFE0FF, 0xFFE0E0, 0xE0FFFF, 0xE0FFE0};

    // Made anew over the view at the mouse position (client coordinates of the view).
    bool Show(debuggerkit::PaneHandle view, int mouseX, int mouseY, const std::string& text, int colourIndex);
    // A balloon already shown takes the text and follows the mouse.
    void Update(int mouseX, int mouseY, const std::string& text, int colourIndex);
    const std::string& Text() const { return text_; }
    int ColourIndex() const { return colour_; }

protected:
    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    void Measure(const std::string& text);

    std::string text_;
    std::vector<std::string> lines_;
    int colour_ = 0;
    bool fontMade_ = false;
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

// Comments of a source's split text (lines ending in NUL): [start, end) byte
// ranges. A "/*" without its "*/" is left out and ends the scan.
std::vector<std::pair<std::size_t, std::size_t>> FindCommentAreas(std::string_view split);

// The shown source file: keywords blue, comments green, the current line,
// the line chosen in another pane and the breakpoint lines marked, the caret
// line underlined, variables underlined red with their values on a pop-up.
class CSourceView final : public debuggerkit::CTextChildWnd {
public:
    static constexpr std::uint32_t kCurrentColour = 0x8080FF, kBreakColour = 0x800000, kSelectedColour = 0xC0C0FF,
                                   kUnderlineColour = 0xFF0000;

    CSourceView(SDebuggerState& state, const CDebugImage& image, CDebugVM& vm, const CBreakpointList& breakpoints,
                CStepper& stepper)
        : state_(state),
          image_(image),
          vm_(vm),
          breakpoints_(breakpoints),
          stepper_(stepper)
    {}
    void SetStatus(debuggerkit::CStatusWnd* status) { status_ = status; }
    std::optional<int> CaretLine() const { return caretLine_; }
    // The background of a line (white for a plain one).
    std::uint32_t LineColour(int line) const;
    // Shows a 1-based line of a file as the one chosen in another pane.
    void ShowSourceLine(int line, int file);
    // The variable source under a client point of the shown file, or null.
    const SVarSource* VarSourceAt(int px, int py) const;
    CBalloonHelp& Balloon() { return balloon_; }
    // Whether a byte of a line of the shown file lies in a comment.
    bool InComment(int line, std::size_t offset) const;

protected:
    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override;
    void FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom) override;
    void DrawOverlay(win32only::CDIBSurface& target) override;
    bool IsKeyword(std::string_view word) override;
    bool IsSpecialChar(std::size_t offset) override { return InComment(drawing_, offset); }
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnRButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnMouseMove(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;

private:
    const CTextMemory* Shown() const;
    bool PlaceCaret(int px, int py);

    SDebuggerState& state_;
    const CDebugImage& image_;
    CDebugVM& vm_;
    const CBreakpointList& breakpoints_;
    CStepper& stepper_;
    debuggerkit::CStatusWnd* status_ = nullptr;
    std::optional<int> caretLine_, caretColumn_;
    int selectedFile_ = -1, selectedLine_ = -1;
    int drawing_ = -1;                                                       // the line DrawLine is drawing
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> comments_; // per file
    CBalloonHelp balloon_;
};

// A pane of text rows: the file list, the call stack and the breakpoint list.
// The owner gives the rows, their colours and what clicks do.
class CRowPane final : public debuggerkit::CTextChildWnd {
public:
    struct Colours {
        std::uint32_t background = 0xFFFFFF, text = 0x000000;
    };
    std::function<std::vector<std::string>()> rows;
    std::function<Colours(int row)> colours;
    // Clicks with the row under the point, -1 below the rows; the client point for menus.
    std::function<void(int row)> clicked;
    std::function<void(int row, int px, int py)> rightClicked;
    int columns = 80;

    std::optional<int> RowAt(int py) const;

protected:
    int GetLineCount() override { return rows ? int(rows().size()) : 0; }
    int GetColumnCount() override { return columns; }
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override;
    void FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnRButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
};

// One row of the file list: a folder heading (file -1) or a file without its folder.
struct SFileRow {
    std::string text;
    int file = -1;
};
// A heading wherever the folder changes from the file before (the first file against no folder).
std::vector<SFileRow> FileListRows(const CSourceFileTable& files);

// A function name as the call stack shows it: CFoo@0 reads CFoo::CFoo,
// CFoo@1 CFoo::~CFoo, any other "@" "::".
std::string StackDisplayName(std::string_view name);
// The calls below the outermost entry, outermost first, the running call last.
struct SStackRow {
    std::string name, display;
};
std::vector<SStackRow> ReadCallStack(CDebugVM& vm);

class CDebuggerFrame final : public debuggerkit::CWindow, public IDebuggerViews {
public:
    static constexpr int kTimerId = 1, kTimerPeriodMs = 500, kStatusId = 40093;
    static constexpr int kFunctionTreeId = 40058, kMethodTreeId = 40059;

    CDebuggerFrame(SDebuggerState& state, const CDebugImage& image, CDebugVM& vm, CBreakpointList& breakpoints,
                   CStepper& stepper);
    ~CDebuggerFrame() override;

    // Placed from the settings and shown; false when a part cannot be made.
    bool Open();
    void SetFontSize(int size);
    int GetFontSize() const { return fontSize_; }

    platform::ui::MenuHandle Menu() const { return menu_; }
    debuggerkit::CToolBarWnd& ToolBar() { return toolBar_; }
    debuggerkit::CStatusWnd& Status() { return status_; }
    debuggerkit::CTabWindow& Tabs() { return tabs_; }
    CSourceView& Source() { return source_; }
    CRowPane& FileList() { return files_; }
    CRowPane& CallStack() { return callStack_; }
    CRowPane& BreakpointPane() { return breakpointPane_; }
    const std::vector<SStackRow>& Stack() const { return stack_; }
    debuggerkit::CTreeView& FunctionTree() { return functionTree_.GetTree(); }
    debuggerkit::CTreeView& MethodTree() { return methodTree_.GetTree(); }
    CWorkSpace& WorkSpace() { return workspace_; }
    int StackSelection() const { return stackSelection_; }
    debuggerkit::CSplitWndLR& OuterSplit() { return outer_; }
    debuggerkit::CSplitWndLR& InnerSplit() { return inner_; }

    // IDebuggerViews
    void SetCaption(const std::string& text) override;
    void ShownFileChanged() override;
    void ScrollToLine(int line) override;
    void Refresh() override;
    // The folder chooser of the file browser; false when cancelled.
    bool ChooseExportFolder(std::string& folder) override;
    void ExportFinished(bool ok) override;

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnSize(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnTimer(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    void Layout(int clientWidth, int clientHeight);
    // Menu entries and tool-bar buttons greyed or enabled as the stepping machine's state says.
    void ApplyCommandStates();
    // A pop-up of commands at a client point of a pane; the choice comes back as WM_COMMAND.
    void PopupMenu(debuggerkit::PaneHandle pane, int px, int py,
                   std::initializer_list<std::pair<int, const char*>> items);
    void ShowFile(int index);

    SDebuggerState& state_;
    const CDebugImage& image_;
    CDebugVM& vm_;
    CBreakpointList& breakpoints_;
    CStepper& stepper_;
    debuggerkit::CSplitWndLR outer_, inner_;
    debuggerkit::CTabWindow tabs_;
    debuggerkit::CTreeViewWnd functionTree_, methodTree_;
    CRowPane files_, callStack_, breakpointPane_;
    CSourceView source_;
    CWorkSpace workspace_;
    std::vector<SStackRow> stack_;
    int stackSelection_ = -1;
    int fileMenuChoice_ = -1; // the file row under the context menu
    debuggerkit::CToolBarWnd toolBar_;
    debuggerkit::CStatusWnd status_;
    platform::ui::MenuHandle menu_ = nullptr;
    int fontSize_ = 16;
};

} // namespace dpanalysis
