// The demo's development-mode copy: it holds what the game reads beside its
// script, and its "Events" page names the clicks of the 3D window's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devtools/debugger/logviewer/output_log.h"
#include "startup/main_system.h"
#include "tests/support/demo_run.h"

namespace {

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

// A step: waits for the page's next line and checks it ends with the name.
std::function<bool()> NextEventIs(std::size_t& seen, const std::string& name)
{
    return [&seen, name] {
        std::vector<std::string> lines = PageLines("Events");
        while (!lines.empty() && lines.back().empty()) // the line the next event starts
            lines.pop_back();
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
    steps.push_back([&seen] { // the player's loop follows the title
        const std::vector<std::string> lines = testsupport::DebugPrintLines();
        seen = 0;
        for (const std::string& line : PageLines("Events"))
            seen += !line.empty();
        return std::find(lines.begin(), lines.end(), "demo: the title is shown") != lines.end();
    });
    steps.push_back(testsupport::ViewPress(window, 544, 92)); // "Full" (part 68)
    steps.push_back(NextEventIs(seen, "  Full"));
    steps.push_back(testsupport::ViewPress(window, 940, 724)); // its "Back" (part 69)
    steps.push_back(NextEventIs(seen, "  Back from the full view"));
    EXPECT_EQ(testsupport::RunDemoSteps(mainSystem, steps), steps.size());
    mainSystem.Shutdown();
}

} // namespace
