#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"

// Internal to platform/window: the object behind a Handle, which each backend
// (sdl_window.cpp, headless_window.cpp) implements, the backend that makes
// them, and the registry of live windows shared by the window and queue code.
namespace platform::window {

namespace detail {
constexpr int kMenuStripHeight = 22;
constexpr int kHeadlessDesktopWidth = 1920;
constexpr int kHeadlessDesktopHeight = 1080;
} // namespace detail

// The frame a window manager draws round a window: its width on each side.
// None without a manager, for a borderless window, and while the manager has
// not framed the window yet (before it is first shown, or a moment after it
// leaves full screen).
struct FrameExtents {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Where a window stands: its own rectangle (the menu strip and the client
// area) and the frame round it.
struct WindowBounds {
    Rect own;
    FrameExtents frame;
    // The rectangle the screen shows: the frame included.
    Rect Outer() const
    {
        return Rect{own.left - frame.left, own.top - frame.top, own.right + frame.right, own.bottom + frame.bottom};
    }
};

struct WindowObject {
    virtual ~WindowObject() = default;

    Procedure procedure;
    std::string title; // Shift-JIS
    bool fullScreen = false;
    bool hasMenuStrip = false;
    bool needsPaint = false;  // a WM_PAINT is due
    bool needsRedraw = false; // and the whole window must be drawn again, not only what its contents changed
    bool shown = false;       // shown at least once (its first WM_SIZE sent)
    bool imeOpen = false;
    std::optional<DisplayMode> displayMode; // the display's mode while full screen; none: the desktop's
    Handle owner = nullptr;                 // a box's or dialog's: it has the keyboard again after

    int StripHeight() const { return hasMenuStrip && !fullScreen ? detail::kMenuStripHeight : 0; }
    void AskRedraw() { needsPaint = needsRedraw = true; }

    // Frees what the system holds for the window; the object itself may live on
    // until no procedure of it runs.
    virtual void ReleaseNative() = 0;
    virtual void ApplyTitle() = 0;
    virtual void Show(ShowCommand command) = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual bool IsMaximized() const = 0;
    virtual bool IsActive() const = 0;
    // The keyboard is this window's, as the system sees it now (which the
    // window may not have heard of yet).
    virtual bool HoldsKeyboard() const { return IsActive(); }
    virtual void ClientSize(int& width, int& height) const = 0;
    virtual void ResizeClient(int width, int height) = 0; // both not negative
    virtual WindowBounds Bounds() const = 0;
    // The window's bounds when restored: the current ones while it is neither
    // maximised, minimised nor full screen, else the last such.
    virtual WindowBounds NormalBounds() const = 0;
    // Puts the outer rectangle's top-left (the frame's, when there is one) at (x, y).
    virtual void MoveTo(int x, int y) = 0;
    virtual void ClientOrigin(int& x, int& y) const = 0; // screen position of the client area's top-left
    virtual void Focus() = 0;
    virtual bool SetFullScreen(bool on) = 0;
    // The display mode changed; a full-screen window takes it at once.
    virtual bool DisplayModeChanged() = 0;
    virtual void WarpCursor(int x, int y) = 0; // client coordinates
    virtual void CaptureMouse() = 0;
    virtual void StartTextInput() = 0;
    virtual void StopTextInput() = 0;
    virtual void SetTextInputRect(int x, int y, int width, int height) = 0;
    virtual void ClearComposition() = 0;
    // The test seam of SetHeadlessActive; a window manager decides for real windows.
    virtual void SetActive(bool active) = 0;
    // The strip was attached or removed; the client area was width x height before.
    virtual void MenuStripChanged(int clientWidth, int clientHeight) = 0;
};

// One way of making windows: on a display (SDL) or in the process only.
class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;

    // A new hidden window, or null when the system refuses one.
    virtual std::unique_ptr<WindowObject> NewWindow(const CreateParams& params) = 0;
    // The system's pending input as window messages; a WM_PAINT asks for an invalidation.
    virtual void PollEvents(std::vector<Message>& out) = 0;
    virtual bool DesktopSize(int& width, int& height) = 0;
    // Leaves width and height as they are when the system cannot tell.
    virtual void DisplayBounds(int& width, int& height) = 0;
    virtual void CursorScreenPosition(int& x, int& y) = 0;
    virtual void ReleaseMouseCapture() = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual void SetScreenSaverAllowed(bool allowed) = 0;
    virtual bool IsVirtualKeyHeld(int virtualKey) = 0;
    virtual bool ListDisplayModes(std::vector<DisplayMode>& modes) = 0;
    virtual bool DesktopDisplayMode(DisplayMode& mode) = 0;
};

IWindowBackend& HeadlessWindowBackend();
// Null when the display cannot be started.
IWindowBackend* SdlWindowBackend();

namespace detail {

// The backend chosen at first use: SDL on a display that starts, headless otherwise.
IWindowBackend& Backend();
// The live window behind a handle, or null for a destroyed or foreign handle.
WindowObject* Live(Handle window);
bool IsLiveFromAnyThread(Handle window);
// Runs the window's procedure; a window destroyed meanwhile is freed once no procedure runs.
std::intptr_t CallProcedure(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
// How many procedures are running, one inside the other.
int ProcedureDepth();
// Live windows in creation order.
const std::vector<WindowObject*>& LiveWindows();

// Queue internals used by window operations.
void DropQueuedFor(Handle window);
void KillTimersOf(Handle window);
// Keeps the key state of IsKeyDownInQueue from a message taken from the queue.
void NoteInputMessage(const Message& message);

} // namespace detail
} // namespace platform::window
