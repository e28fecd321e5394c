#include "render/sprites/text_pictures.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "base/interfaces/i_graph.h"
#include "platform/text/sjis.h"

namespace chipmunk {

namespace {

// A margin for a width: 0 for 0 or below (and NaN), at most the limit, else the width rounded up.
int Margin(float width, int limit)
{
    if (!(width > 0.0f))
        return 0;
    if (width >= float(limit))
        return limit;
    return int(std::ceil(width));
}

// Each destination pixel's alpha = the sum of its 4 x 4 source block shifted right by 4.
void ReduceAlpha(const CMaskView& source, ISurface* target, int x, int y, int width, int height)
{
    if (!source.bits)
        return;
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
    width = IsLeadByte(text) ? size : (size + 1) / 2;
    height = size;
}

float CanonicalWidth(float width) { return std::isnan(width) ? 0.0f : width; }

} // namespace

// CSurface8bpp

bool CSurface8bpp::Alloc(int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    if (first_ && width <= width_ && height <= height_)
        return true;
    const int pitch = (width + 15) & ~15;
    storage_.assign(std::size_t(pitch) * std::size_t(height) + 8, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    first_ = storage_.data() + ((8 - address % 8) % 8);
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    return true;
}

void CSurface8bpp::Free()
{
    storage_.clear();
    storage_.shrink_to_fit();
    first_ = nullptr;
    width_ = height_ = pitch_ = 0;
}

// CTextBoldBuf

bool CTextBoldBuf::Prepare(int cellWidth, int cellHeight, int margin)
{
    const std::int64_t width = std::int64_t(kScale) * (std::int64_t(cellWidth) + 2 * std::int64_t(margin));
    const std::int64_t height = std::int64_t(kScale) * (std::int64_t(cellHeight) + 2 * std::int64_t(margin));
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    if (!buffer_.Alloc(int(width), int(height)))
        return false;
    for (int y = 0; y < int(height); ++y)
        std::memset(buffer_.GetPixelAddress(0, y), 0, std::size_t(width));
    width_ = int(width);
    height_ = int(height);
    margin_ = margin;
    return true;
}

void CTextBoldBuf::BuildBrush(int size, float radius)
{
    if (size == brushSize_ && radius == brushWidth_)
        return;
    // A brush pixel is inked when 4 x radius >= its distance from the
    // centre. The test only weakens as either offset grows, so each row inks
    // one run centred on the centre column, the row d above the centre the
    // same as the row d below, and no wider than a row nearer the centre.
    const int centre = (size - 1) / 2;
    const double reach = 4.0 * double(radius);
    brushHalf_.assign(std::size_t(centre) + 2, -1); // and -1 for any distance beyond
    int half = centre;
    for (int d = 0; d <= centre; ++d) {
        const double dd = double(d) * d;
        while (half >= 0 && !(reach >= std::sqrt(dd + double(half) * half)))
            --half;
        if (half < 0)
            break;
        brushHalf_[std::size_t(d)] = half;
    }
    brushSize_ = size;
    brushWidth_ = radius;
}

void CTextBoldBuf::FindColumnRuns(const CMaskView& mask)
{
    // A run starts where a pixel is inked and the one above is not, and ends
    // where the reverse holds, so only the pixels that differ from the ones
    // above are visited: eight at a time are compared and skipped when
    // none differs.
    runs_.clear();
    firstRun_.assign(std::size_t(mask.width), -1);
    lastRun_.assign(std::size_t(mask.width), -1);
    inkedRows_.clear();
    const auto change = [&](int x, int y, bool inked) {
        int& last = lastRun_[std::size_t(x)];
        if (!inked) {
            runs_[std::size_t(last)].last = y - 1;
            return;
        }
        const int index = int(runs_.size());
        runs_.push_back({y, y, -1});
        (last >= 0 ? runs_[std::size_t(last)].next : firstRun_[std::size_t(x)]) = index;
        last = index;
    };
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // The high bit of each byte that is not 0.
    const auto inkedBytes = [](std::uint64_t v) { return (((v & kLow7) + kLow7) | v) & kHigh; };
    const int words = std::endian::native == std::endian::little ? mask.width / 8 : 0;
    for (int y = 0; y < mask.height; ++y) {
        const unsigned char* row = mask.bits + std::ptrdiff_t(y) * mask.pitch;
        const unsigned char* above = y > 0 ? row - mask.pitch : nullptr;
        std::uint64_t inked = 0;
        for (int w = 0; w < words; ++w) {
            std::uint64_t here = 0;
            std::uint64_t there = 0;
            std::memcpy(&here, row + 8 * w, 8);
            if (above)
                std::memcpy(&there, above + 8 * w, 8);
            here = inkedBytes(here);
            inked |= here;
            for (std::uint64_t differ = here ^ inkedBytes(there); differ != 0; differ &= differ - 1) {
                const int bit = std::countr_zero(differ);
                change(8 * w + bit / 8, y, (here >> bit) & 1);
            }
        }
        for (int x = 8 * words; x < mask.width; ++x) {
            inked |= row[x];
            if ((row[x] != 0) != (above && above[x] != 0))
                change(x, y, row[x] != 0);
        }
        if (inked)
            inkedRows_.push_back(y);
    }
    // Runs that reach the last row end there.
    if (mask.height > 0) {
        const unsigned char* row = mask.bits + std::ptrdiff_t(mask.height - 1) * mask.pitch;
        for (int x = 0; x < mask.width; ++x)
            if (row[x] != 0)
                runs_[std::size_t(lastRun_[std::size_t(x)])].last = mask.height - 1;
    }
    firstColumn_ = 0;
    lastColumn_ = mask.width - 1;
    while (firstColumn_ <= lastColumn_ && firstRun_[std::size_t(firstColumn_)] < 0)
        ++firstColumn_;
    while (lastColumn_ >= firstColumn_ && firstRun_[std::size_t(lastColumn_)] < 0)
        --lastColumn_;
}

void CTextBoldBuf::Dilate(const CMaskView& mask, float radius)
{
    if (!buffer_.HasPixel() || !mask.bits || !(radius > 0.0f) || radius > kMaxBrushRadius)
        return;
    const int reach = int(std::ceil(radius));
    BuildBrush(2 * kScale * reach + 1, radius);
    const int centre = (brushSize_ - 1) / 2;
    FindColumnRuns(mask);
    if (firstColumn_ > lastColumn_)
        return;
    InkBeyond(centre, false);
    InkBand(centre);
    InkBeyond(centre, true);
}

void CTextBoldBuf::InkBand(int centre)
{
    // Stamping the brush at every inked pixel costs the brush's area per
    // pixel. Instead each buffer row asks each mask column for its inked
    // pixel nearest to the brush centre's mask row: the brush run that
    // pixel's stamp lays on the row is at least as wide as any other pixel
    // of the column lays there, and centred on the same column. Each
    // column keeps the run not above the current row and the last row of
    // the one before; a run is left behind on the row where it ends.
    const int first = firstColumn_;
    const std::size_t count = std::size_t(lastColumn_ - first + 1);
    const int top = inkedRows_.front();
    const int bottom = inkedRows_.back();
    constexpr int kFar = 1 << 28;
    current_.resize(count);
    nextFirst_.resize(count);
    nextLast_.resize(count);
    previousLast_.assign(count, -kFar);
    distance_.resize(count);
    endingHead_.assign(std::size_t(bottom) + 1, -1);
    endingNext_.resize(count);
    // The column's next run, or none; filed under the row where it ends.
    const auto take = [&](std::size_t i, int run) {
        current_[i] = run;
        if (run < 0) {
            nextFirst_[i] = nextLast_[i] = kFar;
            return;
        }
        const Run& r = runs_[std::size_t(run)];
        nextFirst_[i] = r.first;
        nextLast_[i] = r.last;
        endingNext_[i] = endingHead_[std::size_t(r.last)];
        endingHead_[std::size_t(r.last)] = int(i);
    };
    for (std::size_t i = 0; i < count; ++i)
        take(i, firstRun_[std::size_t(first) + i]);
    const int* nextFirst = nextFirst_.data();
    const int* previousLast = previousLast_.data();
    int* distance = distance_.data();
    const int lastY = std::min(bottom, height_ - 1 - centre);
    std::size_t nearRow = 0; // the first inked mask row not above the brush's reach
    for (int y = top; y <= lastY; ++y) {
        while (inkedRows_[nearRow] < y - centre)
            ++nearRow;
        // A gap between inked rows wider than the brush inks nothing.
        if (inkedRows_[nearRow] <= y + centre) {
            for (std::size_t i = 0; i < count; ++i)
                distance[i] = std::min(std::min(std::max(nextFirst[i] - y, 0), y - previousLast[i]), centre + 1);
            InkRowFromDistances(y + centre, centre);
        }
        for (int i = endingHead_[std::size_t(y)]; i >= 0;) {
            const int after = endingNext_[std::size_t(i)];
            previousLast_[std::size_t(i)] = nextLast_[std::size_t(i)];
            take(std::size_t(i), runs_[std::size_t(current_[std::size_t(i)])].next);
            i = after;
        }
    }
}

void CTextBoldBuf::InkRowFromDistances(int targetY, int centre)
{
    // Each run's stamp contains its own column, so neighbouring columns that
    // both ink the row cover one unbroken span: a stretch of such columns
    // is one span, from its leftmost reach to its rightmost. The stretches
    // lie left to right, but a later one may reach back over earlier ones.
    const int* halfAt = brushHalf_.data();
    const int* distance = distance_.data();
    const int count = lastColumn_ - firstColumn_ + 1;
    const int offset = firstColumn_ + centre;
    std::size_t spanCount = 0;
    spans_.resize(std::size_t(count));
    Span* spans = spans_.data();
    for (int i = 0; i < count;) {
        while (i < count && halfAt[distance[i]] < 0)
            ++i;
        if (i == count)
            break;
        int from = INT_MAX;
        int to = INT_MIN;
        for (; i < count; ++i) {
            const int half = halfAt[distance[i]];
            if (half < 0)
                break;
            from = std::min(from, i - half);
            to = std::max(to, i + half);
        }
        from += offset;
        to = std::min(to + offset, width_ - 1);
        if (from > to)
            continue;
        while (spanCount > 0 && spans[spanCount - 1].last + 1 >= from) {
            --spanCount;
            from = std::min(from, spans[spanCount].first);
            to = std::max(to, spans[spanCount].last);
        }
        spans[spanCount++] = {from, to};
    }
    unsigned char* out = buffer_.GetPixelAddress(0, targetY);
    for (std::size_t i = 0; i < spanCount; ++i)
        std::memset(out + spans[i].first, 255, std::size_t(spans[i].last - spans[i].first + 1));
}

void CTextBoldBuf::InkBeyond(int centre, bool below)
{
    // Beyond the ink every column's nearest inked pixel is its first (or
    // last), at depth D(x) from the ink's edge row. The disc is symmetric (a
    // run of half width h at vertical distance d is a run of half height d at
    // horizontal distance h), so buffer column X is inked on the rows up to
    //   R(X) = max over columns x of (half[|X - centre - x|] - D(x))
    // beyond the edge. R is one pass of plain maxima per brush column, which
    // vectorises, and each row compares R with its distance. These rows are
    // 8 x the width, so no per-row work over the columns is left for them.
    const int* halfAt = brushHalf_.data();
    const int sideReach = halfAt[0];
    if (sideReach < 0)
        return;
    const int firstColumn = firstColumn_;
    const int lastColumn = lastColumn_;
    const int edge = below ? inkedRows_.back() : inkedRows_.front();
    // Depths past the brush reach nothing; held there, every value fits 16 bits.
    const auto none = std::int16_t(sideReach + 1);
    depth_.assign(std::size_t(lastColumn) + 1, none);
    for (int x = firstColumn; x <= lastColumn; ++x) {
        const int run = below ? lastRun_[std::size_t(x)] : firstRun_[std::size_t(x)];
        if (run >= 0) {
            const int depth = below ? edge - runs_[std::size_t(run)].last : runs_[std::size_t(run)].first - edge;
            depth_[std::size_t(x)] = std::int16_t(std::min(depth, int(none)));
        }
    }
    reach_.assign(std::size_t(width_), -1);
    const std::int16_t* depth = depth_.data();
    std::int16_t* reachAt = reach_.data();
    for (int k = -sideReach; k <= sideReach; ++k) {
        const auto half = std::int16_t(halfAt[std::abs(k)]);
        // Mask column x reaches buffer column x + centre + k.
        const int from = std::max(firstColumn, -(centre + k));
        const int to = std::min(lastColumn, width_ - 1 - (centre + k));
        std::int16_t* target = reachAt + (centre + k);
        for (int x = from; x <= to; ++x)
            target[x] = std::max(target[x], std::int16_t(half - depth[x]));
    }
    const int first = std::max(0, firstColumn + centre - sideReach);
    const int last = std::min(width_ - 1, lastColumn + centre + sideReach);
    for (int d = 1; d <= sideReach && first <= last; ++d) {
        const int targetY = (below ? edge + d : edge - d) + centre;
        if (targetY < 0 || targetY >= height_)
            continue;
        unsigned char* out = buffer_.GetPixelAddress(0, targetY);
        for (int x = first; x <= last; ++x)
            out[x] |= reachAt[x] >= d ? 255 : 0;
    }
}

CMaskView CTextBoldBuf::View()
{
    if (!buffer_.HasPixel())
        return {};
    return {buffer_.GetPixelAddress(0, 0), width_, height_, buffer_.GetPitch()};
}

void CTextBoldBuf::Free()
{
    buffer_.Free();
    width_ = height_ = margin_ = 0;
    brushHalf_.clear();
    runs_ = {};
    firstRun_ = {};
    lastRun_ = {};
    inkedRows_ = {};
    current_ = {};
    nextFirst_ = {};
    nextLast_ = {};
    previousLast_ = {};
    distance_ = {};
    endingHead_ = {};
    endingNext_ = {};
    spans_ = {};
    depth_ = {};
    reach_ = {};
    brushSize_ = 0;
    brushWidth_ = -1.0f;
}

// CTextPictureMaker

CTextPictureMaker::~CTextPictureMaker() { CTextPictureMaker::Reset(); }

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

bool CTextPictureMaker::MakeMask(int cellWidth, int cellHeight)
{
    maskWidth_ = maskHeight_ = 0;
    if (cellWidth <= 0 || cellHeight <= 0)
        return true;
    const int width = kScale * cellWidth;
    const int height = kScale * cellHeight;
    if (!mask_.HasPixel() || mask_.GetWidth() < width || mask_.GetHeight() < height) {
        if (!mask_.Create(std::max(width, mask_.GetWidth()), std::max(height, mask_.GetHeight()), 8))
            return false;
    }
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
    if (edge < 1 || bold >= edge) {
        graph_->FillPixel(result, 0, 0, width, height, t[0], t[1], t[2], 0);
        ReduceAlpha(bold >= 1 ? boldBuf_.View() : Mask(), result, 0, 0, width, height);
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
        ReduceAlpha(bold >= 1 ? boldBuf_.View() : Mask(), inner.Get(), 0, 0, innerWidth, innerHeight);
        graph_->PaintColorByAlpha(result, edge - bold, edge - bold, inner.Get(), 0, 0, innerWidth, innerHeight, t[0],
                                  t[1], t[2]);
    }
    ReduceAlpha(edgeBuf_.View(), result, 0, 0, width, height);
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

bool CTextSpriteCreater::EnsureFont(int fontType, int height)
{
    if (hasFont_ && fontType_ == fontType && fontHeight_ == height)
        return true;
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
    if (!pack_.IsOpen() && !packPath_.empty())
        pack_.Open(packPath_);
}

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
                unsigned char* target = MaskRow(maskHeight_ - 1 - r);
                for (int x = 0; x < glyphWidth; ++x)
                    target[x] = (source[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            }
        }
    } else {
        // No glyph: a blank cell of the system face's size.
        SystemCell(text, size, width, height);
        if (width <= 0 || height <= 0 || !MakeMask(width, height))
            return nullptr;
    }

    const int bold = Margin(property.boldWidth, size);
    const int edge = Margin(property.edgeWidth, size);
    if (bold >= 1) {
        if (!boldBuf_.Prepare(width, height, bold))
            return nullptr;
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
    const int extra = 2 * std::max(Margin(property.boldWidth, size), Margin(property.edgeWidth, size));
    int cellWidth = 0;
    int cellHeight = 0;
    SystemCell(text, size, cellWidth, cellHeight);
    // A pack font without the glyph measures the system cell, as it draws.
    const bool found = property.fontType < 512 || PackCell(text, property, cellWidth, cellHeight);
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
        const int thickness = std::max(1, maskHeight_ / 12);
        const int firstRow = (maskHeight_ - thickness) / 2;
        const int firstColumn = maskHeight_ / 16;
        const int count = maskWidth_ - 2 * firstColumn;
        for (int r = firstRow; count > 0 && r < firstRow + thickness; ++r)
            std::memset(MaskRow(r) + firstColumn, 255, std::size_t(count));
    }
    // A buffer is made only when the composition reads it: the bold's when
    // its margin is used, the edge's when the edge is the wider.
    if ((bold >= 1 && !boldBuf_.Prepare(innerWidth, innerHeight, bold)) ||
        (edge > bold && !edgeBuf_.Prepare(innerWidth, innerHeight, edge)))
        return nullptr;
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
    std::sort(entries.begin(), entries.end(), [](auto a, auto b) { return a->second.stamp > b->second.stamp; });
    while (total_ >= kTrimTarget && !entries.empty()) {
        auto oldest = entries.back();
        entries.pop_back();
        ISurface* surface = oldest->second.surface.Get();
        total_ -= std::int64_t(surface->GetHeight()) * surface->GetWidth() * 4;
        cache_.erase(oldest);
    }
}

ISurface* CTextSpriteManager::GetTextSurface(std::string_view text, const CTextSpriteProperty& property)
{
    if (total_ >= kBudget)
        Trim();
    CTextSpriteCacheProperty key{property, std::string(text)};
    if (auto found = cache_.find(key); found != cache_.end()) {
        found->second.stamp = ++counter_;
        found->second.surface->AddRef(); // the caller's
        return found->second.surface.Get();
    }
    ISurface* surface = creater_.Create(text, property);
    if (!surface)
        return nullptr;
    cache_.emplace(std::move(key), CTextSpriteCache{RefPtr<ISurface>::Share(surface), ++counter_});
    total_ += std::int64_t(surface->GetHeight()) * surface->GetWidth() * 4;
    return surface;
}

} // namespace chipmunk
