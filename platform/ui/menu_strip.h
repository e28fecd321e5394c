#pragma once
#include "platform/ui/menu.h"

// Platform-internal: how menus reach the user, drawn in a strip on a display
// (menu_strip.cpp) or nowhere when headless (headless_menu.cpp).
namespace platform::ui {

class IMenuPresenter {
public:
    // A menu bar was attached to a window.
    virtual void BarAttached() = 0;
    // Opens the pop-up at a screen position over the owner and returns once it closed.
    virtual bool TrackPopup(platform::window::Handle owner, MenuHandle menu, int x, int y) = 0;
    virtual ~IMenuPresenter() = default;
};

IMenuPresenter& DrawnMenuPresenter();

// The window was asked to show only its strip and open menus (ShowMenusOnly).
bool ShowsMenusOnly(platform::window::Handle window);
IMenuPresenter& HeadlessMenuPresenter();

} // namespace platform::ui
