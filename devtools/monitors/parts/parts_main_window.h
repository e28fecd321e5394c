#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "base/win32only/window_timer.h"
#include "devtools/kit/cell_text.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/list_widgets.h"
#include "devtools/monitors/kit/params.h"
#include "devtools/monitors/kit/split_window.h"
#include "devtools/monitors/parts/parts_detail.h"
#include "devtools/monitors/parts/parts_list.h"
#include "devtools/monitors/parts/parts_page.h"
#include "devtools/monitors/parts/pixel_view.h"
#include "devtools/monitors/parts/view_window.h"
#include "devtools/monitors/parts/sprite_list.h"
#include "base/usernotice/dialog.h"
#include "platform/ui/menu.h"

namespace dpparts {

// Menu commands of the inspector's main window.
enum : std::uint32_t {
    kCommandExit = 40094,
    kCommandListColumns = 40095,
    kCommandHideHiddenParts = 40101,
    kCommandPartsCount = 40211,
    kCommandHideHiddenSprites = 40100,
    kCommandThumbnailBackground = 40099,
    kCommandViewBackground = 40098,
    // The view window's tool bar.
    kCommandViewAlpha = 40087,
    kCommandViewColour = 40088,
    kCommandZoomIn = 40090,
    kCommandZoomOut = 40091,
    kCommandScreenPosition = 40096,
};
// The column dialog.
inline constexpr int kListColumnsDialog = 132;

// The colour chooser: red, green and blue in three boxes, each held to 0 to
// 255; Cancel, or a run without a user (headless), keeps the initial colour.
class CColorDialog final : public usernotice::CDialog {
public:
    static constexpr int kRedBox = 1001, kGreenBox = 1002, kBlueBox = 1003;
    // The chosen colour (COLORREF).
    std::uint32_t Choose(void* owner, std::uint32_t initial);

protected:
    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t) override;

private:
    std::uint32_t colour_ = 0;
    bool chosen_ = false;
};

// A pane of text lines under a header (none when its height is 0), drawn in
// the 12-pixel fixed cells with the text-row renderer's looks; the lines come
// from the pane's model.
class CLinesPane : public inspectorkit::CWindow {
public:
    static constexpr int kLineHeight = 12;
    static constexpr int kMargin = 8;
    static constexpr std::uint32_t kHeaderBackground = 0xB4B4B4; // COLORREF

    CLinesPane(std::string className, int headerHeight);

    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // The page anew from the model, drawn and shown at the next paint.
    void Redraw();
    // A wheel message of the main window: three lines a whole notch.
    void Wheel(std::uintptr_t wheelWord);
    int VerticalPosition() const { return vbar_.GetPosition(); }
    int HorizontalPosition() const { return hbar_.GetPosition(); }
    int ViewHeight() const;

    inspectorkit::CListHeader header;
    CListToViewState view;
    // The main window's active pane, which a left click makes this one.
    inspectorkit::CWindow** active = nullptr;
    // Where the pane sends the wheel: the main window decides which pane scrolls.
    std::function<void(std::uintptr_t)> onWheel;
    bool failed = false;

protected:
    // The lines from the first on for a view of that height, with the ranges set.
    virtual std::vector<std::string> PageLines(int first, int viewHeight) = 0;
    virtual void OnHeaderClick(int) {}
    virtual void OnLineClicked(const std::string&) {}
    virtual void AddTabs() {}
    virtual void OnDestroyPane() {}
    void SetRanges(int vertical, int horizontal);

private:
    void OnSize(int width, int height);
    void Paint();

    int headerHeight_;
    inspectorkit::CMouse mouse_;
    inspectorkit::CVScrollBar vbar_;
    inspectorkit::CHScrollBar hbar_;
    devkit::CCellText font_;
    win32only::CDIBSurface lines_;
    win32only::CDIBSurface picture_;
};

// The parts list pane: a row per part, its header sorting.
class CDPPartsListWindow final : public CLinesPane {
public:
    explicit CDPPartsListWindow(SPartsPageData& page);
    CPartsListModel model;
    int SelectedPart() const { return view.selected; }

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    void OnHeaderClick(int tab) override;
    void AddTabs() override;
    SPartsPageData& page_;
};

// The detail text of the selected part, a header choosing the state.
class CPartsWindow final : public CLinesPane {
public:
    CPartsWindow();
    CPartsDetailModel model;
    // Rebuilds the text for the part, then draws it.
    void Refresh(int part);

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    void OnHeaderClick(int tab) override;
    void OnLineClicked(const std::string& line) override;
    void AddTabs() override;
};

// The parts tree pane.
class CChildWindow final : public CLinesPane {
public:
    explicit CChildWindow(SPartsPageData& page);
    CPartsTree tree;

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    SPartsPageData& page_;
};

// The sprite list pane: a row per engine sprite, the selected part's in red.
class CDPSpriteListWindow final : public CLinesPane {
public:
    explicit CDPSpriteListWindow(SSpritePageData& page);
    CSpriteListModel model;

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    void OnHeaderClick(int tab) override { model.ClickTab(tab); }
    void AddTabs() override;
    void OnDestroyPane() override { model.SaveSettings(); }
    SSpritePageData& page_;
    std::vector<std::string> lines_;
};

// A pane split in two, one above the other: the parts page (list above the
// information window) and the information window (detail above tree) alike.
class CStackedPanes final : public inspectorkit::CWindow {
public:
    CStackedPanes(std::string className, std::string splitName, int minimumHeight);
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    // Makes the two panes' windows and the bar; false when one fails.
    bool Place(inspectorkit::CWindow& upper, int upperHeight, inspectorkit::CWindow& lower);
    inspectorkit::CSplitWindow& Split() { return split_; }

private:
    std::string splitName_;
    int minimumHeight_;
    inspectorkit::CSplitWindow split_;
};

// The two pages under their tab captions: the parts page, the sprite page.
class CTabWindow final : public inspectorkit::CWindow {
public:
    static constexpr int kHeaderHeight = 24;
    CTabWindow();
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    void SetPages(inspectorkit::CWindow* parts, inspectorkit::CWindow* sprites);
    void Show(int tab);
    void DrawHeader();
    int currentTab = 0;
    inspectorkit::CWindow** active = nullptr;
    // Told when the user switches pages.
    std::function<void(int)> onSwitch;

private:
    void Layout(int width, int height);
    inspectorkit::CWindow* pages_[2] = {nullptr, nullptr};
    inspectorkit::CListHeader header_;
    inspectorkit::CMouse mouse_;
    win32only::CDIBSurface picture_;
};

// The status bar: one line of text at the bottom of the main window.
class CStatusPane final : public inspectorkit::CWindow {
public:
    static constexpr int kHeight = 20;
    CStatusPane();
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }

private:
    void Draw();
    std::string text_;
    devkit::CCellText font_;
    win32only::CDIBSurface picture_;
};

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

    CDPPartsListWindow* GetListWindow() const { return list_.get(); }
    CPartsWindow* GetDetailWindow() const { return detail_.get(); }
    CChildWindow* GetTreeWindow() const { return tree_.get(); }
    CStatusPane* GetStatusBar() const { return status_.get(); }
    CTabWindow* GetTabWindow() const { return tab_.get(); }
    CDPSpriteListWindow* GetSpriteListWindow() const { return spriteList_.get(); }
    CThumbnailWindow* GetThumbnailWindow() const { return thumbnail_.get(); }
    CViewWindow* GetViewWindow() const { return view_.get(); }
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
    void OnDestroy(inspectorkit::PaneHandle window);

    SPartsPageData page_;
    CPartsPageClock clock_;
    SSpritePageData spritePage_;
    CSpritePageClock spriteClock_;
    std::unique_ptr<CTabWindow> tab_;
    std::unique_ptr<CStackedPanes> spriteWindow_;
    std::unique_ptr<CDPSpriteListWindow> spriteList_;
    std::unique_ptr<CThumbnailWindow> thumbnail_;
    std::unique_ptr<CViewWindow> view_;
    std::unique_ptr<inspectorkit::CSplitWindow> split_;
    inspectorkit::CWindow* active_ = nullptr;
    std::unique_ptr<CStackedPanes> pageWindow_;
    std::unique_ptr<CStackedPanes> infoWindow_;
    std::unique_ptr<CDPPartsListWindow> list_;
    std::unique_ptr<CPartsWindow> detail_;
    std::unique_ptr<CChildWindow> tree_;
    std::unique_ptr<CStatusPane> status_;
    win32only::CTimer timer_;
    platform::ui::MenuHandle menu_ = nullptr;
    bool createFailed_ = false;
};

} // namespace dpparts
