#pragma once
#include <cstdint>
#include <functional>

#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/pane_scroll.h"

namespace dpparts {

// A pane of the parts inspector's main window that scrolls (the lines panes,
// the view): a left press makes it the main window's active pane, its wheel
// goes to the main window, which decides which pane scrolls, and its bars and
// mouse take their messages as every inspector pane's do.
class CScrollingPane : public inspectorkit::CWindow {
public:
    using inspectorkit::CWindow::CWindow;

    // The picture anew, shown at the next paint; also after a bar moved.
    virtual void Redraw() = 0;

    // The main window's active pane, which a left press makes this one.
    inspectorkit::CWindow** active = nullptr;
    // Where the pane sends the wheel.
    std::function<void(std::uintptr_t)> onWheel;

protected:
    void Activate()
    {
        if (active)
            *active = this;
    }
    // A message the pane takes no other way: the wheel to onWheel, the bars'
    // and the mouse's to scroll_, the rest to the default procedure.
    std::intptr_t OtherMessage(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam);

    inspectorkit::CPaneScroll scroll_;
};

} // namespace dpparts
