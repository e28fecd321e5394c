#include "platform/window/gl_window.h"

#include <atomic>
#include <functional>

#include "platform/window/sdl_hooks.h"
#include "platform/window/sdl_window.h"

namespace platform::window {

namespace {

std::function<bool(Handle)> g_chromeDrawer;
std::atomic<std::uint32_t> g_contextDraws{0};

// GL entry points through SDL, so that this layer needs no GL loader of its own.
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned int);
using ViewportFn = void (*)(int, int, int, int);
using BindFramebufferFn = void (*)(unsigned int, unsigned int);
using DisableFn = void (*)(unsigned int);
using ColorMaskFn = void (*)(unsigned char, unsigned char, unsigned char, unsigned char);
constexpr unsigned int kGlColorBufferBit = 0x00004000;
constexpr unsigned int kGlFramebuffer = 0x8D40;
constexpr unsigned int kGlScissorTest = 0x0C11;

void ClearToBlack(const CSdlWindow* o)
{
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    auto viewport = reinterpret_cast<ViewportFn>(SDL_GL_GetProcAddress("glViewport"));
    auto bindFramebuffer = reinterpret_cast<BindFramebufferFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    auto disable = reinterpret_cast<DisableFn>(SDL_GL_GetProcAddress("glDisable"));
    auto colorMask = reinterpret_cast<ColorMaskFn>(SDL_GL_GetProcAddress("glColorMask"));
    if (!clearColor || !clear || !viewport || !bindFramebuffer || !disable || !colorMask)
        return;
    // The whole window, whatever a device of the context left bound and set.
    bindFramebuffer(kGlFramebuffer, 0);
    disable(kGlScissorTest);
    colorMask(1, 1, 1, 1);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(o->Sdl(), &w, &h);
    viewport(0, 0, w, h);
    clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    clear(kGlColorBufferBit);
}

} // namespace

void SetChromeDrawer(std::function<bool(Handle)> drawer) { g_chromeDrawer = std::move(drawer); }

// Headless windows are no SDL windows: they have no context and nothing to paint.

void* GetGLContext(Handle window)
{
    const CSdlWindow* o = SdlWindowOf(window);
    return o ? o->Gl() : nullptr;
}

bool MakeCurrent(Handle window)
{
    const CSdlWindow* o = SdlWindowOf(window);
    return o && o->Gl() && SDL_GL_MakeCurrent(o->Sdl(), o->Gl()) == 0;
}

void SwapBuffers(Handle window)
{
    CSdlWindow* o = SdlWindowOf(window);
    if (o && o->Gl()) {
        SDL_GL_SwapWindow(o->Sdl());
        SDL_GetWindowSize(o->Sdl(), &o->swappedWidth, &o->swappedHeight);
    }
}

bool HasSwappedAtItsSize(Handle window)
{
    const CSdlWindow* o = SdlWindowOf(window);
    if (!o || !o->Gl())
        return true;
    int width = 0, height = 0;
    SDL_GetWindowSize(o->Sdl(), &width, &height);
    return width == o->swappedWidth && height == o->swappedHeight;
}

bool SetSwapInterval(Handle window, int interval)
{
    // The interval belongs to the context current when it is set.
    return MakeCurrent(window) && SDL_GL_SetSwapInterval(interval) == 0;
}

void DrawChrome(Handle window)
{
    if (g_chromeDrawer && SdlWindowOf(window) && g_chromeDrawer(window))
        g_contextDraws.fetch_add(1, std::memory_order_relaxed);
}

std::uint32_t ContextDrawCount() { return g_contextDraws.load(std::memory_order_relaxed); }

void PaintClientBlack(Handle window)
{
    const CSdlWindow* o = SdlWindowOf(window);
    if (!o)
        return;
    if (!o->Gl()) {
        // A window without GL (dummy driver) is filled through its surface.
        if (SDL_Surface* surface = SDL_GetWindowSurface(o->Sdl())) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(o->Sdl());
        }
        return;
    }
    // A paint comes between frames, maybe of another window (a drawn dialog):
    // the context current before it is current again after, so that a device's
    // next draws still reach its own window.
    SDL_Window* const previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext const previousContext = SDL_GL_GetCurrentContext();
    if (!MakeCurrent(window))
        return;
    g_contextDraws.fetch_add(1, std::memory_order_relaxed); // the clear sets its viewport
    ClearToBlack(o);
    if (g_chromeDrawer)
        g_chromeDrawer(window);
    if (detail::Live(window))
        SwapBuffers(window);
    if (previousContext && previousContext != o->Gl())
        SDL_GL_MakeCurrent(previousWindow, previousContext);
}

} // namespace platform::window
