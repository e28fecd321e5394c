#include "startup/main_window.h"

#include <unistd.h>

#include <functional>
#include <utility>

#include "base/thread/timer.h"
#include "base/usernotice/message_box.h"
#include "services/kiwi_sound_engine.h"
#include "platform/window/gl_window.h"
#include "platform/window/main_thread.h"
#include "render/graphics/graph_engine.h"
#include "services/script/common_system_data.h"
#include "services/input/ibis_input_engine.h"
#include "services/input/joystick.h"
#include "services/input/mouse_cursor.h"
#include "services/script/msg_skip.h"
#include "startup/main_system.h"
#include "startup/main_window_ids.h"
#include "startup/window_geometry.h"

namespace kelp0 {

namespace pw = platform::window;

namespace {

CMainWindow* g_mainWindow = nullptr;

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

bool IsButtonMessage(std::uint32_t message)
{
    switch (message) {
    case pw::WM_LBUTTONDOWN:
    case pw::WM_LBUTTONUP:
    case pw::WM_LBUTTONDBLCLK:
    case pw::WM_RBUTTONDOWN:
    case pw::WM_RBUTTONUP:
    case pw::WM_MBUTTONDOWN:
    case pw::WM_MBUTTONUP: return true;
    default: return false;
    }
}

// Mouse messages whose point is in client coordinates (a wheel's is on the screen).
bool IsPointerMessage(std::uint32_t message) { return message >= pw::WM_MOUSEMOVE && message < pw::WM_MOUSEWHEEL; }

// The game window's keyboard (keys, characters, the IME's composition) and
// mouse messages, and its activations: what the script's frames read.
bool IsInputOrActivation(std::uint32_t message)
{
    return (message >= pw::WM_KEYDOWN && message <= pw::WM_IME_COMPOSITION) ||
        (message >= pw::WM_MOUSEMOVE && message <= pw::WM_MOUSEWHEEL) || message == pw::WM_MOUSELEAVE ||
        message == pw::WM_ACTIVATE;
}

bool MakesActive(const pw::Message& m)
{
    return m.message == pw::WM_ACTIVATE && pw::LowWord(m.wparam) != pw::WA_INACTIVE && pw::HighWord(m.wparam) == 0;
}

// Which of the game window's queued messages a pump that leaves the game's
// input lets wait for the script's own pump, asked in queue order: those the
// frame's pump stops after (a key or button change, the activation that makes
// the window active, the move that brings the pointer into the view), and
// behind the first of them the window's later input and activations, so that
// the frames take them in the order they came. The rest of the window's
// messages (closes, commands, sizes) act at once.
class GameInputHold {
public:
    GameInputHold(pw::Handle game, std::function<bool(const pw::Message&)> entersView)
        : game_(game),
          entersView_(std::move(entersView))
    {}

    bool operator()(const pw::Message& m)
    {
        if (!game_ || m.window != game_)
            return false;
        if (IsInputStopMessage(m.message) || MakesActive(m) || entersView_(m))
            holding_ = true;
        return holding_ && IsInputOrActivation(m.message);
    }

private:
    pw::Handle game_;
    std::function<bool(const pw::Message&)> entersView_;
    bool holding_ = false;
};

// Keys that type nothing themselves but change no text either.
bool IsModifierKey(std::uintptr_t key)
{
    return key == pw::VK_SHIFT || key == pw::VK_CONTROL || key == pw::VK_MENU || key == 0x14 /* Caps Lock */ ||
        (key >= 0xA0 && key <= 0xA5); // left and right Shift, Ctrl and Alt
}

// Picks the characters that may be taken ahead of the key changes waiting in
// the queue: each character follows the key that typed it, so a key that
// went down with no character after it (Backspace, an arrow, Ctrl+V) and
// every button must act before the characters behind them.
class CharacterScan {
public:
    // `stop` is the key or button message the pump stopped at.
    explicit CharacterScan(const pw::Message& stop) : keyWithoutCharacter_(IsKeyPress(stop)) {}

    pw::QueueScan operator()(const pw::Message& m)
    {
        if (m.message == pw::WM_CHAR) {
            keyWithoutCharacter_ = false;
            return pw::QueueScan::Take;
        }
        if (IsButtonMessage(m.message))
            return pw::QueueScan::Stop;
        if (IsKeyPress(m)) {
            if (keyWithoutCharacter_)
                return pw::QueueScan::Stop;
            keyWithoutCharacter_ = true;
        }
        return pw::QueueScan::Leave;
    }

private:
    // A key other than a modifier went down.
    static bool IsKeyPress(const pw::Message& m)
    {
        return (m.message == pw::WM_KEYDOWN || m.message == pw::WM_SYSKEYDOWN) && !IsModifierKey(m.wparam);
    }

    bool keyWithoutCharacter_; // a key went down and no character came after it yet
};

} // namespace

CMainWindow::CMainWindow() : joystick_(RefPtr<ibis::CJoystick>::Adopt(new ibis::CJoystick()))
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
    platform::window::ResumeServingMainThreadCalls();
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
        if (captureCount_ > 0 && --captureCount_ == 0) {
            pw::ReleaseCapture();
            captureReleasedInPump_ = true;
        }
        return 0;
    case pw::WM_MOUSEWHEEL: OnMouseWheel(wparam); return 0;
    case pw::WM_SIZING: return OnSizing(wparam, lparam);
    case kCloseMessage: OnCloseMessage(); return 0;
    default: return pw::DefaultProcedure(window, message, wparam, lparam);
    }
}

void CMainWindow::OnDestroy()
{
    // A box a thread asks from now on has no window to stand over: answered at once.
    platform::window::StopServingMainThreadCalls();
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

void CMainWindow::OnActivate(std::uintptr_t wparam, std::intptr_t lparam)
{
    const bool inactive = pw::LowWord(wparam) == pw::WA_INACTIVE;
    active_ = !inactive && pw::HighWord(wparam) == 0;
    if (active_) {
        pw::SetFocus(handle_);
        pw::Invalidate(handle_);
    }
    // Whether another program took the keyboard is told by the window that
    // took it, or, when none is named yet, by none of ours having it a moment
    // later: a window manager moves it between our own windows in steps.
    const bool toOurs = lparam != 0 && pw::IsWindow(reinterpret_cast<pw::Handle>(lparam));
    lostAt_.reset();
    if (inactive && fullScreen_ && setting_.minimiseWhenInactive && !toOurs)
        lostAt_ = GetTickCountMonotonic();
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

void CMainWindow::RequestClose()
{
    winMsg_.Disable();
    if (handle_)
        pw::PostMessage(handle_, kCloseMessage, 0, 0);
}

void CMainWindow::OnMouseWheel(std::uintptr_t wparam)
{
    int forward = 0, backward = 0;
    ApplyWheelDelta(wheelRemainder_, std::int16_t(pw::HighWord(wparam)), forward, backward);
    wheel_.Add(forward, backward);
}

void CMainWindow::MinimiseWhenLost()
{
    if (!lostAt_ || GetTickCountMonotonic() - *lostAt_ < kLostKeyboardGraceMs)
        return;
    lostAt_.reset();
    if (!fullScreen_ || pw::GetActiveWindow())
        return;
    // Another program took the focus: give the desktop its mode back.
    RestoreDisplayMode();
    pw::Show(handle_, pw::ShowCommand::Minimize);
}

void CMainWindow::OnTimer()
{
    MinimiseWhenLost();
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

void CMainWindow::OnCloseMessage()
{
    platform::window::StopServingMainThreadCalls();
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

void CMainWindow::ReleaseJoystick() { joystick_.Reset(); }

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

bool CMainWindow::PumpMessages() { return Pump(false); }

bool CMainWindow::PumpLeavingGameInput() { return Pump(true); }

bool CMainWindow::Pump(bool leaveGameInput)
{
    tookMessages_ = false;
    // A release that ended the capture counts for the rest of its frame,
    // which only the frame's own pump ends.
    if (!leaveGameInput)
        captureReleasedInPump_ = false;
    if (quitReceived_ || IsResetPending())
        return false;
    // Timers that come due while this pump runs (their own work may be what
    // takes the time) wait for the next frame.
    const pw::PumpRound round;
    // The frames know where the pointer is: their last look found it in the
    // view, or the window has taken a mouse message there since (a look
    // inside the pump may see moves not taken yet).
    bool pointerKnown = cursorSeenInView_;
    // The move that brings the pointer into the view from outside it (another
    // window of ours, the desktop) ends the pump as an activation does: with
    // a press right behind, the frame whose last look found no cursor would
    // take the press unread.
    const auto entersView = [&](const pw::Message& m) {
        return m.message == pw::WM_MOUSEMOVE && m.window == handle_ && active_ && !pointerKnown && InView(m.lparam);
    };
    const auto next = [&](pw::Message& m) {
        return leaveGameInput ? pw::PeekMessage(m, GameInputHold(handle_, entersView)) : pw::PeekMessage(m);
    };
    pw::Message message;
    while (next(message)) {
        tookMessages_ = true;
        if (message.message == pw::WM_QUIT) {
            quitReceived_ = true;
            exitCode_ = int(message.wparam);
            return false;
        }
        const bool wasActive = active_;
        const bool entering = entersView(message);
        if (!accelerators_.Translate(message, handle_))
            pw::DispatchMessage(message);
        // A reset taken from this message ends the run here: what is queued
        // behind it (a quit, or a developer window's timer that keeps the
        // queue full) belongs to the restarted game.
        if (IsResetPending())
            return false;
        if (message.window == handle_ && IsPointerMessage(message.message) && InView(message.lparam))
            pointerKnown = cursorSeenInView_ = true;
        if (IsInputStopMessage(message.message)) {
            // Each key change waits for a frame of its own, but the characters
            // typed before this frame all arrive in it: typed at speed, they
            // would otherwise fall further behind with every letter.
            if (!IsButtonMessage(message.message)) {
                CharacterScan characters(message);
                GameInputHold held(leaveGameInput ? handle_ : nullptr, entersView);
                const auto scan = [&](const pw::Message& m) { return held(m) ? pw::QueueScan::Leave : characters(m); };
                for (const pw::Message& typed : pw::TakeQueuedMessages(scan))
                    if (!accelerators_.Translate(typed, handle_))
                        pw::DispatchMessage(typed);
            }
            break;
        }
        // The window made active (by a click, most often, whose press waits
        // right behind) reads the cursor from now on: the frame sees it there
        // before the press, as the parts engine takes a press only where the
        // pass before it read the cursor.
        if (message.message == pw::WM_ACTIVATE && message.window == handle_ && active_ && !wasActive)
            break;
        if (entering)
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

bool CMainWindow::IsActiveOrSameProcess() const
{
    // Every window of this process shares one queue, so any active one of ours counts.
    return active_ || pw::GetActiveWindow() != nullptr;
}

bool CMainWindow::GetCursorPosInView(int& x, int& y)
{
    cursorSeenInView_ = ReadCursorInView(x, y);
    return cursorSeenInView_;
}

bool CMainWindow::ReadCursorInView(int& x, int& y)
{
    if (!active_ || !handle_)
        return false;
    int clientX = 0, clientY = 0;
    if (!pw::GetCursorPos(handle_, clientX, clientY))
        return false;
    int viewX = 0, viewY = 0;
    const bool inView = presenter_.ClientToView(clientX, clientY, viewX, viewY);
    // While a press in the window holds the mouse, and in the frame whose
    // pump took the last release, a point outside the view is the game's too:
    // a drag follows the pointer past the window's edge and ends where the
    // button is let go.
    if (!inView && captureCount_ == 0 && !captureReleasedInPump_)
        return false;
    x = viewX;
    y = viewY;
    return true;
}

bool CMainWindow::InView(std::intptr_t point)
{
    int x = 0, y = 0;
    return presenter_.ClientToView(pw::PointX(point), pw::PointY(point), x, y);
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

} // namespace kelp0
