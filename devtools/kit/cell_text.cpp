/*
 * Draws Shift_JIS text in fixed-width cells onto 24- and 32-bit DIB surfaces, with rectangle fill,
 * copy and pixel read helpers beside it. CCellText::Create must succeed before anything shows; it
 * picks up a glyph cache shared by all objects with the same font settings. Draw walks the
 * characters and DrawChar blends each one's cached coverage into the target. Strings end at the
 * first NUL or at the end of the view. Surfaces of other depths, or without pixels, are left
 * untouched.
 */
#include "devtools/kit/cell_text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/win32only/font.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace devkit {

namespace {

// Text without a NUL comes back whole; the result still points into the caller's buffer.
std::string_view UpToNul(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Answers 3 or 4, or 0 for a surface the routines here must not touch; callers test for 0 before
// writing.
int BytesPerPixel(win32only::CDIBSurface& target)
{
    const int bits = target.GetBitsPerPixel();
    return target.HasPixel() && (bits == 24 || bits == 32) ? bits / 8 : 0;
}

} // namespace

// Right and bottom are exclusive. Clipping can leave left past right, in which case nothing is
// drawn.
void FillRect(win32only::CDIBSurface& target, int left, int top, int right, int bottom, std::uint32_t rgb)
{
    const int bpp = BytesPerPixel(target);
    if (!bpp)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target.GetWidth());
    bottom = std::min(bottom, target.GetHeight());
    for (int y = top; y < bottom; ++y) {
        // The address is asked for on each row, so nothing here depends on how rows are laid out
        // in memory.
        unsigned char* p = target.GetPixelAddress(left, y);
        for (int x = left; x < right; ++x, p += bpp) {
            p[0] = std::uint8_t(rgb);
            p[1] = std::uint8_t(rgb >> 8);
            p[2] = std::uint8_t(rgb >> 16);
        }
    }
}

void Blit(win32only::CDIBSurface& source, win32only::CDIBSurface& target, int x, int y)
{
    const int from = BytesPerPixel(source), to = BytesPerPixel(target);
    if (!from || !to)
        return;
    // A negative offset skips source pixels: with y = -3 copying starts at source row 3, which
    // lands on target row 0.
    for (int row = std::max(0, -y); row < source.GetHeight() && y + row < target.GetHeight(); ++row)
        for (int column = std::max(0, -x); column < source.GetWidth() && x + column < target.GetWidth(); ++column) {
            const unsigned char* s = source.GetPixelAddress(column, row);
            unsigned char* d = target.GetPixelAddress(x + column, y + row);
            // Three bytes are copied whatever the depths, so 24- and 32-bit surfaces mix; a fourth
            // target byte keeps its value.
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
}

// Answers 0xRRGGBB; 0 stands for black as well as for no readable pixel.
std::uint32_t PixelAt(win32only::CDIBSurface& target, int x, int y)
{
    if (!BytesPerPixel(target))
        return 0;
    const unsigned char* p = target.GetPixelAddress(x, y);
    return p ? (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0] : 0;
}

// Rasterising a character is most of what drawing text costs, and the
// windows draw the same few characters at every refresh: each is rasterised
// once per font and size and its coverage kept for as long as the program runs.
class CCellText::CGlyphCells {
public:
    // Null when no face serves the font.
    static std::shared_ptr<CGlyphCells> For(const std::string& faceName, int size, int weight)
    {
        static std::mutex mutex;
        static std::map<std::tuple<std::string, int, int>, std::shared_ptr<CGlyphCells>> all;
        const std::lock_guard lock(mutex);
        // A reference into the map: on failure the slot stays null, so the next call tries again.
        std::shared_ptr<CGlyphCells>& cells = all[{faceName, size, weight}];
        if (!cells) {
            auto made = std::make_shared<CGlyphCells>();
            made->font_.size = size;
            made->font_.faceName = faceName;
            made->font_.weight = weight;
            if (!made->font_.Create() || !made->cell_.Create(size, size, 8))
                return nullptr;
            cells = std::move(made);
        }
        return cells;
    }

    // The character's coverage: height rows of `width` bytes.
    const std::uint8_t* Coverage(std::string_view character, int width)
    {
        // The 0x10000 bit keeps two-byte characters apart from single ones: 0x41 gives 0x4100,
        // while 0x82 0xA0 gives 0x182A0.
        const std::uint32_t code = std::uint8_t(character[0]) << 8 |
            (character.size() >= 2 ? std::uint8_t(character[1]) : 0) | (character.size() >= 2 ? 0x10000u : 0u);
        const std::lock_guard lock(mutex_);
        auto [at, added] = coverage_.try_emplace(code);
        if (added) {
            const int height = font_.size;
            // The scratch cell still holds the previous character, which would otherwise show
            // through.
            for (int row = 0; row < height; ++row)
                std::memset(cell_.GetPixelAddress(0, row), 0, std::size_t(height));
            font_.TextOut(cell_, 0, 0, character.substr(0, 2));
            at->second.resize(std::size_t(height) * std::size_t(width));
            for (int row = 0; row < height; ++row)
                std::memcpy(&at->second[std::size_t(row) * std::size_t(width)], cell_.GetPixelAddress(0, row),
                            std::size_t(width));
        }
        // Still valid after the lock is released: entries are never erased or refilled, and
        // unordered_map does not move its elements when it grows.
        return at->second.data();
    }

private:
    // Guards both the scratch cell and the map, since one cell serves every character.
    std::mutex mutex_;
    win32only::CFont font_;
    win32only::CDIBSurface cell_; // 8-bit, the character being rasterised
    std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> coverage_;
};

bool CCellText::Create(int height, int weight)
{
    // At least 2, so that a half-width cell is at least one pixel wide.
    height_ = std::max(height, 2);
    cells_ = CGlyphCells::For(platform::text::Sjis("ＭＳ ゴシック"), height_, weight);
    return cells_ != nullptr;
}

// Answers the advance even when nothing is drawn, so the following characters keep their places.
int CCellText::DrawChar(win32only::CDIBSurface& target, int x, int y, std::string_view character,
                        std::uint32_t rgb) const
{
    const int width = character.size() >= 2 ? height_ : height_ / 2;
    const int bpp = BytesPerPixel(target);
    if (!bpp || !cells_ || character.empty())
        return width;
    // Characters wholly outside are dropped before they cost a rasterisation; partly visible ones
    // are clipped by the null check per pixel.
    if (x >= target.GetWidth() || y >= target.GetHeight() || x + width <= 0 || y + height_ <= 0)
        return width;
    const std::uint8_t* cell = cells_->Coverage(character, width);
    const int red = int((rgb >> 16) & 0xFF), green = int((rgb >> 8) & 0xFF), blue = int(rgb & 0xFF);
    for (int row = 0; row < height_; ++row) {
        const std::uint8_t* coverage = cell + std::size_t(row) * std::size_t(width);
        for (int column = 0; column < width; ++column) {
            const int c = coverage[column];
            if (c == 0)
                continue;
            unsigned char* p = target.GetPixelAddress(x + column, y + row);
            if (!p)
                continue;
            // Moves each channel towards the colour by c/255: from 200 towards 0 with c = 128 the
            // step is -100, leaving 100; c = 255 gives the colour itself.
            p[0] = std::uint8_t(p[0] + (blue - p[0]) * c / 255);
            p[1] = std::uint8_t(p[1] + (green - p[1]) * c / 255);
            p[2] = std::uint8_t(p[2] + (red - p[2]) * c / 255);
        }
    }
    return width;
}

int CCellText::Draw(win32only::CDIBSurface& target, int x, int y, std::string_view text, std::uint32_t rgb) const
{
    int advanced = 0;
    for (platform::text::CSjisCursor c(UpToNul(text)); !c.AtEnd(); c.Next())
        advanced += DrawChar(target, x + advanced, y, c.Char(), rgb);
    return advanced;
}

// Counts bytes, not characters: a two-byte character takes two half cells, so at height 12 it
// measures 12 pixels.
int CCellText::Width(std::string_view text) const { return int(UpToNul(text).size()) * (height_ / 2); }

int TextDisplayWidth(std::string_view text)
{
    int columns = 0;
    for (platform::text::CSjisCursor c(UpToNul(text)); !c.AtEnd(); c.Next()) {
        if (c.IsDoubleByte())
            columns += 2;
        else if (c.Byte() == '\t')
            columns = (columns / 4 + 1) * 4;
        else
            ++columns;
    }
    return columns;
}

} // namespace devkit
