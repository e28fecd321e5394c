#pragma once
#include <cstdint>
#include <functional>

#include "platform/ui/dev_window.h"

// The developer windows' messages as both window kits take them: a top-level
// window's routing to its panes, and where a scroll request leads.
namespace devkit {

using platform::ui::PaneHandle;

// The platform message of a top-level developer window: the panes take
// theirs first; the rest goes to the handler, with the panes painted after
// WM_PAINT and attached from WM_NCCREATE to WM_DESTROY. Nothing here ends the
// game when the window goes.
using DevHandler = std::function<std::intptr_t(PaneHandle, std::uint32_t, std::uintptr_t, std::intptr_t)>;
std::intptr_t DevWindowMessage(platform::window::Handle window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam, const DevHandler& handler);

// The position a scroll request (SB_LINEUP, SB_LINEDOWN, SB_PAGEUP,
// SB_PAGEDOWN, SB_THUMBTRACK) leads to; any other keeps the position. Never
// below the range's minimum, and the maximum - 1 once it reaches the maximum.
int ScrollTarget(const platform::ui::ScrollInfo& info, std::uint32_t request);

} // namespace devkit
