#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/usernotice/dialog.h"
#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "devtools/debugger/variable/inc_search_wnd.h"
#include "devtools/debugger/variable/var_dialogs.h"
#include "devtools/debugger/variable/var_status_bar.h"
#include "devtools/debugger/variable/var_tab_window.h"
#include "devtools/debugger/variable/var_window.h"
#include "platform/ui/menu.h"

namespace dpvariable {

// The strip of group check boxes: one box per group, 150 pixels apart; a
// click turns the group over and tells the frame (WM_COMMAND 400).
class CCheckBoxWindow final : public debuggerkit::CWindow {
public:
    static constexpr int kBoxWidth = 150, kBoxHeight = 20;
    static constexpr std::uint32_t kFirstId = 400;

    bool Create(debuggerkit::PaneHandle frame, CVarDocument& document);
    // The box under a client point, -1 for none.
    int HitTest(int px, int py) const;

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    CVarDocument* document_ = nullptr;
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

// The search dialog: a text with its history, searching the globals pane's
// names upward or downward from its marked row.
class CSearchDlg final : public usernotice::CDialog {
public:
    static constexpr int kResource = 111, kCombo = 40172, kUp = 40144, kDown = 40146, kCancel = 40148;

    CSearchDlg(CVarDocument& document, CVarWnd& globals) : document_(document), globals_(globals) {}
    void Run(void* owner);
    const CSearchHistory& History() const { return history_; }

protected:
    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t) override;

private:
    void Search(platform::ui::CDialogWindow* dialog, bool upward);
    void ShowHistory(platform::ui::CDialogWindow* dialog);

    CVarDocument& document_;
    CVarWnd& globals_;
    CSearchHistory history_;
};

// "変数デバッガ": the variable watch's top-level window. Tool bar, group
// strip, the tab window of four lists beside the detail pane, status line.
class CVarFrame final : public debuggerkit::CWindow {
public:
    static constexpr std::uint32_t kCheckBoxCommand = 400;
    static constexpr int kTimerId = 1, kTimerPeriodMs = 1000;

    explicit CVarFrame(CVarDocument& document);
    ~CVarFrame() override;

    // Placed from the settings and shown; false when a part cannot be made.
    bool Open();
    void SetFontSize(int size);
    void UpdateStatus();

    CVarTabWindow& Tabs() { return tabs_; }
    CVarWnd& Pane(int mode) { return mode == CVarWnd::kDetail ? detail_ : panes_[std::size_t(mode)]; }
    debuggerkit::CToolBarWnd& ToolBar() { return toolBar_; }
    CCheckBoxWindow& CheckBoxes() { return checkBoxes_; }
    CIncSearchWnd& SearchField() { return search_; }
    CStatusBar& Status() { return status_; }
    debuggerkit::CSplitWndLR& Split() { return split_; }
    platform::ui::MenuHandle Menu() const { return menu_; }
    int GetFontSize() const { return fontSize_; }

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnSize(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnTimer(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    void Layout(int clientWidth, int clientHeight);
    void CheckFontRadio(std::uint32_t command);

    CVarDocument& document_;
    debuggerkit::CSplitWndLR split_;
    CVarTabWindow tabs_;
    CVarWnd detail_{CVarWnd::kDetail};
    CVarWnd panes_[4] = {CVarWnd(CVarWnd::kRoot), CVarWnd(CVarWnd::kGlobals), CVarWnd(CVarWnd::kCurrent),
                         CVarWnd(CVarWnd::kStack)};
    CIncSearchWnd search_;
    debuggerkit::CToolBarWnd toolBar_;
    CCheckBoxWindow checkBoxes_;
    CStatusBar status_;
    PauseButtons buttons_;
    platform::ui::MenuHandle menu_ = nullptr;
    int fontSize_ = 16;
};

} // namespace dpvariable
