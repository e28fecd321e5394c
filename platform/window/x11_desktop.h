#pragma once
#include <vector>

#include <SDL.h>

#include "platform/window/window.h"

// Internal to platform/window: what SDL leaves undone on an X display. SDL
// asks a manager for full screen (a _NET_WM_STATE message to the root), and
// with none running nothing carries the request out: the window keeps its
// place and size. Nor does SDL ask a manager for a fixed-size dialog's frame.
namespace platform::window::x11 {

// The window is on an X display on which no window manager runs: the root
// names no check window, or the one it names is gone or does not name itself
// (a manager that ended without clearing it). False off X.
bool WithoutManager(SDL_Window* window);

// Places and sizes the window on the screen as asked and raises it above the
// others, which SDL does not do for a full-screen window.
bool PlaceAbove(SDL_Window* window, int x, int y, int width, int height);

// Asks the window manager to offer only moving and closing the window (a
// fixed-size dialog), through the Motif hints managers read, before it first
// shows; nothing off X.
void AskForCloseButtonOnly(SDL_Window* window);

// The X input focus is on the window now (the server's, not SDL's, view).
bool HasInputFocus(SDL_Window* window);

// Only these parts of the window (its own coordinates) show and take the
// pointer; what lies beyond them is the windows below. False off X or
// without the shape extension's library.
bool ShowOnly(SDL_Window* window, const std::vector<Rect>& parts);

} // namespace platform::window::x11
