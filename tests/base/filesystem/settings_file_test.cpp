/*
 * Reads and writes whole settings files in a temporary folder, and checks both the result and the
 * message the user would see. GoogleTest builds the fixture anew for each test, so neither the
 * files nor the captured texts carry over from one test to the next.
 */
#include "base/filesystem/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/native_path.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    std::string Game(const std::string& name) const { return platform::fs::FromNativePath(tmp_.Join(name)); }

    testsupport::TempFolder tmp_;
    testsupport::MessageCapture capture_;
    // Refers into capture_, so it must stay declared after it: members are initialised in
    // declaration order.
    std::vector<std::string>& messages_ = capture_.texts;
};

// Nothing there is no failure; a file that reads as nothing is, unless the
// caller takes an empty file for an empty save.
TEST_F(SettingsFileTest, ReadTellsAbsentFromFailedAndShowsOnlyTheFailure)
{
    tmp_.Write("empty.sav", "");
    tmp_.Write("full.sav", "abc");
    // A folder under the asked name counts as absent, not as failed, so that case expects no
    // message.
    std::filesystem::create_directory(tmp_.Join("folder.sav"));
    struct Case {
        const char* name;
        bool emptyFails;
        filesystem::ReadResult result;
        std::size_t size;
    };
    using R = filesystem::ReadResult;
    for (const Case& c : {Case{"none.sav", true, R::Absent, 0}, Case{"folder.sav", true, R::Absent, 0},
                          Case{"empty.sav", true, R::Failed, 0}, Case{"empty.sav", false, R::Read, 0},
                          Case{"full.sav", true, R::Read, 3}}) {
        // One capture serves all the cases, so the text of a failed case must go before the next
        // case counts its own.
        messages_.clear();
        std::vector<unsigned char> bytes;
        platform::fs::FileStamp stamp;
        EXPECT_EQ(filesystem::ReadSettingsFile(Game(c.name), bytes, {.stamp = &stamp, .emptyFails = c.emptyFails}),
                  c.result)
            << c.name;
        EXPECT_EQ(bytes.size(), c.size) << c.name;
        if (c.result == R::Failed) {
            ASSERT_EQ(messages_.size(), 1u) << c.name;
            EXPECT_EQ(messages_[0], "セーブファイル【 " + Game(c.name) + " 】\nの読み込みに失敗しました");
        } else {
            EXPECT_TRUE(messages_.empty()) << c.name;
        }
    }
}

TEST_F(SettingsFileTest, WriteMakesTheFolderOnlyWhenAskedAndShowsAFailure)
{
    const std::vector<unsigned char> bytes{1, 2, 3};
    const std::string target = Game("new\\settings.sav");
    EXPECT_FALSE(filesystem::WriteSettingsFile(target, bytes));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "セーブファイル【 " + target + " 】\nの保存に失敗しました");
    // The refused write must leave no folder behind, or the second write could succeed without
    // makeFolder doing anything.
    EXPECT_FALSE(std::filesystem::exists(tmp_.Join("new")));

    messages_.clear();
    EXPECT_TRUE(filesystem::WriteSettingsFile(target, bytes, {.makeFolder = true}));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(testsupport::ReadBytes(tmp_.Join("new/settings.sav")), bytes);
}

} // namespace
