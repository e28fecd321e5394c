#pragma once
#include <SDL.h>

// Internal to platform/window: what SDL leaves undone on an X display without
// a window manager. SDL asks a manager for full screen (a _NET_WM_STATE
// message to the root), and with none running nothing carries the request
// out: the window keeps its place and size.
namespace platform::window::x11 {

// The window is on an X display on which no window manager runs: the root
// names no check window, or the one it names is gone or does not name itself
// (a manager that ended without clearing it). False off X.
bool WithoutManager(SDL_Window* window);

// Places and sizes the window on the screen as asked and raises it above the
// others, which SDL does not do for a full-screen window.
bool PlaceAbove(SDL_Window* window, int x, int y, int width, int height);

} // namespace platform::window::x11
