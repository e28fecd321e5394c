#include "devtools/debugger/logviewer/viewer_window.h"

#include "base/common/format.h"
#include "base/usernotice/message_box.h"
#include "devtools/debugger/logviewer/log_page_wnd.h"
#include "devtools/debugger/logviewer/log_wnd.h"
#include "devtools/kit/window_geometry.h"
#include "platform/text/sjis.h"
#include "platform/ui/menu.h"
#include "services/libraries/file_dialog.h"

namespace dplogviewer {

namespace ui = platform::ui;
namespace pw = platform::window;
using platform::text::Sjis;

namespace {

debuggerkit::TabWindowOptions TabOptions()
{
    debuggerkit::TabWindowOptions options;
    options.className = "DPLogViewerTabWindow";
    options.registryKey.clear();
    options.width = 600;
    options.height = 400;
    options.selectLoneTab = true;
    options.fillWhenEmpty = true;
    return options;
}

} // namespace

CViewerWindow::CViewerWindow(std::vector<std::unique_ptr<CLogWnd>>& pages) : pages_(pages), tabs_(TabOptions()) {}

CViewerWindow::~CViewerWindow() { Destroy(); }

bool CViewerWindow::Open()
{
    className = "DPLogViewerClass";
    title = Sjis("ログビューワ");
    style = win32only::WS_OVERLAPPEDWINDOW;
    devkit::WindowGeometry place{0, 0, 800, 600};
    devkit::LoadGeometry(devkit::kWindowGeometry, place, kRegistryKey);
    x = place.x;
    y = place.y;
    width = place.width;
    height = place.height;
    // The placement is the whole window's: the menu strip lies above the client area.
    height -= pw::GetMetrics().menuStripHeight;
    if (!CreateTopLevel())
        return false;
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle file = ui::CreatePopupMenu();
    ui::InsertItem(file, -1, Sjis("名前を付けて保存(&A)..."), kSaveCommand);
    ui::InsertSeparator(file, -1);
    ui::InsertItem(file, -1, Sjis("閉じる(&C)"), kCloseCommand);
    ui::InsertSubMenu(bar, -1, Sjis("ﾌｧｲﾙ(&F)"), file);
    ui::SetWindowMenu(GetWindow(), bar);
    pw::Show(GetWindow(), pw::ShowCommand::Show);
    return true;
}

std::intptr_t CViewerWindow::OnCreate(debuggerkit::PaneHandle window, std::uintptr_t, std::intptr_t)
{
    if (!tabs_.Create(window))
        return -1;
    for (const std::unique_ptr<CLogWnd>& page : pages_)
        if (!AddPage(*page))
            return -1;
    return 0;
}

bool CViewerWindow::AddPage(CLogWnd& page)
{
    if (!tabs_.Exists() || !page.CreateWindowIn(tabs_.GetHandle()))
        return false;
    tabs_.AddTab(page.GetCaption(), page.GetWindow()->GetHandle());
    return true;
}

std::intptr_t CViewerWindow::OnSize(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    tabs_.Move(0, 0, int(pw::LowWord(std::uintptr_t(lparam))), int(pw::HighWord(std::uintptr_t(lparam))));
    return 0;
}

CLogWnd* CViewerWindow::ActivePage()
{
    const int active = tabs_.GetActive();
    return active >= 0 && std::size_t(active) < pages_.size() ? pages_[std::size_t(active)].get() : nullptr;
}

std::intptr_t CViewerWindow::OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    switch (pw::LowWord(wparam)) {
    case kCloseCommand: Destroy(); break;
    case kSaveCommand: SaveActivePageFromDialog(); break;
    case kCopyCommand:
    case kClearCommand:
        // The pages' context menu answers to this window: the page shown takes it.
        if (CLogWnd* page = ActivePage(); page && page->GetWindow())
            ui::SendPaneMessage(page->GetWindow()->GetHandle(), pw::WM_COMMAND, wparam, 0);
        break;
    default: break;
    }
    return 0;
}

bool CViewerWindow::SaveActivePage(const std::string& path)
{
    CLogWnd* page = ActivePage();
    return page && page->SaveText(path, true);
}

void CViewerWindow::SaveActivePageFromDialog()
{
    filedialog::CSaveFileDlg dialog;
    dialog.SetOwner(GetWindow());
    dialog.AddFilter(Sjis("ﾃｷｽﾄﾌｧｲﾙ (*.txt)"), "*.txt");
    dialog.AddFilter(Sjis("すべてのﾌｧｲﾙ (*.*)"), "*.*");
    dialog.EndFilters();
    if (!dialog.Show() || !ActivePage())
        return;
    const std::string path = dialog.FileName();
    if (SaveActivePage(path))
        return;
    char text[1024];
    common::FormatBounded(text, sizeof text, Sjis("【 %s 】の保存に失敗しました"), path.c_str());
    ShowErrorMessage("%s", text);
}

std::intptr_t CViewerWindow::OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t)
{
    // The restored place, also of a window closed maximised or minimised; its
    // height is the window's own, the menu strip included.
    devkit::WindowGeometry place;
    if (devkit::RestoredGeometry(GetWindow(), place)) {
        place.height += pw::GetMetrics().menuStripHeight;
        devkit::SaveGeometry(devkit::kWindowGeometry, place, kRegistryKey);
    }
    for (const std::unique_ptr<CLogWnd>& page : pages_)
        page->DestroyWindow();
    return 0; // no quit: the game goes on
}

} // namespace dplogviewer
