/*
 * Turns text and dashes into 32-bit pictures whose alpha carries the shape, and keeps finished
 * text pictures in a cache bounded by their pixel bytes. A picture starts as an 8-bit mask four
 * times its size each way, inked by a system font, a pack glyph or a plain bar. The mask is
 * dilated into the bold and edge buffers where those widths call for it, and the composition then
 * puts colour and reduced alpha together. Mask and buffers are scratch shared by successive
 * pictures, so each one runs in full: make the mask, ink it, dilate, compose. The surface factory
 * and the graph must be set beforehand.
 */
#include "render/sprites/text_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "base/interfaces/i_graph.h"
#include "platform/text/sjis.h"

namespace chipmunk {

namespace {

// A margin for a width: 0 for 0 or below (and NaN), at most the limit, else the width rounded up.
int Margin(float width, int limit)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(width > 0.0f))
        return 0;
    // Tested before the conversion, since a float too large for an int must not reach the cast.
    // With limit 16, a width of 2.3 gives 3 and a width of 40 gives 16.
    if (width >= float(limit))
        return limit;
    return int(std::ceil(width));
}

// A bold or edge buffer's alpha, already at the picture's size.
void CopyAlpha(const CMaskView& source, ISurface* target, int width, int height)
{
    if (!source.bits)
        return;
    width = std::min(width, source.width);
    height = std::min(height, source.height);
    for (int row = 0; row < height; ++row) {
        const unsigned char* s = source.bits + std::ptrdiff_t(row) * source.pitch;
        unsigned char* d = target->GetPixelAddress(0, row);
        // Only the fourth byte of each pixel is written, so the colour already in the target
        // stays.
        for (int column = 0; column < width; ++column, d += 4)
            d[3] = s[column];
    }
}

// Each destination pixel's alpha = the sum of its 4 x 4 source block shifted right by 4.
void ReduceAlpha(const CMaskView& source, ISurface* target, int x, int y, int width, int height)
{
    if (!source.bits)
        return;
    // Whole blocks only: source columns or rows left over after dividing by 4 are not read.
    width = std::min(width, source.width / 4);
    height = std::min(height, source.height / 4);
    for (int row = 0; row < height; ++row) {
        const unsigned char* s = source.bits + std::ptrdiff_t(row) * 4 * source.pitch;
        unsigned char* d = target->GetPixelAddress(x, y + row);
        for (int column = 0; column < width; ++column, s += 4, d += 4) {
            int sum = 0;
            for (int k = 0; k < 4; ++k) {
                const unsigned char* line = s + std::ptrdiff_t(k) * source.pitch;
                sum += line[0] + line[1] + line[2] + line[3];
            }
            // A fully inked block sums to 16 x 255 = 4080, and 4080 >> 4 = 255, so the result fits
            // a byte. Half a block, 8 pixels, gives 2040 >> 4 = 127.
            d[3] = static_cast<unsigned char>(sum >> 4);
        }
    }
}

bool IsLeadByte(std::string_view text)
{
    return !text.empty() && platform::text::IsSjisLeadByte(static_cast<unsigned char>(text[0]));
}

// The system face's cell: the size square for a two-byte character, half as wide otherwise.
void SystemCell(std::string_view text, int size, int& width, int& height)
{
    if (text.empty()) {
        width = height = 0;
        return;
    }
    // The half width rounds up: size 15 gives a cell 8 wide.
    width = IsLeadByte(text) ? size : (size + 1) / 2;
    height = size;
}

// NaN is neither less than nor greater than any number, which would break the ordering of the
// cache keys.
float CanonicalWidth(float width) { return std::isnan(width) ? 0.0f : width; }

} // namespace

// CTextPictureMaker

CTextPictureMaker::~CTextPictureMaker() { CTextPictureMaker::Reset(); }

// Shares ownership of the factory; null drops the one held. Compose returns null while the factory
// or the graph is unset.
void CTextPictureMaker::SetSurfaceFactory(ISurfaceFactory* factory)
{
    factory_ = RefPtr<ISurfaceFactory>::Share(factory);
}

void CTextPictureMaker::SetGraph(IGraph* graph) { graph_ = RefPtr<IGraph>::Share(graph); }

void CTextPictureMaker::Reset()
{
    boldBuf_.Free();
    edgeBuf_.Free();
    mask_.Destroy();
    maskWidth_ = maskHeight_ = 0;
    SetSurfaceFactory(nullptr);
    SetGraph(nullptr);
}

// Leaves a cleared mask of 4 x the cell each way. An empty cell succeeds with a mask size of 0,
// for which Mask() gives an empty view, and a failed allocation leaves the size 0 too.
bool CTextPictureMaker::MakeMask(int cellWidth, int cellHeight)
{
    maskWidth_ = maskHeight_ = 0;
    if (cellWidth <= 0 || cellHeight <= 0)
        return true;
    const int width = kScale * cellWidth;
    const int height = kScale * cellHeight;
    // The surface only grows, each side on its own, so it can be larger than the mask in use.
    // Readers must go by maskWidth_ and maskHeight_, not by the surface's size.
    if (!mask_.HasPixel() || mask_.GetWidth() < width || mask_.GetHeight() < height) {
        if (!mask_.Create(std::max(width, mask_.GetWidth()), std::max(height, mask_.GetHeight()), 8))
            return false;
    }
    // Cleared row by row over the used part, because the surface's rows may be longer than this
    // mask's.
    for (int y = 0; y < height; ++y)
        std::memset(mask_.GetPixelAddress(0, y), 0, std::size_t(width));
    maskWidth_ = width;
    maskHeight_ = height;
    return true;
}

CMaskView CTextPictureMaker::Mask()
{
    if (maskWidth_ <= 0 || maskHeight_ <= 0)
        return {};
    return {mask_.GetPixelAddress(0, 0), maskWidth_, maskHeight_, mask_.GetPitch()};
}

// Builds the picture from the mask and whichever buffers the margins call for, so those must
// already be dilated with the same cell and margins. The caller receives the one reference to the
// result, or null when a surface can't be made.
ISurface* CTextPictureMaker::Compose(const CTextSpriteProperty& property, int cellWidth, int cellHeight, int bold,
                                     int edge)
{
    if (!factory_ || !graph_)
        return nullptr;
    const int margin = std::max(bold, edge);
    const int width = cellWidth + 2 * margin;
    const int height = cellHeight + 2 * margin;
    auto held = RefPtr<ISurface>::Adopt(factory_->CreateSurfaceWithAlpha(width, height, 32));
    if (!held)
        return nullptr;
    ISurface* result = held.Get();
    const std::uint8_t* t = property.textColor;
    const std::uint8_t* e = property.edgeColor;
    // The bold covers an edge no wider than itself, so one colour is enough. Without a bold the
    // margin is 0 here, and the reduced mask fills the picture exactly.
    if (edge < 1 || bold >= edge) {
        graph_->FillPixel(result, 0, 0, width, height, t[0], t[1], t[2], 0);
        if (bold >= 1)
            CopyAlpha(boldBuf_.View(), result, width, height);
        else
            ReduceAlpha(Mask(), result, 0, 0, width, height);
        return held.Release();
    }
    // An edge wider than the bold: the edge colour under the text colour's shape.
    graph_->FillPixel(result, 0, 0, width, height, e[0], e[1], e[2], 0);
    const int innerWidth = bold >= 1 ? cellWidth + 2 * bold : cellWidth;
    const int innerHeight = bold >= 1 ? cellHeight + 2 * bold : cellHeight;
    if (innerWidth > 0 && innerHeight > 0) {
        auto inner = RefPtr<ISurface>::Adopt(factory_->CreateSurfaceWithAlpha(innerWidth, innerHeight, 32));
        if (!inner)
            return nullptr;
        if (bold >= 1)
            CopyAlpha(boldBuf_.View(), inner.Get(), innerWidth, innerHeight);
        else
            ReduceAlpha(Mask(), inner.Get(), 0, 0, innerWidth, innerHeight);
        // The inner picture is centred: a cell 16 wide with bold 2 and edge 5 makes a picture 26
        // wide and an inner one 20 wide, placed at 5 - 2 = 3, which leaves 3 on the right.
        graph_->PaintColorByAlpha(result, edge - bold, edge - bold, inner.Get(), 0, 0, innerWidth, innerHeight, t[0],
                                  t[1], t[2]);
    }
    // Comes after the painting, so the final alpha is the edge buffer's whatever the painting left
    // there.
    CopyAlpha(edgeBuf_.View(), result, width, height);
    return held.Release();
}

// CTextSpriteCreater

void CTextSpriteCreater::Reset()
{
    font_.Delete();
    hasFont_ = false;
    fontType_ = fontHeight_ = 0;
    glyph_.clear();
    CTextPictureMaker::Reset();
}

// Keeps one font and rebuilds it when type or height changes. Type 1 picks the first face, any
// other type the second.
bool CTextSpriteCreater::EnsureFont(int fontType, int height)
{
    if (hasFont_ && fontType_ == fontType && fontHeight_ == height)
        return true;
    // Cleared before the attempt, so after a failure the next call tries again instead of using a
    // half-made font.
    hasFont_ = false;
    font_.faceName = platform::text::Sjis(fontType == 1 ? "ＭＳ 明朝" : "ＭＳ ゴシック");
    font_.size = height;
    font_.weight = 0;
    if (!font_.Create())
        return false;
    hasFont_ = true;
    fontType_ = fontType;
    fontHeight_ = height;
    return true;
}

void CTextSpriteCreater::OpenPackIfClosed()
{
    // The pack is opened at first need, and tried again on later calls as long as it stays closed.
    if (!pack_.IsOpen() && !packPath_.empty())
        pack_.Open(packPath_);
}

// Types below 512 draw with a system face, the others from the pack. The picture is the cell plus
// the larger margin on each side, and null means nothing was made.
ISurface* CTextSpriteCreater::Create(std::string_view text, const CTextSpriteProperty& property)
{
    const int size = property.size;
    if (size < 1 || size > kMaxTextSize)
        return nullptr;
    int width = 0;
    int height = 0;
    if (property.fontType < 512) {
        SystemCell(text, size, width, height);
        if (!MakeMask(width, height) || !EnsureFont(property.fontType, kScale * size))
            return nullptr;
        // Empty text has a cell of 0 x 0, so there is no mask to draw on.
        if (maskWidth_ > 0 && !font_.TextOut(mask_, 0, 0, text))
            return nullptr;
    } else if (PackCell(text, property, width, height)) {
        if (!MakeMask(width, height))
            return nullptr;
        // A glyph whose bitmap does not read stays a blank cell of its width, as it measures.
        const int code = GetFontPackCharacterCode(text);
        int glyphWidth = 0;
        if (maskWidth_ > 0 && pack_.ReadGlyph(property.fontType - 256, kScale * size, code, glyphWidth, glyph_)) {
            // Stored rows run bottom first; bit 7 of a byte is the leftmost pixel.
            const std::size_t rowBytes = std::size_t(GetFontPackRowBytes(glyphWidth));
            for (int r = 0; r < maskHeight_; ++r) {
                const unsigned char* source = glyph_.data() + std::size_t(r) * rowBytes;
                // Stored row 0 goes to the mask's last row, which turns the glyph upright.
                unsigned char* target = MaskRow(maskHeight_ - 1 - r);
                // Pixel 10 is read from byte 1, shifted right by 7 - 2 = 5. A glyph 50 wide has a
                // mask row of 52, and the last two columns keep the zeros from MakeMask.
                for (int x = 0; x < glyphWidth; ++x)
                    target[x] = (source[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            }
        }
    } else {
        // No glyph: a blank cell of the system face's size.
        SystemCell(text, size, width, height);
        // Empty text ends here, as its system cell is 0 x 0.
        if (width <= 0 || height <= 0 || !MakeMask(width, height))
            return nullptr;
    }

    const int bold = Margin(property.boldWidth, size);
    const int edge = Margin(property.edgeWidth, size);
    if (bold >= 1) {
        if (!boldBuf_.Prepare(width, height, bold))
            return nullptr;
        // The margin is the width rounded up, but the brush keeps the fraction: 2.3 dilates by 2.3
        // inside a margin of 3. The minimum matters once the margin was cut to the size, so that
        // the brush still fits it.
        boldBuf_.Dilate(Mask(), std::min(property.boldWidth, float(bold)));
    }
    // The composition reads the edge buffer only when the edge is the wider.
    if (edge > bold) {
        if (!edgeBuf_.Prepare(width, height, edge))
            return nullptr;
        edgeBuf_.Dilate(Mask(), std::min(property.edgeWidth, float(edge)));
    }
    return Compose(property, width, height, bold, edge);
}

bool CTextSpriteCreater::MeasureText(const CTextSpriteProperty& property, std::string_view text, int& width)
{
    width = 0;
    const int size = property.size;
    // Measuring allocates nothing, so size 0 measures (an empty cell); the
    // upper bound keeps the cell and pack size arithmetic in range.
    if (size < 0 || size > kMaxTextSize)
        return false;
    // The same margins as Create uses, so the measured width matches the drawn one. At size 0 the
    // limit makes both margins 0.
    const int extra = 2 * std::max(Margin(property.boldWidth, size), Margin(property.edgeWidth, size));
    int cellWidth = 0;
    int cellHeight = 0;
    // Filled in first as the fallback: PackCell changes the cell only when it finds the glyph.
    SystemCell(text, size, cellWidth, cellHeight);
    // A pack font without the glyph measures the system cell, as it draws.
    const bool found = property.fontType < 512 || PackCell(text, property, cellWidth, cellHeight);
    // Set even when the glyph is missing and the result is false.
    width = cellWidth + extra;
    return found;
}

bool CTextSpriteCreater::PackCell(std::string_view text, const CTextSpriteProperty& property, int& width, int& height)
{
    OpenPackIfClosed();
    int glyphWidth = 0;
    const int code = GetFontPackCharacterCode(text);
    if (code == 0 || !pack_.GetGlyphWidth(property.fontType - 256, kScale * property.size, code, glyphWidth))
        return false;
    // Pack glyphs are stored at the supersampled size, so the width is divided by 4 and rounded
    // up: 50 gives 53 / 4 = 13.
    width = (glyphWidth + kScale - 1) / kScale;
    height = property.size;
    return true;
}

// CDashTextSpriteCreater

ISurface* CDashTextSpriteCreater::Create(const CTextSpriteProperty& property, int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxDashSide || height > kMaxDashSide)
        return nullptr;
    // Widths without the size limit; a width reaching half the picture leaves no inner size.
    const int bold = Margin(property.boldWidth, kMaxDashSide);
    const int edge = Margin(property.edgeWidth, kMaxDashSide);
    const int margin = std::max(bold, edge);
    const int innerWidth = width - 2 * margin;
    const int innerHeight = height - 2 * margin;
    if (innerWidth <= 0 || innerHeight <= 0 || !MakeMask(innerWidth, innerHeight))
        return nullptr;
    if (maskWidth_ > 0) {
        // For an inner height of 24 the mask has 96 rows: the bar is 8 thick, starts at row (96 -
        // 8) / 2 = 44 and is inset 6 columns at each end.
        const int thickness = std::max(1, maskHeight_ / 12);
        const int firstRow = (maskHeight_ - thickness) / 2;
        const int firstColumn = maskHeight_ / 16;
        const int count = maskWidth_ - 2 * firstColumn;
        // A narrow, tall dash can make the count negative, and converted to std::size_t that would
        // be a huge length. Such a dash stays blank.
        for (int r = firstRow; count > 0 && r < firstRow + thickness; ++r)
            std::memset(MaskRow(r) + firstColumn, 255, std::size_t(count));
    }
    // A buffer is made only when the composition reads it: the bold's when
    // its margin is used, the edge's when the edge is the wider.
    if ((bold >= 1 && !boldBuf_.Prepare(innerWidth, innerHeight, bold)) ||
        (edge > bold && !edgeBuf_.Prepare(innerWidth, innerHeight, edge)))
        return nullptr;
    // No minimum is needed as for text: a width cut to the limit leaves no inner size and has
    // already returned, so the margin here is the full width rounded up.
    if (bold >= 1)
        boldBuf_.Dilate(Mask(), property.boldWidth);
    if (edge > bold)
        edgeBuf_.Dilate(Mask(), property.edgeWidth);
    return Compose(property, innerWidth, innerHeight, bold, edge);
}

// CTextSpriteManager

bool CTextSpriteCacheProperty::operator<(const CTextSpriteCacheProperty& other) const
{
    const CTextSpriteProperty& a = property;
    const CTextSpriteProperty& b = other.property;
    // NaN widths render as 0 and compare as 0, so the order stays strict.
    const auto key = [](const CTextSpriteProperty& p, const std::string& text) {
        return std::make_tuple(p.fontType, p.size, p.textColor[0], p.textColor[1], p.textColor[2], p.textColor[3],
                               CanonicalWidth(p.boldWidth), CanonicalWidth(p.edgeWidth), p.edgeColor[0], p.edgeColor[1],
                               p.edgeColor[2], p.edgeColor[3], std::string_view(text));
    };
    return key(a, text) < key(b, other.text);
}

CTextSpriteManager::~CTextSpriteManager() { ClearCache(); }

void CTextSpriteManager::ClearCache()
{
    // Only the cache's references are dropped; those handed to callers are theirs to release.
    for (auto& [key, entry] : cache_)
        entry.surface.Reset(); // in key order
    cache_.clear();
    total_ = 0;
}

void CTextSpriteManager::Trim()
{
    std::vector<decltype(cache_)::iterator> entries;
    entries.reserve(cache_.size());
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        entries.push_back(it);
    // Newest first, so the least recently used entry is taken off the back without moving the
    // others.
    std::sort(entries.begin(), entries.end(), [](auto a, auto b) { return a->second.stamp > b->second.stamp; });
    while (total_ >= kTrimTarget && !entries.empty()) {
        auto oldest = entries.back();
        entries.pop_back();
        ISurface* surface = oldest->second.surface.Get();
        // Read before the erase, which may free the surface. The sum must match the one added in
        // GetTextSurface, or the total drifts: a 26 x 26 picture counts 2704 bytes both times.
        total_ -= std::int64_t(surface->GetHeight()) * surface->GetWidth() * 4;
        cache_.erase(oldest);
    }
}

ISurface* CTextSpriteManager::GetTextSurface(std::string_view text, const CTextSpriteProperty& property)
{
    // Trimming comes before the lookup and the insertion, so the picture being returned can't be
    // dropped by its own call. The total may therefore stand above the budget until the next call.
    if (total_ >= kBudget)
        Trim();
    CTextSpriteCacheProperty key{property, std::string(text)};
    if (auto found = cache_.find(key); found != cache_.end()) {
        // A hit makes the entry the newest, which puts it last in line for trimming.
        found->second.stamp = ++counter_;
        found->second.surface->AddRef(); // the caller's
        return found->second.surface.Get();
    }
    ISurface* surface = creater_.Create(text, property);
    // Failures are not cached, so the same text is tried afresh next time.
    if (!surface)
        return nullptr;
    // The reference from Create goes to the caller, and Share takes a second one for the cache.
    cache_.emplace(std::move(key), CTextSpriteCache{RefPtr<ISurface>::Share(surface), ++counter_});
    total_ += std::int64_t(surface->GetHeight()) * surface->GetWidth() * 4;
    return surface;
}

} // namespace chipmunk
