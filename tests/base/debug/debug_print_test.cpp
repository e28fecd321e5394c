/*
 * Checks where debug text goes: to standard error and a log sink, and to an environment window
 * through a shared memory block when the main system names one. The fixture registers a fake main
 * system, and a fake environment on its own thread receives the message and records what it found
 * in the block. The block's name is shared by the whole system, so each fixture test holds a file
 * lock for its lifetime. Two small tests of processor features and working set size follow.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "base/debug/cpu_features.h"
#include "base/debug/debug_print.h"
#include "base/debug/working_set.h"
#include "base/interfaces/i_ide_wnd.h"
#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "platform/process/ide_link.h"
#include "platform/process/shared_memory.h"
#include "platform/text/sjis.h"
#include "tests/support/fake_environment.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/test_support.h"

namespace {

// The sink is a plain function pointer and cannot carry state, so the text gathers here. Sink
// appends, which is why SetUp clears it.
std::string g_sinkText;
void Sink(const char* text) { g_sinkText += text; }

// The output block has one system-wide name: tests in other processes that
// create it take turns, as two environments on one desktop would.
class OutputBlockTurn {
public:
    // flock waits until any other holder has closed its descriptor. If the file cannot be opened,
    // the test runs without the lock.
    OutputBlockTurn() : fd_(open("/tmp/tobinrun-test-kelpxvmoutput.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~OutputBlockTurn()
    {
        if (fd_ >= 0)
            close(fd_); // closing drops the lock
    }

private:
    int fd_;
};

class DebugPrintTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them, and the
    // lock covers their whole lifetime.
    OutputBlockTurn turn_;

    void SetUp() override
    {
        g_sinkText.clear();
        SetDebugLogSink(&Sink);
    }
    void TearDown() override
    {
        SetDebugLogSink(nullptr);
        // The registry was given a pointer to mainSystem_, so it goes here, before the fixture's
        // members are destroyed.
        ReleaseMainSystemRegistry();
    }
    // The main system, registered, with the environment's window the command line named (null: none).
    void StartMainSystem(void* ideWindow)
    {
        mainSystem_.ideWindow = ideWindow;
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&mainSystem_);
    }

    testsupport::FakeMainSystem mainSystem_{{guids::IIDEWnd}};
    // Must stay above env_, whose initialiser uses this folder's path.
    testsupport::TempFolder runtime_;
    testsupport::ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.Path()};
};

TEST_F(DebugPrintTest, WithoutEnvironmentReachesStandardErrorAndLogSink)
{
    StartMainSystem(nullptr); // no switch H
    testing::internal::CaptureStderr();
    DebugPrint(platform::text::Sjis("値=%d 名前=%s\n"), 42, platform::text::Sjis("太郎"));
    // Standard error gets UTF-8, while the sink receives the Shift-JIS bytes unchanged.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "値=42 名前=太郎\n");
    EXPECT_EQ(g_sinkText, platform::text::Sjis("値=42 名前=太郎\n"));
}

TEST_F(DebugPrintTest, LongOutputIsCut)
{
    const std::string longText(17000, 'y');
    testing::internal::CaptureStderr();
    DebugPrint("%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(16383, 'y'));
    EXPECT_EQ(g_sinkText.size(), 16383u);
}

TEST_F(DebugPrintTest, EnvironmentReadsTextFromPrivateSharedMemory)
{
    void* window = reinterpret_cast<void*>(std::uintptr_t{0x1A2B});
    StartMainSystem(window);
    {
        testsupport::FakeEnvironment environment(window, "KelpxVMOutput");
        testing::internal::CaptureStderr();
        DebugPrint("step %d\n", 7);
        testing::internal::GetCapturedStderr();
        // The thread fills in the fields checked below, so it has to finish first. Joining also
        // allows the assignment that follows: assigning to a std::thread that is still joinable
        // ends the program.
        environment.thread.join();
        environment.thread = std::thread([] {});
        EXPECT_EQ(environment.message, 0x0400u);
        EXPECT_EQ(environment.text, "step 7\n");
        // Seven characters of text and the closing NUL.
        EXPECT_EQ(environment.blockSize, 8u);
        EXPECT_EQ(environment.mode, 0600u);
    }
    // The block is gone once the message has been handled.
    EXPECT_LT(shm_open(platform::process::CSharedMemory::SystemName("KelpxVMOutput").c_str(), O_RDONLY, 0), 0);
    EXPECT_EQ(g_sinkText, "step 7\n");
}

TEST_F(DebugPrintTest, EmptyTextSendsOneByteBlock)
{
    void* window = reinterpret_cast<void*>(std::uintptr_t{0xBEEF});
    StartMainSystem(window);
    testsupport::FakeEnvironment environment(window, "KelpxVMOutput");
    SendToDebuggerWindow("");
    environment.thread.join();
    environment.thread = std::thread([] {});
    // Only the closing NUL is left, so even empty text needs a block of nonzero size.
    EXPECT_EQ(environment.blockSize, 1u);
    EXPECT_EQ(environment.text, "");
}

TEST(ProcessorFeatures, X86_64HasAllThree)
{
#if defined(__x86_64__)
    // These instruction sets belong to the x86-64 baseline, so every such processor has them.
    EXPECT_TRUE(HasMMX());
    EXPECT_TRUE(HasSSE());
    EXPECT_TRUE(HasSSE2());
#else
    GTEST_SKIP() << "x86-64 only";
#endif
}

TEST(WorkingSet, CountsResidentMegabytes) { EXPECT_GT(GetWorkingSetMB(), 0u); }

} // namespace
