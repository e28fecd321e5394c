#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/messages.h"

// Top-level windows and the message queue of the main thread. One window is
// one SDL window on a display and an in-process object when headless; the
// queue carries posted messages, translated SDL events and due timers.
namespace platform::window {

struct WindowObject;
using Handle = WindowObject*;

struct Message {
    Handle window = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// A window's procedure: (window, message, wparam, lparam) -> result.
using Procedure = std::function<std::intptr_t(Handle, std::uint32_t, std::uintptr_t, std::intptr_t)>;

struct CreateParams {
    std::string title;     // Shift-JIS
    int clientWidth = 640; // the area the game draws in, below any menu strip
    int clientHeight = 480;
    bool resizable = true;
    // No frame and not in the task bar; stacked as any window (a dialog's owner keeps it above itself).
    bool popup = false;
    // Only receives messages: an object of the process, never shown and never
    // on a display, so that it can be made in every run.
    bool messageOnly = false;
    // A dialog or box: the window manager keeps it above its owner (when one
    // is given), minimises it with the owner and treats it as a dialog.
    bool dialog = false;
    Handle owner = nullptr;
    Procedure procedure; // receives WM_CREATE before Create returns
};

// Creates a hidden window; WM_NCCREATE and WM_CREATE reach its procedure first.
Handle Create(const CreateParams& params);
// Sends WM_DESTROY, then frees the window. Messages still queued for it are dropped.
bool Destroy(Handle window);
bool IsWindow(Handle window);
void SetTitle(Handle window, const std::string& title);
// The window's title (Shift-JIS); empty for a window that is gone.
std::string GetTitle(Handle window);

// The queue.
bool PostMessage(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
std::intptr_t SendMessage(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
void PostQuitMessage(int exitCode);
// Takes the next message (posted first, then translated events, then due timers and paints). False when none.
bool PeekMessage(Message& message);
// The same, but the queued messages that `waits` answers true for keep their
// places: it is asked about them in the order PeekMessage takes them, from
// the front, once each, up to the one taken.
bool PeekMessage(Message& message, const std::function<bool(const Message&)>& waits);
std::intptr_t DispatchMessage(const Message& message);
// What a scan of the queue does with one message.
enum class QueueScan { Leave, Take, Stop };
// Goes through the queued messages in the order PeekMessage takes them
// (posted ones, then the backend's events, all pending ones translated first;
// timers and paints are not queued) until `scan` stops it: the messages it
// takes are removed and returned in order, the others keep their places.
std::vector<Message> TakeQueuedMessages(const std::function<QueueScan(const Message&)>& scan);
// The default handling of messages a procedure does not take (WM_CLOSE destroys the window).
std::intptr_t DefaultProcedure(Handle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

// Window timers: WM_TIMER with the id as wparam, every period while the queue is pumped.
bool SetTimer(Handle window, std::uintptr_t id, std::uint32_t periodMs);
bool KillTimer(Handle window, std::uintptr_t id);

// One round of a pump, while it lives: PeekMessage fires only the timers due
// when it began, each once, so a round ends however long their work takes;
// what comes due meanwhile waits for the next. Without one, whatever is due
// when asked.
class PumpRound {
public:
    PumpRound();
    ~PumpRound();
    PumpRound(const PumpRound&) = delete;
    PumpRound& operator=(const PumpRound&) = delete;
};

// Test seam: the milliseconds timers count by; null gives the steady clock back.
void SetQueueClockForTesting(std::function<std::uint64_t()> nowMs);

// Placement and state. Sizes are client sizes; the menu strip, when a menu is attached, lies above them.
// Places are the outer rectangle's, as the screen shows the window: a window
// manager's frame (title bar and borders) included, none without a manager.
// A window put back at the place read from it comes back where it was,
// whether its frame is known yet or not.
enum class ShowCommand { Hide, Show, Minimize, Restore, Maximize };
bool Show(Handle window, ShowCommand command);
bool IsVisible(Handle window);
bool IsMinimized(Handle window);
bool GetClientSize(Handle window, int& width, int& height);
bool SetClientSize(Handle window, int width, int height);
bool GetWindowRect(Handle window, Rect& rect); // the outer rectangle, in screen coordinates
// Where the window stands when neither maximised nor minimised (its restored
// place, kept while it is either), and whether it is either now.
struct Placement {
    // The outer rectangle, in screen coordinates, and the client area's size there (without strip and frame).
    Rect normal;
    int normalClientWidth = 0, normalClientHeight = 0;
    bool maximized = false, minimized = false;
};
bool GetWindowPlacement(Handle window, Placement& placement);
bool SetWindowPosition(Handle window, int x, int y); // the outer rectangle's top-left
bool ClientToScreen(Handle window, int& x, int& y);
bool GetDesktopSize(int& width, int& height);
Handle GetActiveWindow();
Handle GetForegroundWindow();
bool SetFocus(Handle window);
void Invalidate(Handle window); // a WM_PAINT comes with the next pump, and the whole window is drawn again
// A WM_PAINT comes with the next pump for a change the window's own procedure
// made: a window that knows what it shows (a developer window) shows anew only
// when that changed.
void InvalidateContents(Handle window);
// Whether the whole window was asked to be drawn again (Invalidate, an
// expose, a show) since it was last asked; the request is taken.
bool TakeRedrawRequest(Handle window);
// Borderless full screen, at the desktop resolution unless the window was given a display mode.
bool SetFullScreenDesktop(Handle window, bool on);

// Display modes of the window's display.
struct DisplayMode {
    int width = 0, height = 0, bitsPerPixel = 0;
    bool operator==(const DisplayMode&) const = default;
};
// The modes the display offers, in the order the system lists them; false when it cannot list them.
bool ListDisplayModes(std::vector<DisplayMode>& modes);
bool GetDesktopDisplayMode(DisplayMode& mode);
// The mode the display takes while the window is full screen (at once when it is); null gives the desktop's back.
bool SetFullScreenDisplayMode(Handle window, const DisplayMode* mode);
// Test seam: the modes and the desktop mode of the display headless windows are on.
void SetHeadlessDisplayModes(std::vector<DisplayMode> modes, DisplayMode desktop);

// Mouse.
bool GetCursorPos(Handle window, int& x, int& y); // client coordinates
bool SetCursorPos(Handle window, int x, int y);   // client coordinates
void SetCapture(Handle window);
void ReleaseCapture();
Handle GetCapture();
// The cursor in screen coordinates.
bool GetCursorScreenPos(int& x, int& y);
void ShowSystemCursor(bool show);
// Whether a key with this virtual-key code is held now; false without a display.
bool IsVirtualKeyHeld(int virtualKey);
// Whether the key (or mouse button: 1 left, 2 right, 4 middle) was down as of
// the input messages taken from the queue so far, as a window procedure sees
// it; codes outside 0-255 are never down. The keyboard leaving for another
// program releases everything.
bool IsKeyDownInQueue(int virtualKey);

// Text input (IME): composition flag and text come as WM_IME_* and WM_CHAR messages.
void StartTextInput(Handle window);
void StopTextInput(Handle window);
void SetTextInputRect(Handle window, int x, int y, int width, int height);
// The IME's open status of a window. Closing ends a composition in progress;
// typed characters keep arriving either way.
void SetIMEOpen(Handle window, bool open);
bool IsIMEOpen(Handle window);

void SetScreenSaverAllowed(bool allowed);

// Frame metrics in our own terms: the menu strip height and the size the
// window may reach; a window manager draws the frame, so it adds nothing.
struct Metrics {
    int menuStripHeight = 0;
    int maxTrackWidth = 0;
    int maxTrackHeight = 0;
    int virtualScreenX = 0;
    int virtualScreenY = 0;
};
Metrics GetMetrics();

// Test seam: headless windows take their activity and cursor from here.
void SetHeadlessActive(Handle window, bool active);

} // namespace platform::window
