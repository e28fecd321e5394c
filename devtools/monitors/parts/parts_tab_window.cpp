/*
 * Hosts two pages under a strip of tab captions and shows one of them at a time. Layout sizes the
 * strip's surfaces and the pages, then DrawHeader redraws the strip off screen and invalidates the
 * window when Draw reports true; WM_PAINT copies that drawing to the screen. A click on a caption
 * goes through Show, which SetPages also uses to bring up the current page. The pages are held as
 * plain pointers and skipped while null or without a window.
 */
#include "devtools/monitors/parts/parts_tab_window.h"

#include "devtools/kit/cell_text.h"
#include "devtools/monitors/parts/lines_pane.h"
#include "platform/text/sjis.h"

namespace dpparts {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;
using platform::text::Sjis;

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
    case win::WM_SIZE: Layout(inspectorkit::SizeWidth(lparam), inspectorkit::SizeHeight(lparam)); return 0;
    case win::WM_PAINT:
        // Until a first Layout has succeeded, picture_ has no pixels and there is nothing to copy.
        if (picture_.HasPixel()) {
            devkit::Blit(header_.GetBackBuffer(), picture_, 0, 0);
            inspectorkit::ShowBackBuffer(window, picture_);
        }
        return 0;
    case win::WM_MOUSEMOVE:
    case win::WM_MOUSELEAVE:
    case win::WM_LBUTTONUP: mouse_.OnMessage(window, message, wparam, lparam); return 0;
    case win::WM_LBUTTONDOWN: {
        // The mouse state takes in this message first, because the hit test below reads its
        // position from mouse_.
        mouse_.OnMessage(window, message, wparam, lparam);
        if (active)
            *active = this;
        const int tab = header_.HitTest(0, mouse_.x, mouse_.y);
        if (tab >= 0) {
            Show(tab);
            // Called after Show, so the callback already finds currentTab and the panes switched.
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
    // A window no taller than the header leaves no room for a page, so the previous surfaces and
    // page placements stay as they were.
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
    if (header_.Draw(0, mouse_.inside, mouse_.x, mouse_.y))
        ui::InvalidatePane(GetHandle());
}

} // namespace dpparts
