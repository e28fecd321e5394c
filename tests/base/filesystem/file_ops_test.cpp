/*
 * Checks the file helpers against a real temporary folder: listing, existence tests, creating
 * folders, whole-file reads and writes, and wildcard search. Files are set up with native calls,
 * then reached through game-style paths with backslashes, which Game() produces. Names match
 * without regard to case, so many tests deliberately ask in a different case from the one on disk.
 * Failures are checked along with their effect on output lists and returned pointers.
 */
#include "base/filesystem/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/filesystem/find_file.h"
#include "base/interfaces/memory.h"
#include "platform/fs/native_path.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"

namespace {

class FileOpsTest : public ::testing::Test {
protected:
    // With no name it gives the temporary folder itself, to which tests append backslash paths of
    // their own.
    std::string Game(const std::string& name = "") const
    {
        return platform::fs::FromNativePath(name.empty() ? tmp_.Path() : tmp_.Join(name));
    }
    testsupport::TempFolder tmp_;
};

using Names = std::vector<std::string>;

TEST_F(FileOpsTest, ListFilesAndSubfolders)
{
    // b.txt and B.txt are separate files here, so the temporary folder must be on a case-sensitive
    // file system.
    for (const char* name : {"b.txt", "B.txt", "a.txt", ".hidden"})
        tmp_.Write(name, "x");
    std::filesystem::create_directory(tmp_.Join("sub"));
    std::filesystem::create_directory(tmp_.Join("Sub2"));
    std::filesystem::create_directory(tmp_.Join(".git"));
    ASSERT_EQ(mkfifo(tmp_.Join("pipe").c_str(), 0600), 0);

    // The old entry must vanish: a listing replaces the content of the list.
    Names list{"stale"};
    ASSERT_TRUE(filesystem::ListFiles(Game(), list));
    // Order is by byte value, so 'B' (0x42) comes before 'a' (0x61). The dot file and the pipe are
    // left out, although the folder listing below does include .git.
    EXPECT_EQ(list, (Names{"B.txt", "a.txt", "b.txt"}));
    ASSERT_TRUE(filesystem::ListSubfolders(Game(), list));
    EXPECT_EQ(list, (Names{".git", "Sub2", "sub"}));
    EXPECT_TRUE(filesystem::IsSystemFile(Game("pipe")));
    EXPECT_FALSE(filesystem::IsSystemFile(Game("a.txt")));

    EXPECT_FALSE(filesystem::ListFiles(Game("missing"), list));
    // A failed listing empties the list too, so names from the previous call cannot be mistaken
    // for results.
    EXPECT_TRUE(list.empty());
}

TEST_F(FileOpsTest, ExistenceTests)
{
    tmp_.Write("File.dat", "1234");
    std::filesystem::create_directory(tmp_.Join("Folder"));
    EXPECT_TRUE(filesystem::FileExists(Game("file.DAT")));
    EXPECT_FALSE(filesystem::FileExists(Game("folder")));
    EXPECT_TRUE(filesystem::FolderExists(Game("FOLDER")));
    EXPECT_FALSE(filesystem::FolderExists(Game("File.dat")));
    EXPECT_FALSE(filesystem::FileExists(Game("none")));
    EXPECT_EQ(filesystem::GetFileSizeByName(Game("file.dat")), 4);
    // A missing file also gives 0, so this size alone cannot tell it from an empty file.
    EXPECT_EQ(filesystem::GetFileSizeByName(Game("none")), 0);
}

TEST_F(FileOpsTest, CreateDirectoryTree)
{
    // The last name is one Shift-JIS character whose second byte, 0x5C, equals a backslash.
    // Splitting the path byte by byte would cut it in half.
    const std::string deep = Game() + "\\A\\B\\\x83\x5C";
    ASSERT_TRUE(filesystem::CreateDirectoryTree(deep));
    EXPECT_TRUE(std::filesystem::is_directory(tmp_.Join("A/B/ソ")));
    EXPECT_TRUE(filesystem::CreateDirectoryTree(deep));                   // exists already
    EXPECT_TRUE(filesystem::CreateDirectoryTree(Game() + "\\a\\b\\new")); // case-insensitive parents
    EXPECT_TRUE(std::filesystem::is_directory(tmp_.Join("A/B/new")));
    tmp_.Write("file", "");
    // A plain file in the way is an error, both as the target and as a parent.
    EXPECT_FALSE(filesystem::CreateDirectoryTree(Game("file")));
    EXPECT_FALSE(filesystem::CreateDirectoryTree(Game("file") + "\\below"));
    // A bare drive root has nothing to create and counts as success.
    EXPECT_TRUE(filesystem::CreateDirectoryTree("C:\\"));
}

TEST_F(FileOpsTest, WholeFileRoundTrip)
{
    const std::vector<unsigned char> bytes{0, 1, 2, 0xFF};
    ASSERT_TRUE(filesystem::WriteBufferToFile(bytes, Game("w.bin")));
    std::vector<unsigned char> back{9};
    ASSERT_TRUE(filesystem::ReadFileToBuffer(Game("W.BIN"), back));
    EXPECT_EQ(back, bytes);

    IMemory* memory = filesystem::LoadFileToMemory(Game("w.bin"));
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->GetSize(), 4);
    EXPECT_EQ(std::vector<unsigned char>(memory->GetData(), memory->GetData() + 4), bytes);
    // The caller owns the returned reference; 0 shows that it was the last one.
    EXPECT_EQ(memory->Release(), 0);

    ASSERT_TRUE(filesystem::WriteBufferToFile({}, Game("empty")));
    memory = filesystem::LoadFileToMemory(Game("empty"));
    // An empty file still gives an object, of size 0. Null is kept for a file that could not be
    // loaded.
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetSize(), 0);
    memory->Release();
    EXPECT_EQ(filesystem::LoadFileToMemory(Game("none")), nullptr);
    EXPECT_FALSE(filesystem::ReadFileToBuffer(Game("none"), back));
}

// A file that may be missing: no file (or a folder) is Absent, one that is
// there but cannot be read Failed, a pipe among them without waiting for it.
TEST_F(FileOpsTest, ReadFileIfPresentTellsAbsentFromFailed)
{
    tmp_.Write("Some.sav", "abc");
    std::filesystem::create_directory(tmp_.Join("folder"));
    // Nothing ever opens the pipe for writing, so an ordinary blocking open for reading would hang
    // the test.
    ASSERT_EQ(mkfifo(tmp_.Join("pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        filesystem::ReadResult result;
    } cases[] = {{"SOME.sav", filesystem::ReadResult::Read},
                 {"none", filesystem::ReadResult::Absent},
                 {"Folder", filesystem::ReadResult::Absent},
                 {"pipe", filesystem::ReadResult::Failed}};
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes;
        EXPECT_EQ(filesystem::ReadFileIfPresent(Game(c.name), bytes), c.result) << c.name;
        if (c.result == filesystem::ReadResult::Read) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
        }
    }
}

TEST_F(FileOpsTest, FindFileWithWildcards)
{
    for (const char* name : {"save01.dat", "SAVE02.DAT", "save1.dat", "other.txt"})
        tmp_.Write(name, "");
    filesystem::CFindFile find;
    std::string name;
    Names found;
    // FindFirst yields the first match itself, so the loop stores a name before it asks for the
    // next.
    for (bool ok = find.FindFirst(Game() + "\\save??.dat", name); ok; ok = find.FindNext(name))
        found.push_back(name);
    // Each ? takes one character here, which rules out save1.dat. The capital S sorts first.
    EXPECT_EQ(found, (Names{"SAVE02.DAT", "save01.dat"}));
    EXPECT_FALSE(find.FindFirst(Game() + "\\*.png", name));
    // A search that found nothing leaves no earlier results behind to continue from.
    EXPECT_FALSE(find.FindNext(name));
    EXPECT_FALSE(find.FindFirst(Game("missing") + "\\*", name));
}

using testsupport::FakeArray;
using testsupport::FakeString;

TEST_F(FileOpsTest, ListSubfoldersIntoArray)
{
    std::filesystem::create_directory(tmp_.Join("b"));
    std::filesystem::create_directory(tmp_.Join("a"));
    FakeString folder;
    folder.text = Game();
    FakeArray<FakeString> array;
    ASSERT_TRUE(filesystem::ListSubfoldersIntoArray(&folder, &array));
    ASSERT_EQ(array.values.size(), 2u);
    EXPECT_EQ(array.values[0].text, "a");
    EXPECT_EQ(array.values[1].text, "b");

    // Two names need storing, so limiting the array to 1 must make the call fail instead of
    // reporting a partial list as success.
    array.reachable = 1;
    EXPECT_FALSE(filesystem::ListSubfoldersIntoArray(&folder, &array));
    array.failAlloc = true;
    EXPECT_FALSE(filesystem::ListSubfoldersIntoArray(&folder, &array));

    FakeArray<FakeString> empty;
    folder.text = Game("a");
    // A folder without subfolders is a success with an empty array, not a failure.
    EXPECT_TRUE(filesystem::ListSubfoldersIntoArray(&folder, &empty));
    EXPECT_TRUE(empty.values.empty());
}

} // namespace
