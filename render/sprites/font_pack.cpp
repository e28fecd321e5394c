/*
 * Looks up and unpacks glyph bitmaps from a font pack file. Open reads the header and the whole
 * index into memory, while the bitmaps stay on disk until ReadGlyph asks for one, so the file
 * remains open between calls. A character's bytes become a code, the code a slot, and the slot
 * indexes the glyph table of one font and size. Width and bitmap requests both go through Find.
 */
#include "render/sprites/font_pack.h"

#include <cstring>

#include "base/bytes/byte_reader.h"
#include "base/common/path.h"
#include "base/interfaces/zlib.h"
#include "base/zlib/inflate.h"
#include "base/zlib/zlib_object.h"

namespace chipmunk {

namespace {
constexpr int kHeaderSize = 16;
constexpr std::int32_t kSlotBytes = 10;
// A glyph bitmap never needs more; larger declared bitmaps are refused before allocation.
constexpr std::uint64_t kMaxGlyphBytes = 64u << 20;

// A negative count is refused here, since callers use it as a loop bound or cast it to an unsigned
// size.
bool ReadCount(bytes::CByteReader& reader, std::int32_t& count) { return reader.ReadInt(count) && count >= 0; }
} // namespace

// The casts keep bytes from 0x80 up from turning negative where char is signed. Bytes 0x82 0xA0
// give 130 * 256 + 160 = 33440. Empty or longer text gives 0, which has no glyph slot.
int GetFontPackCharacterCode(std::string_view text)
{
    if (text.size() == 1)
        return static_cast<unsigned char>(text[0]);
    if (text.size() == 2)
        return static_cast<unsigned char>(text[0]) * 256 + static_cast<unsigned char>(text[1]);
    return 0;
}

// Slots are packed without gaps: 0x20 to 0x7E take 0 to 94, 0xA1 to 0xDF take 95 to 157, and
// two-byte codes follow from 158 with 188 slots per lead byte. Code 0x82A0 is row 1, column 95, so
// slot 158 + 188 + 95 = 441. Any other code gives -1.
int GetFontPackGlyphSlot(int code)
{
    const int high = (code >> 8) & 0xFF;
    const int low = code & 0xFF;
    if (code < 0 || code > 0xFFFF)
        return -1;
    if (high == 0) {
        if (low >= 0x20 && low <= 0x7E)
            return low - 0x20;
        if (low >= 0xA1 && low <= 0xDF)
            return low - 0x42;
        return -1;
    }
    // Lead bytes jump from 0x9F to 0xE0, so the second range subtracts more: 0x9F is row 30 and
    // 0xE0 row 31.
    int row;
    if (high >= 0x81 && high <= 0x9F)
        row = high - 0x81;
    else if (high >= 0xE0 && high <= 0xEF)
        row = high - 0xC1;
    else
        return -1;
    // Trail byte 0x7F is not used; 0x7E is column 62 and 0x80 column 63.
    int column;
    if (low >= 0x40 && low <= 0x7E)
        column = low - 0x40;
    else if (low >= 0x80 && low <= 0xFC)
        column = low - 0x41;
    else
        return -1;
    return 158 + row * 188 + column;
}

std::string MakeFontPackPath(const std::string& baseFolder, const std::string& codeName)
{
    return baseFolder + common::RemoveExtension(codeName) + "Font.fnl";
}

// A table may be shorter than the slot range, so a valid code can still lie past its end and gives
// null.
const CExternalCompressedFont* CExternalFontBySize::GetGlyph(int code) const
{
    const int slot = GetFontPackGlyphSlot(code);
    if (slot < 0 || std::size_t(slot) >= glyphs.size())
        return nullptr;
    return &glyphs[std::size_t(slot)];
}

CExternalFontPack::CExternalFontPack() = default;

CExternalFontPack::~CExternalFontPack() { Close(); }

void CExternalFontPack::Close()
{
    fonts_.clear();
    file_.Close();
    decompressor_.Reset();
}

bool CExternalFontPack::Open(const std::string& path)
{
    // Closing first keeps nothing of an earlier pack, even when the new one fails to open.
    Close();
    if (!file_.OpenRead(path))
        return false;
    decompressor_.Reset(CreateZlibDecompressor());
    if (!decompressor_)
        return false;
    if (!ReadIndex()) {
        // A pack refused for its header or index gives no glyphs at all.
        fonts_.clear();
        return false;
    }
    return true;
}

// Reads the 16-byte header (tag, version, an ignored field, index length), then walks the index
// from memory: fonts, their sizes, and each size's slots. Fonts already added stay in fonts_ on
// failure, which Open clears. Bytes left after the last font are ignored.
bool CExternalFontPack::ReadIndex()
{
    unsigned char header[kHeaderSize];
    if (!file_.Read(header, kHeaderSize))
        return false;
    bytes::CByteReader head(header, sizeof header);
    std::string tag;
    std::int32_t version = 0;
    std::int32_t unused = 0;
    std::uint32_t indexLength = 0;
    if (!head.ReadBytesAsString(4, tag) || tag != std::string("FNA\0", 4) || !head.ReadInt(version) || version != 0 ||
        !head.ReadInt(unused) || !head.ReadU32(indexLength) || indexLength < 4)
        return false;
    // The index must lie inside the file before anything of its size is allocated.
    if (std::int64_t(indexLength) > std::int64_t(file_.GetSize()) - kHeaderSize)
        return false;
    std::vector<unsigned char> index(indexLength);
    if (!file_.Read(index.data(), std::int32_t(indexLength)))
        return false;

    bytes::CByteReader reader(index.data(), index.size());
    std::int32_t fontCount = 0;
    if (!ReadCount(reader, fontCount))
        return false;
    for (std::int32_t f = 0; f < fontCount; ++f) {
        CExternalFont font;
        std::int32_t sizeCount = 0;
        if (!ReadCount(reader, sizeCount))
            return false;
        for (std::int32_t s = 0; s < sizeCount; ++s) {
            CExternalFontBySize size;
            std::int32_t glyphCount = 0;
            if (!reader.ReadInt(size.sizeKey) || !reader.Skip(4) || !ReadCount(reader, glyphCount))
                return false;
            // Every slot must fit the bytes left, so the count bounds the allocation.
            if (std::uint64_t(glyphCount) * kSlotBytes > reader.GetRemaining())
                return false;
            // The check above was made in 64 bits: with 95 bytes left, 9 slots pass and 10 are
            // refused. The slot reads below therefore need no checks of their own.
            size.glyphs.resize(std::size_t(glyphCount));
            for (CExternalCompressedFont& glyph : size.glyphs) {
                std::uint16_t width = 0;
                reader.ReadU16(width);
                // Offset and length are stored as read; Find tests them against the file on each
                // lookup.
                reader.ReadInt(glyph.offset);
                reader.ReadInt(glyph.length);
                glyph.width = width;
            }
            font.sizes.push_back(std::move(size));
        }
        fonts_.push_back(std::move(font));
    }
    return true;
}

const CExternalCompressedFont* CExternalFontPack::Find(int font, int sizeKey, int code) const
{
    if (font < 0 || std::size_t(font) >= fonts_.size() || !file_.IsOpen())
        return nullptr;
    // The first entry with the wanted size decides: if it lacks the glyph, a later entry with the
    // same size is not tried.
    for (const CExternalFontBySize& size : fonts_[std::size_t(font)].sizes) {
        if (size.sizeKey != sizeKey)
            continue;
        // An unused slot holds anything: only one whose bitmap lies inside the
        // file is a glyph, for its width as for its bitmap, so that a character
        // the pack lacks measures as it is drawn.
        const CExternalCompressedFont* glyph = size.GetGlyph(code);
        // The end is summed in 64 bits so a large offset plus length cannot overflow. Offset 100
        // with length 50 needs a file of at least 150 bytes.
        const std::int64_t fileSize = file_.GetSize();
        if (!glyph || glyph->offset < 0 || glyph->offset >= fileSize || glyph->length < 1 ||
            std::int64_t(glyph->offset) + glyph->length > fileSize)
            return nullptr;
        return glyph;
    }
    return nullptr;
}

bool CExternalFontPack::GetGlyphWidth(int font, int sizeKey, int code, int& width) const
{
    const CExternalCompressedFont* glyph = Find(font, sizeKey, code);
    if (!glyph)
        return false;
    width = glyph->width;
    return true;
}

bool CExternalFontPack::ReadGlyph(int font, int sizeKey, int code, int& width, std::vector<unsigned char>& bitmap)
{
    const CExternalCompressedFont* glyph = Find(font, sizeKey, code);
    if (!glyph || sizeKey <= 0)
        return false;
    // The size key is also the bitmap's row count. A key of zero or less was refused above, as a
    // negative one would become a huge unsigned size here.
    const std::uint64_t size = std::uint64_t(sizeKey) * std::uint64_t(GetFontPackRowBytes(glyph->width));
    // Tested before the packed buffer is allocated, so a bad width or length costs neither memory
    // nor a read.
    if (!nutria::IsPlausibleInflatedSize(size, std::uint64_t(glyph->length), kMaxGlyphBytes))
        return false;
    std::vector<unsigned char> packed(std::size_t(glyph->length));
    if (!file_.Seek(glyph->offset) || !file_.Read(packed.data(), glyph->length))
        return false;
    if (!nutria::InflateExactly(packed.data(), packed.size(), std::size_t(size), kMaxGlyphBytes, bitmap,
                                decompressor_.Get()))
        return false;
    // The width is written only after the bitmap has unpacked, so a failed call leaves the
    // caller's value alone.
    width = glyph->width;
    return true;
}

} // namespace chipmunk
