#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/filesystem/file.h"
#include "base/interfaces/zlib.h"

class IDecompressor;

namespace chipmunk {

// Glyphs of a font pack are stored at this many times their nominal size in each direction.
inline constexpr int kFontPackScale = 4;
// The highest number of glyph slots one size can use.
inline constexpr int kFontPackSlots = 158 + 47 * 188;

// The character code of a one-character Shift-JIS text: its byte, or
// first byte x 256 + second byte; 0 (no glyph) for any other length.
int GetFontPackCharacterCode(std::string_view text);
// The glyph slot of a character code in Shift-JIS order, or -1 when the code has none.
int GetFontPackGlyphSlot(int code);
// Bytes of one stored glyph row: (width + 7) / 8 rounded up to a multiple of 4.
inline std::int64_t GetFontPackRowBytes(int width) { return ((std::int64_t(width) + 7) / 8 + 3) / 4 * 4; }
// The font pack path the sprite engine uses: the base folder (ending in a
// backslash), the code name without its extension, then "Font.fnl".
std::string MakeFontPackPath(const std::string& baseFolder, const std::string& codeName);

// One glyph slot: its width in supersampled pixels and where its packed bitmap lies.
struct CExternalCompressedFont {
    std::int32_t width = 0;
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

// The glyphs of one font in one size.
struct CExternalFontBySize {
    std::int32_t sizeKey = 0; // supersampled pixels: 4 x the nominal size
    std::vector<CExternalCompressedFont> glyphs;

    // Null when the code has no slot or the slot lies past the stored glyphs.
    const CExternalCompressedFont* GetGlyph(int code) const;
};

struct CExternalFont {
    std::vector<CExternalFontBySize> sizes;
};

// The game's font pack: pre-rendered 1-bit glyphs per font and size.
class CExternalFontPack {
public:
    CExternalFontPack();
    ~CExternalFontPack();
    CExternalFontPack(const CExternalFontPack&) = delete;
    CExternalFontPack& operator=(const CExternalFontPack&) = delete;

    // Empties the table and closes what was open, then reads the header and
    // index. A file that cannot be opened stays closed; a bad header or index
    // leaves the file open with an empty table, so it is not read again.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }

    // False when the font, the size or the glyph is missing: a slot is a
    // glyph only when its bitmap's bytes lie inside the file.
    bool GetGlyphWidth(int font, int sizeKey, int code, int& width) const;
    // The glyph's width and its bitmap as stored: sizeKey rows of
    // GetFontPackRowBytes(width) bytes, bottom row first, bit 7 leftmost.
    // False when the glyph is missing or its bytes do not inflate to exactly the bitmap.
    bool ReadGlyph(int font, int sizeKey, int code, int& width, std::vector<unsigned char>& bitmap);

    std::size_t GetFontCount() const { return fonts_.size(); }

private:
    // The slot of a glyph whose bitmap's bytes lie inside the file, or null.
    const CExternalCompressedFont* Find(int font, int sizeKey, int code) const;
    bool ReadIndex();

    filesystem::CFile file_;
    std::vector<CExternalFont> fonts_;
    RefPtr<IDecompressor> decompressor_;
};

} // namespace chipmunk
