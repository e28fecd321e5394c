/*
 * Tests the tagged binary file component through its numbered functions, both by comparing exact
 * bytes on disk and by reading values back. A file begins with "VSF", a NUL and a four-byte
 * version of 0, followed by records of one tag byte and a value: 0 for a byte, 1 for an int, 2 for
 * a float, 3 for a NUL-terminated string. Functions 3 to 6 append these kinds and 7 to 10 read
 * them in the same order. Appended data reaches the disk at close, so a test must close, reopen or
 * release before it looks at the file.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "services/libraries/vs_file.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"

using platform::text::Sjis;
using testsupport::FakeString;

namespace {

// The int 1, the string "あ" and the byte 300.
const std::string kSample("VSF\0\0\0\0\0\x01\x01\0\0\0\x03\x82\xA0\0\0\x2C", 19);

class VSFileTest : public ::testing::Test {
protected:
    // Each test gets a new component, so no open file or mode is left over from the test before.
    void SetUp() override { kVSFileComponent.create({}); }
    void TearDown() override { kVSFileComponent.release(); }

    bool Call(int function, std::intptr_t arg = 0)
    {
        std::intptr_t args[1] = {arg};
        // A function that returned true without setting its result would leave 77 and fail the
        // check below.
        std::intptr_t result = 77;
        EXPECT_TRUE(kVSFileComponent.library->Call(function, args, &result)) << function;
        EXPECT_TRUE(result == 0 || result == 1);
        return result == 1;
    }
    bool CallText(int function, const std::string& text)
    {
        // The string lives only for this call, so text read from a file needs a FakeString of the
        // test's own instead.
        FakeString string(text);
        return Call(function, string.Word());
    }
    std::string GamePath(const std::string& name) const { return platform::fs::FromNativePath(folder_.Join(name)); }
    std::string Contents(const std::string& name) const { return testsupport::ReadWholeFile(folder_.Join(name)); }

    testsupport::TempFolder folder_;
};

TEST_F(VSFileTest, WritesTaggedRecordsAtClose)
{
    ASSERT_TRUE(CallText(0, GamePath("v.vsf")));
    EXPECT_TRUE(Call(4, 1));
    EXPECT_TRUE(CallText(6, Sjis("あ")));
    // Only the low byte is stored: 300 is 0x12C, so 0x2C goes into the file and reads back as 44.
    EXPECT_TRUE(Call(3, 300));
    EXPECT_EQ(Contents("v.vsf"), ""); // nothing is written before close
    EXPECT_TRUE(Call(2));
    EXPECT_EQ(Contents("v.vsf"), kSample);

    ASSERT_TRUE(CallText(0, GamePath("f.vsf")));
    EXPECT_TRUE(Call(5, std::bit_cast<std::uint32_t>(1.5f)));
    EXPECT_TRUE(CallText(6, ""));
    EXPECT_TRUE(Call(4, -2));
    // Opening again closes, and so writes, the file before.
    ASSERT_TRUE(CallText(0, GamePath("g.vsf")));
    // After the eight header bytes come tag 2 with 1.5f as 00 00 C0 3F, lowest byte first, then
    // tag 3 with nothing but its NUL, then tag 1 with -2 as FE FF FF FF: 8 + 5 + 2 + 5 = 20 bytes.
    EXPECT_EQ(Contents("f.vsf"), std::string("VSF\0\0\0\0\0\x02\0\0\xC0\x3F\x03\0\x01\xFE\xFF\xFF\xFF", 20));
    kVSFileComponent.release(); // the destructor closes as well
    // A file opened and closed without any record still gets its header.
    EXPECT_EQ(Contents("g.vsf"), std::string("VSF\0\0\0\0\0", 8));
}

TEST_F(VSFileTest, ReadsValuesBackInOrder)
{
    folder_.Write("v.vsf", kSample);
    ASSERT_TRUE(CallText(1, GamePath("v.vsf")));
    std::int32_t value = 0;
    FakeString text;
    EXPECT_TRUE(Call(8, reinterpret_cast<std::intptr_t>(&value)));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(Call(10, text.Word()));
    EXPECT_EQ(text.text, Sjis("あ"));
    EXPECT_TRUE(Call(7, reinterpret_cast<std::intptr_t>(&value)));
    EXPECT_EQ(value, 44);
    EXPECT_FALSE(Call(7, reinterpret_cast<std::intptr_t>(&value))); // nothing left

    // A read of the wrong type still takes the tag byte, shifting the sequence.
    ASSERT_TRUE(CallText(1, GamePath("v.vsf")));
    float number = 9.0f;
    EXPECT_FALSE(Call(9, reinterpret_cast<std::intptr_t>(&number)));
    // The failed read leaves the caller's variable alone.
    EXPECT_EQ(number, 9.0f);
    EXPECT_TRUE(Call(8, reinterpret_cast<std::intptr_t>(&value)));
    // The tag 01 is gone, so the int's own first byte 01 now passes for a tag. The next four
    // bytes, 00 00 00 03, the last being the string's tag, make 0x03000000 = 50331648.
    EXPECT_EQ(value, 50331648);
}

TEST_F(VSFileTest, FloatRoundTrip)
{
    ASSERT_TRUE(CallText(0, GamePath("f.vsf")));
    EXPECT_TRUE(Call(5, std::bit_cast<std::uint32_t>(-0.25f)));
    EXPECT_TRUE(Call(2));
    ASSERT_TRUE(CallText(1, GamePath("f.vsf")));
    float number = 0.0f;
    EXPECT_TRUE(Call(9, reinterpret_cast<std::intptr_t>(&number)));
    // -0.25 is exact in binary, so equality is the right comparison.
    EXPECT_EQ(number, -0.25f);
}

TEST_F(VSFileTest, RefusedAndShortFiles)
{
    // The string case is split into two literals because "a" and "b" are hex digits and would
    // otherwise become part of the \x03 escape.
    const struct {
        const char* name;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"empty", "", true}, // opens, but every read fails
        {"version 1", std::string("VSF\0\x01\0\0\0", 8), false},
        {"magic", std::string("VSG\0\0\0\0\0", 8), false},
        {"longer magic", std::string("VSFX\0\0\0\0\0", 9), false},
        {"no version", std::string("VSF\0\0\0", 6), false},
        {"no NUL", "VSF", false},
        {"short int", std::string("VSF\0\0\0\0\0\x01\x05\0", 11), true},
        {"string without NUL",
         std::string("VSF\0\0\0\0\0\x03"
                     "ab",
                     11),
         true},
        {"byte without value", std::string("VSF\0\0\0\0\0\0", 9), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.Write("r.vsf", c.bytes);
        EXPECT_EQ(CallText(1, GamePath("r.vsf")), c.opens);
        // 5 and "kept" are marks: whether the open was refused or the data ran short, no failed
        // read may change them.
        std::int32_t value = 5;
        FakeString text("kept");
        EXPECT_FALSE(Call(8, reinterpret_cast<std::intptr_t>(&value)));
        EXPECT_FALSE(Call(10, text.Word()));
        EXPECT_FALSE(Call(7, reinterpret_cast<std::intptr_t>(&value)));
        EXPECT_EQ(value, 5);
        EXPECT_EQ(text.text, "kept");
    }
    EXPECT_FALSE(CallText(1, GamePath("missing.vsf")));
}

TEST_F(VSFileTest, ModesAndFailures)
{
    EXPECT_FALSE(Call(4, 1)); // append without an open for writing
    EXPECT_TRUE(Call(2));     // closing a closed file
    folder_.Write("v.vsf", kSample);
    ASSERT_TRUE(CallText(1, GamePath("v.vsf")));
    EXPECT_FALSE(Call(4, 1)); // nor while reading

    // A file that cannot be written keeps the data and the write mode.
    ASSERT_TRUE(CallText(0, GamePath("missing\\v.vsf")));
    EXPECT_TRUE(Call(4, 7));
    // The folder does not exist, yet the open succeeded; the failure shows only here, when the
    // data is to be written.
    EXPECT_FALSE(Call(2));
    EXPECT_TRUE(GetVSFileComponent()->IsWriting());
    // Opening must first close the pending file, and as that fails again the new open is refused
    // and the old data stays.
    EXPECT_FALSE(CallText(0, GamePath("other.vsf")));
    EXPECT_TRUE(Call(4, 8));

    std::intptr_t args[1] = {0};
    std::intptr_t result = 77;
    EXPECT_FALSE(kVSFileComponent.library->Call(11, args, &result));
    EXPECT_EQ(result, 77);
    // With the component gone, a known number is still accepted by Call but yields 0, whereas the
    // unknown 11 was refused outright with the result untouched.
    kVSFileComponent.release();
    EXPECT_TRUE(kVSFileComponent.library->Call(2, args, &result));
    EXPECT_EQ(result, 0); // no component
}

} // namespace
