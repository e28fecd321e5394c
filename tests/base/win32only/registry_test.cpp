/*
 * Tests registry values kept in a text file under the configuration folder and, at the end, a
 * named file mapping. Values are written with the store's functions and read back through
 * CRegistry, which has to open a key first; a failed read must leave its destination as it was.
 * Each registry test has a temporary folder of its own, so values do not pass from one to another.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include "base/win32only/file_mapping.h"
#include "base/win32only/registry.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "tests/support/test_support.h"

using platform::text::Sjis;
using win32only::CRegistry;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    testsupport::TempFolder home_;
    // Must be declared after home_, whose path its initializer needs: members are built in the
    // order of declaration.
    testsupport::ScopedEnv config_{"XDG_CONFIG_HOME", home_.Join("config")};
};

TEST_F(RegistryTest, RoundTripIgnoresLetterCase)
{
    // Quotes, a backslash, brackets and a line feed could all be taken for the file's own syntax,
    // so they show whether text survives writing and reading.
    const std::string odd = Sjis("ウィンドウ \"位置\" \\ [表]\n");
    ASSERT_TRUE(platform::registry::WriteDWORD("HKEY_CURRENT_USER\\Software\\Maker\\Game", "Left", 0x12345678));
    ASSERT_TRUE(platform::registry::WriteString("HKEY_CURRENT_USER\\Software\\Maker\\Game", Sjis("題名"), odd));
    // Differs from the first write in letter case only, so it must replace 0x12345678 instead of
    // adding a second value.
    ASSERT_TRUE(platform::registry::WriteDWORD("HKEY_CURRENT_USER\\software\\maker\\GAME", "left", 7)); // same value

    CRegistry reg;
    ASSERT_TRUE(reg.Open(win32only::HKEY_CURRENT_USER, "SOFTWARE\\maker\\game"));
    std::uint32_t value = 0;
    EXPECT_TRUE(reg.ReadDWORD("LEFT", &value));
    EXPECT_EQ(value, 7u);
    std::string text;
    EXPECT_TRUE(reg.ReadString(Sjis("題名"), text));
    EXPECT_EQ(text, odd);
    EXPECT_FALSE(reg.ReadString("Missing", text));

    // A parent of a stored key opens; the other root and unknown keys do not.
    EXPECT_TRUE(reg.Open(win32only::HKEY_CURRENT_USER, "Software\\Maker"));
    // The beginning of a name is not a parent key: Make must not match Maker.
    EXPECT_FALSE(reg.Open(win32only::HKEY_CURRENT_USER, "Software\\Make"));
    EXPECT_FALSE(reg.Open(win32only::HKEY_LOCAL_MACHINE, "Software\\Maker\\Game"));

    // The file is plain ASCII and no temporary file is left behind.
    const std::string file = testsupport::ReadWholeFile(platform::registry::StorePath());
    // The Shift-JIS name and text written above pass this only in an escaped form.
    for (unsigned char c : file)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    int entries = 0;
    if (DIR* dir = opendir(home_.Join("config/TobinRun").c_str())) {
        while (dirent* e = readdir(dir))
            entries += e->d_name[0] != '.';
        closedir(dir);
    }
    // Fails with 0 as well if the folder could not be opened.
    EXPECT_EQ(entries, 1);
}

TEST_F(RegistryTest, ReadsWithoutOpenKeyLeaveDestinationUntouched)
{
    ASSERT_TRUE(platform::registry::WriteDWORD("HKEY_CURRENT_USER\\Software\\Game", "Top", 1));
    CRegistry reg;
    // Neither 0 nor the stored 1, so a write to it would show.
    std::uint32_t value = 0xCDCDCDCD;
    std::string text = "keep";
    EXPECT_FALSE(reg.ReadDWORD("Top", &value));
    EXPECT_FALSE(reg.Open(win32only::HKEY_CURRENT_USER, "Software\\Other"));
    EXPECT_FALSE(reg.ReadDWORD("Top", &value));
    EXPECT_FALSE(reg.ReadString("Top", text));
    EXPECT_EQ(value, 0xCDCDCDCDu);
    EXPECT_EQ(text, "keep");
}

TEST_F(RegistryTest, DWORDReadDoesNotCheckTypeButSize)
{
    ASSERT_TRUE(platform::registry::WriteString("HKEY_CURRENT_USER\\K", "short", "ab"));
    ASSERT_TRUE(platform::registry::WriteString("HKEY_CURRENT_USER\\K", "long", "abcd"));
    ASSERT_TRUE(platform::registry::WriteString("HKEY_CURRENT_USER\\K", "huge", std::string(3000, 'z')));
    CRegistry reg;
    ASSERT_TRUE(reg.Open(win32only::HKEY_CURRENT_USER, "K"));
    // All bits are set so that a byte the read does not fill stays visible.
    std::uint32_t value = 0xFFFFFFFF;
    EXPECT_TRUE(reg.ReadDWORD("short", &value)); // "ab" and its NUL: three bytes
    // In little-endian order 0x61 and 0x62 are 'a' and 'b', then comes the NUL, and the top byte
    // keeps its 0xFF from before.
    EXPECT_EQ(value, 0xFF006261u);
    // "abcd" takes five bytes with its NUL, one more than a DWORD holds.
    EXPECT_FALSE(reg.ReadDWORD("long", &value));
    std::string text;
    // The 3000 characters are too long for ReadString, which fails instead of cutting them.
    EXPECT_FALSE(reg.ReadString("huge", text));
}

TEST_F(RegistryTest, DamagedLinesAreSkipped)
{
    ASSERT_TRUE(platform::registry::WriteDWORD("HKEY_CURRENT_USER\\K", "a", 1));
    std::string file = testsupport::ReadWholeFile(platform::registry::StorePath());
    // These lines land in K's section, the only one in the file: a number that is not hexadecimal,
    // an escape with one digit, a key line without its closing bracket, and a well-formed value
    // after it.
    file += "\"b\"=dword:XYZ\n\"c\"=sz:\"\\x4\"\n[unterminated\n\"d\"=dword:2\n";
    home_.Write("config/TobinRun/registry", file);
    CRegistry reg;
    ASSERT_TRUE(reg.Open(win32only::HKEY_CURRENT_USER, "K"));
    std::uint32_t value = 0;
    EXPECT_TRUE(reg.ReadDWORD("a", &value));
    EXPECT_FALSE(reg.ReadDWORD("b", &value));
    std::string text;
    EXPECT_FALSE(reg.ReadString("c", text));
    EXPECT_FALSE(reg.ReadDWORD("d", &value)); // belongs to the broken key line
    EXPECT_EQ(value, 1u);
}

TEST(FileMapping, CreateReopenAndClose)
{
    win32only::CFileMapping mapping;
    ASSERT_TRUE(mapping.Create("TobinRunTestMapping", 16));
    EXPECT_EQ(mapping.GetSize(), 16u);
    // Byte 15 is the last of the 16, so the full size must be writable.
    static_cast<char*>(mapping.GetAddress())[15] = 'x';
    // A second Create on an open mapping replaces it, and the size becomes 1, not the 16 from
    // before.
    ASSERT_TRUE(mapping.Create("TobinRunTestMapping", 1));
    EXPECT_EQ(mapping.GetSize(), 1u);
    mapping.Close();
    EXPECT_EQ(mapping.GetSize(), 0u);
    EXPECT_EQ(mapping.GetAddress(), nullptr);
}

} // namespace
