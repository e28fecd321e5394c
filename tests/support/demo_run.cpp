/*
 * Runs a copy of the demo game inside a test and drives it step by step. DemoDebugGame points the
 * user's folders at a temporary home and copies the demo; RunDemoSteps then enters the main
 * system's loop and advances the steps from a timer within it. Steps can click in the view through
 * ViewPress and read the log through DebugPrintLines. Quit messages left in the queue are removed
 * before a run and after a game, since one would end the next loop at once.
 */
#include "tests/support/demo_run.h"

#include <gtest/gtest.h>

#include "base/filesystem/base_folder.h"
#include "base/usernotice/message_box.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "platform/fs/fs.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "tests/support/build_paths.h"

namespace testsupport {

namespace pw = platform::window;

std::filesystem::path DemoDebugFolder()
{
    return std::filesystem::path(FixtureDir()).parent_path().parent_path() / "examples" / "demo_debug";
}

DemoDebugGame::DemoDebugGame()
    : homeEnv_("HOME", home_.Path()),
      runtimeEnv_("XDG_RUNTIME_DIR", home_.Path()),
      configEnv_("XDG_CONFIG_HOME", home_.Join("config")),
      dataEnv_("XDG_DATA_HOME", home_.Join("data")),
      current_(game_.Path()),
      caption_(usernotice::GetMessageCaption())
{
    const std::filesystem::path source = DemoDebugFolder();
    std::error_code error;
    // Without the demo, copied_ is not set and the base folder stays as it was.
    if (!std::filesystem::exists(source / "demo.DebugA", error))
        return;
    std::filesystem::copy(source, game_.Path(), std::filesystem::copy_options::recursive, error);
    copied_ = !error;
    ::filesystem::SetBaseFolder(platform::fs::FromNativePath(game_.Path()));
}

DemoDebugGame::~DemoDebugGame()
{
    usernotice::SetMessageCaption(caption_.c_str());
    // The game's end posts a quit that no pump of its took: a later test's pump would end on it.
    pw::TakeQueuedMessages(
        [](const pw::Message& m) { return m.message == pw::WM_QUIT ? pw::QueueScan::Take : pw::QueueScan::Leave; });
}

// Calls the current step on each 10 ms tick until it returns true, then moves to the next; the
// last one posts the quit that ends Run. Returns how many steps finished, so a complete run gives
// steps.size().
std::size_t RunDemoSteps(kelp0::CMainSystem& mainSystem, const std::vector<std::function<bool()>>& steps)
{
    std::size_t next = 0;
    int ticks = 0;
    bool stopped = false;
    pw::CreateParams params;
    params.messageOnly = true;
    params.procedure = [&](pw::Handle handle, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        if (message != pw::WM_TIMER)
            return pw::DefaultProcedure(handle, message, wparam, lparam);
        if (stopped || next == steps.size())
            return std::intptr_t(0);
        // 6000 ticks of 10 ms are about a minute. A check that has already failed in the test ends
        // the run too, so a stuck step cannot hold the loop forever.
        if (++ticks > 6000 || testing::Test::HasFailure()) {
            ADD_FAILURE() << "the run ended at step " << next;
            stopped = true;
            pw::PostQuitMessage(1);
            return std::intptr_t(0);
        }
        if (steps[next]() && ++next == steps.size())
            pw::PostQuitMessage(0);
        return std::intptr_t(0);
    };
    // A quit that an earlier test posted and never took would end the run at once.
    pw::TakeQueuedMessages(
        [](const pw::Message& m) { return m.message == pw::WM_QUIT ? pw::QueueScan::Take : pw::QueueScan::Leave; });
    const pw::Handle driver = pw::Create(params);
    if (!driver || !pw::SetTimer(driver, 1, 10)) {
        ADD_FAILURE() << "no timer for the steps";
        return 0;
    }
    mainSystem.Run();
    pw::KillTimer(driver, 1);
    // The procedure refers to local variables of this function, so the window has to go before
    // they do.
    pw::Destroy(driver);
    return next;
}

void PostMouseAtCursor(kelp0::CMainWindow& window, std::uint32_t message, std::uintptr_t wparam)
{
    const pw::Handle game = window.GetHandle();
    int x = 0, y = 0;
    pw::GetCursorPos(game, x, y);
    pw::PostMessage(game, message, wparam, pw::MakeLong(std::uint32_t(x), std::uint32_t(y)));
}

// Spreads one click over several ticks: activate at 0, move at 2, press at 6, release at 12. It
// returns true only on the release and then resets its counter, so the same object can click
// again.
bool ViewPress::operator()()
{
    const pw::Handle game = window_->GetHandle();
    const auto post = [&](std::uint32_t message, std::uintptr_t wparam) { PostMouseAtCursor(*window_, message, wparam); };
    const int tick = tick_++;
    if (tick == 0)
        pw::SetHeadlessActive(game, true);
    if (tick == 2) {
        EXPECT_TRUE(window_->SetCursorPosInView(x_, y_));
        post(pw::WM_MOUSEMOVE, 0);
    }
    if (tick == 6)
        post(pw::WM_LBUTTONDOWN, pw::MK_LBUTTON);
    if (tick == 12) {
        post(pw::WM_LBUTTONUP, 0);
        tick_ = 0;
        return true;
    }
    return false;
}

// Gives an empty list when there is no log or no default page.
std::vector<std::string> DebugPrintLines()
{
    dplogviewer::COutputLog* log = GetDPLogViewer();
    const dplogviewer::CLogWnd* page = log ? log->GetDefaultPage() : nullptr;
    return page ? page->GetLines() : std::vector<std::string>{};
}

} // namespace testsupport
