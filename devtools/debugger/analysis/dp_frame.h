#pragma once
// The debugger's window: the frame with its menu, tool bar and status bar,
// the tab window of file list, function and method trees and call stack, the
// source view and the breakpoint list. The stepping machine does the work;
// the frame routes commands to it and draws what it holds.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "devtools/debugger/analysis/row_pane.h"
#include "devtools/debugger/analysis/source_view.h"
#include "devtools/debugger/analysis/stepper.h"
#include "devtools/debugger/analysis/workspace.h"
#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "devtools/debugger/kit/tab_window.h"
#include "devtools/debugger/kit/tree_view.h"
#include "platform/ui/menu.h"

namespace dpanalysis {

inline constexpr char kMainKey[] = "Software\\Marrowind\\Kelp2IDE\\DPAnalysis";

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
    // The construction's steps: the panes' first sizes, then each pane's rows,
    // colours and clicks.
    void SizePanes();
    void WireFileList();
    void WireCallStack();
    void WireWorkSpace();
    void WireBreakpointList();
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
