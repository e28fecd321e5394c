/*
 * Turns window handles into calls on the objects behind them. An operation first asks detail::Live
 * whether its handle is still registered, then works on the object's fields and hands the native
 * part to its virtual methods; a handle that is gone gives false, null, empty or no action in most
 * cases. Create registers an object before its procedure hears of it, and Destroy unregisters it
 * but may keep it allocated while procedures run. Questions about the desktop, cursor or display
 * go to the one backend that detail::Backend picks at first need.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/window/activation.h"
#include "platform/window/headless.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/window_object.h"

// What every window does whichever backend made it: the registry of live
// windows, creation and destruction, and the operations' checks. The backend
// is chosen here, once.
namespace platform::window {

namespace {

// Null until detail::Backend or SelectBackendForTesting sets it. Creating a message-only window
// leaves it null.
IWindowBackend* g_backend = nullptr;

// In creation order and not owning: each entry has its unique_ptr in g_owned until Destroy takes
// both out.
std::vector<WindowObject*> g_live;
// A window destroyed from inside its own procedure stays allocated until no procedure runs.
std::vector<std::unique_ptr<WindowObject>> g_owned;
// Objects here have left g_live, so Live answers null for them although their memory is still
// there.
std::vector<std::unique_ptr<WindowObject>> g_graveyard;
std::mutex g_liveMutex; // guards g_live against readers on other threads (PostMessage)
int g_procedureDepth = 0;

Handle g_capture = nullptr;

void FreeGraveyardWhenIdle()
{
    if (g_procedureDepth == 0)
        g_graveyard.clear();
}

} // namespace

namespace detail {

int ProcedureDepth() { return g_procedureDepth; }

IWindowBackend& Backend()
{
    // The choice sticks: if SDL gives no backend at the first call, later calls stay headless and
    // do not try the display again.
    if (!g_backend) {
        IWindowBackend* display = IsHeadless() ? nullptr : SdlWindowBackend();
        g_backend = display ? display : &HeadlessWindowBackend();
    }
    return *g_backend;
}

WindowObject* Live(Handle window)
{
    if (!window)
        return nullptr;
    // The handle is only compared with the registered pointers, never followed, so one whose
    // window is already freed can be asked about.
    return std::find(g_live.begin(), g_live.end(), window) != g_live.end() ? window : nullptr;
}

bool IsLiveFromAnyThread(Handle window)
{
    // Create and Destroy change g_live under this same lock, so a search from another thread does
    // not meet the vector half changed. Live itself takes no lock and is meant for the thread that
    // makes and destroys windows.
    std::lock_guard lock(g_liveMutex);
    return Live(window) != nullptr;
}

const std::vector<WindowObject*>& LiveWindows() { return g_live; }

std::intptr_t CallProcedure(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    WindowObject* o = Live(window);
    if (!o || !o->procedure)
        return 0;
    // Procedures nest when one sends a message to another window or to its own. With two running,
    // the inner return brings the depth from 2 to 1 and frees nothing; the outer one brings it to
    // 0 and empties the graveyard. Until then a destroyed window's object, and the procedure
    // stored in it, outlive the call that is using them.
    ++g_procedureDepth;
    const std::intptr_t result = o->procedure(window, message, wparam, lparam);
    --g_procedureDepth;
    FreeGraveyardWhenIdle();
    return result;
}

} // namespace detail

bool SelectBackendForTesting(bool sdl)
{
    // Live windows were made by the backend in use, so it cannot be swapped under them;
    // message-only windows count too.
    if (!g_live.empty())
        return false;
    IWindowBackend* backend = sdl ? SdlWindowBackend() : &HeadlessWindowBackend();
    if (!backend)
        return false;
    g_backend = backend;
    return true;
}

Handle Create(const CreateParams& params)
{
    // A message-only window goes to the headless backend directly, without detail::Backend, so
    // making one does not start a display.
    IWindowBackend& backend = params.messageOnly ? HeadlessWindowBackend() : detail::Backend();
    std::unique_ptr<WindowObject> object = backend.NewWindow(params);
    if (!object)
        return nullptr;
    object->procedure = params.procedure;
    object->title = params.title;
    object->owner = params.owner;
    Handle window = object.get();
    {
        // The fields above are filled in before this point because the messages below find the
        // procedure through the registry. Moving the unique_ptr leaves the object where it is, so
        // the handle stays valid.
        std::lock_guard lock(g_liveMutex);
        g_owned.push_back(std::move(object));
        g_live.push_back(window);
    }
    // The procedure gets the address of the caller's params, to be read during these messages and
    // not kept after Create returns.
    const std::intptr_t createParams = reinterpret_cast<std::intptr_t>(&params);
    SendMessage(window, WM_NCCREATE, 0, createParams);
    // The result of WM_NCCREATE is ignored, but its handler may have destroyed the window, in
    // which case WM_CREATE is not sent. Only -1 from WM_CREATE refuses the window.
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
    PassActivation(window);
    SendMessage(window, WM_DESTROY, 0, 0);
    // Looked up again because the WM_DESTROY handler may itself have called Destroy, after which
    // the object may be freed.
    WindowObject* o = detail::Live(window);
    if (!o)
        return true; // the procedure destroyed it already
    {
        std::lock_guard lock(g_liveMutex);
        g_live.erase(std::find(g_live.begin(), g_live.end(), window));
        auto it = std::find_if(g_owned.begin(), g_owned.end(), [&](const auto& p) { return p.get() == window; });
        // Ownership moves to the graveyard before the empty slot is erased, so the object stays
        // allocated for ReleaseNative below.
        g_graveyard.push_back(std::move(*it));
        g_owned.erase(it);
    }
    // Done after WM_DESTROY, so that messages posted and timers set by its handler go as well.
    detail::DropQueuedFor(window);
    detail::KillTimersOf(window);
    detail::ForgetActivated(window);
    // Compares g_capture itself: GetCapture would answer null here, the window having left g_live.
    if (g_capture == window)
        ReleaseCapture();
    o->ReleaseNative();
    FreeGraveyardWhenIdle();
    return true;
}

bool IsWindow(Handle window) { return detail::Live(window) != nullptr; }

void SetTitle(Handle window, const std::string& title)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return;
    // Stored first, since ApplyTitle takes no argument and has only the object to read the title
    // from.
    o->title = title;
    o->ApplyTitle();
}

std::string GetTitle(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o ? o->title : std::string();
}

bool Show(Handle window, ShowCommand command)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    // Any command but Hide counts as the first show. One made with Minimize or Maximize uses up
    // the flag, and this function then sends no WM_SIZE for it or later.
    const bool first = !o->shown && command != ShowCommand::Hide;
    if (first)
        o->shown = true;
    if (command == ShowCommand::Hide && o->IsVisible())
        PassActivation(window);
    o->Show(command);
    // As a window system does, a window's first show sends it WM_SIZE with
    // its client size, so that it lays itself out before it is drawn.
    if (first && (command == ShowCommand::Show || command == ShowCommand::Restore) && detail::Live(window) &&
        !o->IsMinimized()) {
        int width = 0, height = 0;
        o->ClientSize(width, height);
        SendMessage(window, WM_SIZE, 0, MakeLong(std::uint32_t(width), std::uint32_t(height)));
    }
    return true;
}

bool IsVisible(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o && o->IsVisible();
}

bool IsMinimized(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o && o->IsMinimized();
}

bool GetClientSize(Handle window, int& width, int& height)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    o->ClientSize(width, height);
    return true;
}

bool SetClientSize(Handle window, int width, int height)
{
    WindowObject* o = detail::Live(window);
    // Zero is allowed; negative sizes stop here because ResizeClient requires both not to be
    // negative.
    if (!o || width < 0 || height < 0)
        return false;
    o->ResizeClient(width, height);
    return true;
}

bool GetWindowRect(Handle window, Rect& rect)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    // With its own rectangle from (100, 130) to (740, 610) and a frame of 30 on top and 1 on the
    // other sides, the result runs from (99, 100) to (741, 611).
    rect = o->Bounds().Outer();
    return true;
}

bool GetWindowPlacement(Handle window, Placement& placement)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    const WindowBounds normal = o->NormalBounds();
    placement.normal = normal.Outer();
    // The own rectangle holds the strip but not the frame, so only the height needs correcting:
    // 640 x 502 with a strip of 22 gives a client area of 640 x 480. StripHeight would not do, as
    // it answers 0 in full screen.
    placement.normalClientWidth = normal.own.Width();
    // The restored window shows its strip even while full screen hides it.
    placement.normalClientHeight = std::max(0, normal.own.Height() - (o->hasMenuStrip ? detail::kMenuStripHeight : 0));
    placement.maximized = o->IsMaximized();
    placement.minimized = o->IsMinimized();
    return true;
}

bool SetWindowPosition(Handle window, int x, int y)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    o->MoveTo(x, y);
    return true;
}

bool ClientToScreen(Handle window, int& x, int& y)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    int ox = 0, oy = 0;
    o->ClientOrigin(ox, oy);
    x += ox;
    y += oy;
    return true;
}

bool GetDesktopSize(int& width, int& height) { return detail::Backend().DesktopSize(width, height); }

Handle GetActiveWindow()
{
    // The first active window in creation order wins; null when none of ours is active.
    for (WindowObject* o : g_live)
        if (o->IsActive())
            return o;
    return nullptr;
}

Handle GetForegroundWindow() { return GetActiveWindow(); }

bool SetFocus(Handle window) { return Activate(window); }

void Invalidate(Handle window)
{
    if (WindowObject* o = detail::Live(window))
        o->AskRedraw();
}

void InvalidateContents(Handle window)
{
    // Leaves needsRedraw alone, so a whole redraw asked for earlier still stands.
    if (WindowObject* o = detail::Live(window))
        o->needsPaint = true;
}

bool TakeRedrawRequest(Handle window)
{
    WindowObject* o = detail::Live(window);
    // Reading clears the request, so a second call answers false until AskRedraw runs again;
    // needsPaint is not touched.
    return o && std::exchange(o->needsRedraw, false);
}

bool SetFullScreenDesktop(Handle window, bool on)
{
    WindowObject* o = detail::Live(window);
    return o && o->SetFullScreen(on);
}

bool ListDisplayModes(std::vector<DisplayMode>& modes)
{
    modes.clear();
    return detail::Backend().ListDisplayModes(modes);
}

bool GetDesktopDisplayMode(DisplayMode& mode) { return detail::Backend().DesktopDisplayMode(mode); }

bool SetFullScreenDisplayMode(Handle window, const DisplayMode* mode)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return !mode; // a window that is gone holds no mode any more
    // The mode is copied into the object, so the caller's pointer need not outlive the call, and
    // it is in place before DisplayModeChanged acts on it.
    if (mode)
        o->displayMode = *mode;
    else
        o->displayMode.reset();
    return o->DisplayModeChanged();
}

bool IsVirtualKeyHeld(int virtualKey)
{
    // Asking about keys starts no display: before any window nothing can be held.
    return g_backend && g_backend->IsVirtualKeyHeld(virtualKey);
}

bool GetCursorPos(Handle window, int& x, int& y)
{
    const WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    int ox = 0, oy = 0, sx = 0, sy = 0;
    o->ClientOrigin(ox, oy);
    detail::Backend().CursorScreenPosition(sx, sy);
    // The reverse of ClientToScreen: a client origin of (100, 150) and a cursor at (110, 170) give
    // (10, 20). A cursor left of or above the client area gives negative values.
    x = sx - ox;
    y = sy - oy;
    return true;
}

bool SetCursorPos(Handle window, int x, int y)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return false;
    o->WarpCursor(x, y);
    return true;
}

void SetCapture(Handle window)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return;
    g_capture = window;
    o->CaptureMouse();
}

void ReleaseCapture()
{
    // Without a capture nothing reaches the backend, so a needless release does not cause one to
    // be chosen.
    if (!g_capture)
        return;
    g_capture = nullptr;
    detail::Backend().ReleaseMouseCapture();
}

Handle GetCapture() { return detail::Live(g_capture); }

bool GetCursorScreenPos(int& x, int& y)
{
    detail::Backend().CursorScreenPosition(x, y);
    return true;
}

void ShowSystemCursor(bool show) { detail::Backend().ShowCursor(show); }

void StartTextInput(Handle window)
{
    if (WindowObject* o = detail::Live(window))
        o->StartTextInput();
}

void StopTextInput(Handle window)
{
    if (WindowObject* o = detail::Live(window))
        o->StopTextInput();
}

void SetTextInputRect(Handle window, int x, int y, int width, int height)
{
    if (WindowObject* o = detail::Live(window))
        o->SetTextInputRect(x, y, width, height);
}

void SetIMEOpen(Handle window, bool open)
{
    WindowObject* o = detail::Live(window);
    if (!o)
        return;
    o->imeOpen = open;
    if (open)
        o->StartTextInput();
    else
        o->ClearComposition();
}

bool IsIMEOpen(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o && o->imeOpen;
}

void SetScreenSaverAllowed(bool allowed) { detail::Backend().SetScreenSaverAllowed(allowed); }

Metrics GetMetrics()
{
    Metrics m;
    m.menuStripHeight = detail::kMenuStripHeight;
    // The headless desktop's size stands as the fallback, because DisplayBounds leaves both values
    // as they are when the system cannot tell.
    m.maxTrackWidth = detail::kHeadlessDesktopWidth;
    m.maxTrackHeight = detail::kHeadlessDesktopHeight;
    detail::Backend().DisplayBounds(m.maxTrackWidth, m.maxTrackHeight);
    return m;
}

void SetHeadlessActive(Handle window, bool active)
{
    if (WindowObject* o = detail::Live(window))
        o->SetActive(active);
}

// Hooks of sdl_hooks.h that concern every window.

void SetHasMenuStrip(Handle window, bool has)
{
    WindowObject* o = detail::Live(window);
    if (!o || o->hasMenuStrip == has)
        return;
    int w = 0, h = 0;
    // Read before the flag changes, since StripHeight depends on it and MenuStripChanged needs the
    // client size from before.
    o->ClientSize(w, h);
    o->hasMenuStrip = has;
    o->MenuStripChanged(w, h);
    o->AskRedraw();
}

int MenuStripHeight(Handle window)
{
    const WindowObject* o = detail::Live(window);
    return o ? o->StripHeight() : 0;
}

} // namespace platform::window
