#include "platform/window/window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/text/sjis.h"
#include "platform/ui/display_mode.h"
#include "platform/window/sdl_event_translator.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/window_object.h"

namespace platform::window {

namespace {

enum class Backend { Undecided, Headless, Sdl };
Backend g_backend = Backend::Undecided;

std::vector<WindowObject*> g_live;
// A window destroyed from inside its own procedure stays allocated until no procedure runs.
std::vector<std::unique_ptr<WindowObject>> g_owned;
std::vector<std::unique_ptr<WindowObject>> g_graveyard;
std::mutex g_liveMutex; // guards g_live against readers on other threads (PostMessage)
int g_procedureDepth = 0;

Handle g_capture = nullptr;
int g_headlessCursorX = 0, g_headlessCursorY = 0; // screen coordinates

const char* kWindowDataKey = "platform.window";

bool InitSdlVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // A termination signal ends the process as it would any other: nothing in the game asks the player about it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "TobinRun: cannot start the display (%s); running without windows on screen\n",
                     SDL_GetError());
        return false;
    }
    return true;
}

void FreeGraveyardWhenIdle()
{
    if (g_procedureDepth == 0)
        g_graveyard.clear();
}

int StripOf(const WindowObject* o) { return o->hasMenuStrip && !o->fullScreen ? detail::kMenuStripHeight : 0; }

void SdlClientOrigin(const WindowObject* o, int& x, int& y)
{
    SDL_GetWindowPosition(o->sdl, &x, &y);
    y += StripOf(o);
}

bool ClientSizeOf(const WindowObject* o, int& w, int& h)
{
    if (o->sdl) {
        SDL_GetWindowSize(o->sdl, &w, &h);
        h = std::max(0, h - StripOf(o));
    } else {
        w = o->clientWidth;
        h = o->clientHeight;
    }
    return true;
}

// Headless counterpart of the WM_SIZE a window system sends while a window changes size.
void HeadlessResize(Handle window, WindowObject* o, int w, int h)
{
    if (o->clientWidth == w && o->clientHeight == h)
        return;
    o->clientWidth = w;
    o->clientHeight = h;
    SendMessage(window, WM_SIZE, 0, MakeLong(std::uint32_t(w), std::uint32_t(h)));
}

SDL_Window* CreateSdlWindow(const CreateParams& params, SDL_GLContext& gl)
{
    const std::string title = platform::text::CP932ToUTF8(params.title);
    const Uint32 flags = SDL_WINDOW_HIDDEN | (params.resizable ? SDL_WINDOW_RESIZABLE : 0);
    const int w = std::max(1, params.clientWidth), h = std::max(1, params.clientHeight);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                       flags | SDL_WINDOW_OPENGL);
    if (sdl) {
        gl = SDL_GL_CreateContext(sdl);
        if (gl)
            return sdl;
        SDL_DestroyWindow(sdl);
    }
    // Drivers without GL (SDL's dummy driver) still get a window; the graphics layer then has no context.
    gl = nullptr;
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
}

} // namespace

namespace detail {

bool UsesSdl()
{
    if (g_backend == Backend::Undecided)
        g_backend = !platform::ui::IsHeadless() && InitSdlVideo() ? Backend::Sdl : Backend::Headless;
    return g_backend == Backend::Sdl;
}

WindowObject* Live(Handle window)
{
    if (!window)
        return nullptr;
    return std::find(g_live.begin(), g_live.end(), window) != g_live.end() ? window : nullptr;
}

bool IsLiveFromAnyThread(Handle window)
{
    std::lock_guard lock(g_liveMutex);
    return Live(window) != nullptr;
}

const std::vector<WindowObject*>& LiveWindows() { return g_live; }

Handle FromSdl(SDL_Window* window)
{
    if (!window)
        return nullptr;
    return Live(static_cast<Handle>(SDL_GetWindowData(window, kWindowDataKey)));
}

std::intptr_t CallProcedure(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    WindowObject* o = Live(window);
    if (!o || !o->procedure)
        return 0;
    ++g_procedureDepth;
    const std::intptr_t result = o->procedure(window, message, wparam, lparam);
    --g_procedureDepth;
    FreeGraveyardWhenIdle();
    return result;
}

} // namespace detail

bool SelectBackendForTesting(bool sdl)
{
    if (!g_live.empty())
        return false;
    if (sdl && !InitSdlVideo())
        return false;
    g_backend = sdl ? Backend::Sdl : Backend::Headless;
    return true;
}

Handle Create(const CreateParams& params)
{
    auto object = std::make_unique<WindowObject>();
    object->procedure = params.procedure;
    object->title = params.title;
    object->clientWidth = std::max(0, params.clientWidth);
    object->clientHeight = std::max(0, params.clientHeight);
    if (detail::UsesSdl()) {
        object->sdl = CreateSdlWindow(params, object->gl);
        if (!object->sdl)
            return nullptr;
        SDL_SetWindowData(object->sdl, kWindowDataKey, object.get());
    }
    Handle window = object.get();
    {
        std::lock_guard lock(g_liveMutex);
        g_owned.push_back(std::move(object));
        g_live.push_back(window);
    }
    const std::intptr_t createParams = reinterpret_cast<std::intptr_t>(&params);
    SendMessage(window, WM_NCCREATE, 0, createParams);
    if (IsWindow(window) && SendMessage(window, WM_CREATE, 0, createParams) == -1) {
        Destroy(window);
        return nullptr;
    }
    return IsWindow(window) ? window : nullptr;
}

bool Destroy(Handle window)
{
    if (!detail::Live(window))
        return false;
    SendMessage(window, WM_DESTROY, 0, 0);
    WindowObject* o = detail::Live(window);
    if (!o)
        return true; // the procedure destroyed it already
    {
        std::lock_guard lock(g_liveMutex);
        g_live.erase(std::find(g_live.begin(), g_live.end(), window));
        auto it = std::find_if(g_owned.begin(), g_owned.end(), [&](const auto& p) { return p.get() == window; });
        g_graveyard.push_back(std::move(*it));
        g_owned.erase(it);
    }
    detail::DropQueuedFor(window);
    detail::KillTimersOf(window);
    if (g_capture == window)
        ReleaseCapture();
    if (o->gl)
        SDL_GL_DeleteContext(o->gl);
    if (o->sdl)
        SDL_DestroyWindow(o->sdl);
    o->gl = nullptr;
    o->sdl = nullptr;
    FreeGraveyardWhenIdle();
    return true;
}

bool IsWindow(Handle window) { return detail::Live(window) != nullptr; }

void SetTitle(Handle window, const std::string& title)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return;
    o->title = title;
    if (o->sdl)
        SDL_SetWindowTitle(o->sdl, platform::text::CP932ToUTF8(title).c_str());
}

bool Show(Handle window, ShowCommand command)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    if (o->sdl) {
        switch (command) {
        case ShowCommand::Hide: SDL_HideWindow(o->sdl); break;
        case ShowCommand::Show: SDL_ShowWindow(o->sdl); break;
        case ShowCommand::Minimize: SDL_MinimizeWindow(o->sdl); break;
        case ShowCommand::Restore:
            SDL_ShowWindow(o->sdl);
            SDL_RestoreWindow(o->sdl);
            break;
        case ShowCommand::Maximize:
            SDL_ShowWindow(o->sdl);
            SDL_MaximizeWindow(o->sdl);
            break;
        }
        if (command != ShowCommand::Hide && command != ShowCommand::Minimize)
            o->needsPaint = true;
        return true;
    }
    switch (command) {
    case ShowCommand::Hide: o->visible = false; break;
    case ShowCommand::Show:
        o->visible = true;
        o->needsPaint = true;
        break;
    case ShowCommand::Minimize:
        if (o->minimized)
            break;
        o->visible = true;
        o->minimized = true;
        SendMessage(window, WM_SIZE, 1, 0);
        if (detail::Live(window) && o->active) {
            o->active = false;
            SendMessage(window, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_INACTIVE, 1)), 0);
        }
        break;
    case ShowCommand::Restore:
        o->visible = true;
        if (o->minimized) {
            o->minimized = false;
            SendMessage(window, WM_SIZE, 0, MakeLong(std::uint32_t(o->clientWidth), std::uint32_t(o->clientHeight)));
        }
        o->needsPaint = true;
        break;
    case ShowCommand::Maximize:
        o->visible = true;
        o->minimized = false;
        o->x = o->y = 0;
        HeadlessResize(window, o, detail::kHeadlessDesktopWidth, detail::kHeadlessDesktopHeight - StripOf(o));
        o->needsPaint = true;
        break;
    }
    return true;
}

bool IsVisible(Handle window)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    if (o->sdl)
        return (SDL_GetWindowFlags(o->sdl) & SDL_WINDOW_SHOWN) != 0;
    return o->visible;
}

bool IsMinimized(Handle window)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    if (o->sdl)
        return (SDL_GetWindowFlags(o->sdl) & SDL_WINDOW_MINIMIZED) != 0;
    return o->minimized;
}

bool GetClientSize(Handle window, int& width, int& height)
{
    const WindowObject* o = detail::Live(window);
    return o && ClientSizeOf(o, width, height);
}

bool SetClientSize(Handle window, int width, int height)
{
    WindowObject* o = detail::Live(window);
    if (!o || width < 0 || height < 0)
        return false;
    if (o->sdl) {
        SDL_SetWindowSize(o->sdl, std::max(1, width), std::max(1, height + StripOf(o)));
        return true;
    }
    HeadlessResize(window, o, width, height);
    return true;
}

bool GetWindowRect(Handle window, Rect& rect)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    int x = o->x, y = o->y, w = 0, h = 0;
    if (o->sdl) {
        SDL_GetWindowPosition(o->sdl, &x, &y);
        SDL_GetWindowSize(o->sdl, &w, &h);
    } else {
        w = o->clientWidth;
        h = o->clientHeight + StripOf(o);
    }
    rect = Rect{x, y, x + w, y + h};
    return true;
}

bool SetWindowPosition(Handle window, int x, int y)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    if (o->sdl)
        SDL_SetWindowPosition(o->sdl, x, y);
    o->x = x;
    o->y = y;
    return true;
}

bool ClientToScreen(Handle window, int& x, int& y)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    int ox = o->x, oy = o->y + StripOf(o);
    if (o->sdl)
        SdlClientOrigin(o, ox, oy);
    x += ox;
    y += oy;
    return true;
}

bool GetDesktopSize(int& width, int& height)
{
    if (!detail::UsesSdl()) {
        width = detail::kHeadlessDesktopWidth;
        height = detail::kHeadlessDesktopHeight;
        return true;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
}

Handle GetActiveWindow()
{
    if (detail::UsesSdl())
        return detail::FromSdl(SDL_GetKeyboardFocus());
    for (WindowObject* o : g_live)
        if (o->active)
            return o;
    return nullptr;
}

Handle GetForegroundWindow() { return GetActiveWindow(); }

bool SetFocus(Handle window)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    // Raising an already focused window would only produce another focus event.
    if (o->sdl && SDL_GetKeyboardFocus() != o->sdl)
        SDL_RaiseWindow(o->sdl);
    return true;
}

void Invalidate(Handle window)
{
    if (WindowObject* o = detail::Live(window))
        o->needsPaint = true;
}

bool SetFullScreenDesktop(Handle window, bool on)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    if (o->sdl) {
        if (SDL_SetWindowFullscreen(o->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        o->fullScreen = on;
        return true;
    }
    if (o->fullScreen == on)
        return true;
    if (on) {
        o->savedClientWidth = o->clientWidth;
        o->savedClientHeight = o->clientHeight;
        o->fullScreen = true;
        HeadlessResize(window, o, detail::kHeadlessDesktopWidth, detail::kHeadlessDesktopHeight);
    } else {
        o->fullScreen = false;
        HeadlessResize(window, o, o->savedClientWidth, o->savedClientHeight);
    }
    return true;
}

bool IsVirtualKeyHeld(int virtualKey)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int scancode = 0; state && scancode < count; ++scancode) {
        if (!state[scancode])
            continue;
        const auto code = static_cast<SDL_Scancode>(scancode);
        if (VirtualKeyFromSdl(SDL_GetKeyFromScancode(code), code) == static_cast<std::uint32_t>(virtualKey))
            return true;
    }
    return false;
}

bool GetCursorPos(Handle window, int& x, int& y)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    int ox = 0, oy = 0;
    if (!ClientToScreen(window, ox, oy))
        return false;
    int sx = g_headlessCursorX, sy = g_headlessCursorY;
    if (o->sdl)
        SDL_GetGlobalMouseState(&sx, &sy);
    x = sx - ox;
    y = sy - oy;
    return true;
}

bool SetCursorPos(Handle window, int x, int y)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    if (o->sdl) {
        SDL_WarpMouseInWindow(o->sdl, x, y + StripOf(o));
        return true;
    }
    if (!ClientToScreen(window, x, y))
        return false;
    g_headlessCursorX = x;
    g_headlessCursorY = y;
    return true;
}

void SetCapture(Handle window)
{
    if (!detail::Live(window))
        return;
    g_capture = window;
    if (window->sdl)
        SDL_CaptureMouse(SDL_TRUE);
}

void ReleaseCapture()
{
    if (!g_capture)
        return;
    g_capture = nullptr;
    if (detail::UsesSdl())
        SDL_CaptureMouse(SDL_FALSE);
}

Handle GetCapture() { return detail::Live(g_capture); }

void ShowSystemCursor(bool show)
{
    if (detail::UsesSdl())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void StartTextInput(Handle window)
{
    if (detail::Live(window) && window->sdl)
        SDL_StartTextInput();
}

void StopTextInput(Handle window)
{
    if (detail::Live(window) && window->sdl)
        SDL_StopTextInput();
}

void SetTextInputRect(Handle window, int x, int y, int width, int height)
{
    const WindowObject* o = detail::Live(window);
    if (!o || !o->sdl)
        return;
    SDL_Rect rect{x, y + StripOf(o), width, height};
    SDL_SetTextInputRect(&rect);
}

void SetScreenSaverAllowed(bool allowed)
{
    if (!detail::UsesSdl())
        return;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

Metrics GetMetrics()
{
    Metrics m;
    m.menuStripHeight = detail::kMenuStripHeight;
    m.maxTrackWidth = detail::kHeadlessDesktopWidth;
    m.maxTrackHeight = detail::kHeadlessDesktopHeight;
    if (detail::UsesSdl()) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0) {
            m.maxTrackWidth = bounds.w;
            m.maxTrackHeight = bounds.h;
        }
    }
    return m;
}

void SetHeadlessActive(Handle window, bool active)
{
    WindowObject* o = detail::Live(window);
    if (!o || o->sdl)
        return;
    if (active) {
        for (WindowObject* other : g_live)
            if (other != o && other->active) {
                other->active = false;
                PostMessage(other, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_INACTIVE, other->minimized ? 1 : 0)), 0);
            }
    }
    o->active = active;
    PostMessage(window, WM_ACTIVATE, std::uintptr_t(MakeLong(active ? WA_ACTIVE : WA_INACTIVE, o->minimized ? 1 : 0)),
                0);
}

// Hooks of sdl_hooks.h that concern the window itself.

void SetHasMenuStrip(Handle window, bool has)
{
    WindowObject* o = detail::Live(window);
    if (!o || o->hasMenuStrip == has)
        return;
    int w = 0, h = 0;
    ClientSizeOf(o, w, h);
    o->hasMenuStrip = has;
    // The client area keeps its size; the window grows or shrinks by the strip.
    if (o->sdl && !o->fullScreen)
        SDL_SetWindowSize(o->sdl, std::max(1, w), std::max(1, h + StripOf(o)));
    o->needsPaint = true;
}

int MenuStripHeight(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o ? StripOf(o) : 0;
}

SDL_Window* GetSdlWindow(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o ? o->sdl : nullptr;
}

Handle FromSdlWindowId(Uint32 windowId)
{
    if (!detail::UsesSdl())
        return nullptr;
    return detail::FromSdl(SDL_GetWindowFromID(windowId));
}

} // namespace platform::window
