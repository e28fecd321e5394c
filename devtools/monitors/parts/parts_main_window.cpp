#include "devtools/monitors/parts/parts_main_window.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/win32only/registry.h"
#include "base/win32only/window.h"
#include "platform/registry/registry_store.h"
#include "services/system_service.h"
#include "devtools/kit/window_geometry.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"

namespace dpparts {

namespace {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;
using inspectorkit::RgbOf;
using platform::text::Sjis;

constexpr int kSplitThickness = 8;
constexpr std::uint32_t kSplitColour = 0xD2D2D2; // COLORREF
constexpr int kPaneWidth = 400;
constexpr int kListHeight = 292, kDetailHeight = 142;
constexpr int kTabWidth = 392;
constexpr int kMinimumPaneWidth = 50, kMinimumPaneHeight = 20;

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

int Low(std::intptr_t lparam) { return int(win::LowWord(std::uintptr_t(lparam))); }
int High(std::intptr_t lparam) { return int(win::HighWord(std::uintptr_t(lparam))); }

} // namespace

// ---- CColorDialog

std::uint32_t CColorDialog::Choose(void* owner, std::uint32_t initial)
{
    colour_ = initial & 0xFFFFFF;
    ui::DialogTemplate t;
    t.caption = Sjis("色の設定");
    t.font = Sjis("ＭＳ Ｐゴシック");
    t.width = 150;
    t.height = 90;
    const char* const labels[3] = {"赤", "緑", "青"};
    for (int i = 0; i < 3; ++i) {
        t.controls.push_back({ui::ControlKind::Static, -1, Sjis(labels[i]), 10, 10 + i * 16, 30, 10});
        t.controls.push_back({ui::ControlKind::Edit, kRedBox + i, "", 44, 8 + i * 16, 40, 12});
    }
    t.controls.push_back({ui::ControlKind::DefaultButton, ui::kOkCommand, "OK", 20, t.height - 21, 50, 14});
    t.controls.push_back({ui::ControlKind::Button, ui::kCancelCommand, Sjis("キャンセル"), 80, t.height - 21, 50, 14});
    const std::uint32_t start = colour_;
    DoModal(t, owner, 0);
    // Only OK takes the boxes; it wrote colour_.
    return chosen_ ? colour_ : start;
}

std::intptr_t CColorDialog::OnInitDialog(ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t)
{
    chosen_ = false;
    for (int i = 0; i < 3; ++i)
        dialog->SetItemText(kRedBox + i, std::to_string((colour_ >> (8 * i)) & 0xFF));
    return 1;
}

std::intptr_t CColorDialog::OnCommand(ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t)
{
    const int id = int(wparam & 0xFFFF);
    if (id == ui::kOkCommand) {
        std::uint32_t colour = 0;
        for (int i = 0; i < 3; ++i) {
            // A box that holds no number reads 0; numbers are held to a byte.
            long long v = std::atoll(dialog->GetItemText(kRedBox + i).c_str());
            v = std::clamp<long long>(v, 0, 255);
            colour |= std::uint32_t(v) << (8 * i);
        }
        colour_ = colour;
        chosen_ = true;
        dialog->EndDialog(1);
    } else if (id == ui::kCancelCommand) {
        dialog->EndDialog(0);
    }
    return 1;
}

// ---- CLinesPane

CLinesPane::CLinesPane(std::string className, int headerHeight)
    : inspectorkit::CWindow(std::move(className)),
      headerHeight_(headerHeight)
{}

int CLinesPane::ViewHeight() const
{
    int width = 0, height = 0;
    ui::GetPaneClientSize(GetHandle(), width, height);
    return std::max(0, height - headerHeight_);
}

std::intptr_t CLinesPane::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE:
        vbar_.Attach(window);
        hbar_.Attach(window);
        header.fontHeight = kLineHeight;
        header.textHeight = kLineHeight;
        header.leftMargin = kMargin;
        header.background = kHeaderBackground;
        failed = !font_.Create(kLineHeight) || (headerHeight_ > 0 && !header.CreateFont());
        AddTabs();
        return 0;
    case win::WM_DESTROY: OnDestroyPane(); return 0;
    case win::WM_SIZE: OnSize(Low(lparam), High(lparam)); return 0;
    case win::WM_PAINT: Paint(); return 0;
    case win::WM_HSCROLL:
        hbar_.OnScroll(win::LowWord(wparam));
        Redraw();
        return 0;
    case win::WM_VSCROLL:
        vbar_.OnScroll(win::LowWord(wparam));
        Redraw();
        return 0;
    case win::WM_MOUSEMOVE:
    case win::WM_MOUSELEAVE:
    case win::WM_LBUTTONUP: mouse_.OnMessage(window, message, wparam, lparam); return 0;
    case win::WM_LBUTTONDOWN:
        mouse_.OnMessage(window, message, wparam, lparam);
        if (active)
            *active = this;
        if (headerHeight_ > 0) {
            const int tab = header.HitTest(hbar_.GetPosition(), mouse_.x, mouse_.y);
            if (tab >= 0)
                OnHeaderClick(tab);
        }
        view.clickY = mouse_.y - headerHeight_;
        return 0;
    case win::WM_MOUSEWHEEL:
        if (onWheel)
            onWheel(wparam);
        return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

void CLinesPane::OnSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    vbar_.page = std::max(0, height - headerHeight_) / kLineHeight;
    hbar_.page = width;
    vbar_.UpdateInfo();
    hbar_.UpdateInfo();
    // A bar that came or went has sized the client again, and that WM_SIZE did the rest.
    int clientWidth = 0, clientHeight = 0;
    if (!ui::GetPaneClientSize(GetHandle(), clientWidth, clientHeight) || clientWidth != width ||
        clientHeight != height)
        return;
    const bool made = picture_.Create(width, height, 32) &&
        (height <= headerHeight_ || lines_.Create(width, height - headerHeight_, 32)) &&
        (headerHeight_ == 0 || header.CreateSurface(GetHandle(), width, headerHeight_));
    if (!made)
        failed = true;
    Redraw();
}

void CLinesPane::SetRanges(int vertical, int horizontal)
{
    if (vbar_.range == vertical && hbar_.range == horizontal)
        return;
    vbar_.range = vertical;
    hbar_.range = horizontal;
    vbar_.UpdateInfo();
    hbar_.UpdateInfo();
}

void CLinesPane::Redraw()
{
    if (failed || !HasWindow())
        return;
    const std::vector<std::string> page = PageLines(vbar_.GetPosition(), ViewHeight());
    std::vector<SLineLook> looks;
    OnLineClicked(view.Layout(page, mouse_.y - headerHeight_, mouse_.down, looks));
    if (lines_.HasPixel()) {
        const int width = lines_.GetWidth(), scroll = hbar_.GetPosition();
        devkit::FillRect(lines_, 0, 0, width, lines_.GetHeight(), RgbOf(CListToViewState::kWhite));
        for (int i = 0; i < int(looks.size()); ++i) {
            const SLineLook& look = looks[std::size_t(i)];
            const int y = view.margin + i * kLineHeight;
            devkit::FillRect(lines_, 0, y, width, y + kLineHeight, RgbOf(look.background));
            font_.Draw(lines_, kMargin - scroll, y, look.text, look.grey ? RgbOf(CListToViewState::kGrey) : 0);
        }
    }
    if (headerHeight_ > 0)
        header.Draw(hbar_.GetPosition(), mouse_.inside, mouse_.x, mouse_.y);
    ui::InvalidatePane(GetHandle());
}

void CLinesPane::Paint()
{
    if (!picture_.HasPixel())
        return;
    if (headerHeight_ > 0)
        devkit::Blit(header.GetBackBuffer(), picture_, 0, 0);
    if (lines_.HasPixel())
        devkit::Blit(lines_, picture_, 0, headerHeight_);
    inspectorkit::ShowBackBuffer(GetHandle(), picture_);
}

void CLinesPane::Wheel(std::uintptr_t wheelWord)
{
    ui::ScrollInfo info;
    if (!ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info))
        return;
    info.pos = WheelScroll(info.pos, wheelWord);
    ui::SetPaneScrollInfo(GetHandle(), win::SB_VERT, info, win::SIF_POS);
    Redraw();
}

// ---- the three panes

CDPPartsListWindow::CDPPartsListWindow(SPartsPageData& page)
    : CLinesPane("DPPartsListWindow", CPartsListModel::kHeaderHeight),
      page_(page)
{
    model.columns = LoadColumns();
}

void CDPPartsListWindow::AddTabs()
{
    for (int tab = 0; tab < kTabCount; ++tab)
        header.AddTab(TabCaption(tab));
}

std::vector<std::string> CDPPartsListWindow::PageLines(int first, int viewHeight)
{
    for (int tab = 0; tab < kTabCount && tab < int(header.tabs.size()); ++tab)
        header.tabs[std::size_t(tab)].visible = model.IsTabVisible(tab);
    std::vector<std::string> lines = model.Refresh(page_.refresh, page_.parts.numbers, first, viewHeight, &page_.parents);
    SetRanges(model.VerticalRange(), model.HorizontalRange());
    return lines;
}

void CDPPartsListWindow::OnHeaderClick(int tab) { model.ClickTab(tab); }

CPartsWindow::CPartsWindow() : CLinesPane("DPPartsPartsWindow", CPartsDetailModel::kHeaderHeight)
{
    // No line shows as selected in the detail text.
    view.selectedColour = 0xFFFFFF;
}

void CPartsWindow::AddTabs()
{
    for (int column = 0; column < 3; ++column)
        header.AddTab(DetailColumnCaption(column));
    header.selected = model.selectedColumn;
}

void CPartsWindow::Refresh(int part)
{
    model.Refresh(part);
    Redraw();
}

std::vector<std::string> CPartsWindow::PageLines(int first, int viewHeight)
{
    SetRanges(model.VerticalRange(), model.HorizontalRange());
    return model.Page(first, viewHeight + CPartsDetailModel::kHeaderHeight);
}

void CPartsWindow::OnHeaderClick(int tab) { model.selectedColumn = tab; }

void CPartsWindow::OnLineClicked(const std::string& line) { model.clickedLine = line; }

CChildWindow::CChildWindow(SPartsPageData& page) : CLinesPane("DPPartsChildWindow", 0), page_(page)
{
    // Every tree line reads as number 0: none shows as selected.
    view.selectedColour = 0xFFFFFF;
}

std::vector<std::string> CChildWindow::PageLines(int first, int viewHeight)
{
    std::vector<std::string> lines = tree.Refresh(page_.refresh, page_.parts.numbers, first, viewHeight, &page_.parents);
    SetRanges(tree.VerticalRange(), tree.HorizontalRange());
    return lines;
}

CDPSpriteListWindow::CDPSpriteListWindow(SSpritePageData& page)
    : CLinesPane("DPSpriteListWindow", CSpriteListModel::kHeaderHeight),
      page_(page)
{
    model.LoadSettings();
}

void CDPSpriteListWindow::AddTabs()
{
    for (int tab = 0; tab < kSpriteTabCount; ++tab)
        header.AddTab(SpriteTabCaption(tab));
}

std::vector<std::string> CDPSpriteListWindow::PageLines(int first, int viewHeight)
{
    // An engine without sprites keeps the lines drawn last.
    if (model.Refresh(page_.refresh, first, viewHeight, lines_))
        SetRanges(model.VerticalRange(), CSpriteListModel::HorizontalRange());
    return lines_;
}

// ---- CTabWindow

CTabWindow::CTabWindow() : inspectorkit::CWindow("DPPartsTabWindow") {}

std::intptr_t CTabWindow::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE:
        header_.fontHeight = CLinesPane::kLineHeight;
        header_.textHeight = CLinesPane::kLineHeight;
        header_.leftMargin = CLinesPane::kMargin;
        header_.background = 0x646464;
        header_.CreateFont();
        header_.AddTab(Sjis(" ﾊﾟｰﾂ "));
        header_.AddTab(Sjis(" ｽﾌﾟﾗｲﾄ "));
        return 0;
    case win::WM_DESTROY: return 0;
    case win::WM_SIZE: Layout(Low(lparam), High(lparam)); return 0;
    case win::WM_PAINT:
        if (picture_.HasPixel()) {
            devkit::Blit(header_.GetBackBuffer(), picture_, 0, 0);
            inspectorkit::ShowBackBuffer(window, picture_);
        }
        return 0;
    case win::WM_MOUSEMOVE:
    case win::WM_MOUSELEAVE:
    case win::WM_LBUTTONUP: mouse_.OnMessage(window, message, wparam, lparam); return 0;
    case win::WM_LBUTTONDOWN: {
        mouse_.OnMessage(window, message, wparam, lparam);
        if (active)
            *active = this;
        const int tab = header_.HitTest(0, mouse_.x, mouse_.y);
        if (tab >= 0) {
            Show(tab);
            if (onSwitch)
                onSwitch(tab);
        }
        return 0;
    }
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

void CTabWindow::SetPages(inspectorkit::CWindow* parts, inspectorkit::CWindow* sprites)
{
    pages_[0] = parts;
    pages_[1] = sprites;
    // The pages take the tab window's size now: the split may have given it
    // the size it was made with, and then no WM_SIZE comes to do it.
    int width = 0, height = 0;
    if (ui::GetPaneClientSize(GetHandle(), width, height))
        Layout(width, height);
    Show(currentTab);
}

void CTabWindow::Show(int tab)
{
    currentTab = tab;
    header_.selected = tab;
    for (int i = 0; i < 2; ++i)
        if (pages_[i] && pages_[i]->HasWindow())
            ui::ShowPane(pages_[i]->GetHandle(), i == tab);
}

void CTabWindow::Layout(int width, int height)
{
    if (width <= 0 || height <= kHeaderHeight)
        return;
    header_.CreateSurface(GetHandle(), width, kHeaderHeight);
    picture_.Create(width, kHeaderHeight, 32);
    for (inspectorkit::CWindow* page : pages_)
        if (page && page->HasWindow())
            ui::MovePane(page->GetHandle(), win::Rect{0, kHeaderHeight, width, height});
    DrawHeader();
}

void CTabWindow::DrawHeader()
{
    header_.Draw(0, mouse_.inside, mouse_.x, mouse_.y);
    ui::InvalidatePane(GetHandle());
}

// ---- CStackedPanes

CStackedPanes::CStackedPanes(std::string className, std::string splitName, int minimumHeight)
    : inspectorkit::CWindow(std::move(className)),
      splitName_(std::move(splitName)),
      minimumHeight_(minimumHeight)
{}

std::intptr_t CStackedPanes::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                        std::intptr_t lparam)
{
    switch (message) {
    case win::WM_SIZE: split_.OnParentSize(Low(lparam), High(lparam)); return 0;
    case win::WM_CREATE:
    case win::WM_DESTROY:
    case win::WM_PAINT: return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

bool CStackedPanes::Place(inspectorkit::CWindow& upper, int upperHeight, inspectorkit::CWindow& lower)
{
    auto make = [this](inspectorkit::CWindow& pane, int height) {
        return pane.HasWindow() || pane.cleateWindow(kPaneWidth, height, pane.GetClassName(), 0, 0, 0, GetHandle());
    };
    if (!make(upper, upperHeight) || !make(lower, upperHeight) ||
        !split_.Create(splitName_, GetHandle(), 1, 2, kSplitThickness, kSplitColour))
        return false;
    split_.SetPane(upper.GetHandle(), 0, 0);
    split_.SetPane(lower.GetHandle(), 0, 1);
    split_.minimumPaneWidth = kMinimumPaneWidth;
    split_.minimumPaneHeight = minimumHeight_;
    int width = 0, height = 0;
    ui::GetPaneClientSize(GetHandle(), width, height);
    split_.OnParentSize(width, height);
    return true;
}

// ---- CStatusPane

CStatusPane::CStatusPane() : inspectorkit::CWindow("DPPartsStatusBar") {}

std::intptr_t CStatusPane::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE: font_.Create(CLinesPane::kLineHeight); return 0;
    case win::WM_SIZE:
        if (Low(lparam) > 0 && High(lparam) > 0 && picture_.Create(Low(lparam), High(lparam), 32))
            Draw();
        return 0;
    case win::WM_PAINT: inspectorkit::ShowBackBuffer(window, picture_); return 0;
    case win::WM_DESTROY: return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

void CStatusPane::SetText(const std::string& text)
{
    if (text == text_)
        return;
    text_ = text;
    Draw();
}

void CStatusPane::Draw()
{
    if (!picture_.HasPixel())
        return;
    devkit::FillRect(picture_, 0, 0, picture_.GetWidth(), picture_.GetHeight(), 0xF0F0F0);
    devkit::FillRect(picture_, 0, 0, picture_.GetWidth(), 1, 0xA0A0A0);
    font_.Draw(picture_, 4, (picture_.GetHeight() - font_.Height()) / 2, text_, 0x000000);
    ui::InvalidatePane(GetHandle());
}

// ---- CMainWindow

CMainWindow::CMainWindow() : inspectorkit::CWindow(Sjis("ﾊﾟｰﾂﾃﾞﾊﾞｯｶﾞ")) {}

CMainWindow::~CMainWindow()
{
    Destroy();
    if (menu_)
        ui::DestroyMenu(menu_);
}

bool CMainWindow::Open()
{
    devkit::WindowGeometry geometry{100, 100, 800, 600};
    devkit::LoadGeometry(inspectorkit::kMainWindowGeometry, geometry, kRegistryKey);
    createFailed_ = false;
    if (!cleateWindow(geometry.width, geometry.height, GetClassName(), win32only::WS_OVERLAPPEDWINDOW, geometry.x,
                      geometry.y, {}))
        return false;
    if (createFailed_) {
        Destroy();
        return false;
    }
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
    case win::WM_DESTROY: OnDestroy(window); return 0;
    case win::WM_SIZE: Layout(Low(lparam), High(lparam)); return 0;
    case win::WM_TIMER: Tick(); return 0;
    case win::WM_PAINT: return 0;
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
    view_->active = &active_;
    view_->onWheel = [this](std::uintptr_t word) { OnMouseWheel(word); };
    tab_->active = &active_;
    tab_->onSwitch = [this](int tab) { SwitchPage(tab); };
    for (CLinesPane* pane :
         std::initializer_list<CLinesPane*>{list_.get(), detail_.get(), tree_.get(), spriteList_.get()}) {
        pane->active = &active_;
        pane->onWheel = [this](std::uintptr_t word) { OnMouseWheel(word); };
    }
    const int tabHeight = std::max(CTabWindow::kHeaderHeight + 1, height - CStatusPane::kHeight);
    const int pageHeight = tabHeight - CTabWindow::kHeaderHeight;
    if (!tab_->cleateWindow(kTabWidth, tabHeight, "DPPartsTabWindow", 0, 0, 0, window) ||
        !view_->cleateWindow(kTabWidth, tabHeight, "DPPartsViewWindow", 0, 0, 0, window) ||
        !pageWindow_->cleateWindow(kTabWidth, pageHeight, "DPPartsDPPartsWindow", 0, 0, CTabWindow::kHeaderHeight,
                                   tab_->GetHandle()) ||
        !spriteWindow_->cleateWindow(kTabWidth, pageHeight, "DPPartsDPSpriteWindow", 0, 0,
                                     CTabWindow::kHeaderHeight, tab_->GetHandle()) ||
        !pageWindow_->Place(*list_, kListHeight, *infoWindow_) ||
        !infoWindow_->Place(*detail_, kDetailHeight, *tree_) ||
        !spriteWindow_->Place(*thumbnail_, kListHeight, *spriteList_) ||
        !status_->cleateWindow(width, CStatusPane::kHeight, "DPPartsStatusBar", 0, 0, tabHeight, window))
        return false;
    tab_->SetPages(pageWindow_.get(), spriteWindow_.get());
    split_ = std::make_unique<inspectorkit::CSplitWindow>();
    if (!split_->Create("DPGraphicEngineMainSplitWindow", window, 2, 1, kSplitThickness, kSplitColour))
        return false;
    split_->SetPane(tab_->GetHandle(), 0, 0);
    split_->SetPane(view_->GetHandle(), 1, 0);
    split_->minimumPaneWidth = kMinimumPaneWidth;
    split_->minimumPaneHeight = kMinimumPaneHeight;
    split_->OnParentSize(width, tabHeight);
    return !list_->failed && !detail_->failed && !tree_->failed && !spriteList_->failed;
}

void CMainWindow::Layout(int width, int height)
{
    if (!tab_ || !status_ || width <= 0 || height <= 0)
        return;
    const int tabHeight = std::max(CTabWindow::kHeaderHeight + 1, height - CStatusPane::kHeight);
    if (split_)
        split_->OnParentSize(width, tabHeight);
    ui::MovePane(status_->GetHandle(), win::Rect{0, tabHeight, width, height});
}

void CMainWindow::Tick()
{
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
    win::Invalidate(GetHandle().window);
}

void CMainWindow::PartsTick()
{
    clock_.Tick(page_);
    pageWindow_->Split().UpdateDrag();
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
    case kCommandExit: Destroy(); break;
    case kCommandHideHiddenParts: {
        std::uint32_t flags = 0;
        ui::GetItemFlags(menu_, id, flags);
        flags ^= ui::kMenuChecked;
        ui::SetItemFlags(menu_, id, flags);
        if (list_)
            list_->model.hideHidden = (flags & ui::kMenuChecked) != 0;
        break;
    }
    case kCommandPartsCount: {
        ui::MessageBoxRequest request;
        request.owner = GetHandle().window;
        request.caption = "パーツ数の詳細";
        request.text = platform::text::CP932ToUTF8(CountDetails());
        ui::ShowMessageBox(request);
        break;
    }
    case kCommandListColumns: EditListColumns(); break;
    case kCommandViewBackground:
        if (view_) {
            view_->background = PickColor(view_->background);
            view_->BuildPicture();
        }
        break;
    case kCommandThumbnailBackground: {
        const std::uint32_t colour = PickColor(thumbnail_ ? thumbnail_->background : 0);
        if (thumbnail_) {
            thumbnail_->background = colour;
            // The shown sprite's picture anew on the new colour.
            const int sprite = thumbnail_->sprite;
            thumbnail_->SetSprite(sprite);
            thumbnail_->Redraw();
        }
        break;
    }
    case kCommandHideHiddenSprites: {
        std::uint32_t flags = 0;
        ui::GetItemFlags(menu_, id, flags);
        flags ^= ui::kMenuChecked;
        ui::SetItemFlags(menu_, id, flags);
        if (spriteList_)
            spriteList_->model.visibleOnly = (flags & ui::kMenuChecked) != 0;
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
        list_->model.columns = dialog.item;
        SaveColumns(dialog.item);
        list_->Redraw();
    }
}

void CMainWindow::OnDestroy(PaneHandle window)
{
    devkit::WindowGeometry geometry;
    if (devkit::RestoredGeometry(window.window, geometry))
        devkit::SaveGeometry(inspectorkit::kMainWindowGeometry, geometry, kRegistryKey);
    active_ = nullptr;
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
