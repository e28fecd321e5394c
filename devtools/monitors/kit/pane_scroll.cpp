/*
 * Routes the scroll bar and mouse messages of a scrolling pane to the bars and mouse object it
 * holds. Attach must come first, because the bars read and write their scroll state through the
 * pane given there.
 */
#include "devtools/monitors/kit/pane_scroll.h"

namespace inspectorkit {

namespace ui = platform::ui;
namespace win = platform::window;

void CPaneScroll::Attach(PaneHandle pane)
{
    vbar.Attach(pane);
    hbar.Attach(pane);
}

bool CPaneScroll::Route(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                        const std::function<void()>& scrolled)
{
    switch (message) {
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
        (message == win::WM_HSCROLL ? static_cast<CParamScrollBar&>(hbar) : vbar).OnScroll(win::LowWord(wparam));
        scrolled();
        return true;
    case win::WM_MOUSEMOVE:
    case win::WM_MOUSELEAVE:
    case win::WM_MOUSEWHEEL:
    case win::WM_LBUTTONUP: mouse.OnMessage(pane, message, wparam, lparam); return true;
    default: return false;
    }
}

bool CPaneScroll::SetPages(PaneHandle pane, int vertical, int horizontal, int width, int height)
{
    // Both pages are stored before the bars are told, since UpdateInfo reads them. If a 300 by 200
    // client is 283 wide after the calls, the comparison below gives false.
    vbar.page = vertical;
    hbar.page = horizontal;
    vbar.UpdateInfo();
    hbar.UpdateInfo();
    int clientWidth = 0, clientHeight = 0;
    return ui::GetPaneClientSize(pane, clientWidth, clientHeight) && clientWidth == width && clientHeight == height;
}

} // namespace inspectorkit
