/*
 * Connects a scrolling pane to the log page it shows: mouse, key and menu messages become calls on
 * the page, and the page draws itself into the pane's back buffer, which is then put on screen.
 * The page lays out its cells from a client size and scroll position of its own, so SyncView has
 * to pass it the current ones before it draws or copies.
 */
#include "devtools/debugger/logviewer/log_page_wnd.h"

#include <algorithm>

#include "devtools/debugger/logviewer/log_wnd.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/ui/menu.h"

namespace dplogviewer {

namespace ui = platform::ui;
namespace pw = platform::window;

namespace {
// The horizontal range runs to the widest line + 1.
constexpr debuggerkit::TextPaneMetrics kMetrics{kLineHeight, kRowHeight - kLineHeight, kLeftMargin, 2};
} // namespace

// The page is held by reference and must outlive this window; CLogWnd does so by owning the
// window.
CLogPageWnd::CLogPageWnd(CLogWnd& page) : debuggerkit::CTextChildWnd(kMetrics), page_(page) {}

bool CLogPageWnd::Create(debuggerkit::PaneHandle parent)
{
    paneStyle.border = 2;
    return debuggerkit::CTextChildWnd::Create(parent, "DPLogViewer_TextChildWnd");
}

int CLogPageWnd::GetLineCount() { return int(std::min<std::size_t>(page_.GetLines().size(), INT32_MAX)); }

// The cap leaves room for the one that ResetHScroll adds to the count, which would otherwise
// overflow an int.
int CLogPageWnd::GetColumnCount() { return int(std::min<std::size_t>(page_.GetWidest(), INT32_MAX - 2)); }

void CLogPageWnd::SyncView()
{
    int width = 0, height = 0;
    GetClientSize(width, height);
    page_.SetClientSize(width, height);
    page_.SetScrollPosition(GetFirstLine(), GetFirstColumn());
}

void CLogPageWnd::Refresh()
{
    if (!Exists())
        return;
    int width = 0, height = 0;
    GetClientSize(width, height);
    // Only whole rows and cells count: a client area of 200 by 100 pixels holds 100 / 16 = 6 rows
    // and 200 / 7 = 28 columns. The ranges are updated before the scroll to the last line, so that
    // they already include it.
    UpdateVScroll(height / kRowHeight);
    UpdateHScroll(width / kHalfCellWidth);
    EnsureVisible(GetLineCount() - 1, true);
    RedrawPage();
}

void CLogPageWnd::RefreshCleared()
{
    if (!Exists())
        return;
    UpdateVScroll(0);
    UpdateHScroll(0);
    RedrawPage();
}

void CLogPageWnd::ResetHScroll()
{
    if (!Exists())
        return;
    int width = 0, height = 0;
    GetClientSize(width, height);
    const ui::ScrollInfo info{0, GetColumnCount() + 1, width / kHalfCellWidth, 0, 0};
    ui::SetPaneScrollInfo(GetHandle(), pw::SB_HORZ, info, pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS);
}

void CLogPageWnd::RedrawPage()
{
    if (!Exists())
        return;
    // Comes before the test of the back buffer, so the page's view is current even when there is
    // nothing to draw into.
    SyncView();
    if (!back_.HasPixel())
        return;
    page_.Draw(back_);
    ui::ShowPanePicture(GetHandle(), back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(),
                        back_.GetPitch());
    pw::InvalidateContents(GetWindow());
}

// Takes the same steps as RedrawPage but without the invalidation, which would ask for another
// paint from within each paint.
std::intptr_t CLogPageWnd::OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t)
{
    SyncView();
    if (back_.HasPixel()) {
        page_.Draw(back_);
        ui::ShowPanePicture(GetHandle(), back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(),
                            back_.GetPitch());
    }
    return 0;
}

std::intptr_t CLogPageWnd::OnLButtonDown(debuggerkit::PaneHandle pane, std::uintptr_t, std::intptr_t lparam)
{
    ui::SetPaneFocus(pane);
    // Capture keeps the moves coming while the drag is outside the pane. Coordinates can then be
    // negative, and the page's OnMouseMove raises them to 0.
    ui::SetPaneCapture(pane);
    page_.OnLButtonDown(pw::PointX(lparam), pw::PointY(lparam));
    RedrawPage();
    return 0;
}

std::intptr_t CLogPageWnd::OnMouseMove(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    // Moves without a drag end here, which spares a full redraw for each of them.
    if (!page_.IsSelecting())
        return 0;
    page_.OnMouseMove(pw::PointX(lparam), pw::PointY(lparam));
    RedrawPage();
    return 0;
}

// Ends the drag but leaves the anchor and end in place, so the selection stays drawn and can still
// be copied.
std::intptr_t CLogPageWnd::OnLButtonUp(debuggerkit::PaneHandle pane, std::uintptr_t, std::intptr_t)
{
    ui::ReleasePaneCapture(pane.window);
    page_.OnLButtonUp();
    RedrawPage();
    return 0;
}

std::intptr_t CLogPageWnd::OnKeyDown(debuggerkit::PaneHandle pane, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (wparam != 'C' || !pw::IsKeyDownInQueue(pw::VK_CONTROL))
        return Def(pane, pw::WM_KEYDOWN, wparam, lparam);
    // The copy picks its text from the visible cells, so a stale scroll position would match the
    // selection against the wrong lines.
    SyncView();
    page_.CopyToClipboard();
    return 0;
}

std::intptr_t CLogPageWnd::OnRButtonUp(debuggerkit::PaneHandle pane, std::uintptr_t, std::intptr_t lparam)
{
    // The choice comes back to the viewer window, which hands it to its active page.
    ui::MenuHandle menu = ui::CreatePopupMenu();
    ui::InsertItem(menu, -1, platform::text::Sjis("ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ(&C)"), kCopyCommand);
    ui::InsertItem(menu, -1, platform::text::Sjis("ｸﾘｱ(&L)"), kClearCommand);
    int x = pw::PointX(lparam), y = pw::PointY(lparam);
    // The message carries client coordinates, while a popup menu is placed in screen coordinates.
    ui::PaneToScreen(pane, x, y);
    ui::TrackPopup(menu, pane.window, x, y);
    ui::DestroyMenu(menu);
    return 0;
}

std::intptr_t CLogPageWnd::OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    // A menu choice has zero in the high word and its id in the low word; control notifications
    // with a nonzero code and accelerators are ignored.
    if ((wparam >> 16) != 0)
        return 0;
    switch (wparam & 0xFFFF) {
    case kCopyCommand:
        SyncView();
        page_.CopyToClipboard();
        break;
    case kClearCommand:
        page_.RemoveLines();
        RedrawPage();
        break;
    default: break;
    }
    return 0;
}

} // namespace dplogviewer
