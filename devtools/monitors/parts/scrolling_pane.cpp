/*
 * Handles what a scrolling pane's own procedure leaves over: the wheel goes out through a
 * callback, a message the scroll helper accepts ends there, and the rest gets default handling.
 */
#include "devtools/monitors/parts/scrolling_pane.h"

namespace dpparts {

std::intptr_t CScrollingPane::OtherMessage(inspectorkit::PaneHandle window, std::uint32_t message,
                                           std::uintptr_t wparam, std::intptr_t lparam)
{
    if (message == platform::window::WM_MOUSEWHEEL) {
        if (onWheel)
            onWheel(wparam);
        return 0;
    }
    if (scroll_.Route(window, message, wparam, lparam, [this] { Redraw(); }))
        return 0;
    return DefWindowProc(window, message, wparam, lparam);
}

} // namespace dpparts
