/*
 * Checks how the window settings are written to and read from WindowSetting.sav in a temporary
 * folder. The settings writer builds files of versions 0 to 4, and damaged ones, from one set of
 * non-default values; Load reads them and BuildImage gives the bytes to compare. Bad contents fail
 * without a message, while an empty file or a failed save shows one, so the tests watch the
 * captured messages as well as the results.
 */
#include <gtest/gtest.h>

#include "tests/support/message_capture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/native_path.h"
#include "platform/ui/message_box.h"
#include "startup/window_setting.h"
#include "tests/support/test_support.h"
#include "tools/settings_files/settings_writer.h"

namespace {

// Every field away from its default, so a field that is read shows.
settingsfiles::WindowSettingFields Changed()
{
    // These must match the values set by hand in the save test, which compares its output with a
    // file made from them.
    settingsfiles::WindowSettingFields f;
    f.keepDesktopResolution = 0;
    f.scalingFilter = 1;
    f.presenterAlways = 1;
    f.restorePlacement = 1;
    f.minimiseWhenInactive = 0;
    f.confirmReturnToTitle = 0;
    f.confirmQuit = 0;
    f.wasFullScreen = 1;
    f.windowLeft = 10;
    f.windowTop = 20;
    f.lastClientWidth = 800;
    f.lastClientHeight = 600;
    return f;
}

class WindowSettingTest : public ::testing::Test {
protected:
    void WriteFile(const std::vector<unsigned char>& bytes) const
    {
        temp_.Write("WindowSetting.sav", std::string(bytes.begin(), bytes.end()));
    }
    std::string NativeFile() const { return temp_.Join("WindowSetting.sav"); }

    testsupport::TempFolder temp_;
    // Built from temp_, so it must stay declared after it.
    std::string folder_ = platform::fs::FromNativePath(temp_.Path()) + "\\";
    testsupport::MessageCapture capture_;
    std::vector<std::string>& messages_ = capture_.texts;
};

TEST_F(WindowSettingTest, SaveWritesFiftyBytesThatLoadReadsBack)
{
    kelp0::CWindowSetting saved;
    saved.keepDesktopResolution = false;
    saved.scalingFilter = 1;
    saved.presenterAlways = true;
    saved.restorePlacement = true;
    saved.minimiseWhenInactive = false;
    saved.confirmReturnToTitle = false;
    saved.confirmQuit = false;
    saved.wasFullScreen = true;
    saved.windowLeft = 10;
    saved.windowTop = 20;
    saved.lastClientWidth = 800;
    saved.lastClientHeight = 600;
    // The folder Sub does not exist yet, so Save has to create it. Load is then given the same
    // folder without the trailing backslash and must still find the file.
    ASSERT_TRUE(saved.Save(folder_ + "Sub\\"));

    const std::string written = testsupport::ReadWholeFile(temp_.Join("Sub/WindowSetting.sav"));
    ASSERT_EQ(written.size(), 50u);
    const auto expected = settingsfiles::MakeWindowSettingSav(4, Changed());
    EXPECT_EQ(std::vector<unsigned char>(written.begin(), written.end()), expected);

    kelp0::CWindowSetting loaded;
    ASSERT_TRUE(loaded.Load(folder_ + "Sub"));
    EXPECT_EQ(loaded.BuildImage(), expected);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowSettingTest, EveryVersionReadsItsFieldsAndDefaultsTheRest)
{
    // Later versions add fields: 1 presenterAlways, 2 restorePlacement, 3 minimiseWhenInactive and
    // 4 the two confirm flags. A version 2 file thus supplies the first two, both true in
    // Changed(), while the other three fall back to their default of true instead of the false in
    // Changed().
    for (int version = 0; version <= 4; ++version) {
        SCOPED_TRACE(version);
        WriteFile(settingsfiles::MakeWindowSettingSav(version, Changed()));
        ASSERT_EQ(std::filesystem::file_size(NativeFile()), settingsfiles::WindowSettingSavSize(version));
        kelp0::CWindowSetting s;
        s.presenterAlways = true; // an absent field is reset, not kept
        s.restorePlacement = true;
        ASSERT_TRUE(s.Load(folder_));
        EXPECT_FALSE(s.keepDesktopResolution);
        EXPECT_EQ(s.scalingFilter, 1);
        EXPECT_EQ(s.presenterAlways, version >= 1);
        EXPECT_EQ(s.restorePlacement, version >= 2);
        EXPECT_EQ(s.minimiseWhenInactive, version < 3);
        EXPECT_EQ(s.confirmReturnToTitle, version < 4);
        EXPECT_EQ(s.confirmQuit, version < 4);
        EXPECT_TRUE(s.wasFullScreen);
        EXPECT_EQ(s.windowLeft, 10);
        EXPECT_EQ(s.windowTop, 20);
        EXPECT_EQ(s.lastClientWidth, 800);
        EXPECT_EQ(s.lastClientHeight, 600);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowSettingTest, IntegerBooleansAreTrueForAnyNonZeroValue)
{
    auto fields = Changed();
    fields.keepDesktopResolution = 7;
    fields.wasFullScreen = -1;
    WriteFile(settingsfiles::MakeWindowSettingSav(4, fields));
    kelp0::CWindowSetting s;
    // Cleared first, so the true seen after the load comes from the file.
    s.keepDesktopResolution = false;
    ASSERT_TRUE(s.Load(folder_));
    EXPECT_TRUE(s.keepDesktopResolution);
    EXPECT_TRUE(s.wasFullScreen);
}

TEST_F(WindowSettingTest, BadFilesFailSilentlyKeepingWhatWasRead)
{
    const auto good = settingsfiles::MakeWindowSettingSav(4, Changed());
    auto wrongTag = good;
    wrongTag[2] = 'T';
    auto longTag = good;
    longTag[3] = 'X'; // "QWSX" followed by the version's bytes
    auto versionFive = settingsfiles::MakeWindowSettingSav(5, Changed());
    auto negativeVersion = settingsfiles::MakeWindowSettingSav(-1, Changed());
    const std::vector<unsigned char> cases[] = {wrongTag, longTag, versionFive, negativeVersion};
    for (const auto& bytes : cases) {
        WriteFile(bytes);
        kelp0::CWindowSetting s;
        EXPECT_FALSE(s.Load(folder_));
        // A wrong tag or version lets no field of the file through: the object still equals a new
        // one.
        EXPECT_EQ(s.BuildImage(), kelp0::CWindowSetting().BuildImage());
    }

    auto shortFile = good;
    // Losing the last of the 50 bytes makes the load fail, but fields before the cut keep the
    // values read, such as the width of 800.
    shortFile.pop_back();
    WriteFile(shortFile);
    kelp0::CWindowSetting s;
    EXPECT_FALSE(s.Load(folder_));
    EXPECT_FALSE(s.keepDesktopResolution);
    EXPECT_EQ(s.lastClientWidth, 800);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowSettingTest, MissingFolderNamedLikeTheFileAndEmptyFile)
{
    kelp0::CWindowSetting s;
    EXPECT_TRUE(s.Load(folder_));
    // A folder with the file's name counts as no file: Load succeeds and DeleteFile leaves it in
    // place.
    std::filesystem::create_directory(NativeFile());
    EXPECT_TRUE(s.Load(folder_));
    s.DeleteFile(folder_);
    EXPECT_TRUE(std::filesystem::is_directory(NativeFile()));
    // The folder has to go before a file of that name can be written.
    std::filesystem::remove(NativeFile());
    EXPECT_TRUE(messages_.empty());

    WriteFile({});
    EXPECT_FALSE(s.Load(folder_));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("の読み込みに失敗しました"), std::string::npos);
    EXPECT_NE(messages_[0].find("WindowSetting.sav"), std::string::npos);
}

TEST_F(WindowSettingTest, DeleteFileRemovesTheFile)
{
    WriteFile(settingsfiles::MakeWindowSettingSav(4, Changed()));
    kelp0::CWindowSetting s;
    s.DeleteFile(folder_);
    EXPECT_FALSE(std::filesystem::exists(NativeFile()));
    s.DeleteFile(folder_); // nothing left: no harm
}

TEST_F(WindowSettingTest, SaveFailureShowsTheSaveMessage)
{
    // A plain file stands where the folder is wanted, so Save cannot put its file inside.
    temp_.Write("Blocked", "a file, not a folder");
    kelp0::CWindowSetting s;
    EXPECT_FALSE(s.Save(folder_ + "Blocked\\"));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("の保存に失敗しました"), std::string::npos);
}

} // namespace
