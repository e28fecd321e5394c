#include "platform/window/gl_window.h"

#include <functional>

#include "platform/window/sdl_hooks.h"
#include "platform/window/window_object.h"

namespace platform::window {

namespace {

std::function<void(Handle)> g_chromeDrawer;

// GL entry points through SDL, so that this layer needs no GL loader of its own.
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned int);
using ViewportFn = void (*)(int, int, int, int);
constexpr unsigned int kGlColorBufferBit = 0x00004000;

void ClearToBlack(WindowObject* o)
{
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    auto viewport = reinterpret_cast<ViewportFn>(SDL_GL_GetProcAddress("glViewport"));
    if (!clearColor || !clear || !viewport)
        return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(o->sdl, &w, &h);
    viewport(0, 0, w, h);
    clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    clear(kGlColorBufferBit);
}

} // namespace

void SetChromeDrawer(std::function<void(Handle)> drawer) { g_chromeDrawer = std::move(drawer); }

void* GetGLContext(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o ? o->gl : nullptr;
}

bool MakeCurrent(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o && o->gl && SDL_GL_MakeCurrent(o->sdl, o->gl) == 0;
}

void SwapBuffers(Handle window)
{
    const WindowObject* o = detail::Live(window);
    if (o && o->gl)
        SDL_GL_SwapWindow(o->sdl);
}

void PaintClientBlack(Handle window)
{
    WindowObject* o = detail::Live(window);
    if (!o || !o->sdl)
        return;
    if (!o->gl) {
        // A window without GL (dummy driver) is filled through its surface.
        if (SDL_Surface* surface = SDL_GetWindowSurface(o->sdl)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(o->sdl);
        }
        return;
    }
    if (!MakeCurrent(window))
        return;
    ClearToBlack(o);
    if (g_chromeDrawer)
        g_chromeDrawer(window);
    if (detail::Live(window))
        SwapBuffers(window);
}

} // namespace platform::window
