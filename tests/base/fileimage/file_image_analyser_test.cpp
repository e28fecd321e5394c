/*
 * Checks the reader that walks a byte range with a cursor, and that it reads back what
 * CFileImageMaker writes. A table drives the single reads: each entry builds a fresh analyser,
 * performs one read and compares success, value and final cursor. Numbers are little-endian, and a
 * number read that runs short leaves both the cursor and the variable alone. A string without its
 * NUL differs, since it uses up the rest of the range.
 */
#include "base/fileimage/file_image_analyser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/fileimage/file_image_maker.h"

namespace fileimage {
namespace {

using Bytes = std::vector<unsigned char>;

// Each case: bytes, one read, whether it succeeds, its value as text, cursor after.
struct Case {
    const char* name;
    Bytes bytes;
    // Turns the value read into text, so that one table can hold reads of different types.
    std::function<bool(CFileImageAnalyser&, std::string&)> read;
    bool ok;
    std::string value;
    std::size_t position;
};

TEST(FileImageAnalyser, Reads)
{
    // Starts from true so that a failed read shows: with no bytes the value stays "true". Only the
    // byte 1 reads as true; 2 gives false.
    auto readBool = [](CFileImageAnalyser& a, std::string& v) {
        bool b = true;
        const bool ok = a.ReadBool(b);
        v = b ? "true" : "false";
        return ok;
    };
    auto readInt = [](CFileImageAnalyser& a, std::string& v) {
        std::int32_t i = 0;
        const bool ok = a.ReadInt(i);
        v = std::to_string(i);
        return ok;
    };
    auto readShort = [](CFileImageAnalyser& a, std::string& v) {
        std::int16_t i = 0;
        const bool ok = a.ReadShort(i);
        v = std::to_string(i);
        return ok;
    };
    auto readFloat = [](CFileImageAnalyser& a, std::string& v) {
        float f = 0;
        const bool ok = a.ReadFloat(f);
        v = std::to_string(f);
        return ok;
    };
    auto readString = [](CFileImageAnalyser& a, std::string& v) { return a.ReadString(v); };
    // The inner lambda copies n, since it runs long after this call has returned.
    auto readFixed = [](std::size_t n) {
        return [n](CFileImageAnalyser& a, std::string& v) { return a.ReadFixedString(n, v); };
    };
    // For example, 78 56 34 12 reads as 0x12345678, which is 305419896, and the extra 9 stays
    // unread with the cursor at 4. The fixed read of 8 keeps "hi" up to the NUL yet still moves 8
    // bytes. The huge count would wrap around if it were added to the cursor, so it must be
    // refused without moving.
    const Case cases[] = {
        {"bool 1", {1}, readBool, true, "true", 1},
        {"bool 2 is false", {2}, readBool, true, "false", 1},
        {"bool 0", {0}, readBool, true, "false", 1},
        {"bool empty", {}, readBool, false, "true", 0},
        {"int little-endian negative", {0xFE, 0xFF, 0xFF, 0xFF}, readInt, true, "-2", 4},
        {"int 0x12345678", {0x78, 0x56, 0x34, 0x12, 9}, readInt, true, "305419896", 4},
        {"int short of bytes", {1, 2, 3}, readInt, false, "0", 0},
        {"short negative", {0x00, 0x80}, readShort, true, "-32768", 2},
        {"short of one byte", {1}, readShort, false, "0", 0},
        {"float 1.5", {0x00, 0x00, 0xC0, 0x3F}, readFloat, true, "1.500000", 4},
        {"string", {'a', 'b', 0, 'c'}, readString, true, "ab", 3},
        {"empty string", {0, 'x'}, readString, true, "", 1},
        {"string without NUL ends at the end", {'a', 'b', 'c'}, readString, false, "", 3},
        {"string of nothing", {}, readString, false, "", 0},
        {"fixed cut at NUL, moves n", {'h', 'i', 0, 'x', 'y', 'z', 'w', 'v', 7}, readFixed(8), true, "hi", 8},
        {"fixed without NUL", {'a', 'b', 'c'}, readFixed(3), true, "abc", 3},
        {"fixed zero", {'a'}, readFixed(0), true, "", 0},
        {"fixed longer than left", {'a', 'b'}, readFixed(3), false, "", 0},
        {"fixed of a huge count", {'a', 'b'}, readFixed(std::size_t(-1)), false, "", 0},
    };
    for (const Case& c : cases) {
        CFileImageAnalyser a(c.bytes.data(), c.bytes.size());
        std::string value;
        EXPECT_EQ(c.read(a, value), c.ok) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(a.GetPosition(), c.position) << c.name;
    }
}

TEST(FileImageAnalyser, FailedStringLeavesNothingForTheNextRead)
{
    const Bytes bytes = {'a', 'b', 'c', 'd', 'e', 'f'};
    CFileImageAnalyser a(bytes.data(), bytes.size());
    std::string s;
    EXPECT_FALSE(a.ReadString(s));
    std::int32_t i;
    // Six bytes would be enough for an int, but the failed string read has already moved the
    // cursor to the end.
    EXPECT_FALSE(a.ReadInt(i));
}

TEST(FileImageAnalyser, ReadsBackWhatTheMakerWrote)
{
    CFileImageMaker m;
    m.WriteInt(-123456);
    m.WriteString("tag");
    m.WriteRawString("raw");
    m.WriteInt(7);
    // An int, "tag" with its NUL, "raw" without one, and another int: 15 bytes.
    EXPECT_EQ(m.GetBuffer().size(), 4u + 4u + 3u + 4u);

    CFileImageAnalyser a(m.GetBuffer().data(), m.GetBuffer().size());
    std::int32_t i;
    std::string s;
    ASSERT_TRUE(a.ReadInt(i));
    EXPECT_EQ(i, -123456);
    ASSERT_TRUE(a.ReadString(s));
    EXPECT_EQ(s, "tag");
    // A raw string stores neither length nor NUL, so the reader has to know the 3 itself.
    ASSERT_TRUE(a.ReadFixedString(3, s));
    EXPECT_EQ(s, "raw");
    char bytes[4];
    ASSERT_TRUE(a.ReadBytes(bytes, 4));
    EXPECT_EQ(std::memcmp(bytes, "\x07\0\0\0", 4), 0);
    char c;
    EXPECT_FALSE(a.ReadChar(c));
}

TEST(FileImageAnalyser, NullRangeReadsNothing)
{
    // A null pointer overrides the stated size of 16, leaving nothing to read.
    CFileImageAnalyser a(nullptr, 16);
    char c;
    EXPECT_FALSE(a.ReadChar(c));
    EXPECT_EQ(a.GetRemaining(), 0u);
}

} // namespace
} // namespace fileimage
