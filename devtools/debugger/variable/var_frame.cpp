/*
 * Builds the watch window from its parts and routes its messages. Open prepares placement and menu
 * and then creates the window; OnCreate makes the children in parent-first order, wires them
 * together, lays them out and starts the one-second timer. Commands from the menu, the tool bar
 * and the group strip meet in OnCommand, which passes them to the globals pane, the pause buttons
 * or a dialog. The four list panes open pages in the shared detail pane, whose path the status
 * line shows.
 */
#include "devtools/debugger/variable/var_frame.h"

#include <algorithm>

#include "devtools/debugger/variable/search_dlg.h"
#include "devtools/kit/window_geometry.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"

namespace dpvariable {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;
using platform::text::Sjis;

CVarFrame::CVarFrame(CVarDocument& document) : document_(document)
{
    // Given no detail pane, Setup makes this pane its own detail pane; the four lists below get a
    // pointer to it, so their clicks open pages here.
    detail_.Setup(document_, nullptr, &status_);
    for (CVarWnd& pane : panes_)
        pane.Setup(document_, &detail_, &status_);
    status_.document = &document_;
    tabs_.SetDocument(&document_);
}

CVarFrame::~CVarFrame()
{
    Destroy();
    if (menu_)
        ui::DestroyMenu(menu_);
}

bool CVarFrame::Open()
{
    if (Exists())
        return true;
    // The flags start afresh with each new window, because OnCreate enables the tool bar's buttons
    // from them.
    buttons_ = PauseButtons{};
    className = "DPVariableClass";
    title = Sjis("変数デバッガ");
    style = win32only::WS_OVERLAPPEDWINDOW; // panes never draw over one another: no clip style needed
    const WindowPlacement placement = LoadPlacement();
    // A saved negative coordinate is raised to 0, so -8 opens at 0; a coordinate that was not
    // saved leaves the choice to the system.
    x = placement.x ? std::max(*placement.x, 0) : win32only::CW_USEDEFAULT;
    y = placement.y ? std::max(*placement.y, 0) : win32only::CW_USEDEFAULT;
    width = placement.width;
    height = placement.height;
    // The menu is built at the first Open only; menu_ keeps it for later ones.
    if (!menu_) {
        menu_ = ui::CreateMenuBar();
        ui::MenuHandle file = ui::CreatePopupMenu();
        ui::InsertItem(file, -1, Sjis("閉じる(&C)"), kCmdClose);
        ui::InsertSubMenu(menu_, -1, Sjis("ﾌｧｲﾙ(&F)"), file);
        ui::MenuHandle edit = ui::CreatePopupMenu();
        ui::InsertItem(edit, -1, Sjis("検索(&F)..."), kCmdSearch);
        ui::InsertSubMenu(menu_, -1, Sjis("編集(&E)"), edit);
        ui::MenuHandle view = ui::CreatePopupMenu();
        ui::MenuHandle font = ui::CreatePopupMenu();
        ui::InsertItem(font, -1, Sjis("大(&B)"), kCmdFontLarge, ui::kMenuRadio);
        ui::InsertItem(font, -1, Sjis("中(&N)"), kCmdFontMedium, ui::kMenuRadio);
        ui::InsertItem(font, -1, Sjis("小(&S)"), kCmdFontSmall, ui::kMenuRadio);
        ui::InsertSubMenu(view, -1, Sjis("ﾌｫﾝﾄｻｲｽﾞ(&F)"), font);
        ui::InsertSubMenu(menu_, -1, Sjis("表示(&V)"), view);
        ui::MenuHandle other = ui::CreatePopupMenu();
        ui::InsertItem(other, -1, Sjis("VMの再開(&R)"), kCmdResume);
        ui::InsertItem(other, -1, Sjis("VMの一時停止(&P)"), kCmdPause);
        ui::InsertItem(other, -1, Sjis("型名の表示on/off(&T)"), kCmdTypeNames);
        ui::InsertSeparator(other, -1);
        ui::InsertItem(other, -1, Sjis("ページリークの調査(&L)"), kCmdCheckPages);
        ui::InsertSubMenu(menu_, -1, Sjis("その他(&T)"), other);
    }
    if (!CreateTopLevel())
        return false;
    pw::Show(GetWindow(), pw::ShowCommand::Show);
    return true;
}

std::intptr_t CVarFrame::OnCreate(PaneHandle window, std::uintptr_t, std::intptr_t)
{
    ui::SetWindowMenu(window.window, menu_);
    std::vector<debuggerkit::ToolButton> buttons{
        {true, 0, kCmdResume, Sjis("ＶＭの再開"), false},
        {true, 1, kCmdPause, Sjis("ＶＭの一時停止"), false},
        {true, 2, kCmdTypeNames, Sjis("グローバルオブジェクトの型名の表示on/off"), false}};
    // A result of -1 from here on makes the creation of the window fail, and with it Open.
    if (!toolBar_.Create(window, std::move(buttons)))
        return -1;
    toolBar_.EnableButton(kCmdResume, buttons_.resumeEnabled);
    toolBar_.EnableButton(kCmdPause, buttons_.pauseEnabled);
    if (!split_.Create(window, "DPVariable_SplitWndLRClass") || !tabs_.Create(split_.GetHandle()))
        return -1;
    // The panes are children of the tab window and must exist before AddPane, which reads their
    // window handles.
    for (CVarWnd& pane : panes_)
        if (!pane.Create(tabs_.GetHandle()))
            return -1;
    if (!detail_.Create(split_.GetHandle()))
        return -1;
    // The order of these calls sets the tab numbers: kGlobalsTab is 1, so the globals must be
    // added second.
    tabs_.AddPane(Sjis("ﾙｰﾄ"), panes_[0]);
    tabs_.AddPane(Sjis("ｸﾞﾛｰﾊﾞﾙ"), panes_[1]);
    tabs_.AddPane(Sjis("ｶﾚﾝﾄ関数"), panes_[2]);
    tabs_.AddPane(Sjis("関数ｽﾀｯｸ"), panes_[3]);
    if (!status_.window.Create(window))
        return -1;
    split_.SetPanes(tabs_.GetHandle(), detail_.GetHandle());
    // As a child of the tab window the field sends its edit notices to CVarTabWindow::OnCommand,
    // not to this frame.
    search_.Create(tabs_.GetHandle());
    tabs_.SetSearchField(&search_);
    if (!checkBoxes_.Create(window, document_))
        return -1;
    // This mark stays when SetFontSize below rejects the loaded size or finds no menu item for it.
    CheckFontRadio(kCmdFontMedium);
    // The first WM_SIZE came before the children.
    int cw = 0, ch = 0;
    if (GetClientSize(cw, ch))
        Layout(cw, ch);
    SetFontSize(LoadFontSize());
    StartTimer(kTimerId, kTimerPeriodMs);
    return 0;
}

void CVarFrame::Layout(int clientWidth, int clientHeight)
{
    if (status_.window.Exists())
        status_.window.Place(clientWidth, clientHeight);
    const int bar = debuggerkit::CToolBarWnd::kHeight;
    toolBar_.Move(0, 0, clientWidth, bar);
    checkBoxes_.Move(0, bar - 1, clientWidth, bar - 1);
    const int statusHeight = status_.window.Exists() ? debuggerkit::CStatusWnd::kHeight : 0;
    // Bar and strip overlap by one pixel. With a bar of 28 the strip starts at 27 and is 27 high,
    // the split starts at 54 and gets the client height less 54 and the status line, but never
    // less than 0.
    split_.Move(0, 2 * (bar - 1), clientWidth, std::max(clientHeight - 2 * bar + 2 - statusHeight, 0));
}

std::intptr_t CVarFrame::OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    Layout(int(pw::LowWord(std::uintptr_t(lparam))), int(pw::HighWord(std::uintptr_t(lparam))));
    return 0;
}

std::intptr_t CVarFrame::OnCommand(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    const std::uint32_t command = pw::LowWord(wparam);
    switch (command) {
    case kCheckBoxCommand:
        tabs_.Select(CVarTabWindow::kGlobalsTab);
        panes_[CVarWnd::kGlobals].Refresh();
        break;
    case kCmdClose: Destroy(); break;
    case kCmdFontLarge:
    case kCmdFontMedium:
    case kCmdFontSmall:
        SetFontSize(FontSizeOfCommand(int(command)));
        Invalidate();
        break;
    case kCmdSearch: {
        const int tab = tabs_.FindTab(panes_[CVarWnd::kGlobals]);
        if (tab >= 0)
            tabs_.Select(tab);
        CSearchDlg dialog(document_, panes_[CVarWnd::kGlobals]);
        dialog.Run(GetWindow());
        break;
    }
    case kCmdResume:
    case kCmdPause:
        // The buttons' state handles the command first; both tool bar buttons are then set from
        // its flags.
        buttons_.OnCommand(document_, int(command));
        toolBar_.EnableButton(kCmdResume, buttons_.resumeEnabled);
        toolBar_.EnableButton(kCmdPause, buttons_.pauseEnabled);
        break;
    case kCmdTypeNames:
        tabs_.Select(CVarTabWindow::kGlobalsTab);
        panes_[CVarWnd::kGlobals].ToggleTypeNames();
        panes_[CVarWnd::kGlobals].Refresh();
        break;
    case kCmdCheckPages: debuggerkit::ShowMessage(GetWindow(), "DPVariable", PageCheckMessage(document_)); break;
    default: break;
    }
    return 0;
}

std::intptr_t CVarFrame::OnTimer(PaneHandle, std::uintptr_t, std::intptr_t)
{
    // The tab window's timer refreshes only the panes added to it, and the detail pane is not one
    // of them, so it is refreshed here.
    UpdateStatus();
    detail_.Refresh();
    return 0;
}

std::intptr_t CVarFrame::OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t)
{
    // A minimised window keeps the placement saved before; a maximised one
    // saves its restored place.
    devkit::WindowGeometry place;
    if (!pw::IsMinimized(GetWindow()) && devkit::RestoredGeometry(GetWindow(), place))
        devkit::SaveGeometry(devkit::kWindowGeometry, place, kMainKey);
    StopTimer(kTimerId);
    return 0;
}

void CVarFrame::CheckFontRadio(std::uint32_t command)
{
    if (!menu_)
        return;
    // The flags are set anew for all three items, so the radio flag is given each time and only
    // the chosen item keeps the check.
    for (std::uint32_t id : {kCmdFontLarge, kCmdFontMedium, kCmdFontSmall})
        ui::SetItemFlags(menu_, id, ui::kMenuRadio | (id == command ? std::uint32_t(ui::kMenuChecked) : 0u));
}

void CVarFrame::SetFontSize(int size)
{
    // A size of 0 or less changes nothing and is not saved.
    if (size <= 0)
        return;
    fontSize_ = size;
    detail_.SetFontSize(size);
    detail_.Refresh();
    for (CVarWnd& pane : panes_) {
        pane.SetFontSize(size);
        pane.Refresh();
    }
    SaveFontSize(size);
    // A size without a menu item gives 0 and leaves the earlier mark in place.
    if (const int radio = RadioOfFontSize(size))
        CheckFontRadio(std::uint32_t(radio));
}

void CVarFrame::UpdateStatus()
{
    // The path must be stored first, because Update composes the line from it.
    status_.objectText = detail_.GetPathText();
    status_.Update();
}

} // namespace dpvariable
