#include "platform/window/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "platform/text/sjis.h"
#include "platform/window/activation.h"
#include "platform/window/sdl_event_translator.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/sdl_library.h"
#include "platform/window/x11_desktop.h"

// Windows on a display through SDL, each with an OpenGL 3.3 core context, and
// SDL's events turned into window messages.
namespace platform::window {

namespace {

const char* kWindowDataKey = "platform.window";

std::function<bool(Handle, const SDL_Event&)> g_observer;

bool InitSdlVideo()
{
    if (!LoadSdlLibrary())
        return false;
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

Handle FromSdl(SDL_Window* window)
{
    if (!window)
        return nullptr;
    return detail::Live(static_cast<Handle>(SDL_GetWindowData(window, kWindowDataKey)));
}

// The pointer on the screen. Over a window of ours (or held by it after a
// press), from SDL's own tracking of that window's pointer events: on X11 the
// global query answers from a cache that only raw device motion refreshes,
// which a held button (a drag) and a warp by another program never bring, so
// a drag would stand still at its press. Elsewhere the global query.
void CursorOnScreen(int& x, int& y)
{
    SDL_Window* focus = SDL_GetMouseFocus();
    if (!focus) {
        SDL_GetGlobalMouseState(&x, &y);
        return;
    }
    int windowX = 0, windowY = 0, localX = 0, localY = 0;
    SDL_GetWindowPosition(focus, &windowX, &windowY);
    SDL_GetMouseState(&localX, &localY);
    x = windowX + localX;
    y = windowY + localY;
}

SDL_Window* NewGlWindow(const CreateParams& params, SDL_GLContext& gl)
{
    const std::string title = platform::text::CP932ToUTF8(params.title);
    const Uint32 flags = SDL_WINDOW_HIDDEN | (params.resizable ? SDL_WINDOW_RESIZABLE : 0) |
        (params.popup ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR : 0);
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
        // Making a context makes it current: a window made between frames (a
        // developer window) must leave the game's device drawing into its own.
        SDL_Window* const previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext const previousContext = SDL_GL_GetCurrentContext();
        gl = SDL_GL_CreateContext(sdl);
        if (previousContext)
            SDL_GL_MakeCurrent(previousWindow, previousContext);
        if (gl)
            return sdl;
        SDL_DestroyWindow(sdl);
    }
    // Drivers without GL (SDL's dummy driver) still get a window; the graphics layer then has no context.
    gl = nullptr;
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
}

// A dialog is one to the window manager: its type (read as the window is
// made) and its owner, named before it first shows, keep it above the owner.
// One of a fixed size has a close button only, as the system's boxes have.
SDL_Window* NewSdlWindow(const CreateParams& params, SDL_GLContext& gl)
{
    if (!params.dialog)
        return NewGlWindow(params, gl);
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_Window* sdl = NewGlWindow(params, gl);
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, nullptr);
    if (sdl && !params.resizable && !params.popup)
        x11::AskForCloseButtonOnly(sdl);
    if (SDL_Window* owner = sdl ? GetSdlWindow(params.owner) : nullptr)
        SDL_SetWindowModalFor(sdl, owner);
    return sdl;
}

Uint32 EventWindowId(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
    }
}

Handle EventWindow(const SDL_Event& e)
{
    const Uint32 id = EventWindowId(e);
    if (id != 0)
        return FromSdlWindowId(id);
    // Keyboard and text events without a window belong to the focused one.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_TEXTEDITING)
        return GetActiveWindow();
    return nullptr;
}

// SDL holds the pointer (its capture, and its own while a button is down) only
// for the window with the keyboard. A press that activated its window went to
// the one that had the keyboard, and the keyboard's move freed it; the window
// that now has the keyboard takes the pointer while a press holds it, so a
// drag past its edge still comes to it and so does the release.
void TakePointerWithKeyboard(Handle window)
{
    const CSdlWindow* o = SdlWindowOf(window);
    if (!o || !o->IsActive())
        return; // the keyboard has moved on already
    if (GetCapture() == window)
        SDL_CaptureMouse(SDL_TRUE);
    else if (SDL_GetMouseState(nullptr, nullptr) != 0)
        SDL_CaptureMouse(SDL_FALSE); // SDL's own hold of a held button, now on this window
}

// The system's answer to a focus request comes within a round trip: it is
// awaited, 50 ms at most, so that the pointer is the pressed window's before
// more of its events are read (a release read before it went to the window
// that had the keyboard).
void AwaitKeyboard(const CSdlWindow& o)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    for (;;) {
        SDL_PumpEvents();
        if (o.IsActive() || std::chrono::steady_clock::now() >= end)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The window of ours that has the keyboard as an event is translated. One
// that lost it names the window that took it: SDL may not have read the
// taker's focus event yet (a manager moving the keyboard between our own
// windows), so the server is asked, lest the move look like one to another
// program (on which a full-screen game minimises itself).
Handle KeyboardTaker(const SDL_Event& e)
{
    const Handle focus = FromSdl(SDL_GetKeyboardFocus());
    if (focus || e.type != SDL_WINDOWEVENT || e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
        return focus;
    for (WindowObject* o : detail::LiveWindows())
        if (const auto* w = dynamic_cast<const CSdlWindow*>(o); w && x11::HasInputFocus(w->Sdl()))
            return o;
    return nullptr;
}

// A press on a window of ours that does not hold the keyboard makes it the
// active one, and the window hears so before the press, as where the system
// activates a window by a click: the game reads its buttons only while
// active. Nothing else may move the keyboard (no window manager need run),
// and a manager's focus change would come after the press.
void ActivateByPress(Handle window, CSdlWindow& o, std::vector<Message>& out)
{
    if (o.IsActive() || !o.IsVisible())
        return;
    SDL_RaiseWindow(o.Sdl());
    if (SDL_SetWindowInputFocus(o.Sdl()) == 0)
        AwaitKeyboard(o);
    TakePointerWithKeyboard(window);
    out.push_back(Message{window, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_CLICKACTIVE, 0)), 0});
}

class CSdlBackend final : public IWindowBackend {
public:
    std::unique_ptr<WindowObject> NewWindow(const CreateParams& params) override
    {
        SDL_GLContext gl = nullptr;
        SDL_Window* sdl = NewSdlWindow(params, gl);
        if (!sdl)
            return nullptr;
        auto window = std::make_unique<CSdlWindow>(sdl, gl);
        SDL_SetWindowData(sdl, kWindowDataKey, window.get());
        return window;
    }

    void PollEvents(std::vector<Message>& out) override
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            Handle window = EventWindow(event);
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                detail::NoteActivated(window);
                TakePointerWithKeyboard(window);
            }
            if (g_observer && g_observer(window, event))
                continue;
            CSdlWindow* o = SdlWindowOf(window);
            if (!o)
                continue; // SDL_QUIT among others: each window gets its own WM_CLOSE
            if (event.type == SDL_MOUSEBUTTONDOWN)
                ActivateByPress(window, *o, out);
            if (event.type == SDL_WINDOWEVENT)
                o->NoteBounds(); // a move, size or state change by the user or a window manager
            TranslateContext context;
            context.window = window;
            context.stripHeight = o->StripHeight();
            o->ClientSize(context.clientWidth, context.clientHeight);
            context.minimized = o->IsMinimized();
            context.composing = &o->Composing();
            context.keyboardFocus = KeyboardTaker(event);
            CursorOnScreen(context.screenX, context.screenY);
            TranslateEvent(event, context, out);
        }
    }

    bool DesktopSize(int& width, int& height) override
    {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return false;
        width = mode.w;
        height = mode.h;
        return true;
    }

    void DisplayBounds(int& width, int& height) override
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0) {
            width = bounds.w;
            height = bounds.h;
        }
    }

    void CursorScreenPosition(int& x, int& y) override { CursorOnScreen(x, y); }
    void ReleaseMouseCapture() override { SDL_CaptureMouse(SDL_FALSE); }
    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void SetScreenSaverAllowed(bool allowed) override
    {
        if (allowed)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }

    bool ListDisplayModes(std::vector<DisplayMode>& modes) override
    {
        const int count = SDL_GetNumDisplayModes(0);
        if (count < 0)
            return false;
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0)
                modes.push_back(DisplayMode{mode.w, mode.h, int(SDL_BITSPERPIXEL(mode.format))});
        }
        return true;
    }

    bool DesktopDisplayMode(DisplayMode& mode) override
    {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
            return false;
        mode = DisplayMode{desktop.w, desktop.h, int(SDL_BITSPERPIXEL(desktop.format))};
        return true;
    }

    bool IsVirtualKeyHeld(int virtualKey) override
    {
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
};

} // namespace

IWindowBackend* SdlWindowBackend()
{
    if (!InitSdlVideo())
        return nullptr;
    static CSdlBackend backend;
    return &backend;
}

CSdlWindow* SdlWindowOf(Handle window) { return dynamic_cast<CSdlWindow*>(detail::Live(window)); }

void CSdlWindow::ReleaseNative()
{
    if (gl_)
        SDL_GL_DeleteContext(gl_);
    if (sdl_)
        SDL_DestroyWindow(sdl_);
    gl_ = nullptr;
    sdl_ = nullptr;
}

void CSdlWindow::ApplyTitle() { SDL_SetWindowTitle(sdl_, platform::text::CP932ToUTF8(title).c_str()); }

void CSdlWindow::Show(ShowCommand command)
{
    switch (command) {
    case ShowCommand::Hide: SDL_HideWindow(sdl_); break;
    case ShowCommand::Show:
        if (!IsVisible())
            KeepBounds(KnownBounds());
        SDL_ShowWindow(sdl_);
        break;
    case ShowCommand::Minimize:
        KeepBounds(KnownBounds());
        SDL_MinimizeWindow(sdl_);
        break;
    case ShowCommand::Restore:
        SDL_ShowWindow(sdl_);
        SDL_RestoreWindow(sdl_);
        break;
    case ShowCommand::Maximize:
        KeepBounds(KnownBounds());
        SDL_ShowWindow(sdl_);
        SDL_MaximizeWindow(sdl_);
        break;
    }
    if (command != ShowCommand::Hide && command != ShowCommand::Minimize)
        AskRedraw();
}

bool CSdlWindow::IsVisible() const { return (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_SHOWN) != 0; }

bool CSdlWindow::IsMinimized() const { return (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_MINIMIZED) != 0; }

bool CSdlWindow::IsMaximized() const { return (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_MAXIMIZED) != 0; }

bool CSdlWindow::IsActive() const { return SDL_GetKeyboardFocus() == sdl_; }

void CSdlWindow::ClientSize(int& width, int& height) const
{
    SDL_GetWindowSize(sdl_, &width, &height);
    height = std::max(0, height - StripHeight());
}

void CSdlWindow::ResizeClient(int width, int height)
{
    SDL_SetWindowSize(sdl_, std::max(1, width), std::max(1, height + StripHeight()));
}

FrameExtents CSdlWindow::Frame() const
{
    // SDL knows the manager's frame once the window is shown (none without a manager).
    FrameExtents frame;
    if (SDL_GetWindowBordersSize(sdl_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
        return {};
    return frame;
}

WindowBounds CSdlWindow::Bounds() const
{
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl_, &x, &y);
    SDL_GetWindowSize(sdl_, &w, &h);
    return WindowBounds{Rect{x, y, x + w, y + h}, Frame()};
}

bool CSdlWindow::IsRestored() const
{
    return !fullScreen && !(SDL_GetWindowFlags(sdl_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED));
}

// A manager that maximises a window (or makes it full screen) configures it
// for that state before it tells of the state, and the two may be read from
// the system in different pumps, the configure then looking like a restored
// window's. So the restored bounds are decided by the order of the events:
// those seen at the last event while restored, unless the window still has
// them when its state has changed to one the manager sizes; then they were
// that configure, and the bounds seen before them count. A minimised window
// keeps its bounds, which stay the restored ones. Bounds our own requests
// give the window count at once: a game that has not pumped its events since
// it placed its window (while it starts) has seen no event of it. A move
// keeps the bounds asked for, not those read back: SDL reads a moved client
// area's place from the system at once, but the frame only with the events,
// so the two agree again only once an event of the window has been taken.
std::optional<WindowBounds> CSdlWindow::RestoredBeforeState() const
{
    if (!seen_)
        return normal_;
    if (!IsMinimized() && Bounds().own == seen_->own && normal_)
        return normal_;
    return seen_;
}

WindowBounds CSdlWindow::NormalBounds() const
{
    if (IsRestored())
        return KnownBounds();
    const std::optional<WindowBounds> restored = RestoredBeforeState();
    return restored ? *restored : Bounds();
}

void CSdlWindow::NoteBounds()
{
    if (!IsRestored()) {
        // The first event in the new state settles the restored bounds.
        if (seen_)
            normal_ = RestoredBeforeState();
        seen_.reset();
        return;
    }
    const WindowBounds now = Bounds();
    if (seen_ && now.own != seen_->own)
        normal_ = seen_;
    seen_ = now;
}

WindowBounds CSdlWindow::KnownBounds() const
{
    const WindowBounds now = Bounds();
    if (seen_ || !normal_)
        return now;
    // The place as kept; a size set since is SDL's at once.
    const Rect& kept = normal_->own;
    return WindowBounds{Rect{kept.left, kept.top, kept.left + now.own.Width(), kept.top + now.own.Height()},
                        normal_->frame};
}

void CSdlWindow::KeepBounds(const WindowBounds& bounds)
{
    if (!IsRestored())
        return;
    normal_ = bounds;
    seen_.reset();
}

void CSdlWindow::MoveTo(int x, int y)
{
    // SDL places the client area: it asks the system for the point less the
    // frame it knows of, and a manager puts its frame's top-left where it was
    // asked. Adding that same frame puts the frame at (x, y) whether SDL knows
    // the frame (a shown window) or not yet (before the first show, a moment
    // after full screen), when the request is (x, y) itself.
    const WindowBounds now = Bounds();
    const int left = x + now.frame.left, top = y + now.frame.top;
    SDL_SetWindowPosition(sdl_, left, top);
    KeepBounds(WindowBounds{Rect{left, top, left + now.own.Width(), top + now.own.Height()}, now.frame});
}

void CSdlWindow::ClientOrigin(int& x, int& y) const
{
    SDL_GetWindowPosition(sdl_, &x, &y);
    y += StripHeight();
}

void CSdlWindow::Focus()
{
    // Raising an already focused window would only produce another focus event.
    if (SDL_GetKeyboardFocus() == sdl_)
        return;
    // Raising asks a window manager for the keyboard too; without one the focus is ours to set.
    SDL_RaiseWindow(sdl_);
    if (x11::WithoutManager(sdl_))
        SDL_SetWindowInputFocus(sdl_);
}

bool CSdlWindow::HoldsKeyboard() const
{
    // Without a manager the server gives it at once (a window just shown has
    // it), before the focus event that tells SDL comes in.
    return IsActive() || (x11::WithoutManager(sdl_) && x11::HasInputFocus(sdl_));
}

bool CSdlWindow::SetFullScreen(bool on)
{
    if (on)
        KeepBounds(KnownBounds());
    Uint32 flags = 0;
    if (on && displayMode) {
        // The display takes the window's mode while the window is in front, and its own back when it leaves.
        SDL_DisplayMode mode{};
        mode.w = displayMode->width;
        mode.h = displayMode->height;
        if (SDL_SetWindowDisplayMode(sdl_, &mode) != 0)
            return false;
        flags = SDL_WINDOW_FULLSCREEN;
    } else if (on) {
        flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    if (SDL_SetWindowFullscreen(sdl_, flags) != 0)
        return false;
    fullScreen = on;
    // Without a window manager nothing carries SDL's request out: the window
    // covers the display itself, and goes back to the place it had after.
    if (x11::WithoutManager(sdl_)) {
        SDL_Rect display{};
        if (on && SDL_GetDisplayBounds(0, &display) == 0)
            x11::PlaceAbove(sdl_, display.x, display.y, display.w, display.h);
        else if (!on && normal_) {
            SDL_SetWindowSize(sdl_, normal_->own.Width(), normal_->own.Height());
            SDL_SetWindowPosition(sdl_, normal_->own.left, normal_->own.top);
        }
    }
    return true;
}

bool CSdlWindow::DisplayModeChanged() { return !fullScreen || SetFullScreen(true); }

void CSdlWindow::WarpCursor(int x, int y) { SDL_WarpMouseInWindow(sdl_, x, y + StripHeight()); }

void CSdlWindow::CaptureMouse()
{
    // Asked while another window has the keyboard, SDL would hold the pointer
    // for that one: this window takes it when the keyboard comes to it.
    if (IsActive())
        SDL_CaptureMouse(SDL_TRUE);
}

void CSdlWindow::StartTextInput() { SDL_StartTextInput(); }

void CSdlWindow::StopTextInput() { SDL_StopTextInput(); }

void CSdlWindow::SetTextInputRect(int x, int y, int width, int height)
{
    SDL_Rect rect{x, y + StripHeight(), width, height};
    SDL_SetTextInputRect(&rect);
}

void CSdlWindow::ClearComposition()
{
    SDL_ClearComposition();
    // The input method may not report the end of what it dropped; the window hears of it here.
    if (composing_) {
        composing_ = false;
        PostMessage(this, WM_IME_ENDCOMPOSITION, 0, 0);
    }
}

void CSdlWindow::MenuStripChanged(int clientWidth, int clientHeight)
{
    // The client area keeps its size; the window grows or shrinks by the strip.
    if (!fullScreen)
        SDL_SetWindowSize(sdl_, std::max(1, clientWidth), std::max(1, clientHeight + StripHeight()));
}

// Hooks of sdl_hooks.h that only SDL windows have.

void SetEventObserver(std::function<bool(Handle, const SDL_Event&)> observer) { g_observer = std::move(observer); }

bool ShowOnly(Handle window, const std::vector<Rect>& parts)
{
    const CSdlWindow* o = SdlWindowOf(window);
    return o && x11::ShowOnly(o->Sdl(), parts);
}

SDL_Window* GetSdlWindow(Handle window)
{
    const CSdlWindow* o = SdlWindowOf(window);
    return o ? o->Sdl() : nullptr;
}

Handle FromSdlWindowId(Uint32 windowId)
{
    // No SDL window exists before the display was started.
    if (!IsSdlLibraryLoaded() || !SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    return FromSdl(SDL_GetWindowFromID(windowId));
}

} // namespace platform::window
