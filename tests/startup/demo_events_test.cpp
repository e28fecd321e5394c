// The demo's development-mode copy: it holds what the game reads beside its
// script, and its "Events" page names the clicks of the 3D window's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devtools/debugger/crayfish/crayfish_log_viewer.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "tests/support/demo_run.h"

namespace {

namespace pw = platform::window;

// Every file of the demo's folder is in the copy (the copy's script and its
// debug files are its own): the sparks' loose texture frames among them.
TEST(DemoDevelopmentCopy, HoldsEveryFileOfTheDemosFolder)
{
    namespace fs = std::filesystem;
    const fs::path copy = testsupport::DemoDebugFolder();
    const fs::path demo = copy.parent_path() / "demo";
    ASSERT_TRUE(fs::exists(copy / "demo.DebugA")) << copy;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(demo))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), demo).string());
    EXPECT_NE(std::find(files.begin(), files.end(), "Fx/Sparks/spark_01.png"), files.end());
    for (const std::string& file : files)
        EXPECT_TRUE(fs::is_regular_file(copy / file)) << file;
}

// The lines of the OutputLog page with that caption.
std::vector<std::string> PageLines(const std::string& caption)
{
    dplogviewer::COutputLog* log = GetDPLogViewer();
    for (int i = 0; log && i < log->GetPageCount(); ++i)
        if (const dplogviewer::CLogWnd* page = log->GetPage(i); page && page->GetCaption() == caption)
            return page->GetLines();
    return {};
}

// The events the page "Events" lists, a line each.
std::vector<std::string> EventLines()
{
    std::vector<std::string> lines = PageLines("Events");
    while (!lines.empty() && lines.back().empty()) // the line the next event starts
        lines.pop_back();
    return lines;
}

// A step: waits for the title (the player's loop follows it), then counts the events listed by then.
std::function<bool()> TitleShown(std::size_t& seen)
{
    return [&seen] {
        const std::vector<std::string> lines = testsupport::DebugPrintLines();
        seen = EventLines().size();
        return std::find(lines.begin(), lines.end(), "demo: the title is shown") != lines.end();
    };
}

// A step: waits for the page's next line and checks it ends with the name.
std::function<bool()> NextEventIs(std::size_t& seen, const std::string& name)
{
    return [&seen, name] {
        const std::vector<std::string> lines = EventLines();
        if (lines.size() <= seen)
            return false;
        seen = lines.size();
        const std::string& line = lines.back();
        EXPECT_TRUE(line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
            << line;
        return true;
    };
}

TEST(DemoEvents, FullAndItsBackAreNamedOnTheEventsPage)
{
    testsupport::DemoDebugGame game;
    ASSERT_TRUE(game.Copied()) << testsupport::DemoDebugFolder();
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem.GetWindow();

    std::size_t seen = 0;
    std::vector<std::function<bool()>> steps;
    steps.push_back(TitleShown(seen));
    steps.push_back(testsupport::ViewPress(window, 544, 92)); // "Full" (part 68)
    steps.push_back(NextEventIs(seen, "  Full"));
    steps.push_back(testsupport::ViewPress(window, 940, 724)); // its "Back" (part 69)
    steps.push_back(NextEventIs(seen, "  Back from the full view"));
    EXPECT_EQ(testsupport::RunDemoSteps(mainSystem, steps), steps.size());
    mainSystem.Shutdown();
}

// A press right after the pointer comes into the game's view, from the
// script's log window or from beside the window: a frame reads the cursor
// before the press, so the press is the button's. A row: the frames knew the
// pointer before (it lay over the view: the log window may lie there), it
// comes from the log window (a move of that window's first), the release
// comes with the press (a tap) or frames later, and Log held the parts
// engine's focus (clicked last; else the radio button "Soft shake" was). Every row is a click.
struct EnterRow {
    bool known, fromLog, releaseLater, focused;
};

// A step: the pointer placed as the row says, a few ticks for the frames to
// read it, then the move onto Log and the press (and with a tap the
// release) queued at once, as the X server sends them; a held press is let
// go some frames later.
class EnterAndPress {
public:
    EnterAndPress(kelp0::CMainWindow& window, EnterRow row) : window_(&window), row_(row) {}
    bool operator()()
    {
        const pw::Handle game = window_->GetHandle();
        const auto post = [&](std::uint32_t message, std::uintptr_t wparam) {
            testsupport::PostMouseAtCursor(*window_, message, wparam);
        };
        const int tick = tick_++;
        if (tick == 0) {
            if (row_.known)
                EXPECT_TRUE(window_->SetCursorPosInView(700, 740));
            else
                pw::SetCursorPos(game, 1300, 300); // beside the view
            if (row_.fromLog) {
                crayfish::CCrayfishLogViewer* log = GetCrayfishLogViewer();
                const pw::Handle from = log ? log->GetWindow().GetHandle() : nullptr;
                EXPECT_NE(from, nullptr) << "no script log window";
                pw::PostMessage(from, pw::WM_MOUSEMOVE, 0, pw::MakeLong(10, 10));
            }
        }
        if (tick == 3) {
            EXPECT_TRUE(window_->SetCursorPosInView(380, 410));
            post(pw::WM_MOUSEMOVE, 0);
            post(pw::WM_LBUTTONDOWN, pw::MK_LBUTTON);
            if (!row_.releaseLater)
                post(pw::WM_LBUTTONUP, 0);
        }
        if (tick == 8) {
            if (row_.releaseLater)
                post(pw::WM_LBUTTONUP, 0);
            return true;
        }
        return false;
    }

private:
    kelp0::CMainWindow* window_;
    EnterRow row_;
    int tick_ = 0;
};

TEST(DemoEvents, APressRightAfterThePointerEntersTheViewIsAClick)
{
    testsupport::DemoDebugGame game;
    ASSERT_TRUE(game.Copied()) << testsupport::DemoDebugFolder();
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    kelp0::CMainWindow& window = mainSystem.GetWindow();

    std::vector<EnterRow> rows;
    for (int bits = 0; bits < 16; ++bits)
        rows.push_back(EnterRow{(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0});
    std::size_t seen = 0;
    std::vector<std::string> clicked; // what each row clicked, "" for nothing
    std::vector<std::function<bool()>> steps;
    steps.push_back(TitleShown(seen));
    for (const EnterRow& row : rows) {
        if (row.focused) {
            steps.push_back(testsupport::ViewPress(window, 380, 410)); // Log
            steps.push_back(NextEventIs(seen, "  Log"));
        } else {
            steps.push_back(testsupport::ViewPress(window, 400, 577)); // "Soft shake", already checked
            steps.push_back(NextEventIs(seen, "  part 32"));
        }
        steps.push_back(EnterAndPress(window, row));
        // The click's line on the events page, or none within 60 ticks.
        steps.push_back([&seen, &clicked, ticks = 0]() mutable {
            const std::vector<std::string> lines = EventLines();
            if (lines.size() > seen) {
                seen = lines.size();
                clicked.push_back(lines.back().substr(lines.back().rfind("  ") + 2));
                return true;
            }
            if (++ticks < 60)
                return false;
            clicked.push_back("");
            return true;
        });
    }
    EXPECT_EQ(testsupport::RunDemoSteps(mainSystem, steps), steps.size());
    ASSERT_EQ(clicked.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(clicked[i], "Log") << "known " << rows[i].known << ", from the log window " << rows[i].fromLog
                                     << ", released later " << rows[i].releaseLater << ", focused " << rows[i].focused;
    mainSystem.Shutdown();
}

} // namespace
