#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/native_path.h"
#include "services/libraries/text_file_writer.h"
#include "tests/support/test_support.h"
#include "tests/support/fake_script_values.h"

using testsupport::FakeString;

namespace {

class TextFileWriterTest : public ::testing::Test {
protected:
    void TearDown() override { DeleteTextFileWriter(); }

    bool Call(int function, const std::string& text = {})
    {
        FakeString string(text);
        std::intptr_t args[1] = {string.Word()};
        std::intptr_t result = 77;
        EXPECT_TRUE(kTextFileWriterComponent.library->Call(function, args, &result));
        EXPECT_TRUE(result == 0 || result == 1);
        return result == 1;
    }
    std::string GamePath(const std::string& name) const { return platform::fs::FromNativePath(folder_.Join(name)); }
    std::string Contents(const std::string& name) const { return testsupport::ReadWholeFile(folder_.Join(name)); }

    testsupport::TempFolder folder_;
};

TEST_F(TextFileWriterTest, LoneLineFeedsGetACarriageReturn)
{
    const struct {
        std::vector<std::string> writes;
        std::string file;
    } cases[] = {
        {{"a\nb"}, "a\r\nb"},
        {{"a\r\nb"}, "a\r\nb"},
        {{"a\r", "\nb"}, "a\r\nb"}, // the flag carries over between calls
        {{"\n"}, "\r\n"},
        {{"\r\r\n\n"}, "\r\r\n\r\n"},
        {{"a\r", "b", "\n"}, "a\rb\r\n"},
        {{"\x82\n"}, "\x82\n"},           // a byte after a lead byte is never a line end
        {{"\x82\r", "\n"}, "\x82\r\r\n"}, // nor does it set the flag
        {{"x\x82"}, "x\x82"},             // a lead byte at the end takes nothing more
        {{"", "a"}, "a"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Call(0, GamePath("out.txt")));
        for (const std::string& text : c.writes)
            EXPECT_TRUE(Call(2, text));
        ASSERT_TRUE(Call(1));
        EXPECT_EQ(Contents("out.txt"), c.file) << ::testing::PrintToString(c.writes);
    }
}

TEST_F(TextFileWriterTest, WithoutAnOpenFile)
{
    EXPECT_FALSE(Call(2, "a"));
    EXPECT_TRUE(Call(1));
    EXPECT_EQ(GetTextFileWriter(), nullptr);

    // A file that cannot be created leaves the writer without one.
    EXPECT_FALSE(Call(0, GamePath("missing\\out.txt")));
    EXPECT_FALSE(Call(2, "a"));
    EXPECT_FALSE(Call(0, ""));

    std::intptr_t result = 77;
    EXPECT_FALSE(kTextFileWriterComponent.library->Call(3, nullptr, &result));
    EXPECT_EQ(result, 77);
}

TEST_F(TextFileWriterTest, OpenEmptiesAndASecondOpenFinishesTheFirstFile)
{
    folder_.Write("old.txt", "old contents");
    ASSERT_TRUE(Call(0, GamePath("old.txt")));
    EXPECT_EQ(Contents("old.txt"), "");
    EXPECT_TRUE(Call(2, "first\n"));
    ASSERT_TRUE(Call(0, GamePath("second.txt")));
    EXPECT_EQ(Contents("old.txt"), "first\r\n");
    EXPECT_TRUE(Call(2, "\n"));
    EXPECT_EQ(GetTextFileWriter()->GetBytesWritten(), 9);
    // Deleting the component, as a reset does, writes the open file.
    DeleteTextFileWriter();
    EXPECT_EQ(Contents("second.txt"), "\r\n");
}

} // namespace
