/*
 * Runs the sound inspector's main window, which holds the channel list above the volume
 * explanation with a split bar between them. WM_CREATE starts the timer and makes the panes. Each
 * timer tick or size change then runs TimerStep, which refreshes the list, hands its selected row
 * to the option pane and follows a drag of the split bar. A failure in any of these closes the
 * whole window. WM_DESTROY stores the settings and drops the panes, so WindowProc and TimerStep
 * check that the panes exist before using them.
 */
#include "devtools/monitors/sound/sound_main_window.h"

#include <utility>
#include <vector>

#include "base/win32only/window.h"
#include "devtools/monitors/kit/params.h"
#include "devtools/monitors/sound/sound_settings.h"
#include "platform/text/sjis.h"

namespace dpsound {

namespace {

namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

constexpr int kSplitThickness = 8;
constexpr std::uint32_t kSplitColour = 0xD2D2D2; // COLORREF
constexpr int kPaneWidth = 400, kPaneHeight = 242;
constexpr int kMinimumPaneWidth = 20, kMinimumPaneHeight = 50;

// The group switches' check boxes, in switch order.
const std::pair<int, const char*> kGroupBoxes[kGroupSwitches] = {
    {40155, "マスター"}, {40174, "ＢＧＭ"},   {40175, "効果音"}, {40176, "音声"},
    {40177, "擬音"},     {40178, "背景音声"}, {40179, "その他"},
};

ui::MenuHandle MakeMenu()
{
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle file = ui::CreatePopupMenu();
    ui::MenuHandle settings = ui::CreatePopupMenu();
    ui::InsertItem(file, 0, Sjis("終了(&X)"), kCommandExit);
    ui::InsertItem(settings, 0, Sjis("表示リスト項目(&L)..."), kCommandSelectGroups);
    ui::InsertSubMenu(bar, 0, Sjis("ﾌｧｲﾙ(&F)"), file);
    ui::InsertSubMenu(bar, 1, Sjis("設定(&C)"), settings);
    return bar;
}

} // namespace

CMainWindow::CMainWindow() : inspectorkit::CWindow(Sjis("サウンドデバッガ")) {}

CMainWindow::~CMainWindow()
{
    // Destroyed here rather than left to the base class: once this destructor has ended, virtual
    // calls no longer reach this WindowProc, and OnDestroy would not run.
    Destroy();
    if (menu_)
        ui::DestroyMenu(menu_);
}

bool CMainWindow::Open()
{
    // A WM_CREATE that fails destroys the window, and the kit reports it. The
    // first WM_SIZE, sent as the window first shows, lays the panes out by the
    // real client size.
    return CreateAtStoredPlace(kRegistryKey) && HasWindow();
}

std::intptr_t CMainWindow::WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE:
        ui::SetDevWindowBackground(window.window, 0xFFFFFF);
        if (!menu_)
            menu_ = MakeMenu();
        ui::SetWindowMenu(window.window, menu_);
        // Destroying the window at this point makes HasWindow false, which is how Open learns of
        // the failure.
        if (!CreatePanes(window))
            Destroy();
        return 0;
    case win::WM_DESTROY: OnDestroy(); return 0;
    case win::WM_SIZE:
        if (split_)
            split_->OnParentSize(int(win::LowWord(std::uintptr_t(lparam))), int(win::HighWord(std::uintptr_t(lparam))));
        // Steps at once, so the panes are brought up to date at the new size without waiting for
        // the next tick.
        TimerStep();
        return 0;
    case win::WM_TIMER: TimerStep(); return 0;
    case win::WM_PAINT: return 0;
    case win::WM_COMMAND:
        if (win::LowWord(wparam) == kCommandExit)
            Destroy();
        else if (win::LowWord(wparam) == kCommandSelectGroups && list_)
            SelectGroups();
        return 0;
    // The wheel message goes on to both panes, and each handles it through its own scroll routing.
    case win::WM_MOUSEWHEEL:
        if (list_ && list_->HasWindow())
            ui::SendPaneMessage(list_->GetHandle(), message, wparam, lparam);
        if (option_ && option_->HasWindow())
            ui::SendPaneMessage(option_->GetHandle(), message, wparam, lparam);
        return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

bool CMainWindow::CreatePanes(inspectorkit::PaneHandle window)
{
    // The timer starts before the panes exist; TimerStep ignores ticks until all three parts are
    // there. If a later step fails, the caller's Destroy leads to OnDestroy, which stops the
    // timer.
    if (!timer_.Start(window.window, kRefreshPeriod))
        return false;

    if (!list_)
        list_ = std::make_unique<CSoundListWindow>();
    if (list_->HasWindow())
        return false;
    devkit::WindowGeometry geometry{0, 0, kPaneWidth, kPaneHeight};
    devkit::LoadGeometry(kListWindowGeometry, geometry, kRegistryKey);
    if (!list_->cleateWindow(geometry.width, geometry.height, "DPSoundListWindow", 0, geometry.x, geometry.y, window))
        return false;

    if (!option_)
        option_ = std::make_unique<COptionWindow>();
    if (option_->HasWindow())
        return false;
    if (!option_->cleateWindow(kPaneWidth, kPaneHeight, "DPOptionWindow", 0, 0, 0, window))
        return false;

    if (!split_) {
        split_ = std::make_unique<inspectorkit::CSplitWindow>();
        if (!split_->Create("DPSplitWindow", window, 1, 2, kSplitThickness, kSplitColour))
            return false;
    }
    // The grid has one column and two rows: the list takes row 0, the option pane row 1 below it.
    split_->SetPane(list_->GetHandle(), 0, 0);
    split_->SetPane(option_->GetHandle(), 0, 1);
    split_->minimumPaneWidth = kMinimumPaneWidth;
    split_->minimumPaneHeight = kMinimumPaneHeight;
    int width = 0, height = 0;
    ui::GetPaneClientSize(window, width, height);
    split_->OnParentSize(width, height);
    return true;
}

void CMainWindow::TimerStep()
{
    if (!split_ || !list_ || !option_)
        return;
    // The order matters: Refresh renews the shown rows, and only then can RowOnLine pick the
    // selected one. With no such row the option pane gets null.
    const bool listed = list_->Refresh();
    const bool explained = option_->Update(list_->RowOnLine(list_->GetSelectedLine()));
    const bool dragged = split_->UpdateDrag();
    // Each pane asked for its paint if what it shows changed; the window itself shows nothing of its own.
    if (!listed || !explained || !dragged)
        Destroy();
}

void CMainWindow::SelectGroups()
{
    std::vector<std::pair<int, std::string>> boxes;
    std::vector<int> ids;
    for (const auto& [id, caption] : kGroupBoxes) {
        boxes.emplace_back(id, Sjis(caption));
        ids.push_back(id);
    }
    inspectorkit::CDialogSelectViewItem dialog(
        inspectorkit::CDialogSelectViewItem::MakeTemplate(kSelectGroupsDialog, boxes), ids);
    // Box i stands for switch i in both directions, so kGroupBoxes must keep the filter's order.
    // Whatever Run leaves in the switches is copied back to the filter.
    GroupFilter& filter = list_->Filter();
    for (int i = 0; i < kGroupSwitches; ++i)
        dialog.item.switches[std::size_t(i)] = filter[std::size_t(i)];
    dialog.Run(GetHandle().window);
    for (int i = 0; i < kGroupSwitches; ++i)
        filter[std::size_t(i)] = dialog.item.switches[std::size_t(i)];
}

void CMainWindow::OnDestroy()
{
    // The place is stored first, while the window still has one.
    StorePlace(kRegistryKey);
    if (list_)
        list_->Destroy();
    list_.reset();
    if (option_)
        option_->Destroy();
    option_.reset();
    split_.reset();
    timer_.Stop();
}

} // namespace dpsound
