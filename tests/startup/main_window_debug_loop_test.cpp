// The game window with the script machine under the debugger: clicks, a
// stopped run, the close box.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "platform/window/window.h"
#include "startup/main_window.h"
#include "tests/startup/main_window_fixture.h"
#include "tests/support/script_machine.h"
#include "vm/jaffa_vm_module.h"

namespace {

using mainwindowtest::DeveloperWindow;
using mainwindowtest::MainWindowTest;
using mainwindowtest::QueuedFor;
namespace pw = platform::window;

// The script machine under the debugger, as its plug-in leaves it once opened
// (and closed): its trace callback installed, so that it runs in its debug
// loop, which pumps messages every 32 instructions, through the game window's
// pump as the main system hands it out. The script's frames are its own pump
// and 100 instructions; after each frame's pump the script would read its
// buttons, and the watch notes whether it reads the left one down.
class DebuggedScript : public IVMTraceCallback {
public:
    explicit DebuggedScript(kelp0::CMainWindow& window)
    {
        machine_.system.Provide(guids::IWinMsg2, static_cast<IWinMsg2*>(&window.GetWinMsg()));
        EXPECT_TRUE(machine_->AttachSystemInterfaces(&machine_.system));
        auto* hook = static_cast<IVMSetTraceCallback*>(machine_->QueryInterface(&guids::IVMSetTraceCallback));
        EXPECT_TRUE(hook && hook->SetTraceCallback(this));
        // A stopped machine waits 10 ms a turn; the test's turns need no wait, and end somewhere.
        machine_->SetIdleSleeper([this](std::uint32_t) {
            if (++idleTurns > 1000)
                Stop("the stopped machine was never resumed or ended");
            else if (whenIdle)
                whenIdle();
        });
    }

    bool OnTrace(int offset) override
    {
        ++instructions;
        if (offset == kAfterThePump)
            buttonInFrames.push_back(pw::IsKeyDownInQueue(pw::VK_LBUTTON));
        if (instructions > 100000)
            Stop("the script ran on");
        else if (then)
            then();
        return true;
    }

    void Run() { machine_.Run(); }
    void Stop(const char* why = nullptr)
    {
        if (why)
            ADD_FAILURE() << why;
        machine_->Stop();
    }
    bool Stopped() { return machine_->RunState() == kelp3vm::CJaffaVM::kStopped; }
    IVMDebug& Debugger() { return *static_cast<IVMDebug*>(machine_->QueryInterface(&guids::IVMDebug)); }

    int instructions = 0;
    int idleTurns = 0;
    std::vector<bool> buttonInFrames;
    std::function<void()> then;     // after each instruction
    std::function<void()> whenIdle; // after each turn of the stopped machine

private:
    static constexpr int kAfterThePump = 6; // CALLSYS and its number

    static std::string Frames()
    {
        std::string frame = "frame: CALLSYS 20; ";
        for (int i = 0; i < 50; ++i)
            frame += "PUSH 0; POP; ";
        return testsupport::MainProgram(testsupport::Lines(frame + "JUMP frame"));
    }

    testsupport::ScriptMachine machine_{Frames(), testsupport::WithSystem(5)};
};

// The game window with the script machine under the debugger.
class DebugLoopTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(mainSystem_.Init("", nullptr));
        window_ = &mainSystem_.GetWindow();
        game_ = window_->GetHandle();
        window_->DrainMessages();
        debugged_ = std::make_unique<DebuggedScript>(*window_);
    }

    kelp0::CMainWindow* window_ = nullptr;
    pw::Handle game_ = nullptr;
    std::unique_ptr<DebuggedScript> debugged_;
};

// Under the debugger a press and its release that arrive together (a click
// of a touch pad or xdotool) reach the script as a click: down in one frame,
// up in the next. Before, the debug loop's pumps took both inside one frame
// and the script never saw the button down. A developer window's message
// queued beside them is still taken within 32 instructions.
TEST_F(DebugLoopTest, APressAndItsReleaseTogetherComeInFramesOfTheirOwn)
{
    DebuggedScript& script = *debugged_;
    int postedAt = -1, developerAt = -1;
    const pw::Handle developer = DeveloperWindow([&](std::uint32_t m) {
        if (m == pw::WM_USER)
            developerAt = script.instructions;
    });
    script.then = [&] {
        if (postedAt < 0 && script.instructions == 20) { // inside the first frame
            postedAt = script.instructions;
            pw::PostMessage(game_, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON, pw::MakeLong(10, 10));
            pw::PostMessage(developer, pw::WM_USER, 0, 0);
            pw::PostMessage(game_, pw::WM_LBUTTONUP, 0, pw::MakeLong(10, 10));
        }
        if (script.buttonInFrames.size() == 5)
            script.Stop();
    };
    script.Run();
    EXPECT_EQ(script.buttonInFrames, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_GT(developerAt, postedAt);
    EXPECT_LE(developerAt, postedAt + 32);
    EXPECT_EQ(window_->GetCaptureCount(), 0);
    pw::Destroy(developer);
    mainSystem_.Shutdown();
}

// Stopped at a breakpoint the script runs no frames: the game's press, move
// and release wait in their places however often the stopped machine pumps
// for the developer windows, and after the debugger's Go (a message to its
// window) the frames take them one change a frame.
TEST_F(DebugLoopTest, StoppedTheGamesInputWaitsForTheFramesAfterGo)
{
    DebuggedScript& script = *debugged_;
    ASSERT_TRUE(script.Debugger().Break());
    // The debugger's window ticks once a turn; its fifth tick is the Go.
    std::vector<std::vector<std::uint32_t>> queuedAtTicks;
    const pw::Handle developer = DeveloperWindow([&](std::uint32_t m) {
        if (m != pw::WM_USER)
            return;
        queuedAtTicks.push_back(QueuedFor(game_));
        if (queuedAtTicks.size() == 5)
            script.Debugger().Go();
    });
    script.whenIdle = [&] { pw::PostMessage(developer, pw::WM_USER, 0, 0); };
    pw::PostMessage(game_, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON, pw::MakeLong(10, 10));
    pw::PostMessage(game_, pw::WM_MOUSEMOVE, pw::MK_LBUTTON, pw::MakeLong(20, 20));
    pw::PostMessage(game_, pw::WM_LBUTTONUP, 0, pw::MakeLong(20, 20));
    script.then = [&] {
        if (script.buttonInFrames.size() == 4)
            script.Stop();
    };
    script.Run();
    const std::vector<std::uint32_t> held{pw::WM_LBUTTONDOWN, pw::WM_MOUSEMOVE, pw::WM_LBUTTONUP};
    EXPECT_EQ(queuedAtTicks, std::vector<std::vector<std::uint32_t>>(5, held));
    EXPECT_EQ(script.idleTurns, 5);
    EXPECT_EQ(script.buttonInFrames, (std::vector<bool>{true, false, false, false}));
    pw::Destroy(developer);
    mainSystem_.Shutdown();
}

// A close of the game window does not wait behind the game's input: with a
// press waiting, the close box still ends the stopped machine's run at once.
TEST_F(DebugLoopTest, StoppedTheCloseBoxStillEndsTheRun)
{
    ASSERT_TRUE(debugged_->Debugger().Break());
    Answer(platform::ui::MessageAnswer::Yes);
    pw::PostMessage(game_, pw::WM_LBUTTONDOWN, pw::MK_LBUTTON, 0);
    pw::PostMessage(game_, pw::WM_CLOSE, 0, 0);
    debugged_->Run();
    EXPECT_TRUE(debugged_->Stopped());
    EXPECT_EQ(debugged_->idleTurns, 0);
    EXPECT_EQ(mainSystem_.Run(), 0);
    EXPECT_FALSE(window_->HasWindow());
}

} // namespace
