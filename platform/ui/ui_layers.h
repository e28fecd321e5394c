#pragma once
#include <memory>

#include <SDL.h>

#include "platform/ui/menu.h"
#include "platform/window/window.h"

// Platform-internal: what platform/ui draws over a window (its menu strip or a
// drawn dialog) and the input it takes, through the window layer's hooks.
namespace platform::ui {

class IUiLayer {
public:
    // True when the layer consumed the event.
    virtual bool OnEvent(const SDL_Event& event) = 0;
    // Draws into the window's current GL frame.
    virtual void Draw() = 0;
    // Opens a tracked pop-up at a point of the whole window; false when the
    // layer shows none (TrackPopup then fails).
    virtual bool RequestPopup(MenuHandle, float, float) { return false; }
    // The pop-up asked for is still open.
    virtual bool PopupActive() const { return false; }
    virtual ~IUiLayer() = default;
};

// Installs the observer and the chrome drawer once (main thread).
void InstallUiHooks();

// The chrome drawer InstallUiHooks installs: draws the window's layer into the current GL
// frame; false when the window has none (the context was left alone).
bool DrawWindowChrome(platform::window::Handle window);

// A window's layer; null removes it. Layers of destroyed windows are dropped.
void SetUiLayer(platform::window::Handle window, std::unique_ptr<IUiLayer> layer);
IUiLayer* GetUiLayer(platform::window::Handle window);

// While set, input aimed at any other window is swallowed (a modal dialog runs).
void SetModalWindow(platform::window::Handle window);
platform::window::Handle ModalWindow();

// True for the SDL events that are user input (mouse, keys, text).
bool IsInputEvent(const SDL_Event& event);

} // namespace platform::ui
