/*
 * Passes a top-level developer window's messages between its panes and its own handler, and works
 * out scroll positions. DevWindowMessage attaches the window first, then offers the message to the
 * panes, and calls the handler only for what they leave. ScrollTarget is plain arithmetic on the
 * values it is given.
 */
#include "devtools/kit/dev_messages.h"

#include <algorithm>

namespace devkit {

namespace ui = platform::ui;
namespace win = platform::window;

std::intptr_t DevWindowMessage(win::Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
                               const DevHandler& handler)
{
    // Panes made while handling WM_CREATE need the developer window already.
    if (message == win::WM_NCCREATE || message == win::WM_CREATE)
        ui::AttachDevWindow(window);
    std::intptr_t result = 0;
    if (ui::RouteDevMessage(window, message, wparam, lparam, result))
        return result;
    const PaneHandle self{window, 0};
    if (message == win::WM_PAINT) {
        result = handler(self, message, wparam, lparam);
        ui::PaintDevWindow(window);
        return result;
    }
    if (message == win::WM_DESTROY) {
        // The handler runs before the release, while the window is still attached.
        result = handler(self, message, wparam, lparam);
        ui::ReleaseDevWindow(window);
        return result;
    }
    return handler(self, message, wparam, lparam);
}

int ScrollTarget(const ui::ScrollInfo& info, std::uint32_t request)
{
    // Wider than int, so that a page step cannot overflow before the clamping.
    long long pos = info.pos;
    switch (request) {
    case win::SB_LINEUP: --pos; break;
    case win::SB_LINEDOWN: ++pos; break;
    case win::SB_PAGEUP: pos -= info.page; break;
    case win::SB_PAGEDOWN: pos += info.page; break;
    case win::SB_THUMBTRACK: pos = info.trackPos; break;
    default: break;
    }
    pos = std::max<long long>(pos, info.min);
    // With min 0, max 10 and pos 9, SB_LINEDOWN gives 10 and is set back to 9.
    if (pos >= info.max)
        pos = static_cast<long long>(info.max) - 1;
    return int(pos);
}

} // namespace devkit
