/*
 * Exercises whole-file replacement on a real folder, running each test with unnamedTemporary off
 * and on. The tests write through WriteNativeFileAtomically, then read the target back and list
 * its folder, so leftover temporaries count as failures just like wrong contents. Helpers supply
 * the listing, the options for the current parameter and the id of an ended process, which the
 * cleanup of stale temporaries depends on.
 */
#include "platform/fs/atomic_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = platform::fs;

namespace {

// Hidden names are listed too, so a leftover temporary starting with a dot is seen.
std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// A process that has ended and been reaped: its id names no running process.
pid_t DeadProcessId()
{
    // The child leaves by _exit, so it runs none of the exit handlers or stream flushes inherited
    // from the test process.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    // Until it is reaped, an ended child still holds its id and would look like an existing
    // process.
    waitpid(pid, nullptr, 0);
    return pid;
}

class AtomicWriteTest : public testing::TestWithParam<bool> {
protected:
    fs::AtomicWriteOptions Options(unsigned mode = 0666) const
    {
        return {.mode = mode, .unnamedTemporary = GetParam()};
    }
};

} // namespace

TEST_P(AtomicWriteTest, ReplacesTheWholeFileWithTheGivenMode)
{
    testsupport::TempFolder tmp;
    const std::string target = tmp.Join("registry");
    // The first write creates the target and the second replaces it. Mode 0600 grants nothing to
    // group or others, so a usual umask leaves it unchanged.
    ASSERT_TRUE(fs::WriteNativeFileAtomically(target, "first", 5, Options(0600)));
    ASSERT_TRUE(fs::WriteNativeFileAtomically(target, "second", 6, Options(0600)));
    EXPECT_EQ(testsupport::ReadWholeFile(target), "second");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Entries(tmp.Path()), std::set<std::string>{"registry"});

    // Failures leave nothing behind either.
    std::filesystem::create_directory(tmp.Join("folder"));
    // Three targets that cannot be written: an existing folder, a file in a folder that does not
    // exist, and a name ending in a slash.
    EXPECT_FALSE(fs::WriteNativeFileAtomically(tmp.Join("folder"), "x", 1, Options()));
    EXPECT_FALSE(fs::WriteNativeFileAtomically(tmp.Join("missing/x"), "x", 1, Options()));
    EXPECT_FALSE(fs::WriteNativeFileAtomically(tmp.Join("x/"), "x", 1, Options()));
    EXPECT_EQ(Entries(tmp.Path()), (std::set<std::string>{"folder", "registry"}));
}

TEST_P(AtomicWriteTest, RemovesOnlyTemporariesOfTheSameTargetFromEndedProcesses)
{
    testsupport::TempFolder tmp;
    const std::string dead = std::to_string(DeadProcessId());
    const std::string self = std::to_string(getpid());
    // A removable name is a dot, the target's name, a process id, a number and .tmp. The kept ones
    // each break one part of that: a live process, another target, an extra or non-numeric field,
    // or no leading dot.
    struct Case {
        std::string name;
        bool kept;
    } cases[] = {
        {".group.sav." + dead + ".3.tmp", false},
        {".group.sav." + dead + ".0.tmp", false},
        {".group.sav.1.3.tmp", true},            // process 1 always runs
        {".group.sav." + self + ".3.tmp", true}, // this process may be writing it on another thread
        {".other.sav." + dead + ".3.tmp", true}, // another target's
        {".group.sav.x." + dead + ".3.tmp", true},
        {".group.sav." + dead + ".x.tmp", true},
        {".group.sav." + dead + ".3.4.tmp", true},
        {"group.sav." + dead + ".3.tmp", true},
    };
    // Replacing an existing target names a temporary, which first clears those left behind.
    tmp.Write("group.sav", "old");
    std::set<std::string> expected{"group.sav"};
    for (const Case& c : cases) {
        tmp.Write(c.name, "stale");
        if (c.kept)
            expected.insert(c.name);
    }
    ASSERT_TRUE(fs::WriteNativeFileAtomically(tmp.Join("group.sav"), "data", 4, Options()));
    EXPECT_EQ(Entries(tmp.Path()), expected);
}

// Unflushed, the file still lands whole, at an absent target (linked in
// place) and over an existing one (renamed).
TEST_P(AtomicWriteTest, WritesWholeWithoutFlushing)
{
    testsupport::TempFolder tmp;
    const std::string target = tmp.Join("WindowSetting.sav");
    fs::AtomicWriteOptions options = Options();
    options.flush = false;
    // Both contents have the same length, so only their bytes tell the old file from the new.
    const std::string first(50, 'a'), second(50, 'b');
    ASSERT_TRUE(fs::WriteNativeFileAtomically(target, first.data(), first.size(), options));
    EXPECT_EQ(testsupport::ReadWholeFile(target), first);
    ASSERT_TRUE(fs::WriteNativeFileAtomically(target, second.data(), second.size(), options));
    EXPECT_EQ(testsupport::ReadWholeFile(target), second);
    EXPECT_EQ(Entries(tmp.Path()), std::set<std::string>{"WindowSetting.sav"});
}

// Settings saved unchanged are left alone (same file, no temporary made);
// any difference, in size or in a byte, replaces the file as usual.
TEST_P(AtomicWriteTest, KeepsAFileThatAlreadyHoldsTheBytes)
{
    testsupport::TempFolder tmp;
    const std::string target = tmp.Join("Volume.sav");
    fs::AtomicWriteOptions keep = Options();
    keep.keepIfSame = true;
    // Gives 0 when the target cannot be examined. A replacement is created while the old file
    // still exists, so the two cannot share an inode number, and a changed number means the file
    // was replaced.
    const auto inode = [&] {
        struct stat st {};
        return stat(target.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    ASSERT_TRUE(fs::WriteNativeFileAtomically(target, "abc", 3, keep)); // none yet: written
    EXPECT_EQ(testsupport::ReadWholeFile(target), "abc");
    const ino_t first = inode();
    ASSERT_TRUE(fs::WriteNativeFileAtomically(target, "abc", 3, keep));
    EXPECT_EQ(inode(), first);
    // Each entry is compared with the one written before it: abc to abd changes one byte, abdx
    // adds one, ab is a shorter prefix, and the last empties the file.
    struct Case {
        const char* bytes;
        std::size_t size;
    } changes[] = {{"abd", 3}, {"abdx", 4}, {"ab", 2}, {"", 0}};
    for (const Case& c : changes) {
        const ino_t before = inode();
        ASSERT_TRUE(fs::WriteNativeFileAtomically(target, c.bytes, c.size, keep)) << c.size;
        EXPECT_EQ(testsupport::ReadWholeFile(target), std::string(c.bytes, c.size));
        EXPECT_NE(inode(), before) << "not replaced: " << c.bytes;
    }
    EXPECT_EQ(Entries(tmp.Path()), std::set<std::string>{"Volume.sav"});
}

// A writer killed at any moment leaves the old or the new file whole, and the
// next write leaves the folder holding only the target.
TEST_P(AtomicWriteTest, AWriterKilledAtRandomMomentsLeavesOnlyTheTarget)
{
    testsupport::TempFolder tmp;
    const std::string target = tmp.Join("group.sav");
    constexpr std::size_t kSize = 256 * 1024;
    // Temporaries left by a killed writer stay in the folder for the following rounds, whose
    // writers have other process ids.
    for (int round = 0; round < 30; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            std::vector<unsigned char> data(kSize);
            // The deadline ends the child by itself if the test stops before killing it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (unsigned i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
                // Each version of the file repeats a single letter, so a mixture of two versions
                // would show.
                std::fill(data.begin(), data.end(), static_cast<unsigned char>('a' + i % 26));
                fs::WriteNativeFileAtomically(target, data.data(), data.size(), Options());
                // The byte is sent only after the first write returns, so the target already
                // exists when the parent starts its delay.
                if (i == 0 && write(ready[1], "r", 1) != 1)
                    _exit(1);
            }
            _exit(0);
        }
        // With the parent's copy of the write end closed, read returns 0 instead of blocking if
        // the child ends without reporting.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // The delay varies by round but repeats between runs: 100 microseconds in round 0, 717 in
        // round 1, and 100 + 4319 % 4000 = 419 in round 7.
        std::this_thread::sleep_for(std::chrono::microseconds(100 + (round * 617) % 4000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";

        const std::string contents = testsupport::ReadWholeFile(target);
        ASSERT_EQ(contents.size(), kSize) << "round " << round;
        // Finding no byte that differs from the first proves the contents come from one write.
        ASSERT_EQ(contents.find_first_not_of(contents[0]), std::string::npos) << "round " << round;
    }
    // The killed writers have been reaped by now, so this write can take their temporaries for
    // those of ended processes and remove them.
    ASSERT_TRUE(fs::WriteNativeFileAtomically(target, "last", 4, Options()));
    EXPECT_EQ(Entries(tmp.Path()), std::set<std::string>{"group.sav"});
    EXPECT_EQ(testsupport::ReadWholeFile(target), "last");
}

// The parameter becomes a readable suffix of each test's name: Named for false,
// UnnamedWhereOffered for true.
INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicWriteTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "UnnamedWhereOffered" : "Named";
});
