/*
 * Tests the check for a running process and the wait for its exit, using short-lived forked
 * children. An ended child stays visible to the system until its parent reaps it, so the tests use
 * waitid and waitpid to choose which state the code meets. The wait calls a given function while
 * it blocks, and the tests count those calls.
 */
#include "startup/wait_for_process.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/process_wait.h"

namespace {

// The child leaves through _exit, so it never runs the test program's exit handlers. Callers check
// for a positive pid because fork returns -1 on failure.
pid_t StartChild(int lifeMs)
{
    const pid_t pid = fork();
    if (pid == 0) {
        usleep(static_cast<useconds_t>(lifeMs) * 1000);
        _exit(0);
    }
    return pid;
}

TEST(ProcessWait, RunningMeansAliveAndNotYetEnded)
{
    EXPECT_TRUE(platform::process::IsProcessRunning(static_cast<unsigned>(getpid())));
    // 0 and ids beyond the pid range would address process groups; never "running".
    EXPECT_FALSE(platform::process::IsProcessRunning(0));
    EXPECT_FALSE(platform::process::IsProcessRunning(UINT_MAX));

    const pid_t child = StartChild(0);
    ASSERT_GT(child, 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0); // ended, not reaped
    EXPECT_FALSE(platform::process::IsProcessRunning(static_cast<unsigned>(child)));
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(platform::process::IsProcessRunning(static_cast<unsigned>(child)));
}

TEST(ProcessWait, MissingProcessReturnsAtOnceWithoutPumping)
{
    int pumped = 0;
    const pid_t child = StartChild(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(kelp0::WaitForProcessExit(static_cast<unsigned>(child), [&] { ++pumped; }));
    EXPECT_TRUE(kelp0::WaitForProcessExit(0, [&] { ++pumped; }));
    EXPECT_EQ(pumped, 0);
}

TEST(ProcessWait, WaitsForARunningProcessPumpingMeanwhile)
{
    int pumped = 0;
    const pid_t child = StartChild(150);
    ASSERT_GT(child, 0);
    // The child is reaped only afterwards, so an ended but unreaped process has to count as gone.
    EXPECT_TRUE(kelp0::WaitForProcessExit(static_cast<unsigned>(child), [&] { ++pumped; }));
    EXPECT_GE(pumped, 1);
    int status = -1;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), child); // it had really ended
    EXPECT_TRUE(kelp0::WaitForProcessExit(static_cast<unsigned>(child)));
}

} // namespace
