/*
 * Builds the inspector's top-level window and drives it through its messages. Open creates the
 * window, whose WM_CREATE makes the menu and the panes; from then on each WM_TIMER refreshes the
 * page that shows, then the view and the status bar. Menu commands change settings on the panes or
 * their models, and the wheel goes to the pane that active_ points to. WM_DESTROY saves the
 * window's place and frees the panes, so the code that may run without them checks for null first.
 */
#include "devtools/monitors/parts/parts_main_window.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/win32only/window.h"
#include "devtools/kit/window_geometry.h"
#include "devtools/monitors/kit/params.h"
#include "devtools/monitors/parts/color_dialog.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"

namespace dpparts {

namespace {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;
using inspectorkit::RgbOf;
using platform::text::Sjis;

using inspectorkit::SizeHeight;
using inspectorkit::SizeWidth;

constexpr int kListHeight = 292, kDetailHeight = 142;
constexpr int kTabWidth = 392;
// Holds for the main split and the parts page's two stacks; the sprite page's stack is given 50
// instead.
constexpr int kMinimumPaneHeight = 20;

// The column dialog's check boxes, in switch order.
const std::pair<int, const char*> kColumnBoxes[kColumnCount] = {
    {40155, "パーツ番号"},
    {40174, "種類"},
    {40175, "座標"},
    {1001, "サイズ"},
    {40176, "アルファ値"},
    {40177, "Z値"},
    {40178, "加算カラー"},
    {40179, "乗算カラー"},
    {40180, "フィルタ"},
    {40203, "オンカーソル透過"},
    {40200, "クリック"},
    {40201, "原点"},
    {40193, "オンカーソル連動パーツ"},
    {40194, "メッセージウィンドウ連動パーツ"},
    {40195, "オンカーソルサウンド"},
    {40196, "クリックサウンド"},
    {40197, "アルファクリッパ"},
    {40198, "ﾋﾟｸｾﾙ判定"},
    {40199, "拡大率"},
    {40202, "回転角度"},
    {40204, "スキップ倍率"},
};

// The popups stand in the bar by the position given to InsertSubMenu (file, sprites, parts, view),
// not in the order they are made here.
ui::MenuHandle MakeMenu()
{
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle file = ui::CreatePopupMenu();
    ui::MenuHandle parts = ui::CreatePopupMenu();
    ui::InsertItem(file, 0, Sjis("終了(&X)        Alt+F4"), kCommandExit);
    ui::InsertItem(parts, 0, Sjis("表示リスト項目(&L)..."), kCommandListColumns);
    ui::InsertItem(parts, 1, Sjis("非表示をリストから消す(&D)"), kCommandHideHiddenParts);
    ui::InsertItem(parts, 2, Sjis("パーツ数の詳細(&S)"), kCommandPartsCount);
    ui::MenuHandle sprites = ui::CreatePopupMenu();
    ui::InsertItem(sprites, 0, Sjis("サムネイル背景色(&C)..."), kCommandThumbnailBackground);
    ui::InsertItem(sprites, 1, Sjis("非表示をリストから消す(&D)"), kCommandHideHiddenSprites);
    ui::MenuHandle view = ui::CreatePopupMenu();
    ui::InsertItem(view, 0, Sjis("背景色(&C)..."), kCommandViewBackground);
    ui::InsertSubMenu(bar, 0, Sjis("ファイル(&F)"), file);
    ui::InsertSubMenu(bar, 1, Sjis("スプライト(&S)"), sprites);
    ui::InsertSubMenu(bar, 2, Sjis("パーツ(&P)"), parts);
    ui::InsertSubMenu(bar, 3, Sjis("ビュー画面(&V)"), view);
    return bar;
}

// Flips the item's check mark; true when it is checked now.
bool ToggleCheck(ui::MenuHandle menu, std::uint32_t id)
{
    std::uint32_t flags = 0;
    ui::GetItemFlags(menu, id, flags);
    // Flips the check bit alone and writes the other flags back as they were read. The menu holds
    // the state, and the callers copy the answer into a model.
    flags ^= ui::kMenuChecked;
    ui::SetItemFlags(menu, id, flags);
    return (flags & ui::kMenuChecked) != 0;
}

} // namespace

CMainWindow::CMainWindow() : inspectorkit::CWindow(Sjis("ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ")) {}

CMainWindow::~CMainWindow()
{
    // Destroyed here and not left to the base destructor: by then a message would no longer reach
    // this class's WindowProc, and OnDestroy would not run.
    Destroy();
    if (menu_)
        ui::DestroyMenu(menu_);
}

bool CMainWindow::Open()
{
    // Cleared before the creation, because WM_CREATE is handled inside that call and sets it.
    createFailed_ = false;
    if (!CreateAtStoredPlace(kRegistryKey))
        return false;
    // WM_CREATE answers 0 even when the panes fail, so the window exists at this point and has to
    // be taken down again.
    if (createFailed_) {
        Destroy();
        return false;
    }
    // Layout drops a WM_SIZE that comes before the tab and the status bar exist, so the size is
    // sent once more now that they do.
    int width = 0, height = 0;
    if (win::GetClientSize(GetHandle().window, width, height))
        win::SendMessage(GetHandle().window, win::WM_SIZE, 0,
                         win::MakeLong(std::uint32_t(width), std::uint32_t(height)));
    return HasWindow();
}

std::intptr_t CMainWindow::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE:
        ui::SetDevWindowBackground(window.window, 0xD2D2D2);
        if (!menu_)
            menu_ = MakeMenu();
        ui::SetWindowMenu(window.window, menu_);
        createFailed_ = !CreatePanes(window);
        return 0;
    case win::WM_DESTROY: OnDestroy(); return 0;
    case win::WM_SIZE: Layout(SizeWidth(lparam), SizeHeight(lparam)); return 0;
    case win::WM_TIMER: Tick(); return 0;
    case win::WM_PAINT: return 0;
    // The low word is the command's id; the high word tells a menu choice from an accelerator and
    // must not reach the switch.
    case win::WM_COMMAND: OnCommand(win::LowWord(wparam)); return 0;
    case win::WM_MOUSEWHEEL: OnMouseWheel(wparam); return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

bool CMainWindow::CreatePanes(PaneHandle window)
{
    if (!timer_.Start(window.window, kTimerPeriod))
        return false;
    int width = 0, height = 0;
    ui::GetPaneClientSize(window, width, height);
    // The objects are made and wired before the first window is created, so the callbacks are in
    // place when messages start to arrive, and Place can be given both of its panes.
    tab_ = std::make_unique<CTabWindow>();
    pageWindow_ = std::make_unique<CStackedPanes>("DPPartsDPPartsWindow", "DPPartsSplitWindow", kMinimumPaneHeight);
    infoWindow_ = std::make_unique<CStackedPanes>("DPPartsInfoWindow", "DPPartsSubSplitWindow", kMinimumPaneHeight);
    spriteWindow_ = std::make_unique<CStackedPanes>("DPPartsDPSpriteWindow", "DPSpriteSplitWindow", 50);
    list_ = std::make_unique<CDPPartsListWindow>(page_);
    detail_ = std::make_unique<CPartsWindow>();
    tree_ = std::make_unique<CChildWindow>(page_);
    spriteList_ = std::make_unique<CDPSpriteListWindow>(spritePage_);
    thumbnail_ = std::make_unique<CThumbnailWindow>();
    status_ = std::make_unique<CStatusPane>();
    view_ = std::make_unique<CViewWindow>();
    // The view, the tab and the line panes all get the address of the one active_, so setting it
    // in one of them replaces the choice made in another.
    view_->active = &active_;
    view_->onWheel = [this](std::uintptr_t word) { OnMouseWheel(word); };
    tab_->active = &active_;
    tab_->onSwitch = [this](int tab) { SwitchPage(tab); };
    for (CLinesPane* pane :
         std::initializer_list<CLinesPane*>{list_.get(), detail_.get(), tree_.get(), spriteList_.get()}) {
        pane->active = &active_;
        pane->onWheel = [this](std::uintptr_t word) { OnMouseWheel(word); };
    }
    // The page keeps at least one pixel below the tab header: with a client height of 0 the
    // maximum picks kHeaderHeight + 1, and pageHeight comes out as 1.
    const int tabHeight = std::max(CTabWindow::kHeaderHeight + 1, height - CStatusPane::kHeight);
    const int pageHeight = tabHeight - CTabWindow::kHeaderHeight;
    // The order matters: the tab comes first because its handle is the parent of both pages, and
    // infoWindow_ is placed in the parts page before it takes its own two panes. The first failure
    // ends the chain, so no later step works on a parent that was not made.
    if (!tab_->cleateWindow(kTabWidth, tabHeight, "DPPartsTabWindow", 0, 0, 0, window) ||
        !view_->cleateWindow(kTabWidth, tabHeight, "DPPartsViewWindow", 0, 0, 0, window) ||
        !pageWindow_->cleateWindow(kTabWidth, pageHeight, "DPPartsDPPartsWindow", 0, 0, CTabWindow::kHeaderHeight,
                                   tab_->GetHandle()) ||
        !spriteWindow_->cleateWindow(kTabWidth, pageHeight, "DPPartsDPSpriteWindow", 0, 0, CTabWindow::kHeaderHeight,
                                     tab_->GetHandle()) ||
        !pageWindow_->Place(*list_, kListHeight, *infoWindow_) ||
        !infoWindow_->Place(*detail_, kDetailHeight, *tree_) ||
        !spriteWindow_->Place(*thumbnail_, kListHeight, *spriteList_) ||
        !status_->cleateWindow(width, CStatusPane::kHeight, "DPPartsStatusBar", 0, 0, tabHeight, window))
        return false;
    // The parts page goes first, matching the tests for tab 0 in Tick and SwitchPage.
    tab_->SetPages(pageWindow_.get(), spriteWindow_.get());
    split_ = std::make_unique<inspectorkit::CSplitWindow>();
    // Two columns in one row: the tab at the left, the view at the right. The status bar stays
    // outside the split, which is therefore sized to tabHeight and not to the full client height.
    if (!split_->Create("DPGraphicEngineMainSplitWindow", window, 2, 1, CStackedPanes::kSplitThickness,
                        CStackedPanes::kSplitColour))
        return false;
    split_->SetPane(tab_->GetHandle(), 0, 0);
    split_->SetPane(view_->GetHandle(), 1, 0);
    split_->minimumPaneWidth = CStackedPanes::kMinimumPaneWidth;
    split_->minimumPaneHeight = kMinimumPaneHeight;
    split_->OnParentSize(width, tabHeight);
    return !list_->failed && !detail_->failed && !tree_->failed && !spriteList_->failed;
}

void CMainWindow::Layout(int width, int height)
{
    // A minimised window reports a size of 0 by 0; leaving the panes alone then keeps their sizes
    // for when it is restored.
    if (!tab_ || !status_ || width <= 0 || height <= 0)
        return;
    // The same sum as in CreatePanes; change both together, or the first resize makes the panes
    // jump.
    const int tabHeight = std::max(CTabWindow::kHeaderHeight + 1, height - CStatusPane::kHeight);
    if (split_)
        split_->OnParentSize(width, tabHeight);
    ui::MovePane(status_->GetHandle(), win::Rect{0, tabHeight, width, height});
}

void CMainWindow::Tick()
{
    // The view is the last pane object CreatePanes makes, so a tick that gets past this finds the
    // others made too. The split comes later still and has its own check.
    if (!tab_ || !list_ || !spriteList_ || !view_)
        return;
    tab_->DrawHeader();
    if (split_)
        split_->UpdateDrag();
    if (tab_->currentTab == 0)
        PartsTick();
    else
        SpriteTick();
    // The view follows the detail's sprite on the parts page, the selected sprite on the sprite page.
    const int target = tab_->currentTab == 0 ? detail_->model.GetViewSprite() : spriteList_->view.selected;
    // The target is noted only once SetTarget succeeds, so a sprite that could not be set is tried
    // again on the next tick.
    if (target != view_->target && view_->SetTarget(target)) {
        view_->target = target;
        view_->BuildPicture();
    }
    view_->Redraw();
    // The selected part's sprites are marked in the sprite list whichever page shows.
    if (list_->SelectedPart() != 0)
        spriteList_->view.highlighted = CSpriteListModel::PartSprites(list_->SelectedPart());
    std::string status;
    if (tab_->currentTab == 0)
        status = PartsStatusText(list_->model);
    else
        CSpriteListModel::GetStatusText(status);
    status_->SetText(status);
    // Each pane asked for its paint if what it shows changed; the window itself shows nothing of its own.
}

void CMainWindow::PartsTick()
{
    // The clock goes first because the list's PageLines takes the refresh flag and the part
    // numbers from page_.
    clock_.Tick(page_);
    pageWindow_->Split().UpdateDrag();
    // The list is redrawn before the tree: its refresh is what fills page_.parents, in the page
    // data that the tree shares.
    list_->Redraw();
    infoWindow_->Split().UpdateDrag();
    tree_->Redraw();
    detail_->Refresh(list_->SelectedPart());
}

void CMainWindow::SpriteTick()
{
    spriteClock_.Tick(spritePage_);
    spriteWindow_->Split().UpdateDrag();
    spriteList_->Redraw();
    // The thumbnail is set anew only when the focus moves, not on each 33 ms tick.
    const int focus = spriteList_->view.focus;
    if (focus != thumbnail_->sprite) {
        thumbnail_->SetSprite(focus);
        thumbnail_->sprite = focus;
        thumbnail_->Redraw();
    }
}

void CMainWindow::SwitchPage(int tab)
{
    if (tab == 0) {
        // The parts page reads the engine's numbers at once, not a second later.
        page_.ReadNumbers();
        list_->Redraw();
    } else {
        spriteList_->Redraw();
    }
}

void CMainWindow::OnMouseWheel(std::uintptr_t wheelWord)
{
    // Only the pane last clicked scrolls: before any click the wheel does nothing.
    if (!active_)
        return;
    // Over the view the wheel changes the zoom, where the other panes take it through their own
    // Wheel.
    if (active_ == view_.get())
        view_->toolbar.zoom = WheelZoom(view_->toolbar.zoom, wheelWord);
    else if (active_ == list_.get())
        list_->Wheel(wheelWord);
    else if (active_ == tree_.get())
        tree_->Wheel(wheelWord);
    else if (active_ == detail_.get())
        detail_->Wheel(wheelWord);
    else if (active_ == spriteList_.get())
        spriteList_->Wheel(wheelWord);
}

std::string CMainWindow::CountDetails() const { return list_ ? PartsCountTable(list_->model) : std::string(); }

void CMainWindow::OnCommand(std::uint32_t id)
{
    switch (id) {
    // Destroying the window frees the panes through OnDestroy, so nothing after this may use them.
    case kCommandExit: Destroy(); break;
    case kCommandHideHiddenParts: {
        const bool checked = ToggleCheck(menu_, id);
        if (list_)
            list_->model.hideHidden = checked;
        break;
    }
    case kCommandPartsCount: {
        ui::MessageBoxRequest request;
        request.owner = GetHandle().window;
        request.caption = "パーツ数の詳細";
        // The count table is in Shift-JIS while the caption is a UTF-8 literal, so only the table
        // is converted.
        request.text = platform::text::CP932ToUTF8(CountDetails());
        ui::ShowMessageBox(request);
        break;
    }
    case kCommandListColumns: EditListColumns(); break;
    case kCommandViewBackground:
        if (view_) {
            view_->background = PickColor(view_->background);
            // No redraw is asked for here, since Tick redraws the view each time.
            view_->BuildPicture();
        }
        break;
    case kCommandThumbnailBackground: {
        const std::uint32_t colour = PickColor(thumbnail_ ? thumbnail_->background : 0);
        if (thumbnail_) {
            thumbnail_->background = colour;
            // The shown sprite's picture anew on the new colour.
            const int sprite = thumbnail_->sprite;
            // SpriteTick would not do this, as it acts only when the focus differs from the
            // thumbnail's sprite, and a new colour changes neither.
            thumbnail_->SetSprite(sprite);
            thumbnail_->Redraw();
        }
        break;
    }
    case kCommandHideHiddenSprites: {
        const bool checked = ToggleCheck(menu_, id);
        if (spriteList_)
            spriteList_->model.visibleOnly = checked;
        break;
    }
    default: break;
    }
}

std::uint32_t CMainWindow::PickColor(std::uint32_t initial)
{
    CColorDialog dialog;
    return dialog.Choose(GetHandle().window, initial);
}

// A box belongs to a switch by its place in kColumnBoxes, not by its id: entry 3 has id 1001 and
// stands for kColSize, which is 3. An entry moved there without the Column enum would switch the
// wrong column.
void CMainWindow::EditListColumns()
{
    std::vector<std::pair<int, std::string>> boxes;
    std::vector<int> ids;
    for (const auto& [id, caption] : kColumnBoxes) {
        boxes.emplace_back(id, Sjis(caption));
        ids.push_back(id);
    }
    inspectorkit::CDialogSelectViewItem dialog(
        inspectorkit::CDialogSelectViewItem::MakeTemplate(kListColumnsDialog, boxes), ids);
    dialog.item = list_ ? list_->model.columns : inspectorkit::CListItem(kColumnCount);
    dialog.Run(GetHandle().window);
    if (list_) {
        // The answer of Run is not looked at: whatever the dialog's item holds afterwards is
        // applied and saved.
        list_->model.columns = dialog.item;
        SaveColumns(dialog.item);
        // The redraw takes the tabs' visibility from the new switches, so header and lines change
        // together.
        list_->Redraw();
    }
}

void CMainWindow::OnDestroy()
{
    // Stored first, while the window still exists and its place can be read.
    StorePlace(kRegistryKey);
    active_ = nullptr;
    // All windows go before any object is freed, inner panes before the stacks that hold them, so
    // no window outlives the object that handles its messages. The null check serves a creation
    // that stopped before the panes were made.
    for (inspectorkit::CWindow* pane : std::initializer_list<inspectorkit::CWindow*>{
             tree_.get(), detail_.get(), infoWindow_.get(), list_.get(), pageWindow_.get(), thumbnail_.get(),
             spriteList_.get(), spriteWindow_.get(), tab_.get(), view_.get(), status_.get()})
        if (pane)
            pane->Destroy();
    tree_.reset();
    detail_.reset();
    infoWindow_.reset();
    list_.reset();
    pageWindow_.reset();
    thumbnail_.reset();
    spriteList_.reset();
    spriteWindow_.reset();
    tab_.reset();
    view_.reset();
    split_.reset();
    status_.reset();
    timer_.Stop();
}

} // namespace dpparts
