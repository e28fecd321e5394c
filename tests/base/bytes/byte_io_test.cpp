/*
 * Checks little-endian loads and stores on raw bytes, a reader that walks a caller's buffer, and a
 * writer that builds one. A reader call that does not fit must fail and leave the position alone,
 * so later reads continue as if it had not been made. The last test hands the writer's buffer to
 * the reader, so the two must agree on byte order and on how strings end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/bytes/byte_reader.h"
#include "base/bytes/byte_writer.h"

namespace bytes {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(ByteOrder, LoadsAndStoresLeastSignificantFirst)
{
    const unsigned char b[] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x06, 0x07, 0x88};
    // b and b + 1 cannot both be four-byte aligned, so the 32-bit loads here must cope with
    // unaligned addresses.
    EXPECT_EQ(LoadU16(b + 1), 0x0382u);
    EXPECT_EQ(LoadU32(b), 0x84038201u);
    EXPECT_EQ(LoadI32(b + 1), std::int32_t(0x05840382));
    EXPECT_EQ(LoadI32(b + 4), std::int32_t(0x88070605u)); // negative
    EXPECT_EQ(LoadU64(b), 0x8807060584038201ull);
    // Read least significant byte first this is 0xBFC00000, the IEEE single for -1.5.
    EXPECT_EQ(LoadF32("\x00\x00\xC0\xBF"), -1.5f);

    unsigned char out[8] = {};
    StoreU64(out, 0x8807060584038201ull);
    EXPECT_EQ(Bytes(out, out + 8), Bytes(b, b + 8));
    // The two stores overlap at out[1]: -2 puts FE FF FF FF at offsets 1 to 4, then 0xBEEF
    // overwrites the FE with BE. The 06 at offset 5 shows that neither store runs on.
    StoreI32(out + 1, -2);
    StoreU16(out, 0xBEEF);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0xEF, 0xBE, 0xFF, 0xFF, 0xFF, 0x06}));
}

TEST(ByteReader, UnsignedReadsTakeSkipAndSeekStayInBounds)
{
    const Bytes b = {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 'a', 0, 'b'};
    CByteReader r(b.data(), b.size());
    std::uint16_t u16;
    std::uint32_t u32;
    std::uint8_t u8;
    ASSERT_TRUE(r.ReadU16(u16));
    EXPECT_EQ(u16, 0xFEFFu);
    ASSERT_TRUE(r.ReadU32(u32));
    EXPECT_EQ(u32, 0x61FBFCFDu);
    EXPECT_EQ(r.Take(3), nullptr); // two bytes left: nothing taken, nothing moved
    EXPECT_FALSE(r.Skip(3));
    EXPECT_FALSE(r.ReadU32(u32));
    std::string text;
    // Succeeds only if the three failed calls above left the position at 6.
    ASSERT_TRUE(r.ReadBytesAsString(2, text));
    EXPECT_EQ(text, std::string("\0b", 2)); // NULs kept
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.ReadU8(u8));

    EXPECT_FALSE(r.Seek(b.size() + 1));
    EXPECT_EQ(r.GetPosition(), b.size());
    ASSERT_TRUE(r.Seek(5));
    EXPECT_EQ(r.Take(1), b.data() + 5);
    EXPECT_TRUE(r.Skip(2));
    EXPECT_EQ(r.GetRemaining(), 0u);
    EXPECT_EQ(r.GetSize(), b.size());
}

TEST(ByteWriter, WritesWhatTheReaderReads)
{
    CByteWriter w;
    w.WriteU8(7).WriteU16(0x1234).WriteU32(0xDEADBEEF).WriteU64(1).WriteInt(-5).WriteFloat(0.25f);
    w.WriteString("ab").WriteString(nullptr).WriteRawString("cd").WriteRawString(nullptr).WriteBytes(nullptr, 0);
    // WriteString adds a terminating NUL, so "ab" takes 3 bytes and null takes 1; WriteRawString
    // adds none, so "cd" takes 2 and null takes 0. The total is 29.
    EXPECT_EQ(w.GetSize(), 1u + 2 + 4 + 8 + 4 + 4 + 3 + 1 + 2);
    // Offset 15 is 1 + 2 + 4 + 8, the bytes written before the -5.
    EXPECT_TRUE(w.PatchInt(15, 0x01020304)); // over the -5
    // Four bytes from offset 26 would end one past the 29 written; a patch never grows the buffer.
    EXPECT_FALSE(w.PatchInt(w.GetSize() - 3, 0));
    EXPECT_FALSE(w.PatchInt(w.GetSize() + 8, 0));

    const Bytes& b = w.GetBuffer();
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), (Bytes{7, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE}));
    CByteReader r(b.data(), b.size());
    std::uint8_t u8;
    std::uint16_t u16;
    std::uint32_t u32;
    std::int32_t i32;
    float f;
    std::string s;
    ASSERT_TRUE(r.ReadU8(u8) && r.ReadU16(u16) && r.ReadU32(u32) && r.Skip(8) && r.ReadInt(i32) && r.ReadFloat(f));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(f, 0.25f);
    ASSERT_TRUE(r.ReadString(s));
    EXPECT_EQ(s, "ab");
    ASSERT_TRUE(r.ReadString(s));
    EXPECT_EQ(s, "");
    // Raw strings carry no terminator, so the reader has to be told the length.
    ASSERT_TRUE(r.ReadFixedString(2, s));
    EXPECT_EQ(s, "cd");
    EXPECT_TRUE(r.AtEnd());
}

} // namespace
} // namespace bytes
