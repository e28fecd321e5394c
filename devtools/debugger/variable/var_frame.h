/*
 * Declares the frame that owns every window of the variable watch as a direct member, while the
 * document is only referred to. Open may be called again after the window has been closed, since
 * the members and the menu outlive the window. The accessors hand out the parts themselves, so a
 * caller works on the live panes and bars.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "devtools/debugger/variable/check_box_window.h"
#include "devtools/debugger/variable/inc_search_wnd.h"
#include "devtools/debugger/variable/var_dialogs.h"
#include "devtools/debugger/variable/var_status_bar.h"
#include "devtools/debugger/variable/var_tab_window.h"
#include "devtools/debugger/variable/var_window.h"
#include "platform/ui/menu.h"

namespace dpvariable {

// "変数デバッガ": the variable watch's top-level window. Tool bar, group
// strip, the tab window of four lists beside the detail pane, status line.
class CVarFrame final : public debuggerkit::CWindow {
public:
    static constexpr std::uint32_t kCheckBoxCommand = CCheckBoxWindow::kChangedCommand;
    // The timer id is passed to both StartTimer and StopTimer; each tick updates the status line
    // and the detail pane.
    static constexpr int kTimerId = 1, kTimerPeriodMs = 1000;

    explicit CVarFrame(CVarDocument& document);
    ~CVarFrame() override;

    // Placed from the settings and shown; false when a part cannot be made.
    bool Open();
    // Applies a positive size to all five panes, saves it and moves the menu's mark.
    void SetFontSize(int size);
    void UpdateStatus();

    CVarTabWindow& Tabs() { return tabs_; }
    // Any mode but kDetail is used as an index into panes_ without a check, so it must be 0 to 3.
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

    // Held by reference, and the panes keep its address: the document must outlive the frame.
    CVarDocument& document_;
    debuggerkit::CSplitWndLR split_;
    CVarTabWindow tabs_;
    CVarWnd detail_{CVarWnd::kDetail};
    // The order must follow the mode values, because the code indexes this array by mode.
    CVarWnd panes_[4] = {CVarWnd(CVarWnd::kRoot), CVarWnd(CVarWnd::kGlobals), CVarWnd(CVarWnd::kCurrent),
                         CVarWnd(CVarWnd::kStack)};
    CIncSearchWnd search_;
    debuggerkit::CToolBarWnd toolBar_;
    CCheckBoxWindow checkBoxes_;
    CStatusBar status_;
    PauseButtons buttons_;
    // Null until the first Open; released in the destructor.
    platform::ui::MenuHandle menu_ = nullptr;
    int fontSize_ = 16;
};

} // namespace dpvariable
