/*
 * Declares the window that owns the whole inspector: both pages' data and clocks, the panes, the
 * timer and the menu. The panes live from WM_CREATE to WM_DESTROY, while the page data lives as
 * long as the object, so the panes can refer to it. Open must succeed before the pane getters give
 * anything.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "base/win32only/window_timer.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/split_window.h"
#include "devtools/monitors/parts/parts_commands.h"
#include "devtools/monitors/parts/parts_detail_window.h"
#include "devtools/monitors/parts/parts_list_window.h"
#include "devtools/monitors/parts/parts_page.h"
#include "devtools/monitors/parts/parts_tab_window.h"
#include "devtools/monitors/parts/parts_tree_window.h"
#include "devtools/monitors/parts/sprite_list.h"
#include "devtools/monitors/parts/sprite_list_window.h"
#include "devtools/monitors/parts/stacked_panes.h"
#include "devtools/monitors/parts/status_pane.h"
#include "devtools/monitors/parts/thumbnail_window.h"
#include "devtools/monitors/parts/view_window.h"
#include "platform/ui/menu.h"

namespace dpparts {

// The parts inspector's top-level window: the parts page (the list above the
// detail and the tree) over the status bar, refreshed by a 33 ms timer that
// reads the engine on every 31st tick.
class CMainWindow final : public inspectorkit::CWindow {
public:
    static constexpr std::uint32_t kTimerPeriod = 33;

    CMainWindow();
    ~CMainWindow() override;
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // Makes the window at its saved place; false when it or its panes could not be made.
    bool Open();

    // The getters lend panes this window owns. They answer null before the panes are made and
    // after WM_DESTROY, so a pointer must not be kept beyond that.
    CDPPartsListWindow* GetListWindow() const { return list_.get(); }
    CPartsWindow* GetDetailWindow() const { return detail_.get(); }
    CChildWindow* GetTreeWindow() const { return tree_.get(); }
    CStatusPane* GetStatusBar() const { return status_.get(); }
    CTabWindow* GetTabWindow() const { return tab_.get(); }
    CDPSpriteListWindow* GetSpriteListWindow() const { return spriteList_.get(); }
    CThumbnailWindow* GetThumbnailWindow() const { return thumbnail_.get(); }
    CViewWindow* GetViewWindow() const { return view_.get(); }
    // Null until a pane has set it, and again once the window is destroyed.
    inspectorkit::CWindow* GetActiveWindow() const { return active_; }
    const win32only::CTimer& GetTimer() const { return timer_; }
    const SPartsPageData& GetPageData() const { return page_; }
    // The count table of the menu's "パーツ数の詳細".
    std::string CountDetails() const;

private:
    bool CreatePanes(inspectorkit::PaneHandle window);
    void Layout(int width, int height);
    void Tick();
    void PartsTick();
    void SpriteTick();
    void SwitchPage(int tab);
    void OnCommand(std::uint32_t id);
    void OnMouseWheel(std::uintptr_t wheelWord);
    void EditListColumns();
    std::uint32_t PickColor(std::uint32_t initial);
    void OnDestroy();

    // Declared before the panes: members are destroyed in reverse order, so the list's reference
    // to it stays valid to the end.
    SPartsPageData page_;
    // Ticked only while the parts page shows; 31 ticks of 33 ms make 1023 ms, about a second
    // between readings.
    CPartsPageClock clock_;
    SSpritePageData spritePage_;
    CSpritePageClock spriteClock_;
    std::unique_ptr<CTabWindow> tab_;
    std::unique_ptr<CStackedPanes> spriteWindow_;
    std::unique_ptr<CDPSpriteListWindow> spriteList_;
    std::unique_ptr<CThumbnailWindow> thumbnail_;
    std::unique_ptr<CViewWindow> view_;
    std::unique_ptr<inspectorkit::CSplitWindow> split_;
    // Not owned: it points at one of the panes below or above, and has to be cleared before they
    // are freed.
    inspectorkit::CWindow* active_ = nullptr;
    std::unique_ptr<CStackedPanes> pageWindow_;
    std::unique_ptr<CStackedPanes> infoWindow_;
    std::unique_ptr<CDPPartsListWindow> list_;
    std::unique_ptr<CPartsWindow> detail_;
    std::unique_ptr<CChildWindow> tree_;
    std::unique_ptr<CStatusPane> status_;
    win32only::CTimer timer_;
    // Made at the first WM_CREATE and kept in the object, since the commands read and flip its
    // check marks.
    platform::ui::MenuHandle menu_ = nullptr;
    // Carries the result of CreatePanes out of WM_CREATE to Open.
    bool createFailed_ = false;
};

} // namespace dpparts
