#pragma once
#include <functional>
#include <vector>

#include <SDL.h>

#include "platform/window/window.h"

// Platform-internal hooks between the window layer and the menu strip drawn by
// platform/ui. Engine code never includes this header.
namespace platform::window {

// Sees every SDL event aimed at a window before it is translated; returns true
// when it consumed the event (a click in the menu strip, say). Null clears it.
void SetEventObserver(std::function<bool(Handle, const SDL_Event&)> observer);

// Draws the window's chrome (the menu strip) into the current GL frame before each
// swap; true when it drew, which changed the context's state. Null clears it.
void SetChromeDrawer(std::function<bool(Handle)> drawer);

// The menu strip above the client area: attached by the menu layer, its height
// is constant while attached and 0 otherwise. The client area keeps its size.
void SetHasMenuStrip(Handle window, bool has);
int MenuStripHeight(Handle window);

// Only these parts of the window (its own coordinates, the strip's top-left
// its origin) show and take the pointer; false where the system cannot.
bool ShowOnly(Handle window, const std::vector<Rect>& parts);

// The SDL window behind a handle (null when headless or gone) and the reverse.
SDL_Window* GetSdlWindow(Handle window);
Handle FromSdlWindowId(Uint32 windowId);

// Test seam: chooses the SDL backend (true) or the headless one regardless of
// the display, e.g. to run the SDL path on SDL's dummy driver. Refused (false)
// while windows exist.
bool SelectBackendForTesting(bool sdl);

} // namespace platform::window
