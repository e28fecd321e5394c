#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/interface.h"
#include "base/win32only/accelerator.h"
#include "base/win32only/display_setting.h"
#include "base/win32only/menu.h"
#include "base/win32only/window.h"
#include "base/win32only/window_callback.h"
#include "base/win32only/window_timer.h"
#include "platform/ui/menu.h"
#include "platform/window/window.h"
#include "render/graphics/surface_updater.h"
#include "startup/full_screen_menu.h"
#include "startup/reset.h"
#include "startup/window_input_string.h"
#include "startup/window_services.h"
#include "startup/window_setting.h"

namespace ibis {
class CMouseCursor;
class CJoystick;
} // namespace ibis

namespace kelp0 {

class CMainSystem;
class CDebugPlugin;

// The one game window: shows the script's view, carries the menu bar, keeps
// its placement and player options in "WindowSetting.sav", turns window
// messages into engine effects and runs the orderly close of the game.
class CMainWindow : public win32only::CWindowCallback, public IShutdown {
public:
    static constexpr std::uint32_t kCloseMessage = 0x7FFF;
    static constexpr int kHoverDelayMs = 300;

    CMainWindow();
    ~CMainWindow() override;
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    void SetMainSystem(CMainSystem* mainSystem);
    bool Create(const std::string& title, const std::string& settingsFolder, InstanceHandle instance, int viewWidth,
                int viewHeight);
    std::intptr_t WindowProc(platform::window::Handle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    void RequestClose() override;

    // One pass over the waiting messages, up to the first key or button
    // message (with the characters typed behind it); false once the quit
    // message was taken or a reset is pending.
    bool PumpMessages();
    // The same for a pump inside a frame (the script machine's debug loop):
    // the game window's key and button changes, its activation and the input
    // behind them stay queued for the frame's own pump; the other windows'
    // messages and the game window's others are dispatched.
    bool PumpLeavingGameInput();
    // Pumps until nothing is left to take, for the shutdown: a window that never closes cannot hang it.
    void DrainMessages();
    bool AttachMouseCursor();
    void ResetState();
    bool BuildDebugPluginMenu(CDebugPlugin& plugins);
    void FitWindow(bool centre);
    bool WantsFullScreen() const { return setting_.wasFullScreen; }
    bool SwitchToFullScreen();
    bool SwitchToWindow();
    void SetTitle(const std::string& title);

    // State the services and the main system read.
    platform::window::Handle GetHandle() const { return handle_; }
    bool HasWindow() const { return handle_ != nullptr; }
    bool IsActive() const { return active_; }
    bool IsQuitReceived() const { return quitReceived_; }
    int GetExitCode() const { return exitCode_; }
    bool IsFullScreen() const { return fullScreen_; }
    bool IsResetPending() const;
    int GetViewWidth() const { return viewWidth_; }
    int GetViewHeight() const { return viewHeight_; }
    int GetBaseClientWidth() const { return baseClientWidth_; }
    int GetBaseClientHeight() const { return baseClientHeight_; }
    bool GetViewFollowsWindow() const { return viewFollowsWindow_; }
    void SetViewFollowsWindow(bool follow);
    bool Present();
    bool ResetPlacement();
    bool IsActiveOrSameProcess() const;
    bool GetCursorPosInView(int& x, int& y);
    bool SetCursorPosInView(int x, int y);
    bool SetDisplayModeSetting(bool keepDesktop);
    bool SetPresenterAlwaysSetting(bool always);

    CWindowSetting& GetWindowSetting() { return setting_; }
    CReset& GetReset() { return reset_; }
    CWinMsg& GetWinMsg() { return winMsg_; }
    CMainWindowProxy& GetProxy() { return proxy_; }
    CWindowActiveState& GetActiveState() { return activeState_; }
    CWindowSettingProxy& GetSettingProxy() { return settingProxy_; }
    CInputDevice& GetInputDevice() { return inputDevice_; }
    CMouseWheel& GetMouseWheel() { return wheel_; }
    CInputString& GetInputString() { return inputString_; }
    CDisableScreensaver& GetScreensaverGuard() { return screensaver_; }
    // The controllers, owned by the window; null once the window was destroyed.
    ibis::CJoystick* GetJoystick() const { return joystick_.Get(); }
    CMouseCursorConfigProxy& GetCursorConfig() { return cursorConfig_; }
    CHideMouseCursorByGameProxy& GetHideCursor() { return hideCursor_; }
    win32only::CDisplaySetting& GetDisplaySetting() { return displaySetting_; }
    CSurfaceUpdater& GetPresenter() { return presenter_; }
    int GetCaptureCount() const { return captureCount_; }
    const std::string& GetSettingsFolder() const { return settingsFolder_; }
    platform::ui::MenuHandle GetMenuBar() const { return menuBar_; }
    int GetDebugPluginMenuSize() const;

    // Greys what cannot be used and adds the debug plug-ins.
    void UpdateMenuState(platform::ui::MenuHandle menu);
    CFullScreenMenu& GetFullScreenMenu() { return fullScreenMenu_; }

    // Menu and accelerator commands.
    void ConfirmReturnToTitle();
    std::intptr_t ConfirmQuit();
    void ShowAbout();
    void OpenManual();
    bool HasManual() const;
    // Asks where to save the current frame and saves it as BMP or JPEG.
    void SaveScreenshot(platform::window::Handle owner);
    std::string GetManualPath() const;

private:
    bool Pump(bool leaveGameInput);
    std::intptr_t OnCreate();
    void OnDestroy();
    void OnSize(int width, int height);
    void OnActivate(std::uintptr_t wparam, std::intptr_t lparam);
    // In full screen, minimises once the keyboard lost to no window of ours has stayed away a moment.
    void MinimiseWhenLost();
    void OnPaint();
    void OnCommand(std::uintptr_t wparam);
    void OnTimer();
    void OnMouseWheel(std::uintptr_t wparam);
    std::intptr_t OnSizing(std::uintptr_t edge, std::intptr_t lparam);
    void OnCloseMessage();
    std::intptr_t OnSysCommand(std::uintptr_t wparam, std::intptr_t lparam);
    bool ApplyDisplayMode();
    // Around a full-screen switch: the presenter and the device objects are let go, then made again.
    void SuspendPresenting();
    bool ResumePresenting();
    bool RestoreDisplayMode();
    void RememberPlacement();
    void UpdateIMETransform();
    void HoverRule(int y);
    bool ReadCursorInView(int& x, int& y);
    bool InView(std::intptr_t clientPoint); // a mouse message's point
    void ShowCursorAgain();
    void DetachMouseCursor();
    void ReleaseJoystick();

    win32only::CWindow window_;
    platform::window::Handle handle_ = nullptr;
    InstanceHandle instance_ = nullptr;
    CMainWindowProxy proxy_{*this};
    bool viewFollowsWindow_ = false;
    std::uint32_t processId_ = 0;
    bool quitReceived_ = false;
    int exitCode_ = 0;
    CWinMsg winMsg_{*this};
    CWindowActiveState activeState_{*this};
    bool active_ = false;
    int viewWidth_ = 0, viewHeight_ = 0;
    int baseClientWidth_ = 0, baseClientHeight_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    CWindowSetting setting_;
    CWindowSettingProxy settingProxy_{*this};
    CSurfaceUpdater presenter_;
    CInputDevice inputDevice_{*this};
    ibis::CMouseCursor* cursor_ = nullptr;
    CMouseWheel wheel_;
    CInputString inputString_;
    int captureCount_ = 0;
    // The pump now under way, or the last one, took the release that ended the capture.
    bool captureReleasedInPump_ = false;
    // The last look at the cursor found it (or a pump took the move that brought it into the view).
    bool cursorSeenInView_ = false;
    int wheelRemainder_ = 0;
    bool fullScreen_ = false;
    bool sizeHandling_ = false;
    bool devicePaused_ = false; // the device objects were released for a switch
    CDisableScreensaver screensaver_;
    // Released by ReleaseJoystick, early in the window's teardown.
    RefPtr<ibis::CJoystick> joystick_;
    CMouseCursorConfigProxy cursorConfig_;
    CHideMouseCursorByGameProxy hideCursor_;
    win32only::CDisplaySetting displaySetting_;
    CFullScreenMenu fullScreenMenu_;
    bool hoverArmed_ = false;
    std::optional<std::uint32_t> lostAt_; // the keyboard left for no window of ours then
    static constexpr std::uint32_t kLostKeyboardGraceMs = 100;
    std::uint32_t hoverStart_ = 0;
    win32only::CAccelerator accelerators_;
    platform::ui::MenuHandle menuBar_ = nullptr;
    win32only::CMenu debugMenu_;
    win32only::CTimer timer_;
    CReset reset_;
    std::string settingsFolder_;
    CMainSystem* mainSystem_ = nullptr;
    bool tookMessages_ = false;
};

// The program-wide main window, set while one exists.
CMainWindow* GetMainWindow();

} // namespace kelp0
