// Scaling and blurring operations of the Graph component.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/interfaces/surface.h"
#include "render/graph.h"
#include "render/graph_pixels.h"

namespace graph {
namespace {

// 16.16 fixed point of v: integer part x 65536 plus the fraction x 65536, both truncated.
std::int64_t Fixed(float v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f)
        return 0;
    const auto whole = static_cast<std::int64_t>(v);
    const auto fraction = static_cast<std::int64_t>((v - static_cast<float>(whole)) * 65536.0f);
    return whole * 65536 + fraction;
}

// v truncated towards zero, 0 where it has no integer value.
int Truncate(float v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f)
        return 0;
    return static_cast<int>(v);
}

// A bilinear sample position: base line, the next line and the 8-bit fraction.
struct Tap {
    int first;
    int second;
    int fraction;
};

Tap BilinearTap(int i, int sourceLength, int outputLength, int start)
{
    const std::int64_t p = std::int64_t(i) * sourceLength * 256 / outputLength + start;
    const auto line = static_cast<int>(p >> 8);
    const int fraction = static_cast<int>(p & 255);
    if (line < 0)
        return {0, 0, fraction};
    if (line >= sourceLength - 1)
        return {sourceLength - 1, sourceLength - 1, fraction};
    return {line, line + 1, fraction};
}

} // namespace

void CGraph::StretchCopyColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw,
                              float sh)
{
    Stretch(dst, dx, dy, w, h, src, sx, sy, sw, sh, false);
}

void CGraph::StretchCopyPixel(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw,
                              float sh)
{
    if (!Usable(dst, src, w, h))
        return;
    const int srcW = src->GetWidth();
    const int srcH = src->GetHeight();
    if (Truncate(sx) == 0 && Truncate(sy) == 0 && srcW > 0 && srcH > 0 && sw == float(srcW) && sh == float(srcH) &&
        w > srcW && h > srcH && w % srcW == 0 && h % srcH == 0) {
        // An exact enlargement: each source pixel becomes a block. The first row
        // of each band of blocks is built, the others copy it.
        const int bw = w / srcW, bh = h / srcH;
        for (int y = 0; y < srcH; ++y) {
            const std::uint8_t* s = src->GetPixelAddress(0, y);
            std::uint8_t* first = dst->GetPixelAddress(dx, dy + y * bh);
            for (int x = 0; x < srcW; ++x)
                for (int k = 0; k < bw; ++k)
                    std::memcpy(first + 4 * (std::ptrdiff_t(x) * bw + k), s + 4 * x, 4);
            for (int k = 1; k < bh; ++k)
                std::memcpy(dst->GetPixelAddress(dx, dy + y * bh + k), first, std::size_t(w) * 4);
        }
        return;
    }
    Stretch(dst, dx, dy, w, h, src, sx, sy, sw, sh, true);
}

namespace {

// One destination row from source row s through the columns' byte offsets.
void GatherPixels(std::uint8_t* d, const std::uint8_t* s, const std::vector<std::ptrdiff_t>& offsets, int w)
{
    for (int j = 0; j < w; ++j)
        std::memcpy(d + 4 * j, s + offsets[std::size_t(j)], 4);
}

void GatherColours(std::uint8_t* d, const std::uint8_t* s, const std::vector<std::ptrdiff_t>& offsets, int w,
                   bool vectors)
{
    int j = 0;
#if defined(__SSE2__)
    if (vectors)
        for (const int whole = w & ~3; j < whole; j += 4) {
            auto at = [&](int k) {
                std::int32_t pixel;
                std::memcpy(&pixel, s + offsets[std::size_t(j + k)], 4);
                return pixel;
            };
            const __m128i gathered = _mm_setr_epi32(at(0), at(1), at(2), at(3));
            Store4(d + 4 * j, CopyColourPixel{}.Four(Load4(d + 4 * j), gathered));
        }
#else
    (void)vectors;
#endif
    for (; j < w; ++j)
        CopyColourPixel{}.One(d + 4 * j, s + offsets[std::size_t(j)]);
}

} // namespace

void CGraph::Stretch(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw, float sh,
                     bool wholePixel)
{
    if (!Usable(dst, src, w, h))
        return;
    const std::int64_t stepX = Fixed(sw / float(w));
    const std::int64_t stepY = Fixed(sh / float(h));
    const std::int64_t startX = Fixed(sx);
    const std::int64_t startY = Fixed(sy);
    const std::int64_t lastColumn = src->GetWidth() - 1;
    const std::int64_t lastRow = src->GetHeight() - 1;
    std::vector<std::ptrdiff_t> offsets(static_cast<std::size_t>(w));
    for (int j = 0; j < w; ++j)
        offsets[std::size_t(j)] = std::ptrdiff_t(4 * std::min((startX + j * stepX) >> 16, lastColumn));
    // A row that reads the same source row as the one before copies it; not
    // when the two surfaces are one, where the earlier row may be a source.
    const bool reuse = dst != src;
    int previousRow = -1;
    const std::uint8_t* previous = nullptr;
    for (int i = 0; i < h; ++i) {
        const int row = int(std::min((startY + i * stepY) >> 16, lastRow));
        std::uint8_t* d = dst->GetPixelAddress(dx, dy + i);
        if (reuse && row == previousRow) {
            if (wholePixel)
                std::memcpy(d, previous, std::size_t(w) * 4);
            else
                CombineRow(d, previous, w, useSSE2_, CopyColourPixel{});
        } else {
            const std::uint8_t* s = src->GetPixelAddress(0, row);
            if (wholePixel)
                GatherPixels(d, s, offsets, w);
            else
                GatherColours(d, s, offsets, w, useSSE2_);
        }
        previousRow = row;
        previous = d;
    }
}

void CGraph::ReduceColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw, int sh)
{
    Reduce(dst, dx, dy, w, h, src, sx, sy, sw, sh, false);
}

void CGraph::ReducePixel(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw, int sh)
{
    Reduce(dst, dx, dy, w, h, src, sx, sy, sw, sh, true);
}

void CGraph::Reduce(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw, int sh,
                    bool withAlpha)
{
    if (!Usable(dst, src, w, h) || sw <= 0 || sh <= 0)
        return;
    if (dst->GetBitsPerPixel() != 32 || src->GetBitsPerPixel() != 32)
        return;
    const int channels = withAlpha ? 4 : 3;
    const std::int64_t area = std::int64_t(sw) * sh;
    for (int i = 0; i < h; ++i) {
        // Destination row i spans [i x sh, (i + 1) x sh); source row r spans [r x h, (r + 1) x h).
        const std::int64_t top = std::int64_t(i) * sh, bottom = top + sh;
        std::uint8_t* d = dst->GetPixelAddress(dx, dy + i);
        for (int j = 0; j < w; ++j, d += 4) {
            const std::int64_t left = std::int64_t(j) * sw, right = left + sw;
            std::int64_t sums[4] = {};
            for (std::int64_t r = top / h; r <= bottom / h; ++r) {
                const std::int64_t oy = std::min(bottom, (r + 1) * h) - std::max(top, r * h);
                if (oy <= 0)
                    continue;
                const std::uint8_t* s = src->GetPixelAddress(sx, sy + int(r));
                for (std::int64_t c = left / w; c <= right / w; ++c) {
                    const std::int64_t ox = std::min(right, (c + 1) * w) - std::max(left, c * w);
                    if (ox <= 0)
                        continue;
                    for (int k = 0; k < channels; ++k)
                        sums[k] += s[4 * c + k] * ox * oy;
                }
            }
            for (int k = 0; k < channels; ++k)
                d[k] = static_cast<std::uint8_t>(sums[k] / area);
        }
    }
}

namespace {

// v0 + ⌊(v1 - v0) x f / 256⌋ for f in 0..255.
int Lerp(int v0, int v1, int f) { return v0 + (((v1 - v0) * f) >> 8); }

#if defined(__SSE2__)
// Lerp in 16-bit lanes, written as (v0 x (256 - f) + v1 x f) >> 8: the same
// value, and never negative or above 65280 on the way.
__m128i Lerp16(__m128i v0, __m128i keep, __m128i v1, __m128i take)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v0, keep), _mm_mullo_epi16(v1, take)), 8);
}

__m128i LoadPixel(const std::uint8_t* p)
{
    std::int32_t pixel;
    std::memcpy(&pixel, p, 4);
    return _mm_cvtsi32_si128(pixel);
}
#endif

// The horizontal half of the bilinear sample: one source row taken at every
// output column. Output rows that share a source row share this pass.
class BilinearColumns {
public:
    explicit BilinearColumns(const std::vector<Tap>& taps) : taps_(taps)
    {
        keep_.resize(taps.size() * 4 + 4);
        take_.resize(taps.size() * 4 + 4);
        for (std::size_t j = 0; j < taps.size(); ++j)
            for (std::size_t k = 0; k < 4; ++k) {
                keep_[4 * j + k] = std::int16_t(256 - taps[j].fraction);
                take_[4 * j + k] = std::int16_t(taps[j].fraction);
            }
    }

    // out = the row s taken at every output column.
    void Row(std::uint8_t* out, const std::uint8_t* s, bool vectors) const
    {
        const int w = int(taps_.size());
        int j = 0;
#if defined(__SSE2__)
        if (vectors)
            for (const int pairs = w & ~1; j < pairs; j += 2) {
                const __m128i lerped = Pair(s, j);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * j), _mm_packus_epi16(lerped, lerped));
            }
#else
        (void)vectors;
#endif
        for (; j < w; ++j)
            for (int k = 0; k < 4; ++k)
                out[4 * j + k] = std::uint8_t(At(s, j, k));
    }

    // out = both passes at once, from the rows upper and lower with vertical
    // fraction f: for output rows that share no source row with another.
    void Both(std::uint8_t* out, const std::uint8_t* upper, const std::uint8_t* lower, int f, bool vectors) const
    {
        const int w = int(taps_.size());
        int j = 0;
#if defined(__SSE2__)
        if (vectors) {
            const __m128i keep = _mm_set1_epi16(short(256 - f)), take = _mm_set1_epi16(short(f));
            for (const int pairs = w & ~1; j < pairs; j += 2) {
                const __m128i lerped = Lerp16(Pair(upper, j), keep, Pair(lower, j), take);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * j), _mm_packus_epi16(lerped, lerped));
            }
        }
#else
        (void)vectors;
#endif
        for (; j < w; ++j)
            for (int k = 0; k < 4; ++k)
                out[4 * j + k] = std::uint8_t(Lerp(At(upper, j, k), At(lower, j, k), f));
    }

private:
    // Byte k of output column j from row s.
    int At(const std::uint8_t* s, int j, int k) const
    {
        const Tap& t = taps_[std::size_t(j)];
        return Lerp(s[4 * t.first + k], s[4 * t.second + k], t.fraction);
    }

#if defined(__SSE2__)
    // Output columns j and j + 1 from row s, in 16-bit lanes.
    __m128i Pair(const std::uint8_t* s, int j) const
    {
        const Tap& a = taps_[std::size_t(j)];
        const Tap& b = taps_[std::size_t(j + 1)];
        const __m128i first = Low(_mm_unpacklo_epi32(LoadPixel(s + 4 * a.first), LoadPixel(s + 4 * b.first)));
        const __m128i second = Low(_mm_unpacklo_epi32(LoadPixel(s + 4 * a.second), LoadPixel(s + 4 * b.second)));
        const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&keep_[4 * std::size_t(j)]));
        const __m128i take = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&take_[4 * std::size_t(j)]));
        return Lerp16(first, keep, second, take);
    }
#endif

    const std::vector<Tap>& taps_;
    std::vector<std::int16_t> keep_, take_;
};

// The vertical half: d = Lerp(upper, lower, f) on all bytes of a row of w pixels.
void LerpRows(std::uint8_t* d, const std::uint8_t* upper, const std::uint8_t* lower, int w, int f, bool vectors)
{
    int i = 0;
    const int bytes = 4 * w;
#if defined(__SSE2__)
    if (vectors) {
        const __m128i keep = _mm_set1_epi16(short(256 - f)), take = _mm_set1_epi16(short(f));
        for (const int whole = bytes & ~15; i < whole; i += 16) {
            const __m128i u = Load4(upper + i), l = Load4(lower + i);
            Store4(d + i, _mm_packus_epi16(Lerp16(Low(u), keep, Low(l), take), Lerp16(High(u), keep, High(l), take)));
        }
    }
#else
    (void)vectors;
#endif
    for (; i < bytes; ++i)
        d[i] = std::uint8_t(Lerp(upper[i], lower[i], f));
}

} // namespace

void CGraph::StretchBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src, float sx, float sy,
                             float sw, float sh)
{
    const int outW = Truncate(dw), outH = Truncate(dh);
    const int srcW = Truncate(sw), srcH = Truncate(sh);
    if (!Usable(dst, src, outW, outH) || srcW <= 0 || srcH <= 0)
        return;
    const int baseX = Truncate(sx), baseY = Truncate(sy);
    const int fx0 = Truncate((sx - float(baseX)) * 256.0f);
    const int fy0 = Truncate((sy - float(baseY)) * 256.0f);
    const int left = Truncate(dx), top = Truncate(dy);
    std::vector<Tap> taps(static_cast<std::size_t>(outW));
    for (int j = 0; j < outW; ++j)
        taps[std::size_t(j)] = BilinearTap(j, srcW, outW, fx0);
    const BilinearColumns columns(taps);

    // The two most recent source rows after the horizontal pass; rows only move down.
    struct Line {
        int row = -1;
        std::vector<std::uint8_t> bytes;
    } lines[2];
    for (Line& line : lines)
        line.bytes.resize(std::size_t(outW) * 4);
    auto lineOf = [&](int row, const Line* keep) -> const std::uint8_t* {
        for (Line& line : lines)
            if (line.row == row)
                return line.bytes.data();
        Line& spare = &lines[0] == keep   ? lines[1]
            : &lines[1] == keep           ? lines[0]
            : lines[0].row < lines[1].row ? lines[0]
                                          : lines[1];
        spare.row = row;
        columns.Row(spare.bytes.data(), src->GetPixelAddress(baseX, baseY + row), useSSE2_);
        return spare.bytes.data();
    };
    auto cached = [&](int row) { return lines[0].row == row || lines[1].row == row; };
    for (int i = 0; i < outH; ++i) {
        const Tap row = BilinearTap(i, srcH, outH, fy0);
        std::uint8_t* d = dst->GetPixelAddress(left, top + i);
        // Rows of a reduction usually share nothing: both passes in one go.
        const bool nextShares = i + 1 < outH && BilinearTap(i + 1, srcH, outH, fy0).first <= row.second;
        if (!nextShares && !cached(row.first) && !cached(row.second)) {
            columns.Both(d, src->GetPixelAddress(baseX, baseY + row.first),
                         src->GetPixelAddress(baseX, baseY + row.second), row.fraction, useSSE2_);
            continue;
        }
        const std::uint8_t* upper = lineOf(row.first, nullptr);
        const Line* upperLine = upper == lines[0].bytes.data() ? &lines[0] : &lines[1];
        const std::uint8_t* lower = lineOf(row.second, upperLine);
        LerpRows(d, upper, lower, outW, row.fraction, useSSE2_);
    }
}

void CGraph::BlurX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius)
{
    Blur(dst, dx, dy, src, sx, sy, w, h, radius, true);
}

void CGraph::BlurY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius)
{
    Blur(dst, dx, dy, src, sx, sy, w, h, radius, false);
}

namespace {

#if defined(__SSE2__)
// ⌊sum / divisor⌋ in each 16-bit lane: a low estimate from the reciprocal, at
// most one short, then raised where the remainder still holds a divisor.
class Quotient16 {
public:
    explicit Quotient16(int divisor)
        : divisor_(_mm_set1_epi16(short(divisor))),
          below_(_mm_set1_epi16(short(divisor - 1))),
          reciprocal_(_mm_set1_epi16(short(65536 / divisor)))
    {}
    __m128i operator()(__m128i sum) const
    {
        const __m128i q = _mm_mulhi_epu16(sum, reciprocal_);
        const __m128i remainder = _mm_sub_epi16(sum, _mm_mullo_epi16(q, divisor_));
        return _mm_sub_epi16(q, _mm_cmpgt_epi16(remainder, below_));
    }

private:
    __m128i divisor_, below_, reciprocal_;
};

// The running sums of a window of up to 257 bytes fit 16-bit lanes (257 x 255 = 65535).
constexpr int kWidestWindow16 = 257;

// Rows: two rows side by side, each pixel's four sums in one half of the
// register, stepping along the rows. An odd last row goes as both rows.
void BlurRowPair16(std::uint8_t* d0, std::uint8_t* d1, const std::uint8_t* s0, const std::uint8_t* s1, int length,
                   int r)
{
    const Quotient16 quotient(2 * r + 1);
    auto pair = [](const std::uint8_t* a, const std::uint8_t* b) {
        return _mm_unpacklo_epi32(LoadPixel(a), LoadPixel(b));
    };
    auto at = [&](int k) {
        const std::ptrdiff_t offset = 4 * std::ptrdiff_t(std::clamp(k, 0, length - 1));
        return Low(pair(s0 + offset, s1 + offset));
    };
    __m128i sum = _mm_mullo_epi16(at(0), _mm_set1_epi16(short(r + 1)));
    for (int k = 1; k <= r; ++k)
        sum = _mm_add_epi16(sum, at(k));
    for (int k = 0; k < length; ++k) {
        const __m128i q = quotient(sum);
        const __m128i merged = MergeAlpha(_mm_packus_epi16(q, q), pair(d0 + 4 * k, d1 + 4 * k));
        const std::int32_t first = _mm_cvtsi128_si32(merged), second = _mm_cvtsi128_si32(_mm_srli_si128(merged, 4));
        std::memcpy(d0 + 4 * k, &first, 4);
        std::memcpy(d1 + 4 * k, &second, 4);
        sum = _mm_sub_epi16(_mm_add_epi16(sum, at(k + r + 1)), at(k - r));
    }
}

// Columns: the sums of a whole row of pixels, stepping down the rows.
void BlurColumns16(std::uint8_t* dstBase, std::ptrdiff_t dstPitch, const std::uint8_t* srcBase, std::ptrdiff_t srcPitch,
                   int w, int length, int r)
{
    const Quotient16 quotient(2 * r + 1);
    const int chunks = (w + 3) / 4; // the last one partly past the row: its sums are kept, never stored
    // A chunk's running sums in 16-bit lanes: its first two pixels and its last two.
    struct ChunkSums {
        __m128i lo, hi;
    };
    std::vector<ChunkSums> sums(std::size_t(chunks), ChunkSums{_mm_setzero_si128(), _mm_setzero_si128()});
    auto row = [&](int k) { return srcBase + std::ptrdiff_t(std::clamp(k, 0, length - 1)) * srcPitch; };
    // Four pixels of a row; the part past w reads as 0.
    auto four = [&](const std::uint8_t* p, int x) {
        if (x + 4 <= w)
            return Load4(p + 4 * x);
        std::uint8_t bytes[16] = {};
        std::memcpy(bytes, p + 4 * x, std::size_t(w - x) * 4);
        return Load4(bytes);
    };
    auto add = [&](const std::uint8_t* p, int times) {
        const __m128i factor = _mm_set1_epi16(short(times));
        for (int c = 0; c < chunks; ++c) {
            const __m128i v = four(p, 4 * c);
            ChunkSums& s = sums[std::size_t(c)];
            s.lo = _mm_add_epi16(s.lo, _mm_mullo_epi16(Low(v), factor));
            s.hi = _mm_add_epi16(s.hi, _mm_mullo_epi16(High(v), factor));
        }
    };
    add(row(0), r + 1);
    for (int k = 1; k <= r; ++k)
        add(row(k), 1);
    for (int k = 0; k < length; ++k) {
        std::uint8_t* d = dstBase + std::ptrdiff_t(k) * dstPitch;
        const std::uint8_t* entering = row(k + r + 1);
        const std::uint8_t* leaving = row(k - r);
        for (int c = 0; c < chunks; ++c) {
            __m128i& lo = sums[std::size_t(c)].lo;
            __m128i& hi = sums[std::size_t(c)].hi;
            const __m128i q = _mm_packus_epi16(quotient(lo), quotient(hi));
            const int x = 4 * c;
            if (x + 4 <= w) {
                Store4(d + 4 * x, MergeAlpha(q, Load4(d + 4 * x)));
            } else {
                std::uint8_t bytes[16];
                Store4(bytes, q);
                for (int p = 0; p < w - x; ++p)
                    std::memcpy(d + 4 * (x + p), bytes + 4 * p, 3);
            }
            const __m128i in = four(entering, x), out = four(leaving, x);
            lo = _mm_sub_epi16(_mm_add_epi16(lo, Low(in)), Low(out));
            hi = _mm_sub_epi16(_mm_add_epi16(hi, High(in)), High(out));
        }
    }
}
#endif

} // namespace

void CGraph::Blur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius, bool rows)
{
    if (!Usable(dst, src, w, h))
        return;
    const int length = rows ? w : h;
    const int lines = rows ? h : w;
    int r = radius < 1 ? 1 : radius;
    if (r >= length / 2)
        r = length / 2 - 1;
    const std::ptrdiff_t srcPitch = src->GetPitch(), dstPitch = dst->GetPitch();
    const std::ptrdiff_t srcStep = rows ? 4 : srcPitch, dstStep = rows ? 4 : dstPitch;
    const std::ptrdiff_t srcLine = rows ? srcPitch : 4, dstLine = rows ? dstPitch : 4;
    const std::uint8_t* srcBase = src->GetPixelAddress(sx, sy);
    std::uint8_t* dstBase = dst->GetPixelAddress(dx, dy);

    if (r < 1) {
        // Lines too short for a window: copied unchanged.
        for (int line = 0; line < lines; ++line)
            for (int k = 0; k < length; ++k)
                std::memcpy(dstBase + line * dstLine + k * dstStep, srcBase + line * srcLine + k * srcStep, 3);
        return;
    }
#if defined(__SSE2__)
    if (useSSE2_ && 2 * r + 1 <= kWidestWindow16) {
        if (rows)
            for (int line = 0; line < lines; line += 2) {
                const int next = std::min(line + 1, lines - 1);
                BlurRowPair16(dstBase + line * dstPitch, dstBase + next * dstPitch, srcBase + line * srcPitch,
                              srcBase + next * srcPitch, length, r);
            }
        else
            BlurColumns16(dstBase, dstPitch, srcBase, srcPitch, w, length, r);
        return;
    }
#endif
    std::vector<std::uint8_t> quotient(std::size_t(510 * r + 256));
    for (std::size_t k = 0; k < quotient.size(); ++k)
        quotient[k] = static_cast<std::uint8_t>(k / std::size_t(2 * r + 1));

    for (int line = 0; line < lines; ++line) {
        const std::uint8_t* s = srcBase + line * srcLine;
        std::uint8_t* d = dstBase + line * dstLine;
        auto at = [&](int k, int c) { return int(s[std::ptrdiff_t(std::clamp(k, 0, length - 1)) * srcStep + c]); };
        int sums[3];
        for (int c = 0; c < 3; ++c) {
            sums[c] = r * at(0, c);
            for (int k = 0; k <= r; ++k)
                sums[c] += at(k, c);
        }
        for (int k = 0; k < length; ++k) {
            std::uint8_t* out = d + std::ptrdiff_t(k) * dstStep;
            for (int c = 0; c < 3; ++c) {
                out[c] = quotient[std::size_t(sums[c])];
                sums[c] += at(k + r + 1, c) - at(k - r, c);
            }
        }
    }
}

} // namespace graph
