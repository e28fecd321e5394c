#pragma once
#include "platform/ui/menu.h"

// Platform-internal: the drawn menu strip behind the menu model.
namespace platform::ui {

// Hooks the strip into the window layer's event observer and chrome drawer; once, on a display.
void InstallMenuStrip();

// Opens the pop-up at a screen position over the owner and pumps messages until it closes.
bool ShowPopupAt(platform::window::Handle owner, MenuHandle menu, int x, int y);

} // namespace platform::ui
