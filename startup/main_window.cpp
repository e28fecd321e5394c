#include "startup/main_window.h"

#include <unistd.h>

#include <algorithm>

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "base/thread/timer.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "services/kiwi_sound_engine.h"
#include "platform/ui/message_box.h"
#include "platform/window/gl_window.h"
#include "render/graphics/graph_engine.h"
#include "services/script/common_system_data.h"
#include "services/input/ibis_input_engine.h"
#include "services/input/joystick.h"
#include "services/input/mouse_cursor.h"
#include "services/script/msg_skip.h"
#include "startup/debug_plugin.h"
#include "startup/main_system.h"
#include "startup/window_geometry.h"

namespace kelp0 {

namespace pw = platform::window;
using platform::text::Sjis;

namespace {

CMainWindow* g_mainWindow = nullptr;

enum : std::uint32_t {
    kMenuBar = 101,
    kCommandScreenshot = 40001,
    kCommandReturnToTitle = 40002,
    kCommandQuit = 40003,
    kCommandAbout = 40004,
    kCommandDebugPluginFirst = 40010,
    kCommandDebugPluginLast = 40019,
    kCommandManual = 40106,
    kCommandResetPlacement = 40112,
    kAccelFullScreen = 40020,
    kAccelReturnToTitle = 40021,
    kAccelScreenshot = 40022,
    kAccelFullScreenF11 = 40212,
    kTimerId = 1,
    kTimerPeriodMs = 200,
};

// Asks a yes/no question over the window with the game name as caption.
bool AskYesNo(pw::Handle owner, const char* text)
{
    platform::ui::MessageBoxRequest request;
    request.owner = owner;
    request.caption = platform::text::CP932ToUTF8(usernotice::GetMessageCaption());
    request.text = platform::text::CP932ToUTF8(text);
    request.buttons = platform::ui::MessageButtons::YesNo;
    return platform::ui::ShowMessageBox(request) == platform::ui::MessageAnswer::Yes;
}

bool IsInputStopMessage(std::uint32_t message)
{
    switch (message) {
    case pw::WM_KEYDOWN:
    case pw::WM_KEYUP:
    case pw::WM_LBUTTONDOWN:
    case pw::WM_LBUTTONUP:
    case pw::WM_RBUTTONDOWN:
    case pw::WM_RBUTTONUP:
    case pw::WM_MBUTTONDOWN:
    case pw::WM_MBUTTONUP: return true;
    default: return false;
    }
}

} // namespace

CMainWindow::CMainWindow() : joystick_(new ibis::CJoystick())
{
    g_mainWindow = this;
    joystick_->SetScreensaverGuard(&screensaver_);
}

CMainWindow::~CMainWindow()
{
    fullScreenMenu_.Close();
    ReleaseJoystick();
    timer_.Stop();
    // The device draws with the window's context: it goes first.
    presenter_.ReleaseAll();
    if (handle_)
        window_.Destroy();
    if (menuBar_)
        platform::ui::DestroyMenu(menuBar_);
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

CMainWindow* GetMainWindow() { return g_mainWindow; }

void CMainWindow::SetMainSystem(CMainSystem* mainSystem)
{
    mainSystem_ = mainSystem;
    reset_.SetMainSystem(mainSystem);
}

bool CMainWindow::IsResetPending() const { return mainSystem_ && mainSystem_->IsResetPending(); }

bool CMainWindow::Create(const std::string& title, const std::string& settingsFolder, InstanceHandle instance,
                         int viewWidth, int viewHeight)
{
    instance_ = instance;
    quitReceived_ = false;
    setting_.Load(settingsFolder);
    setting_.DeleteFile(settingsFolder);
    displaySetting_.SetMethod(setting_.keepDesktopResolution ? win32only::CDisplaySetting::kNoChange
                                                             : win32only::CDisplaySetting::kModeList);

    viewWidth_ = baseClientWidth_ = viewWidth;
    viewHeight_ = baseClientHeight_ = viewHeight;
    window_.SetClassName("TobinRunWindowClass");
    window_.SetWindowName(title);
    window_.SetClientSize(viewWidth, viewHeight);
    window_.SetCallback(this);
    if (!window_.Create(instance))
        return false;
    handle_ = window_.GetHandle();
    usernotice::SetMessageOwner(handle_);
    displaySetting_.SetWindow(handle_);

    if (joystick_)
        joystick_->Initialize(handle_);
    timer_.Start(handle_, kTimerPeriodMs);
    inputString_.SetWindow(handle_);
    processId_ = std::uint32_t(::getpid());

    accelerators_.LoadTable103();
    pw::Show(handle_, pw::ShowCommand::Show);
    FitWindow(false);
    Present();

    sizeHandling_ = true;
    presenter_.GetOptions().Set(1, setting_.presenterAlways ? 1 : 0);
    settingsFolder_ = settingsFolder;
    presenter_.SetWindow(handle_, instance_);
    presenter_.SetViewSize(viewWidth_, viewHeight_);
    return true;
}

std::intptr_t CMainWindow::OnCreate()
{
    menuBar_ = platform::ui::CreateMenuBar();
    auto add = [](platform::ui::MenuHandle menu, const char* text, std::uint32_t id) {
        platform::ui::InsertItem(menu, platform::ui::GetItemCount(menu), Sjis(text), id);
    };
    platform::ui::MenuHandle system = platform::ui::CreatePopupMenu();
    add(system, "画像保存(&S)...                 Alt+S", kCommandScreenshot);
    platform::ui::InsertSeparator(system, platform::ui::GetItemCount(system));
    add(system, "タイトル画面に戻る(&R)     Alt+R", kCommandReturnToTitle);
    platform::ui::InsertSeparator(system, platform::ui::GetItemCount(system));
    add(system, "ゲームを終了する(&X)        Alt+F4", kCommandQuit);
    platform::ui::MenuHandle help = platform::ui::CreatePopupMenu();
    add(help, "ﾌﾟﾚｲﾝｸﾞﾏﾆｭｱﾙ(&M)", kCommandManual);
    platform::ui::InsertSeparator(help, platform::ui::GetItemCount(help));
    add(help, "ﾊﾞｰｼﾞｮﾝ情報(&A)", kCommandAbout);
    platform::ui::InsertSubMenu(menuBar_, 0, Sjis("ｼｽﾃﾑ(&S)"), system);
    platform::ui::InsertSubMenu(menuBar_, 1, Sjis("ﾍﾙﾌﾟ(&H)"), help);
    UpdateMenuState(menuBar_);
    platform::ui::SetWindowMenu(handle_, menuBar_);

    if (platform::ui::MenuHandle systemMenu = platform::ui::GetSystemMenu(handle_)) {
        platform::ui::InsertItem(systemMenu, 0, Sjis("ｳｨﾝﾄﾞｳの位置とｻｲｽﾞを初期化(&I)"), kCommandResetPlacement);
        platform::ui::InsertSeparator(systemMenu, 1);
    }
    return 0;
}

void CMainWindow::UpdateMenuState(platform::ui::MenuHandle menu)
{
    if (!HasManual())
        platform::ui::SetItemFlags(menu, kCommandManual, platform::ui::kMenuGrayed | platform::ui::kMenuDisabled);
    if (mainSystem_)
        BuildDebugPluginMenu(mainSystem_->GetDebugPlugins());
}

bool CMainWindow::BuildDebugPluginMenu(CDebugPlugin& plugins)
{
    int count = 0;
    for (int i = 0; i < CDebugPlugin::kSlotCount; ++i)
        if (plugins.GetSlot(i))
            count = i + 1;
    if (count == 0 || !menuBar_)
        return true;
    const char* caption = Sjis("ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)");
    if (debugMenu_.GetHandle() && !platform::ui::GetSubMenu(menuBar_, 2)) {
        if (!platform::ui::InsertSubMenu(menuBar_, 2, caption, debugMenu_.GetHandle()))
            return false;
    } else {
        if (debugMenu_.GetHandle() && platform::ui::GetSubMenu(menuBar_, 2) == debugMenu_.GetHandle())
            platform::ui::RemoveItem(menuBar_, 2);
        if (!debugMenu_.CreatePopup())
            return false;
        for (int i = 0; i < count; ++i)
            if (!debugMenu_.InsertItem(plugins.GetMenuCaption(i), i, std::uint32_t(kCommandDebugPluginFirst + i)))
                return false;
        if (!platform::ui::GetSubMenu(menuBar_, 2) &&
            !platform::ui::InsertSubMenu(menuBar_, 2, caption, debugMenu_.GetHandle()))
            return false;
    }
    platform::ui::RedrawMenuBar(handle_);
    return true;
}

int CMainWindow::GetDebugPluginMenuSize() const
{
    return debugMenu_.GetHandle() ? platform::ui::GetItemCount(debugMenu_.GetHandle()) : 0;
}

std::intptr_t CMainWindow::WindowProc(pw::Handle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam)
{
    switch (message) {
    case pw::WM_CREATE: handle_ = window; return OnCreate();
    case pw::WM_DESTROY: OnDestroy(); return 0;
    case pw::WM_SIZE:
        if (pw::LowWord(std::uintptr_t(lparam)) != 0)
            OnSize(int(pw::LowWord(std::uintptr_t(lparam))), int(pw::HighWord(std::uintptr_t(lparam))));
        return 0;
    case pw::WM_ACTIVATE: OnActivate(wparam, lparam); return 0;
    case pw::WM_PAINT: OnPaint(); return 0;
    case pw::WM_CLOSE: return ConfirmQuit();
    case pw::WM_KEYDOWN:
        if (wparam != pw::VK_LBUTTON && wparam != pw::VK_RBUTTON && wparam != pw::VK_MBUTTON && cursor_) {
            int x = 0, y = 0;
            if (pw::GetCursorPos(handle_, x, y) && x >= 0 && y >= 0 && x < clientWidth_ && y < clientHeight_)
                cursor_->HideOnKeyOrPad();
        }
        return 0;
    case pw::WM_KEYUP: return 0;
    case pw::WM_CHAR:
        if (inputString_.IsCollecting() && wparam >= 0x20 && wparam != 0x7F && wparam <= 0xFF)
            inputString_.AppendTyped(char(wparam));
        return pw::DefaultProcedure(window, message, wparam, lparam);
    case pw::WM_IME_STARTCOMPOSITION:
        inputString_.SetComposing(true);
        return pw::DefaultProcedure(window, message, wparam, lparam);
    case pw::WM_IME_ENDCOMPOSITION:
        inputString_.SetComposing(false);
        return pw::DefaultProcedure(window, message, wparam, lparam);
    case pw::WM_COMMAND: OnCommand(wparam); return 0;
    case pw::WM_SYSCOMMAND: return OnSysCommand(wparam, lparam);
    case pw::WM_TIMER: OnTimer(); return 0;
    case pw::WM_MENUSELECT:
        if (cursor_)
            cursor_->SetForceVisible(!(pw::HighWord(wparam) == 0xFFFF && lparam == 0));
        return 0;
    case pw::WM_MOUSEMOVE:
        if (cursor_)
            cursor_->Update(handle_);
        HoverRule(std::int16_t(pw::HighWord(std::uintptr_t(lparam))));
        return 0;
    case pw::WM_LBUTTONDOWN:
    case pw::WM_RBUTTONDOWN:
    case pw::WM_MBUTTONDOWN:
        if (captureCount_ == 0)
            pw::SetCapture(handle_);
        ++captureCount_;
        return 0;
    case pw::WM_LBUTTONUP:
    case pw::WM_RBUTTONUP:
    case pw::WM_MBUTTONUP:
        if (captureCount_ > 0 && --captureCount_ == 0)
            pw::ReleaseCapture();
        return 0;
    case pw::WM_MOUSEWHEEL: OnMouseWheel(wparam); return 0;
    case pw::WM_SIZING: return OnSizing(wparam, lparam);
    case kCloseMessage: OnCloseMessage(); return 0;
    default: return pw::DefaultProcedure(window, message, wparam, lparam);
    }
}

std::intptr_t CMainWindow::OnSysCommand(std::uintptr_t wparam, std::intptr_t lparam)
{
    const std::uintptr_t command = wparam & 0xFFF0;
    const bool minimized = pw::IsMinimized(handle_);
    if (wparam == kCommandResetPlacement) {
        ResetPlacement();
        return 0;
    }
    switch (command) {
    case pw::SC_MAXIMIZE:
    case pw::SC_RESTORE:
        if (fullScreen_ && minimized) {
            // Back from the task bar: the display takes the game's mode again.
            const bool applied = ApplyDisplayMode();
            pw::Show(handle_, pw::ShowCommand::Restore);
            if (!applied)
                SwitchToWindow();
        } else if (command == pw::SC_MAXIMIZE && !fullScreen_) {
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
        if (fullScreen_)
            RestoreDisplayMode();
        break;
    case pw::SC_SCREENSAVE:
    case pw::SC_MONITORPOWER:
        if (screensaver_.InEffect())
            return 1;
        break;
    default: break;
    }
    return pw::DefaultProcedure(handle_, pw::WM_SYSCOMMAND, wparam, lparam);
}

void CMainWindow::OnDestroy()
{
    fullScreenMenu_.Close();
    platform::ui::SetWindowMenu(handle_, nullptr);
    if (menuBar_) {
        platform::ui::DestroyMenu(menuBar_);
        menuBar_ = nullptr;
    }
    winMsg_.Disable();
    if (captureCount_ > 0) {
        captureCount_ = 0;
        pw::ReleaseCapture();
    }
    ReleaseJoystick();
    timer_.Stop();
    pw::PostQuitMessage(0);
    handle_ = nullptr;
}

void CMainWindow::OnSize(int width, int height)
{
    if (height == 0 || (width == clientWidth_ && height == clientHeight_))
        return;
    clientWidth_ = width;
    clientHeight_ = height;
    presenter_.SetClientSize(width, height);
    if (viewFollowsWindow_) {
        baseClientWidth_ = width;
        baseClientHeight_ = height;
        presenter_.SetViewSize(width, height);
    }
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

void CMainWindow::OnActivate(std::uintptr_t wparam, std::intptr_t)
{
    const bool inactive = pw::LowWord(wparam) == pw::WA_INACTIVE;
    active_ = !inactive && pw::HighWord(wparam) == 0;
    if (active_) {
        pw::SetFocus(handle_);
        pw::Invalidate(handle_);
    }
    if (inactive && fullScreen_ && setting_.minimiseWhenInactive && !pw::GetActiveWindow()) {
        // Another program took the focus: give the desktop its mode back.
        RestoreDisplayMode();
        pw::Show(handle_, pw::ShowCommand::Minimize);
    }
    if (!active_ && captureCount_ > 0) {
        captureCount_ = 0;
        pw::ReleaseCapture();
    }
    if (joystick_)
        joystick_->Acquire(active_);
    if (active_)
        if (kiwi::CKiwiSoundEngine* sound = GetKiwiSoundEngine())
            sound->SetWindowActive(true);
}

void CMainWindow::OnPaint()
{
    // Taking the paint message has validated the window already.
    if (!presenter_.IsFailed() && !presenter_.IsSuspended() && presenter_.HasDevice())
        presenter_.Update(instance_, setting_.scalingFilter);
    else
        pw::PaintClientBlack(handle_);
}

void CMainWindow::OnCommand(std::uintptr_t wparam)
{
    const std::uint32_t id = pw::LowWord(wparam);
    const std::uint32_t code = pw::HighWord(wparam);
    if (code == 0) {
        switch (id) {
        case kCommandScreenshot:
            SaveScreenshot(handle_);
            // The modal dialog moved the text input's font and position.
            inputString_.Reapply();
            return;
        case kCommandReturnToTitle: ConfirmReturnToTitle(); return;
        case kCommandQuit: pw::SendMessage(handle_, pw::WM_CLOSE, 0, 0); return;
        case kCommandManual: OpenManual(); return;
        case kCommandAbout: ShowAbout(); return;
        default:
            if (id >= kCommandDebugPluginFirst && id <= kCommandDebugPluginLast && mainSystem_)
                mainSystem_->GetDebugPlugins().Open(int(id - kCommandDebugPluginFirst));
            return;
        }
    }
    if (code == 1) {
        switch (id) {
        case kAccelFullScreen:
        case kAccelFullScreenF11:
            if (!fullScreenMenu_.IsClosed())
                return;
            if (fullScreen_)
                SwitchToWindow();
            else
                SwitchToFullScreen();
            return;
        case kAccelReturnToTitle: ConfirmReturnToTitle(); return;
        case kAccelScreenshot: SaveScreenshot(handle_); return;
        default: return;
        }
    }
}

void CMainWindow::ConfirmReturnToTitle()
{
    if (setting_.confirmReturnToTitle &&
        !AskYesNo(handle_, Sjis("タイトル画面に戻りますか？\n\n※セーブされていないデータは失われます")))
        return;
    if (cursor_) {
        ShowCursorAgain();
        cursor_->ResetIdleTimer();
    }
    reset_.RequestReset();
}

std::intptr_t CMainWindow::ConfirmQuit()
{
    if (setting_.confirmQuit &&
        !AskYesNo(handle_, Sjis("ゲームを終了しますか？\n\n※セーブされていないデータは失われます")))
        return 0;
    RequestClose();
    return 0;
}

void CMainWindow::RequestClose()
{
    winMsg_.Disable();
    if (handle_)
        pw::PostMessage(handle_, kCloseMessage, 0, 0);
}

void CMainWindow::ShowAbout()
{
    const std::string name = mainSystem_ ? mainSystem_->GetGameName() : std::string();
    const std::string version = mainSystem_ ? mainSystem_->GetVersionText() : std::string();
    ShowInfoMessage("%s\r\n\r\nVersion %s", name.c_str(), version.c_str());
}

std::string CMainWindow::GetManualPath() const
{
    return common::AddBackslashIfMissing(filesystem::GetBaseFolder()) + "Manual\\index.html";
}

bool CMainWindow::HasManual() const { return filesystem::FileExists(GetManualPath()); }

void CMainWindow::OpenManual()
{
    if (HasManual() && mainSystem_)
        mainSystem_->GetOpenWeb().OpenHtmlDocument(GetManualPath().c_str());
}

void CMainWindow::OnMouseWheel(std::uintptr_t wparam)
{
    int forward = 0, backward = 0;
    ApplyWheelDelta(wheelRemainder_, std::int16_t(pw::HighWord(wparam)), forward, backward);
    wheel_.Add(forward, backward);
}

std::intptr_t CMainWindow::OnSizing(std::uintptr_t edge, std::intptr_t lparam)
{
    auto* rect = reinterpret_cast<pw::Rect*>(lparam);
    if (fullScreen_ || baseClientWidth_ <= 0 || baseClientHeight_ <= 0 || !rect)
        return pw::DefaultProcedure(handle_, pw::WM_SIZING, edge, lparam);
    ApplySizingRule(std::uint32_t(edge), *rect, baseClientWidth_, baseClientHeight_, viewFollowsWindow_,
                    WindowMetrics::FromPlatform(pw::GetMetrics()));
    return 1;
}

void CMainWindow::OnTimer()
{
    if (cursor_)
        cursor_->Update(handle_);
    UpdateIMETransform();
    // Sound falls silent (unless it plays in the background) while another program is in front.
    if (!IsActiveOrSameProcess())
        if (kiwi::CKiwiSoundEngine* sound = GetKiwiSoundEngine())
            sound->SetWindowActive(false);
    int x = 0, y = 0;
    if (pw::GetCursorPos(handle_, x, y))
        HoverRule(y);
}

void CMainWindow::UpdateIMETransform()
{
    int offsetX = 0, offsetY = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    if (!presenter_.IsFailed())
        presenter_.GetImageTransform(offsetX, offsetY, scaleX, scaleY);
    inputString_.SetTransform(offsetX, offsetY, scaleX, scaleY);
}

void CMainWindow::HoverRule(int y)
{
    if (!fullScreen_ || pw::GetForegroundWindow() != handle_)
        return;
    if (y != 0) {
        hoverArmed_ = false;
        return;
    }
    const std::uint32_t now = GetTickCountMonotonic();
    if (!hoverArmed_) {
        hoverArmed_ = true;
        hoverStart_ = now;
    } else if (now - hoverStart_ >= std::uint32_t(kHoverDelayMs)) {
        hoverArmed_ = false;
        fullScreenMenu_.Open(handle_, this, menuBar_);
    }
}

void CMainWindow::RememberPlacement()
{
    if (pw::IsMinimized(handle_) || fullScreen_)
        return;
    pw::Rect rect;
    if (pw::GetWindowRect(handle_, rect)) {
        setting_.windowLeft = rect.left;
        setting_.windowTop = rect.top;
    }
    setting_.lastClientWidth = clientWidth_;
    setting_.lastClientHeight = clientHeight_;
}

void CMainWindow::OnCloseMessage()
{
    RememberPlacement();
    if (mainSystem_) {
        mainSystem_->CallFinalizers();
        mainSystem_->GetVolumes().Save();
    }
    if (!settingsFolder_.empty()) {
        setting_.Save(settingsFolder_);
        if (cursor_)
            cursor_->Save(settingsFolder_);
    }
    if (auto* data = GetCommonSystemData())
        data->Save();
    if (auto* skip = GetMsgSkip())
        skip->Save();
    ShowCursorAgain();
    DetachMouseCursor();
    displaySetting_.Restore();
    pw::Show(handle_, pw::ShowCommand::Hide);
    window_.Destroy();
}

void CMainWindow::ShowCursorAgain()
{
    if (cursor_ && cursor_->IsHiddenByGame())
        cursor_->SetHiddenByGame(false);
}

bool CMainWindow::AttachMouseCursor()
{
    cursor_ = GetMouseCursor();
    cursorConfig_.SetCursor(cursor_);
    hideCursor_.SetCursor(cursor_);
    if (cursor_) {
        cursor_->Load(settingsFolder_);
        if (mainSystem_)
            cursor_->SetClock(&mainSystem_->GetTimer());
    }
    if (joystick_)
        joystick_->SetMouseCursor(cursor_);
    return true;
}

void CMainWindow::DetachMouseCursor()
{
    // The cursor dies with the input engine; nothing may keep pointing at it.
    cursor_ = nullptr;
    cursorConfig_.SetCursor(nullptr);
    hideCursor_.SetCursor(nullptr);
    if (joystick_)
        joystick_->SetMouseCursor(nullptr);
}

void CMainWindow::ReleaseJoystick()
{
    if (joystick_) {
        joystick_->Release();
        joystick_ = nullptr;
    }
}

void CMainWindow::ResetState()
{
    if (viewFollowsWindow_)
        SetViewFollowsWindow(false);
    if (graphengine::CGraphEngine* engine = presenter_.GetDXSystem().Engine()) {
        engine->DetachListeners();
        engine->ForgetListeners();
    }
    if (mainSystem_)
        mainSystem_->GetVolumes().Save();
    if (!settingsFolder_.empty() && cursor_)
        cursor_->Save(settingsFolder_);
    ShowCursorAgain();
    DetachMouseCursor();
    if (auto* data = GetCommonSystemData())
        data->Save();
    if (auto* skip = GetMsgSkip())
        skip->Save();
}

bool CMainWindow::PumpMessages()
{
    tookMessages_ = false;
    if (quitReceived_ || IsResetPending())
        return false;
    pw::Message message;
    while (pw::PeekMessage(message)) {
        tookMessages_ = true;
        if (message.message == pw::WM_QUIT) {
            quitReceived_ = true;
            exitCode_ = int(message.wparam);
            return false;
        }
        if (!accelerators_.Translate(message, handle_))
            pw::DispatchMessage(message);
        if (IsInputStopMessage(message.message))
            break;
    }
    fullScreenMenu_.CloseWhenLeft();
    return true;
}

void CMainWindow::DrainMessages()
{
    while (PumpMessages() && tookMessages_) {}
}

void CMainWindow::SetTitle(const std::string& title)
{
    if (handle_)
        pw::SetTitle(handle_, title);
}

bool CMainWindow::Present()
{
    if (!handle_)
        return false;
    return presenter_.Update(instance_, setting_.scalingFilter);
}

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

bool CMainWindow::IsActiveOrSameProcess() const
{
    // Every window of this process shares one queue, so any active one of ours counts.
    return active_ || pw::GetActiveWindow() != nullptr;
}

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

bool CMainWindow::GetCursorPosInView(int& x, int& y)
{
    if (!active_ || !handle_)
        return false;
    int clientX = 0, clientY = 0;
    if (!pw::GetCursorPos(handle_, clientX, clientY))
        return false;
    return presenter_.ClientToView(clientX, clientY, x, y);
}

bool CMainWindow::SetCursorPosInView(int x, int y)
{
    if (!active_ || !handle_)
        return false;
    if (!presenter_.IsFailed() && !presenter_.ViewToClient(x, y, x, y))
        return false;
    if (pw::IsMinimized(handle_) || x < 0 || y < 0 || x >= clientWidth_ || y >= clientHeight_)
        return false;
    return pw::SetCursorPos(handle_, x, y);
}

bool CMainWindow::SetDisplayModeSetting(bool keepDesktop)
{
    if (setting_.keepDesktopResolution == keepDesktop)
        return true;
    setting_.keepDesktopResolution = keepDesktop;
    displaySetting_.SetMethod(keepDesktop ? win32only::CDisplaySetting::kNoChange
                                          : win32only::CDisplaySetting::kModeList);
    if (fullScreen_) {
        SwitchToWindow();
        ::usleep(200 * 1000);
        SwitchToFullScreen();
    }
    return true;
}

bool CMainWindow::SetPresenterAlwaysSetting(bool always)
{
    if (setting_.presenterAlways == always)
        return true;
    if (!presenter_.GetOptions().Set(1, always ? 1 : 0))
        return false;
    setting_.presenterAlways = always;
    Present();
    return true;
}

void CMainWindow::FitWindow(bool centre)
{
    if (!handle_)
        return;
    const bool placeFresh = centre || !setting_.restorePlacement;
    int targetWidth = baseClientWidth_, targetHeight = baseClientHeight_;
    if (fullScreen_) {
        targetWidth = clientWidth_;
        targetHeight = clientHeight_;
    } else if (!placeFresh) {
        targetWidth = std::max(baseClientWidth_, setting_.lastClientWidth);
        targetHeight = std::max(baseClientHeight_, setting_.lastClientHeight);
    }
    int width = 0, height = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!fullScreen_) {
            pw::SetClientSize(handle_, targetWidth, targetHeight);
            pw::Rect rect;
            pw::GetWindowRect(handle_, rect);
            int x = setting_.windowLeft, y = setting_.windowTop;
            int desktopWidth = 0, desktopHeight = 0;
            if (placeFresh && pw::GetDesktopSize(desktopWidth, desktopHeight)) {
                x = (desktopWidth - rect.Width()) / 2;
                y = (desktopHeight - rect.Height()) / 2;
            }
            pw::SetWindowPosition(handle_, x, std::max(0, y));
        }
        pw::Show(handle_, pw::ShowCommand::Show);
        if (!pw::GetClientSize(handle_, width, height) || (width == targetWidth && height == targetHeight))
            break;
    }
    if ((width != targetWidth || height != targetHeight) && !setting_.wasFullScreen)
        ShowErrorMessage("%s",
                         Sjis("ウィンドウのサイズが画面内に収まりませんでした。\nフルスクリーン化してプレイすること"
                              "をおすすめします。"));
    pw::SetFocus(handle_);
    OnSize(width, height);
}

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
    RememberPlacement();
    SuspendPresenting();
    if (!ApplyDisplayMode()) {
        ResumePresenting();
        return ShowErrorMessage("%s", Sjis("フルスクリーンへの切り替えに失敗しました"));
    }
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
    if (!RestoreDisplayMode()) {
        ResumePresenting();
        return false;
    }
    fullScreen_ = false;
    pw::SetFullScreenDesktop(handle_, false);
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
