/*
 * Turns glyph ink flags into the bytes of a font pack, and builds a synthetic font whose ink
 * follows from a formula. WriteFontPack works in two passes over the fonts: the first compresses
 * each glyph's bitmap and notes its place relative to the first stream, the second writes the
 * header and the index with absolute offsets, and the streams follow. The slot tables of the first
 * pass are looked up by font and size position in the second, so both must walk the pack in the
 * same order. MakeFixedWidthFont fills the same structures from the code list, the advance and the
 * ink rule.
 */
#include "tools/fnapack/fna_writer.h"

#include <algorithm>
#include <map>

#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"
#include "render/sprites/font_pack.h"

namespace fnapack {

// Ink is read row by row without padding, while each target row takes rowBytes. Pixel x goes to
// byte x / 8 under the mask 0x80 >> (x % 8), so x = 9 sets 0x40 in byte 1.
std::vector<unsigned char> PackGlyphBitmap(int width, int rows, const std::vector<unsigned char>& inkTopDown)
{
    const std::size_t rowBytes = std::size_t(chipmunk::GetFontPackRowBytes(width));
    std::vector<unsigned char> bitmap(rowBytes * std::size_t(std::max(rows, 0)), 0);
    for (int r = 0; r < rows; ++r) {
        const int sourceRow = rows - 1 - r; // stored bottom row first
        unsigned char* target = bitmap.data() + std::size_t(r) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::size_t at = std::size_t(sourceRow) * std::size_t(width) + std::size_t(x);
            // Ink shorter than width x rows counts as blank past its end.
            if (at < inkTopDown.size() && inkTopDown[at])
                target[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    return bitmap;
}

std::vector<unsigned char> WriteFontPack(const Pack& pack)
{
    struct Slot {
        std::uint16_t width = 0;
        std::int32_t offset = 0; // from the first stream
        std::int32_t length = 0;
    };
    // Streams and slot tables first, so that the index length, and with it every absolute offset, is known.
    std::vector<unsigned char> streams;
    std::vector<std::vector<std::vector<Slot>>> tables;
    // Counts the index bytes alongside the tables: 4 for the font count, 4 for each font's size
    // count, 12 for each size's three integers and 10 for each slot (2 + 4 + 4). One font with one
    // size of 3 slots gives 4 + 4 + 12 + 30 = 50, so the first stream is at 66. A change to the
    // fields written below must be matched here.
    std::size_t indexLength = 4;
    for (const Font& font : pack.fonts) {
        tables.emplace_back();
        indexLength += 4;
        for (const Size& size : font.sizes) {
            // The map sorts by slot, so its last key gives the table length, and of two glyphs
            // with the same slot the later one wins. It points into the pack and does not copy the
            // ink.
            std::map<int, const Glyph*> bySlot;
            for (const Glyph& glyph : size.glyphs)
                if (const int slot = chipmunk::GetFontPackGlyphSlot(glyph.code); slot >= 0)
                    bySlot[slot] = &glyph;
            // Slots 0 and 5 alone make a table of 6 entries, with 1 to 4 left at zero.
            const std::size_t count = std::size_t(bySlot.empty() ? 0 : bySlot.rbegin()->first + 1);
            std::vector<Slot> table(count);
            for (const auto& [slot, glyph] : bySlot) {
                const std::vector<unsigned char> bitmap = PackGlyphBitmap(glyph->width, size.sizeKey, glyph->ink);
                std::vector<unsigned char> stream;
                nutria::Deflate(bitmap.data(), bitmap.size(), 9, stream);
                Slot& entry = table[std::size_t(slot)];
                entry.width = static_cast<std::uint16_t>(glyph->width);
                entry.offset = std::int32_t(streams.size());
                entry.length = std::int32_t(stream.size());
                streams.insert(streams.end(), stream.begin(), stream.end());
            }
            indexLength += 12 + 10 * table.size();
            tables.back().push_back(std::move(table));
        }
    }
    // The 16 bytes are the tag, the version, a zero and the index length written next.
    const std::int32_t first = std::int32_t(16 + indexLength);
    bytes::CByteWriter out;
    out.WriteBytes(pack.tag, 4).WriteInt(pack.version).WriteInt(0).WriteU32(std::uint32_t(indexLength));
    out.WriteInt(std::int32_t(pack.fonts.size()));
    for (std::size_t f = 0; f < pack.fonts.size(); ++f) {
        out.WriteInt(std::int32_t(pack.fonts[f].sizes.size()));
        for (std::size_t s = 0; s < pack.fonts[f].sizes.size(); ++s) {
            const Size& size = pack.fonts[f].sizes[s];
            const std::vector<Slot>& table = tables[f][s];
            out.WriteInt(size.sizeKey).WriteInt(0);
            // An explicit glyphCount changes only this number; the slots that follow and the index
            // length still come from the table.
            out.WriteInt(size.glyphCount >= 0 ? size.glyphCount : std::int32_t(table.size()));
            // A slot without a stream gets offset 0, not the position of the first stream.
            for (const Slot& slot : table)
                out.WriteU16(slot.width).WriteInt(slot.length > 0 ? first + slot.offset : 0).WriteInt(slot.length);
        }
    }
    std::vector<unsigned char> bytes = std::move(out.GetBuffer());
    bytes.insert(bytes.end(), streams.begin(), streams.end());
    return bytes;
}

std::vector<int> FixedWidthCodes()
{
    // The order is space, digits, then the letters in pairs (A, a, B, b), then the two-byte codes.
    std::vector<int> codes{' '};
    for (int c = '0'; c <= '9'; ++c)
        codes.push_back(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        codes.push_back(c), codes.push_back(c - 'A' + 'a');
    for (int c : {0x8140, 0x815C, 0x8260, 0x82A0})
        codes.push_back(c);
    return codes;
}

// Halves round up: at size 15 a one-byte character is 8 wide and a two-byte one 15.
int FixedWidthAdvance(int code, int size) { return code > 0xFF ? size : (size + 1) / 2; }

// Integer halves decide the edges. At size 16 the letter A is 8 wide and has ink at x 0 to 3 and y
// 8 to 15; at size 15 the ink starts at y 7.
bool FixedWidthInk(int code, int size, int x, int y)
{
    if (code == ' ' || code == 0x8140)
        return false;
    return x >= 0 && x < FixedWidthAdvance(code, size) / 2 && y >= size / 2 && y < size;
}

Font MakeFixedWidthFont(const std::vector<int>& sizes)
{
    const int scale = chipmunk::kFontPackScale;
    Font font;
    for (int size : sizes) {
        Size packed;
        packed.sizeKey = scale * size;
        for (int code : FixedWidthCodes()) {
            Glyph glyph;
            glyph.code = code;
            glyph.width = scale * FixedWidthAdvance(code, size);
            glyph.ink.resize(std::size_t(glyph.width) * std::size_t(packed.sizeKey));
            // Dividing by the scale makes each nominal pixel a scale x scale block, so the ink
            // edges fall on whole nominal pixels.
            for (int y = 0; y < packed.sizeKey; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.ink[std::size_t(y) * std::size_t(glyph.width) + std::size_t(x)] =
                        FixedWidthInk(code, size, x / scale, y / scale);
            packed.glyphs.push_back(std::move(glyph));
        }
        font.sizes.push_back(std::move(packed));
    }
    return font;
}

} // namespace fnapack
