/*
 * Makes a GL context current and fills the program's GL entry points, either from a window's own
 * context through SDL or from one shared surfaceless EGL context. Callers enter through
 * MakeContextCurrent or MakeAdapterContextCurrent, and both routes end in LoadGlFunctions until it
 * has succeeded once. The pointers and g_functionsLoaded are common to both routes, so the context
 * that comes first supplies the pointers used with later ones too. GL calls have to wait until one
 * of the two has returned true.
 */
#include "platform/gfx/gl_internal.h"

#include <dlfcn.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/window/gl_window.h"
#include "platform/window/sdl_library.h"
#include "platform/window/sdl_hooks.h"

namespace platform::gfx::detail {

#define TOBIN_GL_DEFINE(name, type) type tobin_##name = nullptr;
TOBIN_GL_FUNCTIONS(TOBIN_GL_DEFINE)
#undef TOBIN_GL_DEFINE

bool LoadGlFunctions(void* (*getProcAddress)(const char*))
{
    // A null entry clears the flag without ending the load, so the pointers after a missing one
    // are still filled.
    bool complete = true;
#define TOBIN_GL_LOAD(name, type)                                                                                      \
    tobin_##name = reinterpret_cast<type>(getProcAddress(#name));                                                      \
    complete = complete && tobin_##name != nullptr;
    TOBIN_GL_FUNCTIONS(TOBIN_GL_LOAD)
#undef TOBIN_GL_LOAD
    return complete;
}

namespace {

// EGL, mapped at the first offscreen context.
struct Egl {
    PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLBINDAPIPROC bindApi = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
};

bool LoadEgl(Egl& egl)
{
    // The handle is not kept and never closed, so the library stays mapped and the pointers taken
    // from it stay valid.
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    egl.getProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(library, "eglGetProcAddress"));
    if (!egl.getProcAddress)
        return false;
    egl.initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(egl.getProcAddress("eglInitialize"));
    egl.bindApi = reinterpret_cast<PFNEGLBINDAPIPROC>(egl.getProcAddress("eglBindAPI"));
    egl.createContext = reinterpret_cast<PFNEGLCREATECONTEXTPROC>(egl.getProcAddress("eglCreateContext"));
    egl.makeCurrent = reinterpret_cast<PFNEGLMAKECURRENTPROC>(egl.getProcAddress("eglMakeCurrent"));
    egl.getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(egl.getProcAddress("eglGetPlatformDisplayEXT"));
    return egl.initialize && egl.bindApi && egl.createContext && egl.makeCurrent && egl.getPlatformDisplay;
}

// One offscreen context for every device of a window without GL (headless
// runs): Mesa's surfaceless platform, drawing only into framebuffer objects.
struct OffscreenContext {
    Egl egl;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Set before the first attempt, which makes a failure final: later calls skip creation, find
    // the context still EGL_NO_CONTEXT and return false.
    bool tried = false;
};
OffscreenContext g_offscreen;
bool g_functionsLoaded = false;

// Needs a filled getProcAddress; MakeOffscreen hands this out only after a context exists.
void* EglProc(const char* name) { return reinterpret_cast<void*>(g_offscreen.egl.getProcAddress(name)); }
void* SdlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

bool MakeOffscreen()
{
    OffscreenContext& o = g_offscreen;
    if (!o.tried) {
        o.tried = true;
        if (!LoadEgl(o.egl))
            return false;
        EGLDisplay display = o.egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // The order matters: the display must be initialized before a context is made on it, and
        // EGL's default API is OpenGL ES, so desktop GL has to be bound before createContext.
        if (display == EGL_NO_DISPLAY || !o.egl.initialize(display, &major, &minor) || !o.egl.bindApi(EGL_OPENGL_API))
            return false;
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // No config is needed because the context is made current without a surface.
        EGLContext context = o.egl.createContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT)
            return false;
        o.display = display;
        o.context = context;
    }
    // Runs on each call, since a window's context may have become current in between.
    if (o.context == EGL_NO_CONTEXT ||
        o.egl.makeCurrent(o.display, EGL_NO_SURFACE, EGL_NO_SURFACE, o.context) != EGL_TRUE)
        return false;
    // The entry points of glvnd's dispatch serve every context, so they are loaded once.
    if (!g_functionsLoaded)
        g_functionsLoaded = LoadGlFunctions(EglProc);
    return g_functionsLoaded;
}

} // namespace

bool MakeContextCurrent(window::Handle window, bool& offscreen)
{
    if (window && window::GetGLContext(window)) {
        // Set before the switch is tried, and a window whose context cannot be made current fails
        // here instead of falling back to the offscreen one.
        offscreen = false;
        if (!window::MakeCurrent(window))
            return false;
        if (!g_functionsLoaded)
            g_functionsLoaded = LoadGlFunctions(SdlProc);
        return g_functionsLoaded;
    }
    offscreen = true;
    return MakeOffscreen();
}

bool MakeAdapterContextCurrent()
{
    // A window's context made by the display library serves as well as the offscreen one.
    if (window::IsSdlLibraryLoaded() && SDL_GL_GetCurrentContext()) {
        if (!g_functionsLoaded)
            g_functionsLoaded = LoadGlFunctions(SdlProc);
        return g_functionsLoaded;
    }
    return MakeOffscreen();
}

bool ClientArea(window::Handle window, int& width, int& height, int& drawableHeight)
{
    if (!window::GetClientSize(window, width, height))
        return false;
    // Stands for a window that has no SDL window behind it.
    drawableHeight = height;
    if (SDL_Window* sdl = window::GetSdlWindow(window)) {
        int w = 0;
        SDL_GL_GetDrawableSize(sdl, &w, &drawableHeight);
    }
    return true;
}

void Swap(window::Handle window)
{
    // The strip has to be drawn before the swap to appear in the same frame.
    window::DrawChrome(window);
    window::SwapBuffers(window);
}

} // namespace platform::gfx::detail
