// The game window driven headless: its pump, input counting, menu commands and close sequence.
//
// Sections, each opened by its marker line "// [name]":
//   [pump]         the pump's return after each key or button, activations, a held press, typed characters
//   [developer]    the pump a frame runs for the developer windows: their timers and paints once a pump,
//                  the game's input left in order
//   [commands]     the wheel's notches, closing, return to title, a quit behind a reset, a window closed maximised
//   [services]     the menu, the services and the input engine through the main system
//   [full screen]  the display mode, the top row's menu
//   [screenshot]   the screenshot command, its folder and type
//   [presenter]    frames through resizes and full-screen switches (on the GL renderer)
// The fixture is main_window_fixture.h's; the machine under the debugger is main_window_debug_loop_test.cpp's.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <thread>
#include <utility>

#include "base/component/ref_counted.h"
#include "base/filesystem/base_folder.h"
#include "base/interfaces/i_joystick.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/window_input.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/string.h"
#include "base/usernotice/message_box.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/window/main_thread.h"
#include "platform/window/window.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "services/input/ibis_input_engine.h"
#include "services/input/input_string.h"
#include "services/libraries/file_browser.h"
#include "startup/main_system.h"
#include "startup/main_window_ids.h"
#include "startup/window_setting.h"
#include "tests/render/graphics/presenter_fixtures.h"
#include "tests/services/input/input_fakes.h"
#include "tests/startup/main_window_fixture.h"
#include "tests/support/fake_vm.h"
#include "tests/support/script_machine.h"
#include "tests/support/message_capture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"
#include "vm/jaffa_vm_module.h"

namespace {

using mainwindowtest::DeveloperWindow;
using mainwindowtest::DrainQueue;
using mainwindowtest::MainWindowTest;
using mainwindowtest::QueuedFor;
namespace pw = platform::window;

// [pump] The pump's return after each key or button, activations, a held press, typed characters.

TEST_F(MainWindowTest, PumpReturnsAfterEachKeyOrButtonMessage)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    DrainQueue();
    const pw::Handle h = window.GetHandle();
    pw::PostMessage(h, pw::WM_KEYDOWN, 'A', 0);
    pw::PostMessage(h, pw::WM_KEYUP, 'A', 0);
    pw::PostMessage(h, pw::WM_MOUSEMOVE, 0, pw::MakeLong(5, 5));
    pw::PostMessage(h, pw::WM_LBUTTONDOWN, 0, 0);
    pw::PostMessage(h, pw::WM_RBUTTONDOWN, 0, 0);

    EXPECT_TRUE(window.PumpMessages()); // the press
    EXPECT_TRUE(window.PumpMessages()); // the release
    EXPECT_TRUE(window.PumpMessages()); // the move and the left button
    EXPECT_EQ(window.GetCaptureCount(), 1);
    EXPECT_TRUE(window.PumpMessages());
    EXPECT_EQ(window.GetCaptureCount(), 2);
    pw::PostMessage(h, pw::WM_LBUTTONUP, 0, 0);
    window.PumpMessages();
    EXPECT_EQ(window.GetCaptureCount(), 1);
    pw::PostMessage(h, pw::WM_RBUTTONUP, 0, 0);
    window.PumpMessages();
    EXPECT_EQ(window.GetCaptureCount(), 0);
    mainSystem_.Shutdown();
}

// A click on the window while another window of ours has the keyboard
// activates it with the press right behind (and so may the keyboard coming
// back while a press waits): the activation's frame reads the cursor and no
// button yet, and the next frame the press, as the parts engine takes a press
// only where the pass before it read the cursor (an inactive window reads
// none).
TEST_F(MainWindowTest, AnActivationHasAFrameOfItsOwnBeforeThePressBehindIt)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    ibis::CIbisInputEngine* input = GetIbisInputEngine();
    ASSERT_NE(input, nullptr);
    const pw::Handle h = window.GetHandle();
    for (const std::uint32_t how : {pw::WA_CLICKACTIVE, pw::WA_ACTIVE}) {
        pw::SetHeadlessActive(h, false);
        window.DrainMessages();
        pw::SetCursorPos(h, 300, 200);
        int x = 0, y = 0;
        ASSERT_FALSE(input->GetMousePos(&x, &y)) << how;

        pw::PostMessage(h, pw::WM_ACTIVATE, std::uintptr_t(pw::MakeLong(how, 0)), 0);
        pw::PostMessage(h, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON, pw::MakeLong(300, 200));
        EXPECT_TRUE(window.PumpMessages());
        EXPECT_TRUE(input->GetMousePos(&x, &y)) << how;
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
        EXPECT_FALSE(input->IsKeyDown(pw::VK_LBUTTON)) << how;
        EXPECT_TRUE(window.PumpMessages());
        EXPECT_TRUE(input->IsKeyDown(pw::VK_LBUTTON)) << how;
        pw::PostMessage(h, pw::WM_LBUTTONUP, 0, pw::MakeLong(300, 200));
        window.DrainMessages();
    }
    mainSystem_.Shutdown();
}

// A press in the window holds the mouse: while it is held, and in the frame
// whose pump takes the release, the pointer past the window's edge is still
// read (a drag follows it there and ends where it is let go); otherwise a
// point outside the view is no position.
TEST_F(MainWindowTest, APressHeldKeepsThePointerPastTheEdgeReadable)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    const pw::Handle h = window.GetHandle();
    pw::SetHeadlessActive(h, true);
    window.DrainMessages();
    int x = 0, y = 0;
    pw::SetCursorPos(h, 1100, 300);
    EXPECT_FALSE(window.GetCursorPosInView(x, y));

    pw::SetCursorPos(h, 500, 300);
    pw::PostMessage(h, pw::WM_LBUTTONDOWN, 0, 0);
    window.PumpMessages();
    for (const auto& [px, py] : {std::pair{1100, 300}, std::pair{-30, -5}}) {
        pw::SetCursorPos(h, px, py);
        ASSERT_TRUE(window.GetCursorPosInView(x, y)) << px;
        EXPECT_EQ(x, px);
        EXPECT_EQ(y, py);
    }
    pw::SetCursorPos(h, 1100, 300);
    pw::PostMessage(h, pw::WM_LBUTTONUP, 0, 0);
    window.PumpMessages();
    EXPECT_TRUE(window.GetCursorPosInView(x, y)); // the release's frame
    EXPECT_EQ(x, 1100);
    window.PumpMessages();
    EXPECT_FALSE(window.GetCursorPosInView(x, y));
    mainSystem_.Shutdown();
}

// Keys typed at speed reach the window faster than the frames take their key
// changes (one a frame). Every character typed before a frame is taken in it,
// but none passes a key that typed nothing (Backspace) or a button, which act
// first in their own frames.
TEST_F(MainWindowTest, ThePumpTakesEveryCharacterTypedBeforeTheFrame)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    DrainQueue();
    inputstring::CApp input; // as the text boxes and the script read the typed text
    input.BeginTextInput();
    const pw::Handle h = window.GetHandle();
    // What the window receives for a key: down, the character it types (none for Backspace), up.
    const auto key = [&](std::uintptr_t virtualKey, char typed) {
        pw::PostMessage(h, pw::WM_KEYDOWN, virtualKey, 0);
        if (typed)
            pw::PostMessage(h, pw::WM_CHAR, std::uintptr_t(static_cast<unsigned char>(typed)), 0);
        pw::PostMessage(h, pw::WM_KEYUP, virtualKey, 0);
    };
    const auto letters = [&](const std::string& typed) {
        for (const char c : typed)
            key(std::uintptr_t(std::toupper(static_cast<unsigned char>(c))), c);
    };
    const auto text = [&] { return std::string(input.GetInputText()->Get()); };

    letters("abcdefghijklmnopqrstuvwxyz");
    EXPECT_TRUE(window.PumpMessages());
    EXPECT_EQ(text(), "abcdefghijklmnopqrstuvwxyz");
    // The key changes still come one a frame.
    EXPECT_TRUE(pw::IsKeyDownInQueue('A'));
    window.PumpMessages();
    EXPECT_FALSE(pw::IsKeyDownInQueue('A'));
    EXPECT_FALSE(pw::IsKeyDownInQueue('B'));
    window.PumpMessages();
    EXPECT_TRUE(pw::IsKeyDownInQueue('B'));
    window.DrainMessages();

    input.ClearInputText();
    letters("ab");
    key(pw::VK_BACK, 0);
    letters("cd");
    std::vector<std::string> seen;
    for (int frame = 0; frame < 6; ++frame) {
        window.PumpMessages();
        seen.push_back(text());
        if (frame == 4) {
            EXPECT_TRUE(pw::IsKeyDownInQueue(pw::VK_BACK));
        }
    }
    // a, its release, b, its release, Backspace; c and d in the frame after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "ab", "ab", "ab", "ab", "abcd"}));
    window.DrainMessages();

    // Nor does a character pass a click, which may give another box the focus.
    input.ClearInputText();
    letters("a");
    pw::PostMessage(h, pw::WM_LBUTTONDOWN, 0, 0);
    pw::PostMessage(h, pw::WM_LBUTTONUP, 0, 0);
    letters("b");
    window.PumpMessages();
    EXPECT_EQ(text(), "a");
    window.DrainMessages();
    EXPECT_EQ(text(), "ab");
    mainSystem_.Shutdown();
}

// [developer] The pump a frame runs for the developer windows: their timers and paints once a pump, the game's input
// left in order.

// Two windows' 33 ms timers whose work takes 40 ms (developer windows' ticks
// on a slow machine): a frame's pump serves each once, the ticks that came
// due while it ran waiting for the next frame's pump; before, the pump went
// on as long as any came due, and frames waited behind their ticks.
TEST_F(MainWindowTest, APumpServesEachTimerOnce)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    window.DrainMessages();
    std::uint64_t now = platform::clock::MonotonicMilliseconds();
    pw::SetQueueClockForTesting([&now] { return now; });
    std::map<pw::Handle, int> ticks;
    const auto slowWindow = [&] {
        pw::CreateParams params;
        params.messageOnly = true;
        params.procedure = [&](pw::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            if (m != pw::WM_TIMER)
                return pw::DefaultProcedure(w, m, wp, lp);
            now += 40;
            if (++ticks[w] >= 10) // so that a pump that never stops serving it ends
                pw::KillTimer(w, wp);
            return std::intptr_t(0);
        };
        return pw::Create(params);
    };
    const pw::Handle sound = slowWindow(), parts = slowWindow();
    ASSERT_TRUE(pw::SetTimer(sound, 1, 33));
    ASSERT_TRUE(pw::SetTimer(parts, 1, 33));
    for (int frame = 1; frame <= 3; ++frame) {
        now += 33;
        EXPECT_TRUE(window.PumpMessages());
        EXPECT_EQ(ticks[sound], frame);
        EXPECT_EQ(ticks[parts], frame);
    }
    pw::SetQueueClockForTesting(nullptr);
    pw::Destroy(sound);
    pw::Destroy(parts);
    mainSystem_.Shutdown();
}

// The pump the machine's debug loop runs inside the script's frames leaves
// the game window's key and button changes, and its activation, to the
// frames' own pumps, with the window's input and activations behind them in
// their order; the developer windows' messages, and the game window's
// others (a command here), are dispatched at once.
TEST_F(MainWindowTest, APumpInsideAFrameLeavesTheGamesInputInOrderForTheFrames)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    const pw::Handle game = window.GetHandle();
    pw::SetHeadlessActive(game, false);
    window.DrainMessages();
    std::vector<std::uint32_t> developerGot;
    const pw::Handle developer = DeveloperWindow([&](std::uint32_t m) { developerGot.push_back(m); });
    developerGot.clear(); // its creation
    int asked = 0;
    platform::ui::SetMessageAnswerProvider([&](const platform::ui::MessageBoxRequest&) {
        ++asked;
        return platform::ui::MessageAnswer::No;
    });

    pw::PostMessage(game, pw::WM_MOUSEMOVE, 0, pw::MakeLong(10, 10)); // before any change: taken
    pw::PostMessage(game, pw::WM_ACTIVATE, pw::WA_CLICKACTIVE, 0);
    pw::PostMessage(game, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON, pw::MakeLong(10, 10));
    pw::PostMessage(developer, pw::WM_KEYDOWN, 'A', 0);
    pw::PostMessage(game, pw::WM_MOUSEMOVE, pw::MK_LBUTTON, pw::MakeLong(20, 20));
    pw::PostMessage(game, pw::WM_COMMAND, kelp0::kCommandReturnToTitle, 0);
    pw::PostMessage(game, pw::WM_LBUTTONUP, 0, pw::MakeLong(20, 20));
    pw::PostMessage(developer, pw::WM_USER, 0, 0);

    EXPECT_TRUE(window.PumpLeavingGameInput()); // stops after the developer window's key, as every pump does
    EXPECT_TRUE(window.PumpLeavingGameInput());
    EXPECT_TRUE(window.PumpLeavingGameInput()); // nothing more to take
    EXPECT_EQ(developerGot, (std::vector<std::uint32_t>{pw::WM_KEYDOWN, pw::WM_USER}));
    EXPECT_EQ(asked, 1); // the command asked about returning to the title
    EXPECT_EQ(QueuedFor(game),
              (std::vector<std::uint32_t>{pw::WM_ACTIVATE, pw::WM_LBUTTONDOWN, pw::WM_MOUSEMOVE, pw::WM_LBUTTONUP}));
    EXPECT_FALSE(window.IsActive());
    EXPECT_FALSE(pw::IsKeyDownInQueue(pw::VK_LBUTTON));

    // The frames: the activation, the press, then the move and the release.
    window.PumpMessages();
    EXPECT_TRUE(window.IsActive());
    EXPECT_FALSE(pw::IsKeyDownInQueue(pw::VK_LBUTTON));
    window.PumpMessages();
    EXPECT_TRUE(pw::IsKeyDownInQueue(pw::VK_LBUTTON));
    window.PumpMessages();
    EXPECT_FALSE(pw::IsKeyDownInQueue(pw::VK_LBUTTON));
    EXPECT_TRUE(QueuedFor(game).empty());
    pw::PostMessage(developer, pw::WM_KEYUP, 'A', 0);
    window.DrainMessages();
    pw::Destroy(developer);
    mainSystem_.Shutdown();
}

// [commands] The wheel's notches, closing, return to title, a quit behind a reset, a window closed maximised.

TEST_F(MainWindowTest, WheelDeltasCountWholeNotches)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    auto* wheel = static_cast<IMouseWheel*>(mainSystem_.QueryInterface(guids::IMouseWheel));
    ASSERT_NE(wheel, nullptr);
    const auto notch = [](int delta) { return std::uintptr_t(std::uint16_t(std::int16_t(delta))) << 16; };
    for (int delta : {60, 60, -240}) {
        pw::PostMessage(window.GetHandle(), pw::WM_MOUSEWHEEL, notch(delta), 0);
        window.PumpMessages();
    }
    EXPECT_EQ(wheel->GetForwardCount(), 1);
    EXPECT_EQ(wheel->GetBackwardCount(), 2);
    wheel->Reset();
    EXPECT_EQ(wheel->GetForwardCount(), 0);
    mainSystem_.Shutdown();
}

TEST_F(MainWindowTest, ClosingAsksThenWritesTheSettingsFilesAndEndsWithTheQuitCode)
{
    game_.Write("SaveData/WindowSetting.sav", "stale");
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    EXPECT_FALSE(std::filesystem::exists(SaveFile("WindowSetting.sav"))); // removed until a clean close

    Answer(platform::ui::MessageAnswer::No);
    pw::PostMessage(mainSystem_.GetWindow().GetHandle(), pw::WM_CLOSE, 0, 0);
    mainSystem_.GetWindow().PumpMessages();
    EXPECT_TRUE(mainSystem_.GetWindow().GetWinMsg().IsRunning());

    Answer(platform::ui::MessageAnswer::Yes);
    pw::PostMessage(mainSystem_.GetWindow().GetHandle(), pw::WM_CLOSE, 0, 0);
    EXPECT_EQ(mainSystem_.Run(), 0);
    EXPECT_EQ(std::filesystem::file_size(SaveFile("WindowSetting.sav")), 50u);
    EXPECT_EQ(std::filesystem::file_size(SaveFile("Volume.sav")), 5u);
    EXPECT_FALSE(mainSystem_.GetWindow().HasWindow());
}

TEST_F(MainWindowTest, ReturnToTitleAsksAndRequestsAReset)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    Answer(platform::ui::MessageAnswer::No);
    pw::PostMessage(window.GetHandle(), pw::WM_COMMAND, 40002, 0);
    window.PumpMessages();
    EXPECT_FALSE(mainSystem_.IsResetPending());

    Answer(platform::ui::MessageAnswer::Yes);
    pw::PostMessage(window.GetHandle(), pw::WM_COMMAND, 40021 | (1u << 16), 0); // Alt+R
    window.PumpMessages();
    EXPECT_TRUE(mainSystem_.IsResetPending());
    EXPECT_FALSE(window.PumpMessages()); // a pending reset stops the pump
    mainSystem_.Shutdown();
}

// A reset and a quit taken in one pump (a developer window's timer can keep
// the queue from emptying between them): the pump stops at the reset, so the
// game restarts in its window and the quit ends the restarted run. Before, the
// quit closed the window in the same pump and the restarted game's 3D view
// found no GL context ("レンダーターゲットの作成に失敗しました").
TEST_F(MainWindowTest, AQuitBehindAResetEndsTheRestartedRunInItsWindow)
{
    std::vector<bool> windowAtRun;
    script_.run = [&](IMainSystem* system) {
        kelp0::CMainWindow& window = mainSystem_.GetWindow();
        windowAtRun.push_back(window.HasWindow());
        if (script_.runs == 1) {
            pw::PostMessage(window.GetHandle(), pw::WM_COMMAND, 40002, 0); // return to the title
            pw::PostMessage(window.GetHandle(), pw::WM_COMMAND, 40003, 0); // quit
        }
        auto* pump = static_cast<IWinMsg*>(system->QueryInterface(guids::IWinMsg));
        for (int frames = 0; frames < 100 && pump->PumpMessages(); ++frames) {}
    };
    Answer(platform::ui::MessageAnswer::Yes);
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    EXPECT_EQ(mainSystem_.Run(), 0);
    EXPECT_EQ(windowAtRun, std::vector<bool>({true, true}));
    EXPECT_FALSE(mainSystem_.GetWindow().HasWindow());
}

TEST_F(MainWindowTest, WithoutConfirmationsCommandsActAtOnce)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    auto* settings = static_cast<IWindowSetting*>(mainSystem_.QueryInterface(guids::IWindowSetting));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->Set(5, 0));
    EXPECT_TRUE(settings->Set(6, 0));
    EXPECT_FALSE(settings->Set(7, 1));
    int value = -1;
    EXPECT_TRUE(settings->Get(6, &value));
    EXPECT_EQ(value, 0);

    Answer(platform::ui::MessageAnswer::No); // never asked
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    pw::PostMessage(window.GetHandle(), pw::WM_CLOSE, 0, 0);
    window.PumpMessages();
    EXPECT_FALSE(window.GetWinMsg().IsRunning());
    mainSystem_.Shutdown();
    EXPECT_TRUE(std::filesystem::exists(SaveFile("WindowSetting.sav")));
}

// A window manager may maximise the game window (its own maximise is full
// screen): closed so, it keeps its restored place and client size, so that
// it comes back as it was and on the screen.
TEST_F(MainWindowTest, AWindowClosedMaximisedKeepsItsRestoredPlace)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    pw::SetWindowPosition(window.GetHandle(), 120, 80);
    pw::Show(window.GetHandle(), pw::ShowCommand::Maximize);
    window.RequestClose();
    window.DrainMessages();
    mainSystem_.Shutdown();
    kelp0::CWindowSetting saved;
    ASSERT_TRUE(saved.Load(platform::fs::FromNativePath(game_.Join("SaveData"))));
    EXPECT_EQ(saved.windowLeft, 120);
    EXPECT_EQ(saved.windowTop, 80);
    EXPECT_EQ(saved.lastClientWidth, 1024);
    EXPECT_EQ(saved.lastClientHeight, 768);
}

// A thread's call (a box a worker asks for) is served while the game pumps;
// once the close sequence has begun, and after the run has ended, it is
// answered at once as not run: the window it would stand over is going.
TEST_F(MainWindowTest, AThreadsCallIsAnsweredAtOnceOnceTheCloseSequenceBegins)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    const auto ask = [&](bool pump) {
        auto asked = std::async(std::launch::async, [] { return pw::CallOnMainThread([] {}); });
        for (int i = 0; i < 5000 && asked.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready; ++i)
            if (pump)
                window.PumpMessages();
        if (asked.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ADD_FAILURE() << "a thread's call still waits after 5 s";
            pw::ResumeServingMainThreadCalls();
            while (asked.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                pw::ServeMainThreadCalls();
            return true;
        }
        return asked.get();
    };
    EXPECT_TRUE(ask(true)) << "served while the game pumps";
    window.RequestClose();
    window.DrainMessages();
    EXPECT_FALSE(ask(false)) << "after the close sequence";
    mainSystem_.Shutdown();
    EXPECT_FALSE(ask(false)) << "after the run";
    pw::ResumeServingMainThreadCalls();
}

// [services] The menu, the services and the input engine through the main system.

TEST_F(MainWindowTest, MenuShowsTheGameAndGreysAMissingManual)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    std::uint32_t flags = 0;
    ASSERT_TRUE(platform::ui::GetItemFlags(window.GetMenuBar(), 40106, flags));
    EXPECT_TRUE(flags & platform::ui::kMenuGrayed);
    EXPECT_EQ(platform::ui::GetItemCount(window.GetMenuBar()), 2);

    testing::internal::CaptureStderr();
    pw::PostMessage(window.GetHandle(), pw::WM_COMMAND, 40004, 0);
    window.PumpMessages();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Window\r\n\r\nVersion 1.00"), std::string::npos);
    mainSystem_.Shutdown();
}

TEST_F(MainWindowTest, ServicesAnswerThroughTheMainSystem)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    auto* proxy = static_cast<IMainWindow3*>(mainSystem_.QueryInterface(guids::IMainWindow3));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetViewWidth(), 1024);
    EXPECT_EQ(proxy->GetBaseClientHeight(), 768);
    EXPECT_EQ(proxy->GetHWND(), mainSystem_.GetWindow().GetHandle());
    EXPECT_TRUE(proxy->Present());
    for (const GUID& id : {guids::IWindow, guids::IMainWindow, guids::IWinMsg2, guids::IShutdown, guids::ISetCallback,
                           guids::IVolumeValancer, guids::IOpenWeb, guids::IWindowActiveState, guids::IInputDevice,
                           guids::IMouseCursorPos, guids::IDisableScreensaver, guids::InputStringService})
        EXPECT_NE(mainSystem_.QueryInterface(id), nullptr);

    auto* device = static_cast<IInputDevice*>(mainSystem_.QueryInterface(guids::IInputDevice));
    int x = 0, y = 0;
    pw::SetHeadlessActive(mainSystem_.GetWindow().GetHandle(), false);
    mainSystem_.GetWindow().PumpMessages();
    EXPECT_FALSE(device->GetCursorPosInView(&x, &y)); // inactive windows report no position
    EXPECT_FALSE(device->GetCursorPosInView(nullptr, &y));
    mainSystem_.Shutdown();
}

TEST_F(MainWindowTest, ControllersAndTheCursorMeetTheInputEngine)
{
    game_.Write("TobinStart.ini",
                "GameName = \"Window\"\nBootName = \"MainWindowPad" + std::to_string(::getpid()) +
                    "\"\nUseJoypad = true\n");
    inputtest::FakeJoystickSystem pads(1);
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    auto* joystick = static_cast<IJoystick*>(mainSystem_.QueryInterface(guids::IJoystick));
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->GetDeviceCount(), 1);

    // The cursor options are the input engine's cursor's; a reset writes them.
    auto* config = static_cast<IMouseCursorConfig*>(mainSystem_.QueryInterface(guids::IMouseCursorConfig));
    ASSERT_TRUE(config->Set(1, true));
    ASSERT_NE(GetMouseCursor(), nullptr);

    // After a reset drops the engine, controller use reaches no stale cursor.
    mainSystem_.GetWindow().ResetState();
    kIbisInputEngineComponent.release();
    EXPECT_FALSE(config->Set(1, false));
    pads.devices[0]->state.buttons[0] = true;
    EXPECT_TRUE(joystick->Poll());
    EXPECT_TRUE(mainSystem_.GetWindow().GetScreensaverGuard().InEffect());
    joystick->Release();
    mainSystem_.Shutdown();
    EXPECT_EQ(std::filesystem::file_size(SaveFile("MouseCursorSetting.sav")), 20u);
}

// [full screen] The display mode, the top row's menu.

// gl-tests: MainWindowTest.FullScreen*
TEST_F(MainWindowTest, FullScreenKeepsOrChangesTheDisplayModeAndComesBack)
{
    const pw::DisplayMode desktop{1920, 1080, 32};
    pw::SetHeadlessDisplayModes({{800, 600, 32}, {1280, 1024, 32}, desktop}, desktop);
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    auto* fullScreen = static_cast<IFullScreen*>(mainSystem_.QueryInterface(guids::IFullScreen));
    ASSERT_NE(fullScreen, nullptr);
    const auto clientSize = [&] {
        int w = 0, h = 0;
        pw::GetClientSize(window.GetHandle(), w, h);
        return std::make_pair(w, h);
    };

    // By default the desktop keeps its resolution.
    ASSERT_TRUE(fullScreen->SwitchToFullScreen());
    EXPECT_TRUE(fullScreen->IsFullScreen());
    EXPECT_EQ(clientSize(), std::make_pair(1920, 1080));
    EXPECT_FALSE(window.GetDisplaySetting().IsChanged());
    EXPECT_TRUE(window.GetWindowSetting().wasFullScreen);
    ASSERT_TRUE(fullScreen->SwitchToWindow());
    EXPECT_EQ(clientSize(), std::make_pair(1024, 768));
    EXPECT_FALSE(window.GetWindowSetting().wasFullScreen);

    // Changing the mode: the smallest that holds the view, given back while minimised.
    auto* settings = static_cast<IWindowSetting*>(mainSystem_.QueryInterface(guids::IWindowSetting));
    ASSERT_TRUE(settings->Set(0, 0));
    pw::PostMessage(window.GetHandle(), pw::WM_COMMAND, 40212 | (1u << 16), 0); // F11
    window.PumpMessages();
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_EQ(clientSize(), std::make_pair(1280, 1024));
    EXPECT_TRUE(window.GetDisplaySetting().IsChanged());
    pw::SendMessage(window.GetHandle(), pw::WM_SYSCOMMAND, pw::SC_MINIMIZE, 0);
    EXPECT_FALSE(window.GetDisplaySetting().IsChanged());
    EXPECT_TRUE(window.IsFullScreen());
    pw::SendMessage(window.GetHandle(), pw::WM_SYSCOMMAND, pw::SC_RESTORE, 0);
    EXPECT_TRUE(window.GetDisplaySetting().IsChanged());
    EXPECT_FALSE(pw::IsMinimized(window.GetHandle()));
    pw::SendMessage(window.GetHandle(), pw::WM_SYSCOMMAND, pw::SC_RESTORE, 0); // restore leaves full screen
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_FALSE(window.GetDisplaySetting().IsChanged());
    pw::SendMessage(window.GetHandle(), pw::WM_SYSCOMMAND, pw::SC_MAXIMIZE, 0); // maximise enters it
    EXPECT_TRUE(window.IsFullScreen());
    window.RequestClose();
    window.DrainMessages();
    EXPECT_FALSE(window.GetDisplaySetting().IsChanged()); // the close gave the desktop its mode back
    mainSystem_.Shutdown();
    pw::SetHeadlessDisplayModes({desktop}, desktop);
}

TEST_F(MainWindowTest, TheTopRowInFullScreenBringsDownTheMenuWhichHandsOnItsCommand)
{
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    const pw::Handle h = window.GetHandle();
    ASSERT_TRUE(window.SwitchToFullScreen());
    pw::SetHeadlessActive(h, true);
    window.DrainMessages();
    const auto moveTo = [&](int y) {
        pw::SetCursorPos(h, 100, y);
        pw::PostMessage(h, pw::WM_MOUSEMOVE, 0, pw::MakeLong(100, std::uint32_t(y)));
        window.PumpMessages();
    };
    kelp0::CFullScreenMenu& menu = window.GetFullScreenMenu();

    moveTo(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kelp0::CMainWindow::kHoverDelayMs + 20));
    moveTo(5); // leaving the row before the next look cancels
    moveTo(0);
    EXPECT_TRUE(menu.IsClosed());
    std::this_thread::sleep_for(std::chrono::milliseconds(kelp0::CMainWindow::kHoverDelayMs + 20));
    moveTo(0);
    ASSERT_FALSE(menu.IsClosed());
    EXPECT_EQ(platform::ui::GetWindowMenu(menu.GetHandle()), window.GetMenuBar());

    pw::PostMessage(h, pw::WM_COMMAND, 40020 | (1u << 16), 0); // Alt+Enter waits for the menu to close
    window.PumpMessages();
    EXPECT_TRUE(window.IsFullScreen());

    testing::internal::CaptureStderr();
    pw::PostMessage(menu.GetHandle(), pw::WM_COMMAND, 40004, 0); // version information
    window.DrainMessages();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Version"), std::string::npos);
    EXPECT_TRUE(menu.IsClosed());
    EXPECT_EQ(platform::ui::GetWindowMenu(menu.GetHandle()), nullptr);

    // Leaving the menu downwards closes it.
    ASSERT_TRUE(menu.Open(h, &window, window.GetMenuBar()));
    pw::SetCursorPos(h, 100, 300);
    window.PumpMessages();
    window.DrainMessages();
    EXPECT_TRUE(menu.IsClosed());
    mainSystem_.Shutdown();
}

// [screenshot] The screenshot command, its folder and type.

// "Window_" + eight digits + "_" + six digits + "." + extension.
bool IsShotName(const std::string& name, const std::string& extension)
{
    const std::string shape = "Window_########_######." + extension;
    if (name.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (shape[i] == '#' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i])
            return false;
    return true;
}

TEST_F(MainWindowTest, ScreenshotCommandSavesTheFrameAndRemembersFolderAndType)
{
    using filedialog::CFileBrowser;
    using platform::text::Sjis;
    using Send = testsupport::ScriptedDialogs::Send;
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider scoped(dialogs);
    testsupport::MessageCapture messages;
    const std::string defaultFolder = platform::fs::FromNativePath(game_.Join("Screenshot"));
    const std::string otherFolder = platform::fs::FromNativePath(game_.Join("other"));
    std::filesystem::create_directories(game_.Join("other"));
    struct Offer {
        std::string folder, name, filter;
    } offer;
    const auto command = [&](std::uintptr_t wparam,
                             std::function<void(platform::ui::CDialogWindow&, const Send&)> act) {
        dialogs.script = [&offer, act](platform::ui::CDialogWindow& w, const Send& send) {
            offer = {w.GetItemText(CFileBrowser::kFolderText), w.GetItemText(CFileBrowser::kNameEdit),
                     w.GetItemText(CFileBrowser::kFilterText)};
            act(w, send);
        };
        pw::PostMessage(window.GetHandle(), pw::WM_COMMAND, wparam, 0);
        window.PumpMessages();
    };
    const auto ok = [](platform::ui::CDialogWindow&, const Send& send) { send(platform::ui::kOkCommand); };
    const auto cancel = [](platform::ui::CDialogWindow&, const Send& send) { send(platform::ui::kCancelCommand); };
    const std::string bmpFilter = Sjis("ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.bmp)");
    const std::string jpegFilter = Sjis("JPEGﾌｧｲﾙ (*.jpg)");

    // First time: the default folder, the game name with date and time, BMP; the view's frame is saved.
    command(40001, ok);
    EXPECT_EQ(offer.folder, defaultFolder);
    EXPECT_TRUE(IsShotName(offer.name, "bmp")) << offer.name;
    EXPECT_EQ(offer.filter, bmpFilter);
    const std::string first = game_.Join("Screenshot/" + offer.name);
    ASSERT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(std::filesystem::file_size(first), 54u + 3072u * 768u);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "スクリーンショットを保存しました\n【 " + defaultFolder + "\\" + offer.name + " 】");
    EXPECT_EQ(testsupport::ReadWholeFile(SaveFile("ScreenshotSaveType.sav")), std::string("SST\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(testsupport::ReadWholeFile(SaveFile("ScreenshotFolderPath.sav")),
              std::string("SSF\0\0\0\0\0", 8) + defaultFolder + '\0');

    // A JPEG into another folder: the filter swaps the extension, a typed folder is entered.
    command(40001, [](platform::ui::CDialogWindow& w, const Send& send) {
        send(CFileBrowser::kFilterButton);
        EXPECT_TRUE(IsShotName(w.GetItemText(CFileBrowser::kNameEdit), "jpg"));
        w.SetItemText(CFileBrowser::kNameEdit, "..\\other");
        send(platform::ui::kOkCommand);
        w.SetItemText(CFileBrowser::kNameEdit, "pic");
        send(platform::ui::kOkCommand);
    });
    const std::string jpeg = testsupport::ReadWholeFile(game_.Join("other/pic.jpg"));
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(messages.texts.size(), 2u);

    // Alt+S opens there with the JPEG filter; cancelling changes nothing.
    const std::string folderFile = testsupport::ReadWholeFile(SaveFile("ScreenshotFolderPath.sav"));
    EXPECT_EQ(folderFile, std::string("SSF\0\0\0\0\0", 8) + otherFolder + '\0');
    command(40022 | (1u << 16), cancel);
    EXPECT_EQ(offer.folder, otherFolder);
    EXPECT_TRUE(IsShotName(offer.name, "jpg")) << offer.name;
    EXPECT_EQ(offer.filter, jpegFilter);
    EXPECT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(testsupport::ReadWholeFile(SaveFile("ScreenshotFolderPath.sav")), folderFile);

    // A file that cannot be written is reported and changes neither settings file.
    const std::string typeFile = testsupport::ReadWholeFile(SaveFile("ScreenshotSaveType.sav"));
    command(40001, [](platform::ui::CDialogWindow& w, const Send& send) {
        send(CFileBrowser::kFilterButton);
        w.SetItemText(CFileBrowser::kNameEdit, "missing\\shot.bmp");
        send(platform::ui::kOkCommand);
    });
    ASSERT_EQ(messages.texts.size(), 3u);
    EXPECT_EQ(messages.texts[2], "スクリーンショットの保存に失敗しました");
    EXPECT_EQ(testsupport::ReadWholeFile(SaveFile("ScreenshotSaveType.sav")), typeFile);
    EXPECT_EQ(testsupport::ReadWholeFile(SaveFile("ScreenshotFolderPath.sav")), folderFile);

    // A removed folder and an unknown type fall back to the defaults without a word.
    std::filesystem::remove_all(game_.Join("other"));
    game_.Write("SaveData/ScreenshotSaveType.sav", std::string("SST\0\0\0\0\0\2\0\0\0", 12));
    command(40001, cancel);
    EXPECT_EQ(offer.folder, defaultFolder);
    EXPECT_EQ(offer.filter, bmpFilter);
    EXPECT_EQ(messages.texts.size(), 3u);
    EXPECT_EQ(dialogs.runs, 5);
    mainSystem_.Shutdown();
}

} // namespace

// [presenter] Frames through resizes and full-screen switches.

// The window's presenter with a listener that paints the view's halves red and blue.
// gl-tests: MainWindowPresentTest.*
class MainWindowPresentTest : public MainWindowTest {};

TEST_F(MainWindowPresentTest, FramesSurviveResizesAndFullScreenSwitches)
{
    const pw::DisplayMode desktop{1920, 1080, 32};
    pw::SetHeadlessDisplayModes({desktop}, desktop);
    ASSERT_TRUE(mainSystem_.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem_.GetWindow();
    auto* engine = static_cast<graphengine::CGraphEngine*>(
        static_cast<IGraphEngine*>(mainSystem_.QueryInterface(guids::GraphEngine)));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(mainSystem_.QueryInterface(guids::DXOption), &window.GetPresenter().GetOptions());
    presentertest::PatternListener listener(engine, {1024, 768});
    auto* proxy = static_cast<IMainWindow3*>(mainSystem_.QueryInterface(guids::IMainWindow3));
    const auto pixel = [&](int x, int y) {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> pixels = presentertest::ReadBackBuffer(engine, w, h);
        return x < w && y < h ? pixels[std::size_t(y * w + x)] : 0xDEADu;
    };

    ASSERT_TRUE(proxy->Present());
    EXPECT_EQ(pixel(0, 0), presentertest::kRed);
    EXPECT_EQ(pixel(1023, 0), presentertest::kBlue);

    // Full screen keeps the desktop's 1920 × 1080: the view is scaled between bars.
    ASSERT_TRUE(window.SwitchToFullScreen());
    EXPECT_FALSE(window.GetPresenter().IsSuspended());
    proxy->Present();
    ASSERT_TRUE(proxy->Present());
    EXPECT_EQ(engine->Device()->BackBufferWidth(), 1920);
    EXPECT_EQ(pixel(239, 540), 0u);
    EXPECT_EQ(pixel(250, 540), presentertest::kRed);
    EXPECT_EQ(pixel(1660, 540), presentertest::kBlue);
    ASSERT_TRUE(window.SwitchToWindow());
    ASSERT_TRUE(proxy->Present());
    EXPECT_EQ(engine->Device()->BackBufferWidth(), 1024);
    EXPECT_EQ(pixel(1023, 767), presentertest::kBlue);

    // A device that cannot be made again is reported; presenting goes on and tries again.
    platform::gfx::TestOverrides().acceptDevice = [](std::uint32_t, const platform::gfx::PresentParameters&) {
        return false;
    };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.SwitchToFullScreen());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Direct3Dの再構築に失敗しました"), std::string::npos);
    EXPECT_FALSE(window.GetPresenter().IsSuspended());
    platform::gfx::ResetTestOverrides();
    proxy->Present();
    ASSERT_TRUE(proxy->Present());
    EXPECT_TRUE(engine->HasDevice());
    EXPECT_EQ(pixel(250, 540), presentertest::kRed);

    mainSystem_.Shutdown();
    EXPECT_EQ(listener.detaches, 1) << "the shutdown detaches the listeners";
    engine->Release();
}
