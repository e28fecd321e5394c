#include "render/sprites/text_bold_buffer.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace chipmunk {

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
    if (!alpha_.Alloc(int(width / kScale), int(height / kScale)))
        return false;
    for (int y = 0; y < int(height / kScale); ++y)
        std::memset(alpha_.GetPixelAddress(0, y), 0, std::size_t(width / kScale));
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
    if (!alpha_.HasPixel() || !mask.bits || !(radius > 0.0f) || radius > kMaxBrushRadius)
        return;
    const int reach = int(std::ceil(radius));
    BuildBrush(2 * kScale * reach + 1, radius);
    const int centre = (brushSize_ - 1) / 2;
    const int sideReach = brushHalf_[0];
    FindColumnRuns(mask);
    if (firstColumn_ > lastColumn_ || sideReach < 0)
        return;
    // A mask pixel's brush is laid with its top-left corner on the pixel, so
    // its centre lands `centre` right of and below it. The supersampled rows
    // are made top to bottom and counted into the block row they belong to;
    // none is kept.
    const int top = inkedRows_.front();
    const int bottom = inkedRows_.back();
    FindReaches(centre, false, reachAbove_);
    FindReaches(centre, true, reachBelow_);
    BeginBand();
    counts_.assign(std::size_t(width_), 0);
    const int firstRow = std::max(0, top + centre - sideReach);
    const int lastRow = std::min(height_ - 1, bottom + centre + sideReach);
    for (int block = firstRow / kScale; block <= lastRow / kScale; ++block) {
        const int from = std::max(firstRow, block * kScale);
        const int to = std::min(lastRow, block * kScale + kScale - 1);
        // Rows past the ink are counted a block's worth at a time; they lie
        // nearest the ink at the block's bottom above it, at its top below.
        if (const int last = std::min(to, top + centre - 1); from <= last)
            CountBeyondRows(reachAbove_, top + centre - last, last - from + 1, centre);
        for (int row = std::max(from, top + centre); row <= std::min(to, bottom + centre); ++row)
            BandRow(row - centre, centre);
        if (const int first = std::max(from, bottom + centre + 1); first <= to)
            CountBeyondRows(reachBelow_, first - bottom - centre, to - first + 1, centre);
        FinishBlockRow(block);
    }
}

void CTextBoldBuf::FindReaches(int centre, bool below, std::vector<std::int16_t>& reach)
{
    // Beyond the ink every column's nearest inked pixel is its first (or
    // last), at depth D(x) from the ink's edge row. The disc is symmetric (a
    // run of half width h at vertical distance d is a run of half height d at
    // horizontal distance h), so supersampled column X is inked on the rows up to
    //   R(X) = max over columns x of (half[|X - centre - x|] - D(x))
    // past the edge. R is one pass of plain maxima per brush column, which
    // vectorises, and each row compares R with its distance. These rows are
    // 8 x the radius, so no per-row work over the columns is left for them.
    const int* halfAt = brushHalf_.data();
    const int sideReach = halfAt[0];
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
    reach.assign(std::size_t(width_), -1);
    const std::int16_t* depth = depth_.data();
    std::int16_t* reachAt = reach.data();
    for (int k = -sideReach; k <= sideReach; ++k) {
        const auto half = std::int16_t(halfAt[std::abs(k)]);
        // Mask column x reaches supersampled column x + centre + k.
        const int from = std::max(firstColumn, -(centre + k));
        const int to = std::min(lastColumn, width_ - 1 - (centre + k));
        std::int16_t* target = reachAt + (centre + k);
        for (int x = from; x <= to; ++x)
            target[x] = std::max(target[x], std::int16_t(half - depth[x]));
    }
}

void CTextBoldBuf::CountBeyondRows(const std::vector<std::int16_t>& reach, int nearest, int rows, int centre)
{
    const int sideReach = brushHalf_[0];
    const int first = std::max(0, firstColumn_ + centre - sideReach);
    const int last = std::min(width_ - 1, lastColumn_ + centre + sideReach);
    if (first > last)
        return;
    // A column inked up to R rows past the ink inks the rows at distances
    // nearest to nearest + rows - 1 that are not above R.
    const auto below = std::int16_t(nearest - 1);
    const auto most = std::int16_t(rows);
    const std::int16_t* reachAt = reach.data() + first;
    unsigned char* counts = counts_.data() + first;
    const auto length = std::size_t(last - first + 1);
    for (std::size_t x = 0; x < length; ++x) {
        const std::int16_t inked = std::min(std::max(std::int16_t(reachAt[x] - below), std::int16_t(0)), most);
        counts[x] = static_cast<unsigned char>(counts[x] + inked);
    }
}

void CTextBoldBuf::BeginBand()
{
    // Stamping the brush at every inked pixel costs the brush's area per
    // pixel. Instead each supersampled row asks each mask column for its
    // inked pixel nearest to the brush centre's mask row: the brush run that
    // pixel's stamp lays on the row is at least as wide as any other pixel
    // of the column lays there, and centred on the same column. Each column
    // keeps the run not above the current row and the last row of the one
    // before; a run is left behind on the row where it ends.
    const std::size_t count = std::size_t(lastColumn_ - firstColumn_ + 1);
    current_.resize(count);
    nextFirst_.resize(count);
    nextLast_.resize(count);
    previousLast_.assign(count, INT_MIN / 4);
    distance_.resize(count);
    endingHead_.assign(std::size_t(inkedRows_.back()) + 1, -1);
    endingNext_.resize(count);
    spans_.resize(count);
    nearRow_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        current_[i] = -1;
        nextFirst_[i] = nextLast_[i] = INT_MAX / 4;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Filed under the row where its first run ends.
        const int run = firstRun_[std::size_t(firstColumn_) + i];
        if (run < 0)
            continue;
        current_[i] = run;
        nextFirst_[i] = runs_[std::size_t(run)].first;
        nextLast_[i] = runs_[std::size_t(run)].last;
        endingNext_[i] = endingHead_[std::size_t(nextLast_[i])];
        endingHead_[std::size_t(nextLast_[i])] = int(i);
    }
}

void CTextBoldBuf::BandRow(int y, int centre)
{
    const std::size_t count = distance_.size();
    while (inkedRows_[nearRow_] < y - centre)
        ++nearRow_;
    // A gap between inked rows wider than the brush inks nothing.
    if (inkedRows_[nearRow_] <= y + centre) {
        const int* nextFirst = nextFirst_.data();
        const int* previousLast = previousLast_.data();
        int* distance = distance_.data();
        for (std::size_t i = 0; i < count; ++i)
            distance[i] = std::min(std::min(std::max(nextFirst[i] - y, 0), y - previousLast[i]), centre + 1);
        CountRowFromDistances(centre);
    }
    for (int i = endingHead_[std::size_t(y)]; i >= 0;) {
        const auto column = std::size_t(i);
        i = endingNext_[column];
        previousLast_[column] = nextLast_[column];
        const int run = runs_[std::size_t(current_[column])].next;
        current_[column] = run;
        if (run < 0) {
            nextFirst_[column] = nextLast_[column] = INT_MAX / 4;
            continue;
        }
        nextFirst_[column] = runs_[std::size_t(run)].first;
        nextLast_[column] = runs_[std::size_t(run)].last;
        endingNext_[column] = endingHead_[std::size_t(nextLast_[column])];
        endingHead_[std::size_t(nextLast_[column])] = int(column);
    }
}

void CTextBoldBuf::CountRowFromDistances(int centre)
{
    // Each run's stamp contains its own column, so neighbouring columns that
    // both ink the row cover one unbroken span: a stretch of such columns
    // is one span, from its leftmost reach to its rightmost. The stretches
    // lie left to right, but a later one may reach back over earlier ones.
    const int* halfAt = brushHalf_.data();
    const int* distance = distance_.data();
    const int count = int(distance_.size());
    const int offset = firstColumn_ + centre;
    std::size_t spanCount = 0;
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
    for (std::size_t s = 0; s < spanCount; ++s) {
        // Counted with a size, so that the loop vectorises.
        unsigned char* counts = counts_.data() + spans[s].first;
        const auto length = std::size_t(spans[s].last - spans[s].first + 1);
        for (std::size_t x = 0; x < length; ++x)
            counts[x] = static_cast<unsigned char>(counts[x] + 1);
    }
}

void CTextBoldBuf::FinishBlockRow(int row)
{
    // A block's four counts sum to at most 16, so one multiplication adds
    // the bytes of a 32-bit word into its top byte, whichever their order.
    unsigned char* counts = counts_.data();
    unsigned char* out = alpha_.GetPixelAddress(0, row);
    const int blocks = width_ / kScale;
    for (int b = 0; b < blocks; ++b) {
        std::uint32_t word = 0;
        std::memcpy(&word, counts + kScale * b, 4);
        const std::uint32_t inked = (word * 0x01010101u) >> 24;
        out[b] = static_cast<unsigned char>((inked * 255) >> 4);
    }
    std::memset(counts, 0, std::size_t(width_));
}

CMaskView CTextBoldBuf::View()
{
    if (!alpha_.HasPixel())
        return {};
    return {alpha_.GetPixelAddress(0, 0), width_ / kScale, height_ / kScale, alpha_.GetPitch()};
}

void CTextBoldBuf::Free()
{
    alpha_.Free();
    width_ = height_ = margin_ = 0;
    brushHalf_.clear();
    brushSize_ = 0;
    brushWidth_ = -1.0f;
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
    reachAbove_ = {};
    reachBelow_ = {};
    counts_ = {};
}

} // namespace chipmunk
