/*
 * Checks the mapping between game paths and native ones in both directions, and the letter-case
 * search that ResolveNativePath makes for each component. The first two tests compare plain
 * strings, and the others look names up in a temporary folder. The last two change a folder
 * between look-ups, since names kept from an earlier reading must not hide a file that was added
 * or removed. The expected results need a file system that tells letter case apart.
 */
#include "platform/fs/native_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "tests/support/test_support.h"

using platform::fs::FromNativePath;
using platform::fs::ResolveNativePath;
using platform::fs::ToNativePath;

TEST(NativePathTest, MapsGamePathsToPosix)
{
    // The names are meant to match nothing on the disk, as a component that is found takes the
    // disk's letter case. The drive letter goes, doubled separators become one, a trailing one
    // stays, and a relative path stays relative. One literal is split before "b" because the hex
    // escape would otherwise take it in as another digit.
    struct Case {
        const char* game;
        const char* native;
    } cases[] = {
        {"C:\\", "/"},
        {"z:\\NoSuchRoot_q1\\b", "/NoSuchRoot_q1/b"},
        {"\\NoSuchRoot_q1/b", "/NoSuchRoot_q1/b"},
        {"\\\\NoSuchRoot_q1\\\\b\\", "/NoSuchRoot_q1/b/"},
        {"NoSuchRel_q1\\b", "NoSuchRel_q1/b"},
        {"NoSuchRel_q1\\\x83\x5C"
         "b",
         "NoSuchRel_q1/ソb"}, // 0x5C trail byte is no separator
        {"NoSuchRel_q1\\\x83\x5C", "NoSuchRel_q1/ソ"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToNativePath(c.game), c.native) << c.game;
}

TEST(NativePathTest, NativeToGame)
{
    // No drive letter is added on the way back, and each of the two Japanese characters becomes
    // two CP932 bytes.
    EXPECT_EQ(FromNativePath("/home/user/日本"), "\\home\\user\\\x93\xFA\x96\x7B");
    EXPECT_EQ(FromNativePath("rel/x.txt"), "rel\\x.txt");
}

TEST(NativePathTest, ResolvesLetterCaseComponentByComponent)
{
    testsupport::TempFolder tmp;
    const std::string root = tmp.Path();
    std::filesystem::create_directories(root + "/Data/Sub");
    tmp.Write("Data/Sub/File.TXT", "x");
    tmp.Write("Data/abc", "x");
    tmp.Write("Data/ABC", "x");
    tmp.Write("Data/aBd", "x");
    tmp.Write("Data/ABD", "x");
    const std::string game = FromNativePath(root);

    // "Abc" has no exact match, so ABC wins over abc because "A" (0x41) sorts before "a" (0x61).
    // ".." is kept and not folded away. In "\\data\\NEW\\File.txt" the first part is corrected to
    // Data before the search stops at NEW.
    struct Case {
        const char* game;
        const char* native;
        bool missing;
    } cases[] = {
        {"\\DATA\\sub\\file.txt", "/Data/Sub/File.TXT", false},
        {"\\Data\\Sub\\File.TXT", "/Data/Sub/File.TXT", false}, // all as written
        {"\\Data\\Sub\\FILE.txt", "/Data/Sub/File.TXT", false}, // only the last differs
        {"\\Data\\Sub\\..\\abc", "/Data/Sub/../abc", false},
        {"\\Data\\Sub\\", "/Data/Sub/", false},
        {"\\data\\abc", "/Data/abc", false}, // exact name wins
        {"\\data\\Abc", "/Data/ABC", false}, // first in byte order
        {"\\data\\abd", "/Data/ABD", false},
        {"\\Data\\Sub\\new.txt", "/Data/Sub/new.txt", true},
        {"\\data\\NEW\\File.txt", "/Data/NEW/File.txt", true}, // missing part kept as written
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToNativePath(game + c.game), root + c.native) << c.game;
        // Starts as the opposite of the expected value, so a call that leaves it unwritten is
        // caught.
        bool missing = !c.missing;
        EXPECT_EQ(ResolveNativePath(game + c.game, missing), root + c.native) << c.game;
        EXPECT_EQ(missing, c.missing) << c.game;
    }
}

TEST(NativePathTest, LooksUpAFolderAgainOnceItChanged)
{
    testsupport::TempFolder tmp;
    const std::string folder = tmp.Join("Old");
    std::filesystem::create_directory(folder);
    tmp.Write("Old/Abc", "x");
    tmp.Write("Old/aBC", "x");
    // Only a folder unchanged for over a second has its names kept between
    // look-ups.
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // If the folder changed in second 100, the loop ends when the clock reads 103, so over two
    // seconds have passed. Without the wait the folder would be too fresh for its names to be
    // kept, and the look-ups below would not test kept names.
    while (time(nullptr) <= st.st_ctim.tv_sec + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string game = FromNativePath(folder);
    bool missing = false;
    EXPECT_EQ(ResolveNativePath(game + "\\DATA.TXT", missing), folder + "/DATA.TXT");
    EXPECT_TRUE(missing);
    // From the kept names: another letter case, the first in byte order, and
    // the name as written before any other.
    EXPECT_EQ(ResolveNativePath(game + "\\ABC", missing), folder + "/Abc");
    EXPECT_FALSE(missing);
    EXPECT_EQ(ResolveNativePath(game + "\\aBC", missing), folder + "/aBC");
    EXPECT_FALSE(missing);
    EXPECT_EQ(ResolveNativePath(game + "\\DATA.TXT", missing), folder + "/DATA.TXT");
    EXPECT_TRUE(missing);
    EXPECT_EQ(ResolveNativePath(game + "\\Sub\\DATA.TXT", missing), folder + "/Sub/DATA.TXT");
    EXPECT_TRUE(missing);
    // Adding a file changes the folder, so the names kept from the look-ups above may no longer
    // answer: the same question now has to find data.txt.
    tmp.Write("Old/data.txt", "x");
    EXPECT_EQ(ResolveNativePath(game + "\\DATA.TXT", missing), folder + "/data.txt");
    EXPECT_FALSE(missing);
    // "Sub" was missing in an earlier look-up. It now has to be found as sub, and the search has
    // to go on inside it.
    std::filesystem::create_directory(tmp.Join("Old/sub"));
    tmp.Write("Old/sub/Data.txt", "x");
    EXPECT_EQ(ResolveNativePath(game + "\\Sub\\DATA.TXT", missing), folder + "/sub/Data.txt");
    EXPECT_FALSE(missing);

    // The same folder as the current one, searched through ".", changes with it too.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is set back below. The checks in
    // between are EXPECTs, which do not leave the test when they fail.
    std::filesystem::current_path(folder);
    EXPECT_EQ(ResolveNativePath("NEW.TXT", missing), "NEW.TXT");
    EXPECT_TRUE(missing);
    EXPECT_EQ(ResolveNativePath("abc", missing), "Abc");
    EXPECT_FALSE(missing);
    tmp.Write("Old/new.txt", "x");
    EXPECT_EQ(ResolveNativePath("NEW.TXT", missing), "new.txt");
    EXPECT_FALSE(missing);
    std::filesystem::current_path(previous);
}

// Names are kept as soon as the clock has passed the folder's last change, so
// a folder changed between two look-ups, even within one clock tick, is read
// again.
TEST(NativePathTest, SeesEveryChangeOfAFolderChangedJustBefore)
{
    testsupport::TempFolder tmp;
    const std::string folder = tmp.Join("Fresh");
    std::filesystem::create_directory(folder);
    const std::string game = FromNativePath(folder);
    // Round 0 asks for FILE0.TXT and misses, writes file0.txt, finds it, removes it and misses
    // again. The first miss matters: it is the moment when a list without the new name could be
    // kept.
    for (int i = 0; i < 100; ++i) {
        const std::string name = "file" + std::to_string(i) + ".txt";
        const std::string asked = game + "\\FILE" + std::to_string(i) + ".TXT";
        bool missing = false;
        ResolveNativePath(asked, missing);
        ASSERT_TRUE(missing) << i;
        tmp.Write("Fresh/" + name, "x");
        EXPECT_EQ(ResolveNativePath(asked, missing), folder + "/" + name) << i;
        ASSERT_FALSE(missing) << i;
        // Only each third file is removed, so the folder keeps growing while it also loses names.
        if (i % 3 == 0) {
            std::filesystem::remove(folder + "/" + name);
            ResolveNativePath(asked, missing);
            ASSERT_TRUE(missing) << "removed " << i;
        }
    }
}
