#pragma once
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/window/window.h"

// Internal to platform/window: the object behind a Handle and the registry of
// live windows shared by the window, queue and GL code.
namespace platform::window {

struct WindowObject {
    Procedure procedure;
    std::string title;                     // Shift-JIS
    int x = 0, y = 0;                      // headless: screen position of the window's top-left
    int clientWidth = 0, clientHeight = 0; // headless only; SDL asks the window
    bool visible = false;
    bool minimized = false;
    bool active = false; // headless only
    bool fullScreen = false;
    int savedClientWidth = 0, savedClientHeight = 0; // headless size before full screen
    bool hasMenuStrip = false;
    bool needsPaint = false;
    bool composing = false; // an IME composition is open (SDL)
    SDL_Window* sdl = nullptr;
    SDL_GLContext gl = nullptr;
};

namespace detail {

constexpr int kMenuStripHeight = 22;
constexpr int kHeadlessDesktopWidth = 1920;
constexpr int kHeadlessDesktopHeight = 1080;

// True when windows are SDL windows; decided at first use.
bool UsesSdl();
// The live window behind a handle, or null for a destroyed or foreign handle.
WindowObject* Live(Handle window);
bool IsLiveFromAnyThread(Handle window);
// Runs the window's procedure; a window destroyed meanwhile is freed once no procedure runs.
std::intptr_t CallProcedure(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
// Live windows in creation order.
const std::vector<WindowObject*>& LiveWindows();
Handle FromSdl(SDL_Window* window);

// Queue internals used by window operations.
void DropQueuedFor(Handle window);
void KillTimersOf(Handle window);

} // namespace detail
} // namespace platform::window
