/*
 * Implements the window backend for runs without a display. CHeadlessBackend makes the windows and
 * answers cursor, desktop and mode queries from globals that they share. A changed client size
 * goes through Resize, which sends WM_SIZE at once, while SetActive posts WM_ACTIVATE to the
 * queue. A window procedure may destroy its window during a sent message, so Show asks
 * detail::Live before it touches the members again.
 */
#include <algorithm>

#include "platform/window/window_object.h"

// Windows that exist only in the process: sizes, visibility, activity and the
// cursor are plain state, and size changes send the WM_SIZE a window system would.
namespace platform::window {

namespace {

int g_cursorX = 0, g_cursorY = 0; // screen coordinates
DisplayMode g_desktop{detail::kHeadlessDesktopWidth, detail::kHeadlessDesktopHeight, 32};
// Copies g_desktop, so it must stay defined after it: globals of one file are initialised in
// order.
std::vector<DisplayMode> g_modes{g_desktop};

// The position is the top-left of the whole window, menu strip included, while the client size
// leaves the strip out; conversions between the two add or subtract StripHeight().
class CHeadlessWindow final : public WindowObject {
public:
    // Negative sizes become 0, and no WM_SIZE is sent for the first size.
    explicit CHeadlessWindow(const CreateParams& params)
        : clientWidth_(std::max(0, params.clientWidth)),
          clientHeight_(std::max(0, params.clientHeight))
    {}

    void ReleaseNative() override {}
    void ApplyTitle() override {}

    // minimized_ and maximized_ can both be set: for a window minimised from maximised, the first
    // Restore undoes the minimising and a second one the maximising.
    void Show(ShowCommand command) override
    {
        switch (command) {
        case ShowCommand::Hide: visible_ = false; break;
        case ShowCommand::Show:
            visible_ = true;
            AskRedraw();
            break;
        case ShowCommand::Minimize:
            if (minimized_)
                break;
            visible_ = true;
            minimized_ = true;
            // 1 is SIZE_MINIMIZED, sent with a size of 0 by 0. The client size members keep their
            // values, which Restore reports again.
            SendMessage(this, WM_SIZE, 1, 0);
            if (detail::Live(this) && active_) {
                active_ = false;
                SendMessage(this, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_INACTIVE, 1)), 0);
            }
            break;
        case ShowCommand::Restore:
            visible_ = true;
            if (minimized_) {
                // A window minimised from maximised comes back maximised.
                minimized_ = false;
                // Sent directly, since the stored size has not changed and Resize would send
                // nothing.
                SendMessage(this, WM_SIZE, 0, MakeLong(std::uint32_t(clientWidth_), std::uint32_t(clientHeight_)));
                if (!detail::Live(this))
                    return; // its procedure destroyed it
            } else if (maximized_) {
                maximized_ = false;
                x_ = normal_.left;
                y_ = normal_.top;
                // normal_ covers the whole window, so the strip comes off: a height of 500 with a
                // strip of 20 gives a client height of 480.
                Resize(normal_.Width(), normal_.Height() - StripHeight());
                if (!detail::Live(this))
                    return;
            }
            AskRedraw();
            break;
        case ShowCommand::Maximize:
            // A second Maximize keeps the rectangle already saved; otherwise Restore would return
            // to the maximised one.
            if (!maximized_ && !minimized_ && !fullScreen)
                normal_ = WindowRect();
            maximized_ = true;
            visible_ = true;
            minimized_ = false;
            x_ = y_ = 0;
            Resize(detail::kHeadlessDesktopWidth, detail::kHeadlessDesktopHeight - StripHeight());
            if (detail::Live(this))
                AskRedraw();
            break;
        }
    }

    bool IsVisible() const override { return visible_; }
    bool IsMinimized() const override { return minimized_; }
    bool IsMaximized() const override { return maximized_ && !minimized_; }
    bool IsActive() const override { return active_; }

    void ClientSize(int& width, int& height) const override
    {
        width = clientWidth_;
        height = clientHeight_;
    }

    void ResizeClient(int width, int height) override { Resize(width, height); }

    // No manager draws a frame round a window of the process.
    WindowBounds Bounds() const override { return WindowBounds{WindowRect(), {}}; }

    // Where the window goes back to: the rectangle from before maximising comes first, then the
    // one saved on entering full screen, else the present one.
    WindowBounds NormalBounds() const override
    {
        if (maximized_)
            return WindowBounds{normal_, {}};
        if (fullScreen)
            return WindowBounds{Rect{savedX_, savedY_, savedX_ + savedClientWidth_,
                                     savedY_ + savedClientHeight_ + (hasMenuStrip ? detail::kMenuStripHeight : 0)},
                                {}};
        return Bounds();
    }

    void MoveTo(int x, int y) override
    {
        x_ = x;
        y_ = y;
    }

    void ClientOrigin(int& x, int& y) const override
    {
        x = x_;
        y = y_ + StripHeight();
    }

    void Focus() override {}

    // Asking for the state already held changes nothing, so a second entry cannot overwrite the
    // saved place with the full-screen one. The flag and the position are set before the resize,
    // so a WM_SIZE handler sees the new state.
    bool SetFullScreen(bool on) override
    {
        if (fullScreen == on)
            return true;
        if (on) {
            savedClientWidth_ = clientWidth_;
            savedClientHeight_ = clientHeight_;
            savedX_ = x_;
            savedY_ = y_;
            fullScreen = true;
            x_ = y_ = 0; // full screen covers the display from its origin
            ResizeToScreen();
        } else {
            fullScreen = false;
            x_ = savedX_;
            y_ = savedY_;
            Resize(savedClientWidth_, savedClientHeight_);
        }
        return true;
    }

    bool DisplayModeChanged() override
    {
        if (fullScreen)
            ResizeToScreen();
        return true;
    }

    // Takes client coordinates: (5, 5) in a client whose origin is (100, 120) puts the cursor at
    // (105, 125) on the screen.
    void WarpCursor(int x, int y) override
    {
        int ox = 0, oy = 0;
        ClientOrigin(ox, oy);
        g_cursorX = x + ox;
        g_cursorY = y + oy;
    }

    void CaptureMouse() override {}
    void StartTextInput() override {}
    void StopTextInput() override {}
    void SetTextInputRect(int, int, int, int) override {}
    void ClearComposition() override {}

    // Keeps at most one headless window active: the others are cleared and told before this one.
    // Messages are posted, so no window procedure runs, and destroys a window, while the list is
    // walked.
    void SetActive(bool active) override
    {
        if (active) {
            for (WindowObject* other : detail::LiveWindows()) {
                auto* headless = dynamic_cast<CHeadlessWindow*>(other);
                if (headless && headless != this && headless->active_) {
                    headless->active_ = false;
                    // lparam names the window taking over; NoteInputMessage drops the held keys
                    // only when it is 0.
                    PostMessage(other, WM_ACTIVATE, std::uintptr_t(MakeLong(WA_INACTIVE, headless->minimized_ ? 1 : 0)),
                                reinterpret_cast<std::intptr_t>(static_cast<Handle>(this)));
                }
            }
        }
        active_ = active;
        PostMessage(this, WM_ACTIVATE, std::uintptr_t(MakeLong(active ? WA_ACTIVE : WA_INACTIVE, minimized_ ? 1 : 0)),
                    0);
    }

    void MenuStripChanged(int, int) override {}

private:
    // The window's own display mode goes before the desktop's: 800x600 set on a 1920x1080 desktop
    // gives an 800x600 client.
    void ResizeToScreen()
    {
        const DisplayMode screen = displayMode ? *displayMode : g_desktop;
        Resize(screen.width, screen.height);
    }

    // A 640x480 client at (10, 20) with a strip of 20 gives left 10, top 20, right 650, bottom
    // 520.
    Rect WindowRect() const { return Rect{x_, y_, x_ + clientWidth_, y_ + clientHeight_ + StripHeight()}; }

    // What a window system does while a window changes size: WM_SIZE with the new client size.
    void Resize(int width, int height)
    {
        // An unchanged size sends nothing. The new size is stored before the message, so a handler
        // asking ClientSize gets it; 640x480 travels as low word 640, high word 480. The window
        // may be gone afterwards, so no member is touched after the send.
        if (clientWidth_ == width && clientHeight_ == height)
            return;
        clientWidth_ = width;
        clientHeight_ = height;
        SendMessage(this, WM_SIZE, 0, MakeLong(std::uint32_t(width), std::uint32_t(height)));
    }

    int x_ = 0, y_ = 0; // screen position of the window's top-left
    int clientWidth_ = 0, clientHeight_ = 0;
    int savedClientWidth_ = 0, savedClientHeight_ = 0; // the size before full screen
    int savedX_ = 0, savedY_ = 0;
    bool visible_ = false;
    bool minimized_ = false;
    bool maximized_ = false;
    Rect normal_; // the whole window's rectangle before it was maximised
    bool active_ = false;
};

class CHeadlessBackend final : public IWindowBackend {
public:
    std::unique_ptr<WindowObject> NewWindow(const CreateParams& params) override
    {
        return std::make_unique<CHeadlessWindow>(params);
    }

    void PollEvents(std::vector<Message>&) override {}

    bool DesktopSize(int& width, int& height) override
    {
        width = g_desktop.width;
        height = g_desktop.height;
        return true;
    }

    // Leaves the caller's values as they were.
    void DisplayBounds(int&, int&) override {}

    void CursorScreenPosition(int& x, int& y) override
    {
        x = g_cursorX;
        y = g_cursorY;
    }

    void ReleaseMouseCapture() override {}
    void ShowCursor(bool) override {}
    void SetScreenSaverAllowed(bool) override {}
    bool IsVirtualKeyHeld(int) override { return false; }

    bool ListDisplayModes(std::vector<DisplayMode>& modes) override
    {
        modes = g_modes;
        return true;
    }

    bool DesktopDisplayMode(DisplayMode& mode) override
    {
        mode = g_desktop;
        return true;
    }
};

} // namespace

// Resizes no open window: a full-screen one without a mode of its own takes the new desktop size
// at its next DisplayModeChanged.
void SetHeadlessDisplayModes(std::vector<DisplayMode> modes, DisplayMode desktop)
{
    g_modes = std::move(modes);
    g_desktop = desktop;
}

IWindowBackend& HeadlessWindowBackend()
{
    static CHeadlessBackend backend;
    return backend;
}

} // namespace platform::window
