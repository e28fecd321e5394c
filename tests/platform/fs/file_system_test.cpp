/*
 * Runs the file layer on game-style paths (backslashes, any letter case, CP932 bytes) against real
 * entries on a POSIX file system. The tests make their entries in a temporary folder with native
 * calls, turn its path into the game form with FromNativePath and append backslashed names to
 * that. What the layer did is then checked from the native side, through std::filesystem or
 * ReadWholeFile. HOME, the XDG variables and the current folder belong to the whole process, so
 * the tests that change them do it through scoped helpers.
 */
#include "platform/fs/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/entry_ops.h"
#include "platform/fs/native_path.h"
#include "platform/fs/user_folders.h"
#include "tests/support/test_support.h"

namespace fs = platform::fs;

TEST(FileSystemTest, EntryKinds)
{
    testsupport::TempFolder tmp;
    tmp.Write("plain", "12345");
    tmp.Write(".hidden", "");
    std::filesystem::create_directory(tmp.Join("dir"));
    // std::filesystem has no call that makes a pipe, so this one comes from POSIX.
    ASSERT_EQ(mkfifo(tmp.Join("pipe").c_str(), 0600), 0);
    // A symlink may be made to a name that does not exist; "gone" is not created, so this link
    // dangles.
    std::filesystem::create_symlink(tmp.Join("gone"), tmp.Join("broken"));
    std::filesystem::create_symlink(tmp.Join("plain"), tmp.Join("link"));
    std::filesystem::create_symlink(tmp.Join("dir"), tmp.Join("dirlink"));
    const std::string game = fs::FromNativePath(tmp.Path());

    // One EntryInfo serves all the look-ups, so a flag left over from an earlier one would show:
    // "link" below has to clear the system flag that "broken" set.
    fs::EntryInfo info;
    ASSERT_TRUE(fs::GetEntryInfo(game + "\\PLAIN", info));
    EXPECT_TRUE(info.regular && !info.directory && !info.system && !info.hidden);
    EXPECT_EQ(info.size, 5);
    ASSERT_TRUE(fs::GetEntryInfo(game + "\\.hidden", info));
    EXPECT_TRUE(info.hidden);
    // A trailing separator is accepted for a folder; the last check of this test shows it refused
    // for a file.
    ASSERT_TRUE(fs::GetEntryInfo(game + "\\dir\\", info));
    EXPECT_TRUE(info.directory && !info.system);
    ASSERT_TRUE(fs::GetEntryInfo(game + "\\pipe", info));
    EXPECT_TRUE(info.system);
    // A dangling link still counts as an entry, reported as system, whereas a name that is not
    // there at all makes the call fail.
    ASSERT_TRUE(fs::GetEntryInfo(game + "\\broken", info));
    EXPECT_TRUE(info.system);
    EXPECT_FALSE(fs::GetEntryInfo(game + "\\missing", info));
    // Links report what they point at; a file is no folder.
    ASSERT_TRUE(fs::GetEntryInfo(game + "\\link", info));
    EXPECT_TRUE(info.regular && !info.system);
    EXPECT_EQ(info.size, 5);
    ASSERT_TRUE(fs::GetEntryInfo(game + "\\dirlink", info));
    EXPECT_TRUE(info.directory);
    EXPECT_FALSE(fs::GetEntryInfo(game + "\\plain\\", info));
}

// Only plain files open for reading, and a failed open tells a missing file
// (or a folder) from one that is there but cannot be read. A pipe with no
// writer is refused at once instead of holding the open.
TEST(FileSystemTest, OpenForReadTellsNoFileFromAFileItRefuses)
{
    testsupport::TempFolder tmp;
    tmp.Write("Plain", "12345");
    std::filesystem::create_directory(tmp.Join("dir"));
    ASSERT_EQ(mkfifo(tmp.Join("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(tmp.Join("gone"), tmp.Join("broken"));
    const std::string game = fs::FromNativePath(tmp.Path()) + "\\";
    // "pipe" is the one case with both flags false: it exists, yet it does not open. "Plain\\x"
    // uses a file as if it were a folder, and that counts as no file.
    const struct {
        const char* name;
        bool opens;
        bool noFile;
    } cases[] = {{"plain", true, false}, {"missing", false, true}, {"dir", false, true},     {"DIR", false, true},
                 {"pipe", false, false}, {"broken", false, true},  {"Plain\\x", false, true}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that never writes the flag fails
        // the comparison. For "missing" it goes in as false and must come back true.
        bool noFile = !c.noFile;
        std::int64_t size = -1;
        const int fd = fs::OpenForRead(game + c.name, &size, nullptr, &noFile);
        EXPECT_EQ(fd >= 0, c.opens) << c.name;
        EXPECT_EQ(noFile, c.noFile) << c.name;
        if (fd >= 0) {
            EXPECT_EQ(size, 5) << c.name;
            fs::CloseFile(fd);
        }
    }
}

TEST(FileSystemTest, ListDirectorySortedAndSkipsNamesWithoutCP932Form)
{
    testsupport::TempFolder tmp;
    // "b" and "B" are two files here, so the test needs a file system that tells letter case
    // apart. The last name is a single four-byte UTF-8 character that CP932 cannot express.
    for (const char* name : {"b", "B", "a", "日本", "\xF0\x9F\x98\x80"})
        tmp.Write(name, "");
    std::vector<fs::DirectoryEntry> entries;
    ASSERT_TRUE(fs::ListDirectory(fs::FromNativePath(tmp.Path()), entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    // The order is by byte value: "." is 0x2E, "B" 0x42, "a" 0x61, "b" 0x62, and the Japanese name
    // starts with 0x93. Five files were written and four are listed, next to the two dot entries.
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "B", "a", "b", "\x93\xFA\x96\x7B"}));
    EXPECT_FALSE(fs::ListDirectory(fs::FromNativePath(tmp.Join("missing")), entries));
}

TEST(FileSystemTest, AtomicWriteReplacesAndLeavesNoTemporaryFile)
{
    testsupport::TempFolder tmp;
    tmp.Write("Save.dat", "old contents");
    const std::string game = fs::FromNativePath(tmp.Path());

    // The target is found without regard to letter case, so Save.dat itself is replaced and no
    // second save.dat appears beside it.
    ASSERT_TRUE(fs::WriteFileAtomically(game + "\\save.dat", "new", 3));
    EXPECT_EQ(testsupport::ReadWholeFile(tmp.Join("Save.dat")), "new");
    ASSERT_TRUE(fs::WriteFileAtomically(game + "\\fresh.dat", "", 0));
    EXPECT_TRUE(std::filesystem::exists(tmp.Join("fresh.dat")));

    // A target that is a folder fails and cleans up after itself.
    std::filesystem::create_directory(tmp.Join("folder"));
    EXPECT_FALSE(fs::WriteFileAtomically(game + "\\folder", "x", 1));
    EXPECT_FALSE(fs::WriteFileAtomically(game + "\\nofolder\\x.dat", "x", 1));

    // The three entries are Save.dat, fresh.dat and folder. A temporary file left by any of the
    // four writes, the two failed ones included, would raise the count.
    size_t count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.Path()))
        ++count;
    EXPECT_EQ(count, 3u);
}

TEST(FileSystemTest, UserFolders)
{
    testsupport::TempFolder tmp;
    // With HOME inside the temporary folder, the folders created on request below land there and
    // not in the real home.
    testsupport::ScopedEnv home("HOME", tmp.Path());
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", tmp.Join("cfg"));
    testsupport::ScopedEnv data("XDG_DATA_HOME", "");

    // No user-dirs.dirs: ~/Documents, created on request.
    EXPECT_EQ(fs::DocumentsFolder(true), fs::FromNativePath(tmp.Join("Documents")));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Join("Documents")));

    // XDG_CONFIG_HOME has named cfg from the start, but the folder exists only from here on, so
    // the call above found no user-dirs.dirs.
    std::filesystem::create_directory(tmp.Join("cfg"));
    // The wanted key comes after a comment line and another key, and its value needs $HOME
    // expanded and its UTF-8 name turned into CP932.
    tmp.Write("cfg/user-dirs.dirs",
              "# "
              "comment\nXDG_DESKTOP_DIR=\"$HOME/"
              "Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/文書\"\n");
    EXPECT_EQ(fs::DocumentsFolder(false), fs::FromNativePath(tmp.Join("文書")));
    EXPECT_FALSE(std::filesystem::exists(tmp.Join("文書")));
    // A pipe in its place is not waited on: the default again.
    std::filesystem::remove(tmp.Join("cfg/user-dirs.dirs"));
    // A plain open of a pipe for reading blocks until a writer comes, so a regression here would
    // hang the test rather than fail it.
    ASSERT_EQ(mkfifo(tmp.Join("cfg/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(fs::DocumentsFolder(false), fs::FromNativePath(tmp.Join("Documents")));

    // Neither .local nor share exists yet, so both levels have to be made.
    EXPECT_EQ(fs::AppDataFolder(true), fs::FromNativePath(tmp.Join(".local/share")));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Join(".local/share")));
    // Locals are destroyed in reverse order, so this second setting of the variable ends before
    // the first one does. Stacking them this way depends on that.
    testsupport::ScopedEnv data2("XDG_DATA_HOME", tmp.Join("xdgdata"));
    EXPECT_EQ(fs::AppDataFolder(false), fs::FromNativePath(tmp.Join("xdgdata")));

    testsupport::ScopedEnv noHome("HOME", "");
    testsupport::ScopedEnv noConfig("XDG_CONFIG_HOME", "");
    EXPECT_EQ(fs::DocumentsFolder(true), "");
}

TEST(FileSystemTest, CurrentFolderAndExecutable)
{
    testsupport::TempFolder tmp;
    std::filesystem::create_directory(tmp.Join("Work"));
    testsupport::ScopedCurrentFolder keep(tmp.Path());
    ASSERT_TRUE(fs::SetCurrentFolder("WORK"));
    // The temporary path may itself lead through a link. canonical() resolves it, because the
    // system reports the current folder with its links resolved.
    EXPECT_EQ(fs::GetCurrentFolder(), fs::FromNativePath(std::filesystem::canonical(tmp.Join("Work")).string()));
    EXPECT_EQ(fs::ExecutablePath(), fs::FromNativePath(std::filesystem::read_symlink("/proc/self/exe").string()));
    EXPECT_GT(fs::FreeBytes(fs::FromNativePath(tmp.Path())), 0u);
}

// Opening and removing try the name as written first and search the letter
// case only when it names nothing: an exact name wins, a folder is neither
// opened nor removed, and a link is opened through (removed as itself).
TEST(FileSystemTest, OpenAndRemoveKeepTheLookUpRules)
{
    testsupport::TempFolder tmp;
    // Two files whose names differ only in letter case; their contents tell which of them a
    // look-up opened.
    tmp.Write("Data.txt", "upper");
    tmp.Write("data.txt", "lower");
    tmp.Write("Only.TXT", "only");
    std::filesystem::create_directory(tmp.Join("Sub"));
    tmp.Write("Sub/In.txt", "inner");
    std::filesystem::create_directory(tmp.Join("dir"));
    std::filesystem::create_symlink(tmp.Join("Only.TXT"), tmp.Join("link"));
    std::filesystem::create_symlink(tmp.Join("dir"), tmp.Join("dirlink"));
    std::filesystem::create_symlink(tmp.Join("gone"), tmp.Join("broken"));
    const std::string game = fs::FromNativePath(tmp.Path()) + "\\";
    const auto contents = [&](const std::string& name) {
        std::int64_t size = -1;
        const int fd = fs::OpenForRead(game + name, &size);
        if (fd < 0)
            return std::string("<none>");
        std::string bytes(static_cast<std::size_t>(size), '\0');
        // The string is cut to the number of bytes ReadAt returned, so a short read shows up as
        // shorter contents and not as trailing zeros.
        bytes.resize(fs::ReadAt(fd, bytes.data(), bytes.size(), 0));
        fs::CloseFile(fd);
        return bytes;
    };
    // "DATA.TXT" matches neither file exactly, so the first in byte order is taken: "D" (0x44)
    // sorts before "d" (0x64), which gives Data.txt and "upper".
    const struct {
        const char* name;
        const char* expected;
    } opens[] = {{"data.txt", "lower"},    {"Data.txt", "upper"}, {"DATA.TXT", "upper"}, {"only.txt", "only"},
                 {"SUB\\in.TXT", "inner"}, {"link", "only"},      {"dir", "<none>"},     {"DIR", "<none>"},
                 {"dirlink", "<none>"},    {"broken", "<none>"},  {"missing", "<none>"}, {"Only.TXT\\x", "<none>"}};
    for (const auto& c : opens)
        EXPECT_EQ(contents(c.name), c.expected) << c.name;

    // The removals come after all the opens because they use up the same files. "DATA.txt" again
    // picks Data.txt, so data.txt must survive, and removing dirlink must leave dir in place.
    EXPECT_FALSE(fs::RemoveFile(game + "DIR"));
    EXPECT_FALSE(fs::RemoveFile(game + "dir"));
    EXPECT_FALSE(fs::RemoveFile(game + "missing"));
    EXPECT_TRUE(fs::RemoveFile(game + "dirlink"));
    EXPECT_TRUE(fs::RemoveFile(game + "DATA.txt"));
    EXPECT_TRUE(fs::RemoveFile(game + "sub\\IN.TXT"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Join("dir")));
    EXPECT_FALSE(std::filesystem::exists(tmp.Join("dirlink")));
    EXPECT_FALSE(std::filesystem::exists(tmp.Join("Data.txt")));
    EXPECT_EQ(testsupport::ReadWholeFile(tmp.Join("data.txt")), "lower");
    EXPECT_FALSE(std::filesystem::exists(tmp.Join("Sub/In.txt")));
}
