// The log viewer plug-in's pages as the OutputLog library and the debug print fill them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/debug/debug_print.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/mainsystem/main_system_registry.h"
#include "devtools/debugger/logviewer/output_log.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "platform/window/window.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"

namespace {

using dplogviewer::CLogWnd;
using platform::text::Sjis;
using testsupport::FakeString;
using Lines = std::vector<std::string>;

// A value that none of the numbered functions is expected to answer with (the tests look for -1,
// 0, 1), so a result still holding it shows that the call wrote nothing.
constexpr std::intptr_t kUntouched = 77;

// Runs each test against a live plug-in that is reached through its numbered functions, as a
// script would reach it, with a temporary folder as the main system's folder.
class OutputLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The closing backslash is needed because the pages' save folder is this string with "LOG"
        // put straight after it. The folder is set before the plug-in is created, so that no page
        // starts with an empty one.
        main_.folder = platform::fs::FromNativePath(tmp_.Path()) + "\\";
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main_);
        ASSERT_TRUE(kDPLogViewerComponent.create({}));
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp, while the registry and the temporary folder still
        // exist, since pages marked for saving write their files here. Tests that have already
        // released the plug-in come through here too, so a second release must do no harm.
        kDPLogViewerComponent.release();
        ReleaseMainSystemRegistry();
    }

    // The call's answer and its result word (kUntouched when it wrote none).
    std::pair<bool, std::intptr_t> Call(int number, std::vector<std::intptr_t> words)
    {
        // The result starts at the marker value, so callers can tell "served without an answer"
        // from "answered 0".
        std::intptr_t result = kUntouched;
        const bool served = kDPLogViewerComponent.library->Call(number, words.data(), &result);
        return {served, result};
    }
    std::intptr_t Text(const std::string& text)
    {
        // A deque leaves its elements in place when it grows at the end, so strings whose words
        // were handed out earlier stay put until the test is over. A vector could move them.
        strings_.emplace_back(text);
        return strings_.back().Word();
    }
    Lines PageLines(int index)
    {
        // A missing viewer or page gives a marker line, so it can't pass for an empty page, which
        // gives no lines at all.
        CLogWnd* page = GetDPLogViewer() ? GetDPLogViewer()->GetPage(index) : nullptr;
        return page ? page->GetLines() : Lines{"<no page>"};
    }
    std::string LogFile(const std::string& name) { return testsupport::ReadWholeFile(tmp_.Join("LOG/" + name)); }
    bool LogFileExists(const std::string& name) { return std::filesystem::exists(tmp_.Join("LOG/" + name)); }
    // Dispatches until the queue is empty. Text printed on other threads waits in this queue until
    // then.
    static void Pump()
    {
        platform::window::Message message;
        while (platform::window::PeekMessage(message))
            platform::window::DispatchMessage(message);
    }

    // Declared first and so destroyed last: the folder outlives the other members.
    testsupport::TempFolder tmp_;
    testsupport::FakeMainSystem main_{{guids::IKelpxPath}};
    std::deque<FakeString> strings_;
};

TEST_F(OutputLogTest, ThePlugInStartsWithTheDebugPrintPage)
{
    dplogviewer::COutputLog* viewer = GetDPLogViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->Init());
    EXPECT_STREQ(viewer->GetMenuCaption(), Sjis("ﾛｸﾞﾋﾞｭｰﾜ(&L)"));
    ASSERT_EQ(viewer->GetPageCount(), 1);
    EXPECT_EQ(viewer->GetPage(0)->GetCaption(), "Vesk");
    EXPECT_EQ(viewer->GetDefaultPage(), viewer->GetPage(0));
    EXPECT_EQ(viewer->GetPage(0)->GetSaveFolder(), main_.folder + "LOG");
}

TEST_F(OutputLogTest, FunctionsWorkOnNumberedPages)
{
    // Function 0 adds a page and answers its index. Index 0 is already taken by the debug print
    // page, so the first added page gets 1.
    EXPECT_EQ(Call(0, {Text("two")}), std::make_pair(true, std::intptr_t(1)));
    EXPECT_EQ(GetDPLogViewer()->GetPage(1)->GetCaption(), "two");
    EXPECT_EQ(Call(1, {1, Text("a")}), std::make_pair(true, kUntouched));
    EXPECT_EQ(Call(1, {1, Text("b\nc")}), std::make_pair(true, kUntouched));
    // "a" left its line open, so "b" joins it, and the line feed then starts "c".
    EXPECT_EQ(PageLines(1), (Lines{"ab", "c"}));
    EXPECT_EQ(PageLines(0), Lines{});

    EXPECT_EQ(Call(3, {1, Text("two.txt")}), std::make_pair(true, std::intptr_t(1)));
    EXPECT_EQ(LogFile("two.txt"), "ab\r\nc\r\n");

    EXPECT_EQ(Call(2, {1}), std::make_pair(true, kUntouched));
    EXPECT_EQ(PageLines(1), Lines{});
    EXPECT_EQ(GetDPLogViewer()->GetPage(1)->GetWidest(), 0u);

    EXPECT_EQ(Call(4, {1, Text("exit.txt")}), std::make_pair(true, std::intptr_t(1)));
    EXPECT_TRUE(GetDPLogViewer()->GetPage(1)->IsSaveOnExit());
    EXPECT_EQ(Call(5, {1}), std::make_pair(true, std::intptr_t(1)));
    EXPECT_FALSE(GetDPLogViewer()->GetPage(1)->IsSaveOnExit());
    EXPECT_EQ(GetDPLogViewer()->GetPage(1)->GetSaveOnExitName(), "exit.txt") << "the name stays";

    // Numbers past the last function are refused, the result left alone.
    EXPECT_EQ(Call(6, {0, Text("x")}), std::make_pair(false, kUntouched));
    EXPECT_EQ(Call(100, {0}), std::make_pair(false, kUntouched));
}

TEST_F(OutputLogTest, PagesOutsideTheListDoNothingOrAnswerZero)
{
    // Only page 0 exists here, so 1 is the first index past the end.
    for (const std::intptr_t page : {std::intptr_t(-1), std::intptr_t(1), std::intptr_t(1000)}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Call(1, {page, Text("x")}), std::make_pair(true, kUntouched));
        EXPECT_EQ(Call(2, {page}), std::make_pair(true, kUntouched));
        EXPECT_EQ(Call(3, {page, Text("x.txt")}), std::make_pair(true, std::intptr_t(0)));
        EXPECT_EQ(Call(4, {page, Text("x.txt")}), std::make_pair(true, std::intptr_t(0)));
        EXPECT_EQ(Call(5, {page}), std::make_pair(true, std::intptr_t(0)));
    }
    EXPECT_EQ(PageLines(0), Lines{});
    EXPECT_FALSE(LogFileExists("x.txt"));
}

TEST_F(OutputLogTest, WithoutALogViewerNothingIsWritten)
{
    kDPLogViewerComponent.release();
    // With no viewer there is no index to give, and 0 would be a valid one, so the answer is -1.
    EXPECT_EQ(Call(0, {Text("page")}), std::make_pair(true, std::intptr_t(-1)));
    EXPECT_EQ(Call(1, {0, Text("x")}), std::make_pair(true, kUntouched));
    EXPECT_EQ(Call(2, {0}), std::make_pair(true, kUntouched));
    for (int number : {3, 4})
        EXPECT_EQ(Call(number, {0, Text("x.txt")}), std::make_pair(true, std::intptr_t(0)));
    EXPECT_EQ(Call(5, {0}), std::make_pair(true, std::intptr_t(0)));
    DebugPrint("nowhere\n");
}

TEST_F(OutputLogTest, PagesSaveThemselvesWhenThePlugInEnds)
{
    Call(0, {Text("kept")});
    Call(0, {Text("cancelled")});
    Call(1, {1, Text("one\n")});
    Call(1, {2, Text("two")});
    EXPECT_EQ(Call(4, {1, Text("first.txt")}).second, 1);
    EXPECT_EQ(Call(4, {1, Text("kept.txt")}).second, 1) << "the last name counts";
    EXPECT_EQ(Call(4, {2, Text("cancelled.txt")}).second, 1);
    EXPECT_EQ(Call(5, {2}).second, 1);
    // A new viewer of a new run lets the old one go.
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    // "one\n" leaves an empty last line behind it, and that line is written with its own line end
    // too.
    EXPECT_EQ(LogFile("kept.txt"), "one\r\n\r\n");
    EXPECT_FALSE(LogFileExists("first.txt"));
    EXPECT_FALSE(LogFileExists("cancelled.txt"));
    EXPECT_EQ(GetDPLogViewer()->GetPageCount(), 1);
}

TEST_F(OutputLogTest, SaveNamesMayNotLeaveTheLogFolder)
{
    Call(1, {0, Text("x")});
    const std::string outside = platform::fs::FromNativePath(tmp_.Join("out.txt"));
    for (const std::string& name : {std::string("..\\out.txt"), std::string("../out.txt"), outside,
                                    std::string("\\out.txt"), std::string("C:\\out.txt")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Call(3, {0, Text(name)}).second, 0);
        // The name is checked when the page is marked, not first at the exit, so a refused name
        // leaves the page unmarked.
        EXPECT_EQ(Call(4, {0, Text(name)}).second, 0);
    }
    EXPECT_FALSE(GetDPLogViewer()->GetPage(0)->IsSaveOnExit());
    // Releasing runs the saving on exit, so the check below covers both functions.
    kDPLogViewerComponent.release();
    EXPECT_FALSE(std::filesystem::exists(tmp_.Join("out.txt")));

    // Folders below "LOG" are used when they exist, never made.
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    Call(1, {0, Text("y")});
    EXPECT_EQ(Call(3, {0, Text("sub\\y.txt")}).second, 0);
    std::filesystem::create_directories(tmp_.Join("LOG/sub"));
    EXPECT_EQ(Call(3, {0, Text("sub\\y.txt")}).second, 1);
    EXPECT_EQ(LogFile("sub/y.txt"), "y\r\n");
}

TEST_F(OutputLogTest, TheDebugPrintContinuesTheFirstPage)
{
    Call(1, {0, Text("open ")});
    DebugPrint("%s %d\n", "printed", 5);
    Call(1, {0, Text("after")});
    EXPECT_EQ(PageLines(0), (Lines{"open printed 5", "after"}));
}

TEST_F(OutputLogTest, TheDebugPrintOfOtherThreadsArrivesByMessage)
{
    // The join makes sure the print is over before the page is looked at, so the empty page shows
    // that the text is waiting rather than not yet printed.
    std::thread([] { DebugPrint("from a sound thread\n"); }).join();
    EXPECT_EQ(PageLines(0), Lines{}) << "the page is only touched on the main thread";
    Pump();
    EXPECT_EQ(PageLines(0), (Lines{"from a sound thread", ""}));

    // Text still on its way comes before what the main thread prints next.
    std::thread([] { DebugPrint("first "); }).join();
    // Printing on the main thread first takes in what is waiting, which gives "first second"
    // without a pump.
    DebugPrint("second");
    EXPECT_EQ(PageLines(0), (Lines{"from a sound thread", "first second"}));
    // The waiting text was already taken in, so a message still in the queue must not add it
    // again.
    Pump();
    EXPECT_EQ(PageLines(0), (Lines{"from a sound thread", "first second"}));

    // What is on its way when the viewer goes is dropped with it.
    std::thread([] { DebugPrint("late"); }).join();
    kDPLogViewerComponent.release();
    Pump();
    ASSERT_TRUE(kDPLogViewerComponent.create({}));
    // Pumped once more with a new viewer in place, in case the old text would reach that one
    // instead.
    Pump();
    EXPECT_EQ(PageLines(0), Lines{});
}

} // namespace
