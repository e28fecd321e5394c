#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine3d/foundation/error_report.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

// The reporter is one per process: every test starts with this thread as the
// main thread outside any build, and leaves the queue empty.
class ErrorReportTest : public testing::Test {
protected:
    testsupport::SealErrorCapture boxes;
};

TEST_F(ErrorReportTest, MainThreadOutsideABuildShowsAtOnce)
{
    EXPECT_FALSE(ReportSealEngineError("model %s: %d", "a.pol", 7));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "model a.pol: 7");
    FlushSealEngineErrors(); // nothing was queued
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(ErrorReportTest, BeforeAnyInitMessagesWaitForTheFlush)
{
    SetSealEngineMainThread(std::thread::id());
    EXPECT_FALSE(ReportSealEngineError("early"));
    EXPECT_TRUE(boxes.texts.empty());
    SetSealEngineMainThread(std::this_thread::get_id());
    FlushSealEngineErrors();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "early\n");
}

TEST_F(ErrorReportTest, DuringABuildAllTextsShowInOneBoxInOrder)
{
    SetSealEngineShowNow(false);
    ReportSealEngineError("one");
    ReportSealEngineError("two");
    ReportSealEngineError("three");
    ReportSealEngineError("view build failed");
    EXPECT_TRUE(boxes.texts.empty());
    FlushSealEngineErrors();
    SetSealEngineShowNow(true);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "one\ntwo\nthree\nview build failed\n");
    FlushSealEngineErrors(); // the queue is empty again
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(ErrorReportTest, TheWorkerThreadAlwaysQueues)
{
    std::thread worker([] { ReportSealEngineError("from the worker"); });
    worker.join();
    EXPECT_TRUE(boxes.texts.empty());
    ReportSealEngineError("main"); // shown at once, ahead of the queued one
    FlushSealEngineErrors();
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "main");
    EXPECT_EQ(boxes.texts[1], "from the worker\n");
}

// A two-byte character (0x82 0xA0) that the 16,384-byte buffer would split is dropped whole.
TEST_F(ErrorReportTest, LongTextsAreCutOnWholeCharacters)
{
    const std::string kana = "\x82\xA0";
    const std::string utf8Kana = "\xE3\x81\x82";
    struct Case {
        const char* name;
        std::string text, want;
    } cases[] = {
        {"plain text keeps 16,383 bytes", std::string(20000, 'a'), std::string(16383, 'a')},
        {"a pair across the end goes", std::string(16382, 'a') + kana + "tail", std::string(16382, 'a')},
        {"a pair that ends the buffer stays", std::string(16381, 'a') + kana + "tail",
         std::string(16381, 'a') + utf8Kana},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        ReportSealEngineError("%s", c.text.c_str());
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], c.want);
    }
    // The joined queue is cut the same way before the box formats it.
    boxes.texts.clear();
    SetSealEngineShowNow(false);
    ReportSealEngineError("%s", std::string(8191, 'a').c_str());
    ReportSealEngineError("%s", (std::string(8190, 'b') + kana).c_str());
    FlushSealEngineErrors();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], std::string(8191, 'a') + "\n" + std::string(8190, 'b'));
}

} // namespace
} // namespace sealengine
