/*
 * Checks how CFilePath splits, joins and trims backslash paths, and how it finds the base,
 * documents, application data and program paths. The string cases need no disk; the folder cases
 * point HOME at a temporary folder and set the process-wide base folder.
 */
#include "base/filesystem/file_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/filesystem/base_folder.h"
#include "platform/fs/native_path.h"
#include "tests/support/test_support.h"

using filesystem::CFilePath;

// A Shift-JIS character whose second byte equals a backslash, to catch code that treats that byte
// as a separator.
#define SO "\x83\x5C"

TEST(FilePathTest, NormaliseAppendAndSplit)
{
    // A root keeps its backslash when trimmed, while "C:\Game\" loses it. Append adds a separator
    // only where one is needed: "C:\" gives "C:\x", and an empty path gives just "x".
    struct Case {
        std::string path, normalised, appended, folder, file;
    } cases[] = {
        {"C:\\", "C:\\", "C:\\x", "C:", ""},
        {"\\", "\\", "\\x", "", ""},
        {"C:\\Game\\", "C:\\Game", "C:\\Game\\x", "C:\\Game", ""},
        {"a\\b", "a\\b", "a\\b\\x", "a", "b"},
        {"a\\" SO, "a\\" SO, "a\\" SO "\\x", "a", SO},
        {"name", "name", "name\\x", "", "name"},
        {"", "", "x", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CFilePath p(c.path);
        EXPECT_EQ(p.GetFolder(), c.folder);
        EXPECT_EQ(p.GetFileName(), c.file);
        p.RemoveTrailingBackslash();
        EXPECT_EQ(p.Get(), c.normalised);
        // Starts again from the untrimmed path, so Append meets the trailing backslash itself.
        CFilePath q(c.path);
        q.Append("x");
        EXPECT_EQ(q.Get(), c.appended);
    }
}

TEST(FilePathTest, KnownFolders)
{
    testsupport::TempFolder tmp;
    testsupport::ScopedEnv home("HOME", tmp.Path());
    // Blank XDG variables make the lookup fall back to folders under HOME.
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "");
    testsupport::ScopedEnv data("XDG_DATA_HOME", "");
    const std::string game = platform::fs::FromNativePath(tmp.Path());
    filesystem::SetBaseFolder(game + "\\Base\\");

    CFilePath p;
    p.SetBaseFolder();
    EXPECT_EQ(p.Get(), game + "\\Base");
    p.SetDocumentsFolder();
    EXPECT_EQ(p.Get(), game + "\\Documents");
    // The test never made this folder, so asking for it creates it.
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Join("Documents")));
    p.SetAppDataFolder();
    EXPECT_EQ(p.Get(), game + "\\.local\\share");
    p.SetModuleFile();
    EXPECT_EQ(p.Get(), platform::fs::FromNativePath(std::filesystem::read_symlink("/proc/self/exe").string()));

    // No home at all: the base folder stands in.
    testsupport::ScopedEnv noHome("HOME", "");
    p.SetDocumentsFolder();
    EXPECT_EQ(p.Get(), game + "\\Base");
    // The base folder outlives this test, so it is cleared for those that follow.
    filesystem::SetBaseFolder("");
}
