/*
 * Builds small debug files with MakeDebugFile, writes them to a temporary folder and loads them
 * into CDebugFile, which then says whether a program's key turns debug mode on. Load's result and
 * the debug state are separate: an absent file loads successfully but leaves the mode off, while a
 * malformed one fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "tests/support/test_support.h"
#include "tools/qinasm/image_writer.h"
#include "vm/image/debug_file.h"

using kelp3vm::CDebugFile;

namespace {
std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }
} // namespace

TEST(DebugFile, PathReplacesTheExtension)
{
    EXPECT_EQ(kelp3vm::GetDebugFilePath("game\\code.jab"), "game\\code.DebugA");
    // The dot belongs to the folder name, so nothing is cut and the new extension is appended.
    EXPECT_EQ(kelp3vm::GetDebugFilePath("game.v2\\code"), "game.v2\\code.DebugA");
    EXPECT_EQ(kelp3vm::GetDebugFilePath("/tmp/x/code.jab"), "/tmp/x/code.DebugA");
}

TEST(DebugFile, KeyDecidesDebugMode)
{
    testsupport::TempFolder folder;
    const std::string path = folder.Join("code.DebugA");
    CDebugFile debug;

    // No file, or a folder of that name: no debug information, not a failure.
    EXPECT_TRUE(debug.Load(path));
    EXPECT_FALSE(debug.IsDebugMode(0));
    mkdir(path.c_str(), 0700);
    EXPECT_TRUE(debug.Load(path));
    EXPECT_FALSE(debug.IsLoaded());
    // The folder has to go before Write can create a file under the same name.
    rmdir(path.c_str());

    folder.Write("code.DebugA", Bytes(qinasm::MakeDebugFile(42)));
    ASSERT_TRUE(debug.Load(path));
    EXPECT_TRUE(debug.IsDebugMode(42));
    EXPECT_FALSE(debug.IsDebugMode(0));

    folder.Write("code.DebugA", Bytes(qinasm::MakeDebugFile(0)));
    ASSERT_TRUE(debug.Load(path));
    EXPECT_TRUE(debug.IsDebugMode(0)); // an image without KEYC has key 0
}

TEST(DebugFile, ForeignHeadersFail)
{
    testsupport::TempFolder folder;
    const std::string path = folder.Join("code.DebugA");
    std::string wrongTag = Bytes(qinasm::MakeDebugFile(1));
    // Four bytes replace four, so the tag alone makes this header differ from a good one.
    wrongTag.replace(8, 4, "KEYX");
    const std::string cases[] = {
        Bytes(qinasm::MakeDebugFile(1, 2)), Bytes(qinasm::MakeDebugFile(1, 4)), wrongTag, "JDBG", "",
    };
    for (const std::string& bytes : cases) {
        folder.Write("code.DebugA", bytes);
        CDebugFile debug;
        EXPECT_FALSE(debug.Load(path));
        EXPECT_FALSE(debug.IsDebugMode(1));
    }
}
