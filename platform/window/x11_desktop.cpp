/*
 * Carries out window requests by calling Xlib directly on SDL's own display connection, through
 * function pointers looked up at run time. The public functions share one path: Library() gives
 * the table of Xlib calls, Native() turns the SDL window into a display and an X window, and
 * failure of either ends the call with false or with nothing done. Those that change the window
 * then send their requests and flush them, so that they do not wait in Xlib's buffer for SDL's
 * next call.
 */
#include "platform/window/x11_desktop.h"

#include <dlfcn.h>

#include <SDL_syswm.h>

// Xlib's functions are those SDL already mapped (it links the library): they
// are looked up there, so a run off X maps nothing more.
namespace platform::window::x11 {

namespace {

// Filled as a whole or not handed out at all: Library() returns null when one look-up fails, so
// callers test the table and not its members.
struct Xlib {
    Atom (*internAtom)(Display*, const char*, Bool);
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**);
    int (*free)(void*);
    int (*sync)(Display*, Bool);
    XErrorHandler (*setErrorHandler)(XErrorHandler);
    Window (*defaultRootWindow)(Display*);
    int (*moveResizeWindow)(Display*, Window, int, int, unsigned, unsigned);
    int (*raiseWindow)(Display*, Window);
    int (*flush)(Display*);
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
    int (*getInputFocus)(Display*, Window*, int*);
};

// The shape extension's calls, from the extension library SDL mapped.
struct Shape {
    Bool (*queryExtension)(Display*, int*, int*);
    void (*combineRectangles)(Display*, Window, int, int, int, XRectangle*, int, int, int);
};
// Three separate arguments of combineRectangles (the kind of shape, the operation, the order of
// the rectangles) that happen to share the value 0.
constexpr int kShapeBounding = 0, kShapeSet = 0, kShapeUnsorted = 0;

// F is deduced from the member passed in, so the symbol takes whatever signature the table
// declares. The compiler cannot check that against the library: a wrong declaration shows only at
// the call.
template <typename F>
bool Find(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The look-up runs once and its result is kept, null included, so the first call must come after
// SDL has loaded libX11; an earlier one would make every later call fail too.
const Xlib* Library()
{
    static const Xlib* const xlib = []() -> const Xlib* {
        // RTLD_NOLOAD yields a handle only when the library is already in the process. The handle
        // is never closed, which keeps the pointers valid.
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        static Xlib x;
        if (!library || !Find(library, "XInternAtom", x.internAtom) ||
            !Find(library, "XGetWindowProperty", x.getWindowProperty) || !Find(library, "XFree", x.free) ||
            !Find(library, "XSync", x.sync) || !Find(library, "XSetErrorHandler", x.setErrorHandler) ||
            !Find(library, "XDefaultRootWindow", x.defaultRootWindow) ||
            !Find(library, "XMoveResizeWindow", x.moveResizeWindow) || !Find(library, "XRaiseWindow", x.raiseWindow) ||
            !Find(library, "XFlush", x.flush) || !Find(library, "XChangeProperty", x.changeProperty) ||
            !Find(library, "XGetInputFocus", x.getInputFocus))
            return nullptr;
        return &x;
    }();
    return xlib;
}

// The X display and window behind an SDL window; false off X.
bool Native(SDL_Window* window, Display*& display, Window& xwindow)
{
    SDL_SysWMinfo info;
    // SDL reads the version before filling the structure and refuses the call when it is not set.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}

// Stands in for Xlib's default handler, which would end the process on an error such as BadWindow.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The Motif hints' words and bits.
constexpr long kHintsFunctions = 1L << 0, kHintsDecorations = 1L << 1;
// Bit 0 of either set would mean "all except those listed"; it is left out, so the bits name what
// is wanted.
constexpr long kFunctionMove = 1L << 2, kFunctionClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1, kDecorTitle = 1L << 3, kDecorMenu = 1L << 4;

// The window that a window's _NET_SUPPORTING_WM_CHECK names; 0 when it names
// none or the window is gone (the error is caught by the caller's handler).
Window CheckWindow(const Xlib& x, Display* display, Window of, Atom check)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    // Asks for a single item. An absent property still returns Success, but with no type and a
    // count of 0, hence the further tests. Xlib hands over 32-bit items as C longs, which may be 8
    // bytes wide, so the value is read as an unsigned long.
    if (x.getWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = Window(*reinterpret_cast<unsigned long*>(data));
    // Xlib may allocate a buffer even when the property is not what was asked for, so it is freed
    // whatever the tests said.
    if (data)
        x.free(data);
    return named;
}

} // namespace

bool WithoutManager(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    const Xlib* x = Library();
    if (!x || !Native(window, display, xwindow))
        return false;
    const Atom check = x->internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // A check window left behind by a manager that ended is gone: reading it fails, which is no manager.
    x->sync(display, False);
    // The handler is shared by the whole process. The sync before this line lets errors of earlier
    // requests reach the handler they belong to, and the one after the reads collects theirs
    // before the old handler returns.
    const XErrorHandler previous = x->setErrorHandler(IgnoreError);
    const Window named = CheckWindow(*x, display, x->defaultRootWindow(display), check);
    // If the root names window 0x400001, that window must name 0x400001 as well. When it has been
    // destroyed the second read gives 0, which differs, and no manager is reported.
    const bool manager = named != 0 && CheckWindow(*x, display, named, check) == named;
    x->sync(display, False);
    x->setErrorHandler(previous);
    return !manager;
}

bool PlaceAbove(SDL_Window* window, int x, int y, int width, int height)
{
    Display* display = nullptr;
    Window xwindow = 0;
    const Xlib* xlib = Library();
    if (!xlib || width <= 0 || height <= 0 || !Native(window, display, xwindow))
        return false;
    // X rejects a zero width or height, and a negative one would turn into a huge unsigned value,
    // hence the test above. True means the requests were sent, not that the server has applied
    // them.
    xlib->moveResizeWindow(display, xwindow, x, y, unsigned(width), unsigned(height));
    xlib->raiseWindow(display, xwindow);
    xlib->flush(display);
    return true;
}

void AskForCloseButtonOnly(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0;
    const Xlib* x = Library();
    if (!x || !Native(window, display, xwindow))
        return;
    // Moved and closed, nothing else: no minimise, maximise or resize, and a
    // frame with a title and its menu but without those buttons or handles.
    const long hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionClose,
                           kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    const Atom atom = x->internAtom(display, "_MOTIF_WM_HINTS", False);
    // Format 32 makes Xlib read the data as five C longs, whatever their width. Here they are
    // flags 3, functions 4 + 32 = 36 and decorations 2 + 8 + 16 = 26; the last two words stay 0
    // because no flag announces them.
    x->changeProperty(display, xwindow, atom, atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints),
                      5);
    x->flush(display);
}

bool HasInputFocus(SDL_Window* window)
{
    Display* display = nullptr;
    Window xwindow = 0, focus = 0;
    int revert = 0;
    const Xlib* x = Library();
    if (!x || !Native(window, display, xwindow))
        return false;
    x->getInputFocus(display, &focus, &revert);
    // Exact match only: focus on a child window, or on none, answers false.
    return focus == xwindow;
}

bool ShowOnly(SDL_Window* window, const std::vector<Rect>& parts)
{
    static const Shape* const shape = []() -> const Shape* {
        void* library = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        static Shape s;
        if (!library || !Find(library, "XShapeQueryExtension", s.queryExtension) ||
            !Find(library, "XShapeCombineRectangles", s.combineRectangles))
            return nullptr;
        return &s;
    }();
    Display* display = nullptr;
    Window xwindow = 0;
    int eventBase = 0, errorBase = 0;
    const Xlib* x = Library();
    // A mapped library does not mean that the server has the extension, so the server is asked as
    // well.
    if (!x || !shape || !Native(window, display, xwindow) || !shape->queryExtension(display, &eventBase, &errorBase))
        return false;
    // XRectangle has 16-bit fields, so parts must fit them. Empty parts are dropped, since a
    // negative size would become a large unsigned one.
    std::vector<XRectangle> rects;
    for (const Rect& part : parts)
        if (part.Width() > 0 && part.Height() > 0)
            rects.push_back(XRectangle{short(part.left), short(part.top), static_cast<unsigned short>(part.Width()),
                                       static_cast<unsigned short>(part.Height())});
    // Set replaces the earlier shape, so each call must pass the whole visible region. With no
    // rectangles left the region is empty and the window neither shows nor takes the pointer.
    shape->combineRectangles(display, xwindow, kShapeBounding, 0, 0, rects.data(), int(rects.size()), kShapeSet,
                             kShapeUnsorted);
    x->flush(display);
    return true;
}

} // namespace platform::window::x11
