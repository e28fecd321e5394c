#pragma once
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/window/window.h"

// Turns SDL events into the window messages the engine's procedures expect.
namespace platform::window {

// The virtual-key code of a key, 0 when it has none.
std::uint32_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode);
// lparam of a keyboard message: repeat count 1, bit 29 Alt, bit 30 previous state down, bit 31 released.
std::intptr_t KeyLParam(bool repeat, bool released, bool alt);
// wparam of WM_MOUSEWHEEL: signed delta (120 per notch) in the high word, button state in the low word.
std::uintptr_t WheelWParam(int notches, std::uint32_t buttonState);
// Mouse-button state flags of mouse messages' wparam.
std::uint32_t MouseKeyFlags(std::uint32_t sdlButtons, SDL_Keymod mods);

// What one SDL event means for a window. A WM_PAINT entry asks for an invalidation.
struct TranslateContext {
    Handle window = nullptr;
    int stripHeight = 0; // window coordinates minus this are client coordinates
    int clientWidth = 0, clientHeight = 0;
    bool minimized = false;
    bool* composing = nullptr;    // the window's IME composition flag
    int screenX = 0, screenY = 0; // global cursor position for WM_MOUSEWHEEL
    // Our window that holds the keyboard now, if any: a window losing it names
    // the one taking it (WM_ACTIVATE's lparam), as the key state needs to know.
    Handle keyboardFocus = nullptr;
};
void TranslateEvent(const SDL_Event& event, const TranslateContext& context, std::vector<Message>& out);

} // namespace platform::window
