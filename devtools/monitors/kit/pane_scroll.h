#pragma once
#include <cstdint>
#include <functional>

#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/list_widgets.h"
#include "devtools/monitors/kit/params.h"

namespace inspectorkit {

// The scroll bars and the mouse of an inspector pane that scrolls, and the
// messages every such pane takes alike. A pane handles the messages it takes
// otherwise first and hands the rest to Route.
class CPaneScroll {
public:
    CMouse mouse;
    CVScrollBar vbar;
    CHScrollBar hbar;

    // At WM_CREATE: both bars belong to the pane.
    void Attach(PaneHandle pane);
    // WM_HSCROLL and WM_VSCROLL move their bar, then `scrolled` redraws;
    // WM_MOUSEMOVE, WM_MOUSELEAVE, WM_MOUSEWHEEL and WM_LBUTTONUP go to the
    // mouse. False for any other message.
    bool Route(PaneHandle pane, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam,
               const std::function<void()>& scrolled);
    // The pages of a WM_SIZE, the bars told. False when telling them made a bar
    // come or go: that sized the pane's client again, and the nested WM_SIZE
    // did the rest.
    bool SetPages(PaneHandle pane, int vertical, int horizontal, int width, int height);
};

} // namespace inspectorkit
