/*
 * Declares the adapters through which other code reaches the game window by interface. Most keep a
 * reference to CMainWindow and forward to it, so the window must outlive them. The two cursor
 * proxies instead hold a pointer that is null until SetCursor is called, while the wheel counter
 * and the screensaver timer keep their own state and know no window.
 */
#pragma once
#include <cstdint>

#include "base/interfaces/i_window.h"
#include "base/interfaces/window_input.h"

namespace ibis {
// Forward declarations are enough here, since the header holds just pointers and references; the
// source file includes the full types.
class CMouseCursor;
}

namespace kelp0 {

class CMainWindow;

// The small service objects of the game window. Each holds a back-pointer to
// the window and is handed out by GUID without counting references.

class CWinMsg : public IWinMsg2 {
public:
    explicit CWinMsg(CMainWindow& window) : window_(window) {}
    bool PumpMessages() override;
    bool IsRunning() override;
    bool PumpLeavingGameInput() override;
    // One way: no method sets the flag back. Afterwards both pumps and IsRunning answer false,
    // even though the window may still exist.
    void Disable() { enabled_ = false; }
    bool IsEnabled() const { return enabled_; }

private:
    CMainWindow& window_;
    bool enabled_ = true;
};

class CMainWindowProxy : public IMainWindow3 {
public:
    explicit CMainWindowProxy(CMainWindow& window) : window_(window) {}
    void* GetHWND() override;
    bool ResetPlacement() override;
    bool IsActive() override;
    bool Present() override;
    int GetViewWidth() override;
    int GetViewHeight() override;
    int GetBaseClientWidth() override;
    int GetBaseClientHeight() override;
    void SetViewFollowsWindow(bool follow) override;
    bool GetViewFollowsWindow() override;

private:
    CMainWindow& window_;
};

class CWindowActiveState : public IWindowActiveState {
public:
    explicit CWindowActiveState(CMainWindow& window) : window_(window) {}
    bool IsActive() override;

private:
    CMainWindow& window_;
};

class CFullScreen : public IFullScreen {
public:
    explicit CFullScreen(CMainWindow& window) : window_(window) {}
    bool IsFullScreen() override;
    bool SwitchToFullScreen() override;
    bool SwitchToWindow() override;

private:
    CMainWindow& window_;
};

class CWindowSettingProxy : public IWindowSetting {
public:
    explicit CWindowSettingProxy(CMainWindow& window) : window_(window) {}
    bool Set(int type, int value) override;
    bool Get(int type, int* value) override;

private:
    CMainWindow& window_;
};

class CInputDevice : public IInputDevice {
public:
    explicit CInputDevice(CMainWindow& window) : window_(window) {}
    bool GetCursorPosInView(int* x, int* y) override;

private:
    CMainWindow& window_;
};

// A member of the main system, pointing at the window.
class CMouseCursorPos : public IMouseCursorPos {
public:
    explicit CMouseCursorPos(CMainWindow& window) : window_(window) {}
    bool SetCursorPosInView(int x, int y) override;

private:
    CMainWindow& window_;
};

// Collects wheel notches between two resets. Reading a count does not clear it, so the reader must
// call Reset to start a new period.
class CMouseWheel : public IMouseWheel {
public:
    void Reset() override { forward_ = backward_ = 0; }
    int GetForwardCount() override { return forward_; }
    int GetBackwardCount() override { return backward_; }
    // The directions are summed apart and do not cancel: Add(2, 0) then Add(0, 1) leaves 2 forward
    // and 1 backward.
    void Add(int forward, int backward)
    {
        forward_ += forward;
        backward_ += backward;
    }

private:
    int forward_ = 0;
    int backward_ = 0;
};

class CMouseCursorConfigProxy : public IMouseCursorConfig {
public:
    // The pointer is borrowed and never deleted here. Pass null before the cursor goes away; the
    // methods then answer false.
    void SetCursor(ibis::CMouseCursor* cursor) { cursor_ = cursor; }
    bool Set(int option, bool flag) override;
    bool Get(int option, int* value) override;

private:
    ibis::CMouseCursor* cursor_ = nullptr;
};

class CHideMouseCursorByGameProxy : public IHideMouseCursorByGame {
public:
    // A hidden state requested while no cursor is set is dropped, not remembered for a cursor set
    // later.
    void SetCursor(ibis::CMouseCursor* cursor) { cursor_ = cursor; }
    void SetHidden(bool hidden) override;
    bool IsHidden() override;

private:
    ibis::CMouseCursor* cursor_ = nullptr;
};

// Keeps the screensaver away for 30 seconds after each request.
class CDisableScreensaver : public IDisableScreensaver {
public:
    CDisableScreensaver();
    void Set(bool on) override;
    bool InEffect() override;

private:
    bool on_ = false;
    // Monotonic milliseconds of the last request, or of construction before the first one; it has
    // no effect while on_ is false.
    std::uint32_t setTime_ = 0;
};

} // namespace kelp0
