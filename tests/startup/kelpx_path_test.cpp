/*
 * Checks where CKelpxPath puts the player's data, and that CDualBoot refuses a second instance.
 * The save folder depends on a 12-byte file in InstallInfo below the game's folder, so a test
 * writes that file first, then calls Init and compares the result. HOME and the XDG variables
 * point to temporary folders, which keeps the real home untouched. The base folder is a
 * process-wide setting that Init relies on; the fixture sets it before each test and puts the old
 * one back afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "base/filesystem/base_folder.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "startup/dual_boot.h"
#include "startup/kelpx_path.h"
#include "startup/save_folder_setting.h"
#include "tests/support/test_support.h"

using platform::text::Sjis;

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Builds the setting file: four tag bytes, then two 32-bit numbers with the low byte first. Mode 2
// becomes 02 00 00 00 and -1 becomes FF FF FF FF; the unsigned cast makes the shift work on the
// plain bit pattern.
std::string Setting(const char tag[4], std::int32_t second, std::int32_t mode)
{
    std::string bytes(tag, 4);
    for (std::int32_t v : {second, mode})
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    return bytes;
}

class KelpxPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(game_.Join("InstallInfo").c_str(), 0700), 0);
        filesystem::SetBaseFolder(platform::fs::FromNativePath(game_.Path()));
    }
    void TearDown() override { filesystem::SetBaseFolder(previousBase_); }

    // Adds the closing backslash that the folder getters return, so results can be compared
    // directly.
    std::string GameForm(const std::string& native) const { return platform::fs::FromNativePath(native) + "\\"; }
    void WriteSetting(const std::string& bytes) const { game_.Write("InstallInfo/SaveFolderSetting.ini", bytes); }

    // The order of these members matters: the folders must exist before the environment entries
    // below read their paths, and they are destroyed after them.
    testsupport::TempFolder home_;
    testsupport::TempFolder game_;
    testsupport::ScopedEnv homeEnv_{"HOME", home_.Path()};
    testsupport::ScopedEnv configEnv_{"XDG_CONFIG_HOME", home_.Join("config")};
    testsupport::ScopedEnv dataEnv_{"XDG_DATA_HOME", home_.Join("data")};
    // Read while the fixture is constructed, which is before SetUp replaces the base folder.
    std::string previousBase_ = filesystem::GetBaseFolder();
};

TEST_F(KelpxPathTest, NoSettingFileUsesDocumentsAndCreatesIt)
{
    kelp0::CKelpxPath paths;
    EXPECT_TRUE(paths.Init(Sjis("テスト")));
    // The game name goes in as Shift-JIS, but the folder on disk carries it in UTF-8.
    const std::string expected = home_.Join("Documents/Marrowind/テスト");
    EXPECT_EQ(paths.GetUserDataFolder(), GameForm(expected));
    EXPECT_TRUE(IsFolder(expected));
    EXPECT_EQ(paths.GetBaseFolder(), GameForm(game_.Path()));
    EXPECT_STREQ(paths.GetGameFolder(), paths.GetBaseFolder());
}

TEST_F(KelpxPathTest, ModeChoosesFolder)
{
    // Mode 1 picks the data folder and mode 2 the game's own folder. Everything else ends in the
    // documents folder: mode 0, an unknown mode, a wrong tag, a second field other than 0, or a
    // file cut to 11 bytes.
    const struct {
        std::string file;
        const char* where; // "docs", "data" or "base"
    } cases[] = {
        {Setting("SFSF", 0, 0), "docs"},           {Setting("SFSF", 0, 1), "data"},
        {Setting("SFSF", 0, 2), "base"},           {Setting("SFSF", 0, 3), "docs"},
        {Setting("SFSF", 0, -1), "docs"},          {Setting("SFSX", 0, 2), "docs"},
        {Setting("SFSF", 1, 2), "docs"},           {Setting("SFSF", 0, 2).substr(0, 11), "docs"}, // short
        {Setting("SFSF", 0, 2) + "extra", "base"}, // bytes after 12 are ignored
    };
    for (const auto& c : cases) {
        WriteSetting(c.file);
        kelp0::CKelpxPath paths;
        paths.Init("G");
        const std::string where = c.where;
        const std::string expected = where == "base" ? GameForm(game_.Path())
            : where == "data"                        ? GameForm(home_.Join("data/Marrowind/G"))
                                                     : GameForm(home_.Join("Documents/Marrowind/G"));
        EXPECT_EQ(paths.GetUserDataFolder(), expected) << where;
    }
}

TEST_F(KelpxPathTest, BaseFolderModeCreatesNothing)
{
    // Mode 2 keeps the data in the game's folder itself, so no Marrowind folder may appear there
    // or under the documents.
    WriteSetting(Setting("SFSF", 0, 2));
    kelp0::CKelpxPath paths;
    paths.Init("G");
    EXPECT_FALSE(IsFolder(home_.Join("Documents/Marrowind")));
    EXPECT_FALSE(IsFolder(game_.Join("Marrowind")));
}

TEST_F(KelpxPathTest, SettingLoadResults)
{
    // One object is used throughout, because the test is about what each load leaves behind. A
    // rejected file returns false and keeps the mode 1 read before it, while a missing file is a
    // success that sets the mode back to 0.
    kelp0::CSaveFolderSetting setting;
    EXPECT_TRUE(setting.Load(GameForm(game_.Path()) + "InstallInfo\\SaveFolderSetting.ini")); // missing
    WriteSetting(Setting("SFSF", 0, 1));
    EXPECT_TRUE(setting.Load(GameForm(game_.Path()) + "InstallInfo\\SaveFolderSetting.ini"));
    EXPECT_EQ(setting.GetMode(), 1);
    WriteSetting(Setting("SFSF", 0, 3));
    EXPECT_FALSE(setting.Load(GameForm(game_.Path()) + "InstallInfo\\SaveFolderSetting.ini"));
    EXPECT_EQ(setting.GetMode(), 1);                                   // unchanged
    EXPECT_TRUE(setting.Load(GameForm(game_.Path()) + "InstallInfo")); // a folder counts as missing
    EXPECT_EQ(setting.GetMode(), 0);
}

TEST_F(KelpxPathTest, BaseFolderEndsInOneBackslash)
{
    const struct {
        std::string base, expected;
    } cases[] = {
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"\\games\\x\\", "\\games\\x\\"},
        {"\\games\\x", "\\games\\x\\"},
        {"\\games\\\x95\x5C", "\\games\\\x95\x5C\\"}, // trail byte 0x5C is not a backslash
    };
    // In the last case the final byte is 0x5C but belongs to a two-byte Shift-JIS character. A
    // check of the last byte alone would leave out the separator.
    for (const auto& c : cases) {
        filesystem::SetBaseFolder(c.base);
        kelp0::CKelpxPath paths;
        paths.Init("G");
        EXPECT_EQ(paths.GetBaseFolder(), c.expected) << c.base;
    }
}

TEST(DualBoot, SecondInstanceOfSameNameIsRefused)
{
    testsupport::TempFolder runtime;
    // The lock lives under XDG_RUNTIME_DIR, so a private folder keeps a running game from
    // affecting the result.
    testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    // All three objects live to the end of the test, so first still holds its lock when second
    // asks for the same name.
    kelp0::CDualBoot first, second, other;
    EXPECT_TRUE(first.Check("Kelp0Mutex"));
    EXPECT_FALSE(second.Check("Kelp0Mutex"));
    EXPECT_TRUE(other.Check("OtherGame"));
    EXPECT_TRUE(first.Check("Kelp0Mutex")); // checking again lets go of the old lock first
}

} // namespace
