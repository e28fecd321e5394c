// The debugger on the demo game itself: the development-mode copy (its script
// with the debug file beside it) runs in the real main system, and a timer of
// the test's own drives the game window's menu and the debugger's window, so
// its steps run from the game's pump, paused or not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/debugger/analysis/dp_analysis.h"
#include "devtools/debugger/analysis/dp_frame.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "startup/main_window_ids.h"
#include "tests/support/demo_run.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;
namespace ui = platform::ui;
namespace cmd = commands;
using platform::text::Sjis;

// The caption without its IP, which moves with every instruction.
std::string WithoutIP(const std::string& caption)
{
    const std::size_t at = caption.find("0x");
    return at == std::string::npos ? caption : caption.substr(0, at + 2) + "%08X" + caption.substr(at + 10);
}

// The first line (from 0) after the line `after` that reads `text` once trimmed; -1 when none.
int FindLine(const CTextMemory& source, int after, std::string_view text)
{
    for (int line = after + 1; line < source.LineCount(); ++line) {
        std::string_view s = source.Line(line);
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        if (s == text)
            return line;
    }
    return -1;
}

class DemoDebugger : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Copied()) << testsupport::DemoDebugFolder() << " has no debug file"; }

    CDebuggerFrame& Frame() { return GetDPAnalysis()->Frame(); }
    void Command(int id) { pw::SendMessage(Frame().GetWindow(), pw::WM_COMMAND, std::uintptr_t(id), 0); }
    // The source view's row of a line (font size 16, gap 1), after scrolling it into view.
    int RowY(int line)
    {
        Frame().Source().ShowSourceLine(line + 1, 0);
        return (line - Frame().Source().GetFirstLine()) * 17 + 5;
    }
    void ClickLine(int line)
    {
        ui::SendPaneMessage(Frame().Source().GetHandle(), pw::WM_LBUTTONUP, 0,
                            pw::MakeLong(20, std::uint32_t(RowY(line))));
    }

    testsupport::DemoDebugGame game;
};

TEST_F(DemoDebugger, ABreakpointInThePlayersLoopStopsTheDemoAndStepsOn)
{
    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    CApp* app = GetDPAnalysis();
    ASSERT_NE(app, nullptr) << "the development-mode copy loads the debug plug-ins";

    int frameLine = -1; // "CALLFUNC frame" after "playerFrame:"
    int yesLine = -1;   // "SH_GLOBALREF dlgYes" in the same function
    int runningTicks = 0;
    const auto paused = [&] { return Frame().Exists() && app->DebugVM().IsPaused(); };
    // Each step runs once the game is paused or running as it says.
    std::vector<std::function<bool()>> steps;
    const auto when = [&](bool pausedThen, std::function<void()> run) {
        steps.push_back([&paused, pausedThen, run] {
            if (paused() != pausedThen)
                return false;
            run();
            return true;
        });
    };
    when(false, [&] {
        EXPECT_EQ(std::string(app->GetMenuCaption()), std::string(Sjis("ﾃﾞﾊﾞｯｶﾞ(&D)")));
        // The game window's menu item with the debugger's caption.
        int index = -1;
        for (int i = 0; i < mainSystem.GetDebugPlugins().GetCount(); ++i)
            if (std::string(mainSystem.GetDebugPlugins().GetMenuCaption(i)) == Sjis("ﾃﾞﾊﾞｯｶﾞ(&D)"))
                index = i;
        ASSERT_GE(index, 0);
        pw::SendMessage(mainSystem.GetWindow().GetHandle(), pw::WM_COMMAND,
                        std::uintptr_t(kelp0::kCommandDebugPluginFirst + index), 0);
        ASSERT_TRUE(Frame().Exists()) << "the debug file beside the script: " << app->State().files.Count() << " files";
        ASSERT_GE(app->State().files.Count(), 1);
        Command(cmd::kPause);
    });
    when(true, [&] {
        const CTextMemory& source = app->Image().Texts()[0];
        const int loop = FindLine(source, -1, "func playerLoop void");
        ASSERT_GE(loop, 0);
        frameLine = FindLine(source, FindLine(source, loop, "playerFrame:"), "CALLFUNC frame");
        yesLine = FindLine(source, loop, "SH_GLOBALREF dlgYes");
        ASSERT_GT(frameLine, loop);
        ASSERT_GT(yesLine, frameLine);
        ClickLine(frameLine);
        ASSERT_EQ(Frame().Source().CaretLine(), frameLine);
        Command(cmd::kToggleBreakpoint);
        ASSERT_EQ(app->Breakpoints().Records().size(), 1u);
        EXPECT_EQ(app->Breakpoints().Records()[0].line, frameLine);
        Command(cmd::kResume);
    });
    when(true, [&] {
        // Stopped at the breakpoint: caption, current line, call stack.
        const std::string caption = std::string(Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun [IP = 0x")) + "%08X" + ", File = \"" +
            app->State().files.GetSourceFileName(0) + "\"(0), Line = " + std::to_string(frameLine + 1) + "]";
        EXPECT_EQ(WithoutIP(app->Stepper().Caption()), caption);
        EXPECT_EQ(app->State().currentLine, frameLine);
        EXPECT_EQ(Frame().Source().LineColour(frameLine), CSourceView::kCurrentColour);
        ASSERT_FALSE(Frame().Stack().empty());
        EXPECT_EQ(Frame().Stack().back().display, "playerLoop");
        // The mouse over the global on its line shows its value.
        CSourceView& view = Frame().Source();
        const int y = RowY(yesLine);
        for (int x = 0; x < 400 && !view.Balloon().Exists(); x += 4)
            ui::SendPaneMessage(view.GetHandle(), pw::WM_MOUSEMOVE, 0,
                                pw::MakeLong(std::uint32_t(x), std::uint32_t(y)));
        ASSERT_TRUE(view.Balloon().Exists());
        const std::string prefix = std::string(Sjis("ｸﾞﾛｰﾊﾞﾙ ")) + "int dlgYes = ";
        const std::string& text = view.Balloon().Text();
        ASSERT_GT(text.size(), prefix.size()) << text;
        EXPECT_EQ(text.substr(0, prefix.size()), prefix);
        EXPECT_NE(std::string_view("-0123456789").find(text[prefix.size()]), std::string_view::npos) << text;
        Command(cmd::kNextLine);
    });
    when(true, [&] {
        // Over the call: the next line of the same function.
        EXPECT_EQ(app->State().currentLine, frameLine + 1);
        ASSERT_FALSE(Frame().Stack().empty());
        EXPECT_EQ(Frame().Stack().back().display, "playerLoop");
        Command(cmd::kDeleteAllBreakpoints);
        EXPECT_TRUE(app->Breakpoints().Records().empty());
        Command(cmd::kResume);
    });
    steps.push_back([&] {
        // The game ran on for a while without stopping; closing the window leaves it running.
        if (paused() || ++runningTicks < 20)
            return false;
        Command(cmd::kClose);
        EXPECT_FALSE(Frame().Exists());
        EXPECT_FALSE(app->DebugVM().IsPaused());
        return true;
    });
    EXPECT_EQ(testsupport::RunDemoSteps(mainSystem, steps), steps.size());
}

} // namespace
} // namespace dpanalysis
