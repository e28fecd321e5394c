/*
 * Checks the path helpers on backslash-separated names that may hold two-byte characters, whose
 * second byte can equal a backslash, a dot or a capital letter. The helpers must therefore step
 * through a path by character, since a plain byte search would split or change such names. Each
 * table runs through one loop, and SCOPED_TRACE names the path of a failing case.
 */
#include "base/common/path.h"

#include <gtest/gtest.h>

using namespace common;

// "ソ" is 0x83 0x5C: its second byte is never a backslash.
#define SO "\x83\x5C"

TEST(PathTest, SplittingFunctions)
{
    // The folder and file parts split at the last backslash and join up to the original path; the
    // first-folder pair splits at the first one. Without a backslash the whole path is the file
    // name and both folder forms are empty.
    struct Case {
        std::string path, folder, folderNoSlash, file, first, afterFirst;
    } cases[] = {
        {"a\\b\\c.txt", "a\\b\\", "a\\b", "c.txt", "a", "b\\c.txt"},
        {"name", "", "", "name", "", "name"},
        {"", "", "", "", "", ""},
        {"\\x", "\\", "", "x", "", "x"},
        {"dir\\", "dir\\", "dir", "", "dir", ""},
        {"a\\" SO, "a\\", "a", SO, "a", SO},
        {SO "\\" SO "b", SO "\\", SO, SO "b", SO, SO "b"},
        {"ab" SO, "", "", "ab" SO, "", "ab" SO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFolderPart(c.path), c.folder);
        EXPECT_EQ(GetFolderPartWithoutBackslash(c.path), c.folderNoSlash);
        EXPECT_EQ(GetFileNamePart(c.path), c.file);
        EXPECT_EQ(GetFirstFolderName(c.path), c.first);
        EXPECT_EQ(GetPathAfterFirstFolder(c.path), c.afterFirst);
    }
}

TEST(PathTest, Extensions)
{
    // Only the last dot of the file name counts, so x.tar.GZ gives gz and x.tar. The literals
    // below are split because a following a, b or B would be read as more digits of the hex
    // escape.
    struct Case {
        std::string path, ext, without;
    } cases[] = {
        {"Data\\Image.PNG", "png", "Data\\Image"},
        {"a.b\\c.TxT", "txt", "a.b\\c"},
        {"dir.d\\noext", "", "dir.d\\noext"}, // the dot belongs to a folder
        {"file.", "", "file"},
        {"x.tar.GZ", "gz", "x.tar"},
        {"\x82\x2E"
         "ab",
         "",
         "\x82\x2E"
         "ab"}, // 0x2E trail byte is no dot
        {"f.\x83\x41"
         "B",
         "\x83\x41"
         "b",
         "f"}, // trail 0x41 stays upper case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetLowerCaseExtension(c.path), c.ext);
        EXPECT_EQ(RemoveExtension(c.path), c.without);
        // The new extension brings its own dot and is appended where there was none: "file."
        // becomes file.bak, and dir.d\noext becomes dir.d\noext.bak.
        EXPECT_EQ(ChangeExtension(c.path, ".bak"), c.without + ".bak");
    }
}

TEST(PathTest, TrailingBackslash)
{
    // An empty path still gains a backslash, and a drive root loses its own. A final SO ends in
    // the byte 0x5C but counts as having no backslash.
    struct Case {
        std::string path, added, removed;
    } cases[] = {
        {"", "\\", ""}, {"a", "a\\", "a"}, {"a\\", "a\\", "a"}, {"C:\\", "C:\\", "C:"}, {"a" SO, "a" SO "\\", "a" SO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AddBackslashIfMissing(c.path), c.added);
        EXPECT_EQ(RemoveTrailingBackslash(c.path), c.removed);
    }
}

TEST(PathTest, ToLowerASCIIKeepsTwoByteCharacters)
{
    EXPECT_EQ(ToLowerASCII("ABC xyz\x83\x41Z"), "abc xyz\x83\x41z");
    EXPECT_EQ(ToLowerASCII("Z\x81"), "z\x81"); // lone lead byte at the end
}

TEST(PathTest, NamesThatStayInsideTheirFolder)
{
    // Both slashes separate components. A ".." component fails even in sub\.., which leads only
    // back to the folder itself, while dots within a longer name pass. A leading slash or a drive
    // prefix fails too, C:a included, as it is relative to that drive's current folder.
    const std::pair<const char*, bool> cases[] = {
        {"a.txt", true},           {"sub\\a.txt", true},     {"sub/a.txt", true},   {"a..b.txt", true},
        {SO "..\\a", true},        {"", true},               {"..", false},         {"..\\a", false},
        {"sub/../../a", false},    {"sub\\..", false},       {"\\a", false},        {"/a", false},
        {"C:\\a", false},          {"C:a", false},
    };
    for (const auto& [name, inside] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StaysInsideFolder(name), inside);
    }
}
