#pragma once
#include <cstdint>

#include "platform/window/window.h"

// The OpenGL 3.3 core context created with each SDL window, kept for the
// graphics layer. Headless windows and windows whose driver gave no GL have none.
namespace platform::window {

void* GetGLContext(Handle window); // SDL_GLContext, or null
bool MakeCurrent(Handle window);   // false when the window has no context
void SwapBuffers(Handle window);
// False when the window's size changed since its context last swapped. A
// software driver takes a window's new size only at a swap: until then what is
// drawn into the window lands in a drawable of the old size.
bool HasSwappedAtItsSize(Handle window);
// Swaps of the window's context wait for the vertical blank (interval 1) or not
// (0). False without a context or when the driver refuses the interval.
bool SetSwapInterval(Handle window, int interval);
// Lets the chrome drawer paint the menu strip over the current frame (before a swap).
void DrawChrome(Handle window);
// Goes up each time this layer itself draws into a window's GL context (the chrome,
// a black paint), which leaves that context's state changed under its other user.
std::uint32_t ContextDrawCount();
// Clears the whole window (menu strip included) to black, lets the chrome drawer
// paint the menu strip, and swaps. Does nothing headless.
void PaintClientBlack(Handle window);

} // namespace platform::window
