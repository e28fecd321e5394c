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
#include <vector>

#include "devtools/debugger/analysis/stepper.h"
#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "devtools/debugger/kit/tab_window.h"
#include "devtools/debugger/kit/text_child_wnd.h"
#include "devtools/debugger/kit/tree_view.h"
#include "platform/ui/menu.h"

namespace dpanalysis {

inline constexpr char kMainKey[] = "Software\\Marrowind\\Kelp2IDE\\DPAnalysis";

// The shown source file with the current line, the breakpoints and the caret line.
class CSourceView final : public debuggerkit::CTextChildWnd {
public:
    static constexpr std::uint32_t kCurrentColour = 0xFFFF80, kBreakColour = 0xFF8080,
                                   kDisabledBreakColour = 0xC0C0C0, kCaretColour = 0xE0E8FF;

    CSourceView(SDebuggerState& state, const CDebugImage& image, const CBreakpointList& breakpoints,
                CStepper& stepper)
        : state_(state), image_(image), breakpoints_(breakpoints), stepper_(stepper)
    {}
    std::optional<int> CaretLine() const { return caret_; }
    // The line under a client point, none below the text.
    std::optional<int> LineAt(int py) const;
    // The row's colour the pane fills behind the text of that line.
    std::uint32_t LineColour(int line) const;

protected:
    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override;
    void FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom) override;
    std::intptr_t OnLButtonDown(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;

private:
    const CTextMemory* Shown() const;

    SDebuggerState& state_;
    const CDebugImage& image_;
    const CBreakpointList& breakpoints_;
    CStepper& stepper_;
    std::optional<int> caret_;
};

// A pane of text rows with a marked row: the file list, the call stack and the breakpoint list.
class CRowPane final : public debuggerkit::CTextChildWnd {
public:
    std::function<std::vector<std::string>()> rows;
    std::function<int()> marked;           // the row drawn selected, -1 none
    std::function<void(int row)> clicked;  // a left click on a row

    std::optional<int> RowAt(int py) const;

protected:
    int GetLineCount() override { return rows ? int(rows().size()) : 0; }
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override;
    void FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom) override;
    std::intptr_t OnLButtonDown(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
};

// A function name as the call stack shows it: CFoo@0 reads CFoo::CFoo,
// CFoo@1 CFoo::~CFoo, any other "@" "::".
std::string StackDisplayName(std::string_view name);
// The call stack's rows below the outermost entry, outermost first, the running call last.
std::vector<std::string> CallStackRows(CDebugVM& vm, const CDebugImage& image, const CSourceFileTable& files);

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
    debuggerkit::CSplitWndLR& OuterSplit() { return outer_; }
    debuggerkit::CSplitWndLR& InnerSplit() { return inner_; }

    // IDebuggerViews
    void SetCaption(const std::string& text) override;
    void ShownFileChanged() override;
    void ScrollToLine(int line) override;
    void Refresh() override;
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
    debuggerkit::CToolBarWnd toolBar_;
    debuggerkit::CStatusWnd status_;
    platform::ui::MenuHandle menu_ = nullptr;
    int fontSize_ = 16;
};

} // namespace dpanalysis
