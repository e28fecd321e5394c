/*
 * Forwards the small service interfaces to the one main window, the mouse cursor or a local timer.
 * The window services add a check for an existing window where a call needs one, and the cursor
 * services answer false or do nothing while no cursor is set. Settings are reached by number, and
 * the numbering in Set and Get has to stay the same. The screensaver service needs neither window
 * nor cursor: it compares the time of the last request with the present.
 */
#include "startup/window_services.h"

#include "base/thread/timer.h"
#include "services/input/mouse_cursor.h"
#include "startup/main_window.h"

namespace kelp0 {

bool CWinMsg::PumpMessages() { return window_.HasWindow() && enabled_ && window_.PumpMessages(); }

bool CWinMsg::PumpLeavingGameInput() { return window_.HasWindow() && enabled_ && window_.PumpLeavingGameInput(); }

// A received quit or a pending reset makes this false even while the window still exists, so a
// loop testing it ends in both cases.
bool CWinMsg::IsRunning()
{
    return window_.HasWindow() && enabled_ && !window_.IsQuitReceived() && !window_.IsResetPending();
}

void* CMainWindowProxy::GetHWND() { return window_.GetHandle(); }
bool CMainWindowProxy::ResetPlacement() { return window_.ResetPlacement(); }
// Wider than CWindowActiveState::IsActive, which asks the window's plain IsActive instead.
bool CMainWindowProxy::IsActive() { return window_.IsActiveOrSameProcess(); }
bool CMainWindowProxy::Present() { return window_.Present(); }
int CMainWindowProxy::GetViewWidth() { return window_.GetViewWidth(); }
int CMainWindowProxy::GetViewHeight() { return window_.GetViewHeight(); }
int CMainWindowProxy::GetBaseClientWidth() { return window_.GetBaseClientWidth(); }
int CMainWindowProxy::GetBaseClientHeight() { return window_.GetBaseClientHeight(); }
void CMainWindowProxy::SetViewFollowsWindow(bool follow) { window_.SetViewFollowsWindow(follow); }
bool CMainWindowProxy::GetViewFollowsWindow() { return window_.GetViewFollowsWindow(); }

bool CWindowActiveState::IsActive() { return window_.IsActive(); }

bool CFullScreen::IsFullScreen() { return window_.IsFullScreen(); }
bool CFullScreen::SwitchToFullScreen() { return window_.SwitchToFullScreen(); }
bool CFullScreen::SwitchToWindow() { return window_.SwitchToWindow(); }

// Types 0 and 2 go through window methods and return their answer; the others write the window's
// own setting object directly and report success. An unknown type changes nothing and gives false.
bool CWindowSettingProxy::Set(int type, int value)
{
    CWindowSetting& setting = window_.GetWindowSetting();
    switch (type) {
    case 0: return window_.SetDisplayModeSetting(value != 0);
    case 1:
        // Presents again at once when the filter really changes, so the new value does not wait
        // for the next frame; setting the same value costs no redraw.
        if (setting.scalingFilter != value) {
            setting.scalingFilter = value;
            window_.Present();
        }
        return true;
    case 2: return window_.SetPresenterAlwaysSetting(value != 0);
    case 3: setting.restorePlacement = value != 0; return true;
    case 4: setting.minimiseWhenInactive = value != 0; return true;
    case 5: setting.confirmReturnToTitle = value != 0; return true;
    case 6: setting.confirmQuit = value != 0; return true;
    default: return false;
    }
}

// Flags come out as 0 or 1. An unknown type gives false and leaves the value untouched.
bool CWindowSettingProxy::Get(int type, int* value)
{
    if (!value)
        return false;
    const CWindowSetting& setting = window_.GetWindowSetting();
    switch (type) {
    case 0: *value = setting.keepDesktopResolution; return true;
    case 1: *value = setting.scalingFilter; return true;
    case 2: *value = setting.presenterAlways; return true;
    case 3: *value = setting.restorePlacement; return true;
    case 4: *value = setting.minimiseWhenInactive; return true;
    case 5: *value = setting.confirmReturnToTitle; return true;
    case 6: *value = setting.confirmQuit; return true;
    default: return false;
    }
}

bool CInputDevice::GetCursorPosInView(int* x, int* y)
{
    // Both pointers are dereferenced into references below, so a null one has to be refused first.
    if (!x || !y || !window_.HasWindow())
        return false;
    return window_.GetCursorPosInView(*x, *y);
}

bool CMouseCursorPos::SetCursorPosInView(int x, int y)
{
    return window_.HasWindow() && window_.SetCursorPosInView(x, y);
}

bool CMouseCursorConfigProxy::Set(int option, bool flag) { return cursor_ && cursor_->SetOption(option, flag); }

// The value is written only on success; a caller's variable keeps its content when there is no
// cursor or the option is refused.
bool CMouseCursorConfigProxy::Get(int option, int* value)
{
    bool on = false;
    if (!cursor_ || !value || !cursor_->GetOption(option, on))
        return false;
    *value = on ? 1 : 0;
    return true;
}

void CHideMouseCursorByGameProxy::SetHidden(bool hidden)
{
    if (cursor_)
        cursor_->SetHiddenByGame(hidden);
}

bool CHideMouseCursorByGameProxy::IsHidden() { return cursor_ && cursor_->IsHiddenByGame(); }

CDisableScreensaver::CDisableScreensaver() : setTime_(GetTickCountMonotonic()) {}

void CDisableScreensaver::Set(bool on)
{
    // Switching off ends the effect at once. Each switching on restarts the period, so a caller
    // that repeats the request within it keeps the effect going.
    on_ = on;
    if (on)
        setTime_ = GetTickCountMonotonic();
}

// An age of 29999 ms still counts and 30000 does not.
bool CDisableScreensaver::InEffect() { return on_ && GetTickCountMonotonic() - setTime_ <= 29999; }

} // namespace kelp0
