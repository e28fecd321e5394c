// The main window's size and placement, and the switches between a window and
// full screen.
#include "startup/main_window.h"

#include <unistd.h>

#include <algorithm>

#include "base/thread/timer.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "startup/main_window_ids.h"
#include "startup/window_geometry.h"

namespace kelp0 {

namespace pw = platform::window;
using platform::text::Sjis;

// Maximise means full screen for this window, and restore leaves it. The commands handled here in
// full return without the default procedure; minimise does its part and then lets the default
// procedure go on.
std::intptr_t CMainWindow::OnSysCommand(std::uintptr_t wparam, std::intptr_t lparam)
{
    // Windows uses the low four bits of a system command itself, so they are masked off before the
    // switch. The window's own item is compared by its whole value instead.
    const std::uintptr_t command = wparam & 0xFFF0;
    const bool minimized = pw::IsMinimized(handle_);
    if (wparam == kCommandResetPlacement) {
        ResetPlacement();
        return 0;
    }
    switch (command) {
    case pw::SC_MAXIMIZE:
    case pw::SC_RESTORE:
        // fullScreen_ stays true while a full-screen window is minimised, which is how this case
        // is told from a plain restore. The display mode is set before the window is shown; if
        // that fails, the game goes on in a window.
        if (fullScreen_ && minimized) {
            // Back from the task bar: the display takes the game's mode again.
            const bool applied = ApplyDisplayMode();
            pw::Show(handle_, pw::ShowCommand::Restore);
            if (!applied)
                SwitchToWindow();
        } else if (command == pw::SC_MAXIMIZE && !fullScreen_) {
            // RememberPlacement skips a minimised window, so the window must be restored before
            // SwitchToFullScreen can store its place.
            if (minimized)
                pw::Show(handle_, pw::ShowCommand::Restore);
            SwitchToFullScreen();
        } else if (command == pw::SC_RESTORE && fullScreen_) {
            SwitchToWindow();
        } else if (command == pw::SC_RESTORE) {
            pw::Show(handle_, pw::ShowCommand::Restore);
        }
        return 0;
    case pw::SC_MINIMIZE:
        // The desktop gets its own mode back while the game is in the task bar.
        if (fullScreen_)
            RestoreDisplayMode();
        break;
    case pw::SC_SCREENSAVE:
    case pw::SC_MONITORPOWER:
        // Returning here without the default procedure keeps the screen saver or the monitor's
        // power saving from starting.
        if (screensaver_.InEffect())
            return 1;
        break;
    default: break;
    }
    return pw::DefaultProcedure(handle_, pw::WM_SYSCOMMAND, wparam, lparam);
}

// Called for size events and directly by FitWindow. A size already known is dropped, so the second
// of the two calls costs nothing; a height of 0, as a minimised window reports, never reaches the
// presenter.
void CMainWindow::OnSize(int width, int height)
{
    if (height == 0 || (width == clientWidth_ && height == clientHeight_))
        return;
    clientWidth_ = width;
    clientHeight_ = height;
    presenter_.SetClientSize(width, height);
    // The base size moves along with the window here, so later fits and sizing start from the size
    // the user chose.
    if (viewFollowsWindow_) {
        baseClientWidth_ = width;
        baseClientHeight_ = height;
        presenter_.SetViewSize(width, height);
    }
    // SuspendPresenting clears sizeHandling_, so a size change in the middle of a switch normally
    // does not rebuild the device; ResumePresenting does that once at the end.
    if (!sizeHandling_ && !(viewFollowsWindow_ && presenter_.HasDevice()))
        return;
    if (!presenter_.HasDevice()) {
        Present();
        return;
    }
    // The back buffer takes the new client size when the device is made again.
    if (!presenter_.ReleaseDeviceObjects())
        ShowErrorMessage("%s", Sjis("ウィンドウサイズ変更時のDirect3Dデバイス解放に失敗しました"));
    else if (!presenter_.RestoreDeviceObjects())
        ShowErrorMessage("%s", Sjis("ウィンドウサイズ変更時のDirect3Dデバイス再構築に失敗しました"));
}

std::intptr_t CMainWindow::OnSizing(std::uintptr_t edge, std::intptr_t lparam)
{
    // WM_SIZING passes the proposed window rectangle by pointer. It is changed in place, and the
    // result 1 tells Windows that it was handled.
    auto* rect = reinterpret_cast<pw::Rect*>(lparam);
    if (fullScreen_ || baseClientWidth_ <= 0 || baseClientHeight_ <= 0 || !rect)
        return pw::DefaultProcedure(handle_, pw::WM_SIZING, edge, lparam);
    ApplySizingRule(std::uint32_t(edge), *rect, baseClientWidth_, baseClientHeight_, viewFollowsWindow_,
                    WindowMetrics::FromPlatform(pw::GetMetrics()));
    return 1;
}

// Needs repeated calls: the first with the pointer in row 0 starts the wait, and a later one opens
// the menu. Leaving the row or opening the menu disarms it, so the wait starts anew.
void CMainWindow::HoverRule(int y)
{
    if (!fullScreen_ || pw::GetForegroundWindow() != handle_)
        return;
    if (y != 0) {
        hoverArmed_ = false;
        return;
    }
    // The unsigned difference holds when the tick count wraps: from 0xFFFFFF00 to 0x00000064 it
    // gives 0x164, or 356 ms.
    const std::uint32_t now = GetTickCountMonotonic();
    if (!hoverArmed_) {
        hoverArmed_ = true;
        hoverStart_ = now;
    } else if (now - hoverStart_ >= std::uint32_t(kHoverDelayMs)) {
        hoverArmed_ = false;
        fullScreenMenu_.Open(handle_, this, menuBar_);
    }
}

// Must run before fullScreen_ is set, as SwitchToFullScreen does, or the place to come back to is
// not stored.
void CMainWindow::RememberPlacement()
{
    if (fullScreen_ || pw::IsMinimized(handle_))
        return;
    // The place is the restored one: as placed by our own last request until
    // the window's events tell of another (a window manager frames a window
    // it maps, and the place read back in between may lack the frame). A
    // window manager may maximise the window: its restored place and size
    // are kept then, so that it comes back as it was before, on the screen.
    pw::Placement placement;
    if (!pw::GetWindowPlacement(handle_, placement))
        return;
    setting_.windowLeft = placement.normal.left;
    setting_.windowTop = placement.normal.top;
    if (placement.maximized) {
        setting_.lastClientWidth = placement.normalClientWidth;
        setting_.lastClientHeight = placement.normalClientHeight;
        return;
    }
    setting_.lastClientWidth = clientWidth_;
    setting_.lastClientHeight = clientHeight_;
}

// Leaves the minimised state first, then full screen, since FitWindow moves and sizes only a
// window that is not full screen. The result is true even when a step fails and the rest is
// skipped.
bool CMainWindow::ResetPlacement()
{
    if (!handle_)
        return true;
    if (pw::IsMinimized(handle_) && !pw::Show(handle_, pw::ShowCommand::Restore))
        return true;
    if (fullScreen_ && !SwitchToWindow())
        return true;
    FitWindow(true);
    return true;
}

// Switching it on only sets the flag, and the next OnSize takes the window's size as the view.
// Switching it off goes back to the fixed view size and fits the window to it at once.
void CMainWindow::SetViewFollowsWindow(bool follow)
{
    if (follow == viewFollowsWindow_)
        return;
    viewFollowsWindow_ = follow;
    if (!follow) {
        if (fullScreen_)
            SwitchToWindow();
        baseClientWidth_ = viewWidth_;
        baseClientHeight_ = viewHeight_;
        presenter_.SetViewSize(viewWidth_, viewHeight_);
        FitWindow(false);
    }
}

bool CMainWindow::SetDisplayModeSetting(bool keepDesktop)
{
    if (setting_.keepDesktopResolution == keepDesktop)
        return true;
    setting_.keepDesktopResolution = keepDesktop;
    displaySetting_.SetMethod(keepDesktop ? win32only::CDisplaySetting::kNoChange
                                          : win32only::CDisplaySetting::kModeList);
    if (fullScreen_) {
        // A full screen in effect takes up the new method only by being left and entered again,
        // with a pause of 200 ms between.
        SwitchToWindow();
        ::usleep(200 * 1000);
        SwitchToFullScreen();
    }
    return true;
}

void CMainWindow::FitWindow(bool centre)
{
    if (!handle_)
        return;
    // A fresh placement uses the base size in the middle of the desktop; otherwise the remembered
    // place and size are used.
    const bool placeFresh = centre || !setting_.restorePlacement;
    int targetWidth = baseClientWidth_, targetHeight = baseClientHeight_;
    if (fullScreen_) {
        // ApplyDisplayMode has already stored the size the display gave, so full screen is checked
        // against that and not against the base size.
        targetWidth = clientWidth_;
        targetHeight = clientHeight_;
    } else if (!placeFresh) {
        // The remembered size can only enlarge the window: base 800x600 with 1024x500 remembered
        // gives 1024x600.
        targetWidth = std::max(baseClientWidth_, setting_.lastClientWidth);
        targetHeight = std::max(baseClientHeight_, setting_.lastClientHeight);
    }
    int width = 0, height = 0;
    // The size the window really got is read back, and the request is repeated up to three times
    // until it matches.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!fullScreen_) {
            pw::SetClientSize(handle_, targetWidth, targetHeight);
            pw::Rect rect;
            pw::GetWindowRect(handle_, rect);
            int x = setting_.windowLeft, y = setting_.windowTop;
            int desktopWidth = 0, desktopHeight = 0;
            if (placeFresh && pw::GetDesktopSize(desktopWidth, desktopHeight)) {
                // A window of 1296x759 on a 1920x1080 desktop goes to 312, 160.
                x = (desktopWidth - rect.Width()) / 2;
                y = (desktopHeight - rect.Height()) / 2;
            }
            // A window taller than the desktop would get a negative y and lose its title bar above
            // the screen, so y stops at 0.
            pw::SetWindowPosition(handle_, x, std::max(0, y));
        }
        pw::Show(handle_, pw::ShowCommand::Show);
        if (!pw::GetClientSize(handle_, width, height) || (width == targetWidth && height == targetHeight))
            break;
    }
    // wasFullScreen still has its old value during a switch, because both switches set it after
    // this call. On the way back to a window it is true, and the message is left out.
    if ((width != targetWidth || height != targetHeight) && !setting_.wasFullScreen)
        ShowErrorMessage("%s",
                         Sjis("ウィンドウのサイズが画面内に収まりませんでした。\nフルスクリーン化してプレイすること"
                              "をおすすめします。"));
    pw::SetFocus(handle_);
    OnSize(width, height);
}

// Change reports the size the display really took, which may differ from the base size asked for.
// On failure no size is touched.
bool CMainWindow::ApplyDisplayMode()
{
    int width = 0, height = 0;
    if (!displaySetting_.Change(baseClientWidth_, baseClientHeight_, width, height))
        return false;
    clientWidth_ = width;
    clientHeight_ = height;
    presenter_.SetClientSize(width, height);
    return true;
}

bool CMainWindow::RestoreDisplayMode() { return displaySetting_.Restore(); }

// Each call needs a ResumePresenting on every way out, or the presenter stays suspended.
// devicePaused_ records whether the device objects were released, so that only then are they
// restored.
void CMainWindow::SuspendPresenting()
{
    sizeHandling_ = false;
    presenter_.SetSuspended(true);
    presenter_.ReleasePresenter();
    devicePaused_ = presenter_.ReleaseDeviceObjects();
}

bool CMainWindow::ResumePresenting()
{
    // A failed switch leaves the window as it was, still presenting.
    const bool restored = !devicePaused_ || presenter_.RestoreDeviceObjects();
    devicePaused_ = false;
    presenter_.SetSuspended(false);
    sizeHandling_ = true;
    return restored;
}

bool CMainWindow::SwitchToFullScreen()
{
    if (fullScreen_)
        return true;
    if (!handle_)
        return false;
    // The order matters from here: the placement is read while still a window, and the display
    // mode is changed before anything that would need undoing apart from the suspended presenter.
    RememberPlacement();
    SuspendPresenting();
    if (!ApplyDisplayMode()) {
        ResumePresenting();
        return ShowErrorMessage("%s", Sjis("フルスクリーンへの切り替えに失敗しました"));
    }
    // FitWindow chooses its branch by this flag, so it is set before that call.
    fullScreen_ = true;
    // Full screen has no menu bar: the top row of the screen brings the menu down instead.
    platform::ui::SetWindowMenu(handle_, nullptr);
    pw::SetFullScreenDesktop(handle_, true);
    FitWindow(false);
    setting_.wasFullScreen = true;
    if (!ResumePresenting())
        return ShowErrorMessage("%s", Sjis("Direct3Dの再構築に失敗しました"));
    return true;
}

bool CMainWindow::SwitchToWindow()
{
    if (!fullScreen_)
        return true;
    SuspendPresenting();
    // The flag and menu are still untouched here, so a failure leaves the full-screen state as it
    // was.
    if (!RestoreDisplayMode()) {
        ResumePresenting();
        return false;
    }
    fullScreen_ = false;
    pw::SetFullScreenDesktop(handle_, false);
    // The menu bar takes height from the client area, so it is back before FitWindow measures and
    // sets the client size.
    if (menuBar_) {
        platform::ui::SetWindowMenu(handle_, menuBar_);
        UpdateMenuState(menuBar_);
        platform::ui::RedrawMenuBar(handle_);
    }
    FitWindow(false);
    setting_.wasFullScreen = false;
    return ResumePresenting();
}

} // namespace kelp0
