#include <dlfcn.h>

#include <SDL_syswm.h>

#include "platform/window/sdl_window.h"

// The window manager's frame of a fixed-size dialog, asked for through the
// Motif hints that managers read on X11. Xlib is the display library's own
// (already mapped by it); the executable does not name it.
namespace platform::window {

namespace {

// The Motif hints' words and bits.
constexpr long kHintsFunctions = 1L << 0, kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2, kFunctionClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1, kDecorTitle = 1L << 3, kDecorMenu = 1L << 4;

struct Xlib {
    decltype(&::XInternAtom) internAtom = nullptr;
    decltype(&::XChangeProperty) changeProperty = nullptr;
    decltype(&::XFlush) flush = nullptr;
};

const Xlib* LoadedXlib()
{
    static const Xlib xlib = [] {
        Xlib x;
        void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return x;
        x.internAtom = reinterpret_cast<decltype(x.internAtom)>(::dlsym(library, "XInternAtom"));
        x.changeProperty = reinterpret_cast<decltype(x.changeProperty)>(::dlsym(library, "XChangeProperty"));
        x.flush = reinterpret_cast<decltype(x.flush)>(::dlsym(library, "XFlush"));
        return x;
    }();
    return xlib.internAtom && xlib.changeProperty && xlib.flush ? &xlib : nullptr;
}

} // namespace

void AskForCloseButtonOnly(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    const Xlib* x = LoadedXlib();
    if (!x)
        return;
    // Moved and closed, nothing else: no minimise, maximise or resize, and a
    // frame with a title and its menu but without those buttons or handles.
    const long hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionClose,
                           kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    Display* display = info.info.x11.display;
    const Atom atom = x->internAtom(display, "_MOTIF_WM_HINTS", False);
    x->changeProperty(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(hints), 5);
    x->flush(display);
}

} // namespace platform::window
