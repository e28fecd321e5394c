/*
 * Drives the file library through its numbered functions 0 to 11 against a real temporary folder
 * and checks the outcome on disk with std::filesystem. Before each test the fixture lays out the
 * same small tree, so tests may delete or change it freely. Call turns texts and extra words into
 * the argument array, and paths pass through P, which converts a native path to the form the
 * library takes; the tests then append parts with backslashes. Results come back as 0 or 1, while
 * sizes, times and listings are written through pointers passed as words.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/native_path.h"
#include "services/libraries/file_operation.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"

using testsupport::FakeArray;
using testsupport::FakeString;
namespace fs = std::filesystem;

namespace {

class FileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder_.Join("tree/sub/deeper"));
        folder_.Write("tree/a.txt", "abc");
        folder_.Write("tree/sub/b.txt", "b");
        folder_.Write("tree/sub/deeper/c.txt", "");
        // With this file in place a folder delete on "tree" fails, so tests that expect the delete
        // to succeed remove it first.
        folder_.Write("tree/.hidden", "h");
    }

    // Calls function with the texts as strings, then the extra words.
    bool Call(int function, const std::vector<std::string>& texts, const std::vector<std::intptr_t>& words = {})
    {
        // All strings are built before the first word is taken, and they live until the call has
        // returned, so no word refers to an element that has moved or gone.
        std::vector<FakeString> strings(texts.begin(), texts.end());
        std::vector<std::intptr_t> args;
        for (FakeString& s : strings)
            args.push_back(s.Word());
        args.insert(args.end(), words.begin(), words.end());
        // The words beyond those given are filled with zero, so the library gets eight arguments
        // whatever the function needs.
        args.resize(8);
        // 77 is neither 0 nor 1, so a function that reports success without setting its result
        // fails the check below.
        std::intptr_t result = 77;
        EXPECT_TRUE(kFileOperationLibrary.library->Call(function, args.data(), &result)) << function;
        EXPECT_TRUE(result == 0 || result == 1);
        return result == 1;
    }
    std::string P(const std::string& name) const { return platform::fs::FromNativePath(folder_.Join(name)); }
    // symlink_status looks at the link itself, so a link counts as existing even when its target
    // is gone.
    bool Exists(const std::string& name) const { return fs::exists(fs::symlink_status(folder_.Join(name))); }

    testsupport::TempFolder folder_;
};

TEST_F(FileOperationTest, ExistenceOfFilesAndFolders)
{
    // Each path is asked for twice, as a file (0) and as a folder (7). A path that exists must
    // satisfy just one of them, and "tree\" with its trailing backslash satisfies neither.
    const struct {
        std::string name;
        bool file, folder;
    } cases[] = {
        {"tree\\a.txt", true, false},    {"tree\\sub", false, true},
        {"tree\\missing", false, false}, {"TREE\\A.TXT", true, false}, // letter case is ignored
        {"tree\\*.txt", true, false},                                  // the first match decides
        {"tree\\s*", false, true},       {"tree\\", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(0, {P(c.name)}), c.file) << c.name;
        EXPECT_EQ(Call(7, {P(c.name)}), c.folder) << c.name;
    }
    EXPECT_FALSE(Call(0, {""}));
}

TEST_F(FileOperationTest, DeleteCopyAndSize)
{
    EXPECT_FALSE(Call(1, {P("tree\\sub")})); // never a folder
    EXPECT_TRUE(Exists("tree/sub"));
    EXPECT_TRUE(Call(1, {P("tree\\sub\\b.txt")}));
    EXPECT_FALSE(Exists("tree/sub/b.txt"));
    EXPECT_FALSE(Call(1, {P("tree\\sub\\b.txt")}));

    // The old content is longer than the source's three bytes, so a copy that overwrote without
    // truncating would leave a tail behind "abc". The target is the first argument, the source the
    // second.
    folder_.Write("tree/copy.txt", "old and longer");
    EXPECT_TRUE(Call(2, {P("tree\\copy.txt"), P("tree\\a.txt")}));
    EXPECT_EQ(testsupport::ReadWholeFile(folder_.Join("tree/copy.txt")), "abc");
    EXPECT_TRUE(Call(2, {P("tree\\new.txt"), P("tree\\a.txt")}));
    EXPECT_EQ(testsupport::ReadWholeFile(folder_.Join("tree/new.txt")), "abc");
    EXPECT_FALSE(Call(2, {P("tree\\x.txt"), P("tree\\missing.txt")}));
    EXPECT_FALSE(Call(2, {P("tree\\x.txt"), P("tree\\sub")}));
    EXPECT_FALSE(Exists("tree/x.txt"));

    std::int32_t size = 99;
    EXPECT_TRUE(Call(6, {P("tree\\a.txt")}, {reinterpret_cast<std::intptr_t>(&size)}));
    EXPECT_EQ(size, 3);
    // Set back to a value other than 0, so that the 0 below proves the failed call wrote the size
    // itself.
    size = 99;
    EXPECT_FALSE(Call(6, {P("tree\\sub")}, {reinterpret_cast<std::intptr_t>(&size)}));
    EXPECT_EQ(size, 0);
}

TEST_F(FileOperationTest, FileTimesInLocalTime)
{
    // 2021-03-04 05:06:07 UTC, a Thursday in every zone but the farthest ones.
    const std::time_t when = 1614834367;
    fs::last_write_time(folder_.Join("tree/a.txt"),
                        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    // The expected fields come from the same instant in the machine's own time zone, so the test
    // holds wherever it runs.
    std::tm local{};
    ASSERT_NE(localtime_r(&when, &local), nullptr);
    std::int32_t t[7];
    std::vector<std::intptr_t> words;
    for (std::int32_t& field : t)
        words.push_back(reinterpret_cast<std::intptr_t>(&field));

    std::fill(std::begin(t), std::end(t), 99);
    ASSERT_TRUE(Call(5, {P("tree\\a.txt")}, words));
    // The order is year, month, day, weekday, hour, minute, second. tm_year counts from 1900 and
    // tm_mon from 0, hence the additions; with UTC as local time the list is 2021, 3, 4, 4, 5, 6,
    // 7.
    const std::vector<std::int32_t> expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                                             local.tm_hour,        local.tm_min,     local.tm_sec};
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(t), std::end(t)), expected);

    // last_write_time sets only the time that function 5 reports, so for 3 and 4 the exact values
    // are unknown and just plausible ranges are checked.
    for (int function : {3, 4}) {
        std::fill(std::begin(t), std::end(t), 99);
        EXPECT_TRUE(Call(function, {P("tree\\a.txt")}, words));
        EXPECT_GE(t[0], 2021);
        EXPECT_TRUE(t[1] >= 1 && t[1] <= 12 && t[3] >= 0 && t[3] <= 6);
    }
    // On failure all seven fields must be overwritten with 0, and a folder is refused just like a
    // missing file.
    for (const char* name : {"tree\\missing.txt", "tree\\sub"}) {
        for (int function : {3, 4, 5}) {
            std::fill(std::begin(t), std::end(t), 99);
            EXPECT_FALSE(Call(function, {P(name)}, words));
            EXPECT_EQ(std::vector<std::int32_t>(std::begin(t), std::end(t)), std::vector<std::int32_t>(7, 0));
        }
    }
}

TEST_F(FileOperationTest, CreateFolderTree)
{
    EXPECT_TRUE(Call(8, {P("tree\\x\\y\\z")}));
    EXPECT_TRUE(fs::is_directory(folder_.Join("tree/x/y/z")));
    // A folder that is already there counts as success, but a path that leads through a file
    // cannot be made.
    EXPECT_TRUE(Call(8, {P("tree\\sub")}));
    EXPECT_FALSE(Call(8, {P("tree\\a.txt\\inner")}));
}

TEST_F(FileOperationTest, DeleteFolderTree)
{
    fs::remove(folder_.Join("tree/.hidden"));
    EXPECT_TRUE(Call(9, {P("tree")}));
    EXPECT_FALSE(Exists("tree"));
    EXPECT_FALSE(Call(9, {P("tree")}));
    EXPECT_FALSE(Call(9, {""}));
}

TEST_F(FileOperationTest, DeleteFolderStopsAtAHiddenFile)
{
    // The failure does not roll anything back: a.txt and the whole of sub are gone although the
    // call returns 0.
    EXPECT_FALSE(Call(9, {P("tree")}));
    EXPECT_TRUE(Exists("tree/.hidden"));
    EXPECT_FALSE(Exists("tree/a.txt"));
    EXPECT_FALSE(Exists("tree/sub"));
}

TEST_F(FileOperationTest, DeleteFolderRemovesLinksButNotWhatTheyPointTo)
{
    fs::remove(folder_.Join("tree/.hidden"));
    fs::create_directories(folder_.Join("outside/inner"));
    folder_.Write("outside/keep.txt", "keep");
    folder_.Write("outside/inner/keep.txt", "keep");
    // One link to a folder lies deep in the tree and one to a file at its top, so both kinds are
    // met during the delete.
    fs::create_directory_symlink(folder_.Join("outside"), folder_.Join("tree/sub/linked"));
    fs::create_symlink(folder_.Join("outside/keep.txt"), folder_.Join("tree/file-link.txt"));

    // A folder that is itself a link is not entered.
    fs::create_directory_symlink(folder_.Join("outside"), folder_.Join("alias"));
    EXPECT_FALSE(Call(9, {P("alias")}));
    EXPECT_FALSE(Call(9, {P("alias") + "\\"}));
    EXPECT_TRUE(Exists("alias"));

    EXPECT_TRUE(Call(9, {P("tree")}));
    EXPECT_FALSE(Exists("tree"));
    // Had the delete followed a link instead of removing it, these files would be missing.
    EXPECT_EQ(testsupport::ReadWholeFile(folder_.Join("outside/keep.txt")), "keep");
    EXPECT_EQ(testsupport::ReadWholeFile(folder_.Join("outside/inner/keep.txt")), "keep");
}

TEST_F(FileOperationTest, ListingsIntoStringArrays)
{
    fs::create_directories(folder_.Join("tree/Another"));
    folder_.Write("tree/B.txt", "");
    FakeArray<FakeString> names({"stale"});
    EXPECT_TRUE(Call(10, {P("tree")}, {names.Word()}));
    // The stale entry is replaced, .hidden is left out, and the order follows byte values: 'B'
    // (66) comes before 'a' (97).
    EXPECT_EQ(names.Texts(), (std::vector<std::string>{"B.txt", "a.txt"}));
    EXPECT_TRUE(Call(11, {P("tree")}, {names.Word()}));
    EXPECT_EQ(names.Texts(), (std::vector<std::string>{"Another", "sub"}));
    // An empty folder is a success with no elements, not a failure, and the two earlier names must
    // go.
    EXPECT_TRUE(Call(10, {P("tree\\Another")}, {names.Word()}));
    EXPECT_EQ(names.GetNumof(), 0);

    FakeArray<FakeString> refusing;
    refusing.failAlloc = true;
    EXPECT_FALSE(Call(10, {P("tree")}, {refusing.Word()}));
}

TEST_F(FileOperationTest, UnknownFunctions)
{
    std::intptr_t args[8] = {};
    std::intptr_t result = 77;
    // Numbers just outside 0 to 11 make Call itself return false and leave the result as it was,
    // unlike a known function that fails with 0.
    EXPECT_FALSE(kFileOperationLibrary.library->Call(12, args, &result));
    EXPECT_FALSE(kFileOperationLibrary.library->Call(-1, args, &result));
    EXPECT_EQ(result, 77);
}

} // namespace
