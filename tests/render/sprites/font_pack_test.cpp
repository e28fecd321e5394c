/*
 * Checks the reader of external font packs against files made by the pack writer. A character
 * becomes a code, the code a fixed slot, and the slot an index entry with the glyph's width and
 * the place of its compressed bitmap. Open validates the header and index, while a glyph's own
 * data is checked when it is asked for, so damage in the two places shows differently. The damage
 * tests change bytes at fixed offsets of a small pack and depend on its exact layout.
 */
#include "render/sprites/font_pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/fnapack/fna_writer.h"

namespace {

using chipmunk::CExternalFontPack;

TEST(FontPack, CharacterCodesAndGlyphSlots)
{
    EXPECT_EQ(chipmunk::GetFontPackCharacterCode("A"), 0x41);
    // The first byte becomes the high one: 0x82 and 0xA0 give 0x82A0.
    EXPECT_EQ(chipmunk::GetFontPackCharacterCode("\x82\xa0"), 0x82A0);
    EXPECT_EQ(chipmunk::GetFontPackCharacterCode(""), 0);
    // More than two bytes is not one character, so the code is 0, as for the empty string.
    EXPECT_EQ(chipmunk::GetFontPackCharacterCode("ABC"), 0);

    struct Case {
        int code;
        int slot;
    };
    // Slots run without gaps: 0x20 to 0x7E give 0 to 94, 0xA1 to 0xDF give 95 to 157, then each
    // lead byte takes 188 slots, skipping trail byte 0x7F. 0x81FC is 158 + (0xFC - 0x40) - 1 =
    // 345. Lead bytes continue from 0x9F to 0xE0, so 0xE040 follows 0x9FFC as 158 + 31 * 188 =
    // 5986. 0x10041 must not be cut to 'A'.
    for (const Case c :
         {Case{0x41, 33},     Case{0x20, 0},      Case{0x7E, 94},     Case{0x7F, -1},    Case{0x1F, -1},
          Case{0xA1, 95},     Case{0xDF, 157},    Case{0xE0, -1},     Case{0x8140, 158}, Case{0x817E, 220},
          Case{0x817F, -1},   Case{0x8180, 221},  Case{0x81FC, 345},  Case{0x81FD, -1},  Case{0x813F, -1},
          Case{0x9FFC, 5985}, Case{0xE040, 5986}, Case{0xEFFC, 8993}, Case{0xF040, -1},  Case{0xA040, -1},
          Case{0x10041, -1},  Case{-1, -1}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(chipmunk::GetFontPackGlyphSlot(c.code), c.slot);
    }
    // One more than the highest slot, 8993 for 0xEFFC.
    EXPECT_EQ(chipmunk::kFontPackSlots, 8994);
}

TEST(FontPack, PathFollowsTheCodeName)
{
    EXPECT_EQ(chipmunk::MakeFontPackPath("C:\\game\\", "game.dat"), "C:\\game\\gameFont.fnl");
    EXPECT_EQ(chipmunk::MakeFontPackPath("C:\\game\\", "code"), "C:\\game\\codeFont.fnl");
    // The name is cut at a dot in its last part only; the dot in the folder "a.b" stays.
    EXPECT_EQ(chipmunk::MakeFontPackPath("C:\\g\\", "a.b\\code"), "C:\\g\\a.b\\codeFont.fnl");
}

// Ink of a glyph, top row first: a frame with one pixel in the middle, so a flip or shift shows.
std::vector<unsigned char> FrameInk(int width, int rows)
{
    // Starts without ink. The right and bottom edges stay empty apart from the corners, which
    // makes a mirrored glyph differ from the right one.
    std::vector<unsigned char> ink(std::size_t(width * rows), 0);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            ink[std::size_t(y * width + x)] = y == 0 || x == 0 || (y == rows / 2 && x == width / 2);
    return ink;
}

fnapack::Pack TwoFontPack()
{
    fnapack::Pack pack;
    pack.fonts.resize(2);
    // Width 13 does not fill whole bytes, and 'A' and 0x82A0 lie far apart, which leaves unused
    // slots between them.
    pack.fonts[0].sizes.push_back({16, -1, {{'A', 8, FrameInk(8, 16)}, {0x82A0, 13, FrameInk(13, 16)}}});
    // 33 pixels need more than 32 bits, so a row no longer fits in four bytes.
    pack.fonts[0].sizes.push_back({64, -1, {{'A', 33, FrameInk(33, 64)}}});
    // Uses the last slot there is, so this table has its full length.
    pack.fonts[1].sizes.push_back({16, -1, {{0xEFFC, 16, FrameInk(16, 16)}}});
    return pack;
}

TEST(FontPack, RoundTripThroughTheWriter)
{
    testsupport::TempFolder folder;
    folder.Write("pack.fnl", fnapack::WriteFontPack(TwoFontPack()));
    CExternalFontPack pack;
    ASSERT_TRUE(pack.Open(folder.Join("pack.fnl")));
    EXPECT_EQ(pack.GetFontCount(), 2u);

    struct Case {
        int font, sizeKey, code, width;
    };
    for (const Case c : {Case{0, 16, 'A', 8}, Case{0, 16, 0x82A0, 13}, Case{0, 64, 'A', 33}, Case{1, 16, 0xEFFC, 16}}) {
        SCOPED_TRACE(c.code);
        int width = -1;
        std::vector<unsigned char> bitmap;
        ASSERT_TRUE(pack.GetGlyphWidth(c.font, c.sizeKey, c.code, width));
        EXPECT_EQ(width, c.width);
        ASSERT_TRUE(pack.ReadGlyph(c.font, c.sizeKey, c.code, width, bitmap));
        EXPECT_EQ(width, c.width);
        // The reader returns the packed form, so the expected ink is packed in the same way before
        // comparing.
        EXPECT_EQ(bitmap, fnapack::PackGlyphBitmap(c.width, c.sizeKey, FrameInk(c.width, c.sizeKey)));
    }
    // Stored rows run bottom first with bit 7 leftmost: the frame's top row is the last stored row.
    int width = 0;
    std::vector<unsigned char> bitmap;
    ASSERT_TRUE(pack.ReadGlyph(0, 16, 'A', width, bitmap));
    ASSERT_EQ(bitmap.size(), 16u * 4u);
    // Rows are padded to four bytes, so 16 rows take 64. Row 15 is the full top line, 0xFF, and
    // row 0 the bottom one with just its left pixel, 0x80. The middle line, y = 8, is stored as
    // row 16 - 1 - 8 = 7 with pixels 0 and 4 set: 0x80 + 0x08 = 0x88.
    EXPECT_EQ(bitmap[15 * 4], 0xFF);
    EXPECT_EQ(bitmap[0], 0x80);
    EXPECT_EQ(bitmap[7 * 4], 0x88);

    // Missing font, size, slot, a slot past the glyph count, or an unused slot
    // inside it (its bytes lie outside the file: no width either).
    for (const Case c : {Case{2, 16, 'A', 0}, Case{-1, 16, 'A', 0}, Case{0, 32, 'A', 0}, Case{0, 16, 0x7F, 0},
                         Case{0, 16, 0x82A1, 0}, Case{0, 64, 'B', 0}, Case{0, 16, 'B', 0}, Case{0, 16, 0x8140, 0}}) {
        SCOPED_TRACE(c.code);
        // In font 0 at size 16 the table ends with 0x82A0, so 0x82A1 is past it while 'B' and
        // 0x8140 are unused slots inside. At size 64 it ends with 'A', so there 'B' is past the
        // end.
        EXPECT_FALSE(pack.GetGlyphWidth(c.font, c.sizeKey, c.code, width));
        EXPECT_FALSE(pack.ReadGlyph(c.font, c.sizeKey, c.code, width, bitmap));
    }
}

// One font, one size (key 8) holding 'A' in slot 33: slot 33 lies at 36 + 330 in the file.
constexpr std::size_t kSlotA = 36 + 33 * 10;

// The table runs up to the highest slot used: 34 slots of 10 bytes after 20 bytes of counts and
// size data make an index of 360 bytes, starting at byte 16.
std::vector<unsigned char> SmallPack()
{
    fnapack::Pack pack;
    pack.fonts.resize(1);
    pack.fonts[0].sizes.push_back({8, -1, {{'A', 8, FrameInk(8, 8)}}});
    return fnapack::WriteFontPack(pack);
}

// Writes four bytes, lowest first: 360 (0x168) becomes 68 01 00 00. The caller must leave room for
// all four.
void PutInt(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(FontPack, DamagedHeadersAndIndexesAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // The offsets patched here are 12 for the index length, 16 for the font count, 20 for the size
    // count and 32 for the glyph count. With 34 slots the index is exactly full, so a length of
    // 359 or a count of 35 is already too much.
    const Case cases[] = {
        {"tag character before the NUL", [](auto& b) { b[3] = 'X'; }},
        {"tag", [](auto& b) { b[0] = 'G'; }},
        {"version 1", [](auto& b) { PutInt(b, 4, 1); }},
        {"index length 3", [](auto& b) { PutInt(b, 12, 3); }},
        {"index past the file", [](auto& b) { PutInt(b, 12, 0xFFFFFFF0u); }},
        {"index cuts the last slot", [](auto& b) { PutInt(b, 12, 360 - 1); }},
        {"font count with bit 31", [](auto& b) { PutInt(b, 16, 0x80000001u); }},
        {"font count beyond the index", [](auto& b) { PutInt(b, 16, 2); }},
        {"size count with bit 31", [](auto& b) { PutInt(b, 20, 0x80000000u); }},
        {"glyph count with bit 31", [](auto& b) { PutInt(b, 32, 0x80000000u); }},
        {"glyph count past the index", [](auto& b) { PutInt(b, 32, 35); }},
        {"glyph count of a huge table", [](auto& b) { PutInt(b, 32, 0x7FFFFFFFu); }},
        {"header cut short", [](auto& b) { b.resize(10); }},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = SmallPack();
        // Guards the fixed offsets: if the writer's layout changed, the patches would hit other
        // fields.
        ASSERT_EQ(bytes[12], 360 & 0xFF);
        c.damage(bytes);
        folder.Write("bad.fnl", bytes);
        CExternalFontPack pack;
        EXPECT_FALSE(pack.Open(folder.Join("bad.fnl")));
        // The file stays open with no table, so it is not read again.
        EXPECT_TRUE(pack.IsOpen());
        EXPECT_EQ(pack.GetFontCount(), 0u);
        int width = 0;
        std::vector<unsigned char> bitmap;
        EXPECT_FALSE(pack.ReadGlyph(0, 8, 'A', width, bitmap));
    }
}

TEST(FontPack, DamagedGlyphsGiveNoGlyph)
{
    const std::vector<unsigned char> good = SmallPack();
    const std::uint32_t size = std::uint32_t(good.size());
    // A slot holds the width in two bytes, then the offset at + 2 and the length at + 6, four
    // bytes each with the lowest first.
    const std::uint32_t offset =
        good[kSlotA + 2] | good[kSlotA + 3] << 8 | good[kSlotA + 4] << 16 | good[kSlotA + 5] << 24;
    // A slot whose bytes lie inside the file keeps its width though its bitmap does not read.
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        bool hasWidth;
    };
    // The glyph's data is last in the file, so size - offset + 1 reaches one byte too far and size
    // - offset - 2 cuts it short. Offset 16 is inside the file but points at the index. Width 64
    // needs 8 rows of 8 bytes, 64, where 32 are stored; width 0 needs none.
    const Case cases[] = {
        {"length 0", [&](auto& b) { PutInt(b, kSlotA + 6, 0); }, false},
        {"negative length", [&](auto& b) { PutInt(b, kSlotA + 6, 0xFFFFFFFFu); }, false},
        {"offset at the end", [&](auto& b) { PutInt(b, kSlotA + 2, size); }, false},
        {"negative offset", [&](auto& b) { PutInt(b, kSlotA + 2, 0x80000000u); }, false},
        {"stream past the end", [&](auto& b) { PutInt(b, kSlotA + 6, size - offset + 1); }, false},
        {"not a stream", [&](auto& b) { PutInt(b, kSlotA + 2, 16); }, true},
        {"stream shorter than the bitmap", [&](auto& b) { b[kSlotA] = 64; }, true},
        {"stream longer than the bitmap", [&](auto& b) { b[kSlotA] = 0; }, true},
        {"stream cut", [&](auto& b) { PutInt(b, kSlotA + 6, size - offset - 2); }, true},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        folder.Write("bad.fnl", bytes);
        CExternalFontPack pack;
        // Opening succeeds, since the index itself is still well formed.
        ASSERT_TRUE(pack.Open(folder.Join("bad.fnl")));
        int width = -1;
        std::vector<unsigned char> bitmap;
        EXPECT_FALSE(pack.ReadGlyph(0, 8, 'A', width, bitmap));
        EXPECT_EQ(pack.GetGlyphWidth(0, 8, 'A', width), c.hasWidth);
    }
}

TEST(FontPack, AMissingFileStaysClosed)
{
    testsupport::TempFolder folder;
    CExternalFontPack pack;
    EXPECT_FALSE(pack.Open(folder.Join("none.fnl")));
    // Unlike a damaged file, which stays open without a table, a missing one leaves the pack
    // closed, and the same object can open another file later.
    EXPECT_FALSE(pack.IsOpen());
    folder.Write("pack.fnl", SmallPack());
    EXPECT_TRUE(pack.Open(folder.Join("pack.fnl")));
    int width = 0;
    EXPECT_TRUE(pack.GetGlyphWidth(0, 8, 'A', width));
    // Opening again empties the table first.
    EXPECT_FALSE(pack.Open(folder.Join("none.fnl")));
    EXPECT_FALSE(pack.GetGlyphWidth(0, 8, 'A', width));
}

} // namespace
