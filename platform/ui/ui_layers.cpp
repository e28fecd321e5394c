#include "platform/ui/ui_layers.h"

#include <map>

#include "platform/ui/menu.h"
#include "platform/window/activation.h"
#include "platform/window/sdl_hooks.h"

namespace platform::ui {

std::unique_ptr<IUiLayer> MakeMenuStripLayer(window::Handle window); // menu_strip.cpp

namespace {

using window::Handle;

std::map<Handle, std::unique_ptr<IUiLayer>>& Layers()
{
    // Never destroyed at exit: a layer's GL and SDL state must not be freed after SDL has gone.
    static auto* layers = new std::map<Handle, std::unique_ptr<IUiLayer>>;
    return *layers;
}

Handle g_modal = nullptr;

void DropDeadLayers()
{
    auto& layers = Layers();
    for (auto it = layers.begin(); it != layers.end();)
        it = window::IsWindow(it->first) ? std::next(it) : layers.erase(it);
}

// A window with a menu bar gets its strip on first use.
IUiLayer* LayerFor(Handle window)
{
    DropDeadLayers();
    if (IUiLayer* layer = GetUiLayer(window))
        return layer;
    if (!GetWindowMenu(window))
        return nullptr;
    auto layer = MakeMenuStripLayer(window);
    IUiLayer* raw = layer.get();
    if (layer)
        Layers()[window] = std::move(layer);
    return raw;
}

// While a modal dialog runs, every other window is as a disabled one: its
// input and close requests are dropped, and the dialog is brought up in its
// place when the user turns to it (a second close request opens no second
// question). Nor is it activated: the keyboard coming to it (late, maybe,
// from before the dialog showed) goes on to the dialog, and the window never
// hears of it, so it does not raise itself over the dialog.
bool KeptFromModal(Handle window, const SDL_Event& event)
{
    if (!g_modal || window == g_modal || !window::IsWindow(g_modal))
        return false;
    if (IsInputEvent(event))
        return true;
    if (event.type != SDL_WINDOWEVENT)
        return false;
    const bool close = event.window.event == SDL_WINDOWEVENT_CLOSE;
    const bool activated = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
    if (close || activated)
        window::Activate(g_modal);
    return close || activated;
}

bool Observe(Handle window, const SDL_Event& event)
{
    if (KeptFromModal(window, event))
        return true;
    IUiLayer* layer = LayerFor(window);
    if (!layer || !layer->OnEvent(event))
        return false;
    // A press the strip takes never reaches the window's own press handling,
    // which makes the window active: a click on the strip turns the user to
    // the window all the same (without a window manager nothing else would).
    if (event.type == SDL_MOUSEBUTTONDOWN)
        window::Activate(window);
    return true;
}

} // namespace

bool DrawWindowChrome(Handle window)
{
    IUiLayer* layer = LayerFor(window);
    if (layer)
        layer->Draw();
    return layer != nullptr;
}

bool IsInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: return true;
    default: return false;
    }
}

void InstallUiHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    window::SetEventObserver(Observe);
    window::SetChromeDrawer(DrawWindowChrome);
}

void SetUiLayer(Handle window, std::unique_ptr<IUiLayer> layer)
{
    if (layer)
        Layers()[window] = std::move(layer);
    else
        Layers().erase(window);
}

IUiLayer* GetUiLayer(Handle window)
{
    const auto it = Layers().find(window);
    return it == Layers().end() ? nullptr : it->second.get();
}

void SetModalWindow(Handle window) { g_modal = window; }
Handle ModalWindow() { return g_modal; }

} // namespace platform::ui
