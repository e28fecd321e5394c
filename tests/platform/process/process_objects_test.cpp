/*
 * Checks object names, named locks and shared memory by what can be seen from outside: a second
 * holder, a forked child, or a direct shm_open. The lock tests share a fixture that points
 * XDG_RUNTIME_DIR at a temporary folder, and one of them changes that folder's mode. The name and
 * shared memory tests run without it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/process/named_lock.h"
#include "platform/process/object_name.h"
#include "platform/process/shared_memory.h"
#include "platform/text/sjis.h"
#include "tests/support/test_support.h"

using platform::process::CNamedLock;
using platform::process::CSharedMemory;
using platform::process::SanitiseObjectName;
using platform::text::Sjis;

namespace {

TEST(ObjectName, SanitisedNamesStayDistinct)
{
    EXPECT_EQ(SanitiseObjectName("Kelp0Mutex"), "Kelp0Mutex");
    EXPECT_EQ(SanitiseObjectName("a.b_c-D9"), "a.b_c-D9");

    // The first four would all become "a_b" if bad characters were simply replaced, and the last
    // two would collide if long names were only cut short.
    const std::string names[] = {"a/b",
                                 "a?b",
                                 "a_b",
                                 "a b",
                                 "..",
                                 "",
                                 Sjis("ゲーム"),
                                 Sjis("ゲーヌ"),
                                 std::string(300, 'x'),
                                 std::string(301, 'x')};
    std::set<std::string> seen;
    for (const std::string& name : names) {
        const std::string clean = SanitiseObjectName(name);
        EXPECT_TRUE(seen.insert(clean).second) << clean;
        EXPECT_LT(clean.size(), 200u);
        EXPECT_EQ(clean.find('/'), std::string::npos);
        EXPECT_NE(clean, "..");
    }
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(SanitiseObjectName("a/b").rfind("a_b~", 0), 0u);
}

class ProcessObjectsTest : public ::testing::Test {
protected:
    // Must stay above env_, whose initialiser reads this folder's path; members are built in
    // declaration order.
    testsupport::TempFolder runtime_;
    testsupport::ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.Path()};
};

TEST_F(ProcessObjectsTest, LockRefusesSecondHolderOfSameName)
{
    CNamedLock first, second, other;
    EXPECT_EQ(first.Acquire("Kelp0Mutex"), CNamedLock::Result::Acquired);
    EXPECT_EQ(second.Acquire("Kelp0Mutex"), CNamedLock::Result::HeldElsewhere);
    EXPECT_EQ(other.Acquire("Kelp0Mutex2"), CNamedLock::Result::Acquired);
    first.Close();
    EXPECT_EQ(second.Acquire("Kelp0Mutex"), CNamedLock::Result::Acquired);
}

TEST_F(ProcessObjectsTest, LockHeldByAnotherProcess)
{
    CNamedLock mine;
    ASSERT_EQ(mine.Acquire(Sjis("ゲーム")), CNamedLock::Result::Acquired);
    const pid_t child = fork();
    if (child == 0) {
        CNamedLock theirs, different;
        const bool ok = theirs.Acquire(Sjis("ゲーム")) == CNamedLock::Result::HeldElsewhere &&
            different.Acquire(Sjis("ゲーヌ")) == CNamedLock::Result::Acquired;
        // _exit ends the child without running the parent's exit handlers or the rest of the
        // tests; the exit code carries the result back.
        _exit(ok ? 0 : 1);
    }
    // If fork fails, child is -1 and waitpid returns -1 too, so the next check passes; this
    // starting value then fails the WIFEXITED check.
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ProcessObjectsTest, SharedRuntimeFolderIsRefused)
{
    chmod(runtime_.Path().c_str(), 0777);
    CNamedLock lock;
    EXPECT_EQ(lock.Acquire("Kelp0Mutex"), CNamedLock::Result::Failed);
    chmod(runtime_.Path().c_str(), 0700);
}

TEST(SharedMemory, PrivateSizedAndRemovedOnClose)
{
    const std::string systemName = CSharedMemory::SystemName("TobinRunTestBlock");
    {
        CSharedMemory block;
        ASSERT_TRUE(block.Create("TobinRunTestBlock", 100));
        EXPECT_EQ(block.Size(), 100u);
        // Index 99 is the last of the 100 bytes asked for.
        static_cast<char*>(block.Data())[99] = 'z';

        const int fd = shm_open(systemName.c_str(), O_RDONLY, 0);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(fstat(fd, &st), 0);
        close(fd);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 100);

        EXPECT_FALSE(CSharedMemory().Create("TobinRunTestZero", 0));
    }
    // The block has gone out of scope, so its name must no longer open.
    EXPECT_LT(shm_open(systemName.c_str(), O_RDONLY, 0), 0);
}

} // namespace
