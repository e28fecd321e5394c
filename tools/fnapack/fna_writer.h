#pragma once
#include <cstdint>
#include <vector>

// Writes font packs: a 16-byte header, the index of fonts, sizes and glyph
// slots in Shift-JIS order, then each glyph's bitmap as a zlib stream.
namespace fnapack {

struct Glyph {
    int code = 0;  // one byte, or first byte x 256 + second byte
    int width = 0; // supersampled pixels
    // width x rows ink flags (non-zero = ink), top row first; rows = the size key.
    std::vector<unsigned char> ink;
};

struct Size {
    std::int32_t sizeKey = 0; // 4 x the nominal size
    // The glyph count written into the index; -1 writes the number of slots
    // written (the highest used slot + 1). Slots are written either way.
    std::int32_t glyphCount = -1;
    std::vector<Glyph> glyphs;
};

struct Font {
    std::vector<Size> sizes;
};

struct Pack {
    std::vector<Font> fonts;
    std::int32_t version = 0;
    char tag[4] = {'F', 'N', 'A', '\0'};
};

// Stored bitmap of top-down ink flags: rows bottom first, 1 bit per pixel
// with bit 7 leftmost, each row padded to a multiple of 4 bytes.
std::vector<unsigned char> PackGlyphBitmap(int width, int rows, const std::vector<unsigned char>& inkTopDown);

// The pack's bytes. A code without a slot is left out; unused slots are 0.
std::vector<unsigned char> WriteFontPack(const Pack& pack);

// A fixed-width font for exact layout tests, the same on every machine. A
// one-byte character is (size + 1) / 2 pixels wide and a two-byte one size
// pixels, as the sprite engine's system cells; every glyph but the spaces has
// ink exactly in the lower-left quarter of its cell (FixedWidthInk).
// Characters: ASCII letters, digits and space; the full-width space
// (0x8140), dash (0x815C), letter A (0x8260) and hiragana a (0x82A0).
std::vector<int> FixedWidthCodes();
int FixedWidthAdvance(int code, int size);
// Whether the glyph of the code has ink at nominal pixel (x, y), top row 0.
bool FixedWidthInk(int code, int size, int x, int y);
Font MakeFixedWidthFont(const std::vector<int>& sizes);

} // namespace fnapack
