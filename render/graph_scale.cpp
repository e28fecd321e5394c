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
        // An exact enlargement: each source pixel becomes a block.
        const int bw = w / srcW, bh = h / srcH;
        for (int y = 0; y < srcH; ++y) {
            const std::uint8_t* s = src->GetPixelAddress(0, y);
            for (int x = 0; x < srcW; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, s + 4 * x, 4);
                FillRows(dst, dx + x * bw, dy + y * bh, bw, bh, pixel);
            }
        }
        return;
    }
    Stretch(dst, dx, dy, w, h, src, sx, sy, sw, sh, true);
}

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
    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int j = 0; j < w; ++j)
        columns[std::size_t(j)] = int(std::min((startX + j * stepX) >> 16, lastColumn));
    for (int i = 0; i < h; ++i) {
        const int row = int(std::min((startY + i * stepY) >> 16, lastRow));
        std::uint8_t* d = dst->GetPixelAddress(dx, dy + i);
        const std::uint8_t* s = src->GetPixelAddress(0, row);
        for (int j = 0; j < w; ++j, d += 4)
            std::memcpy(d, s + 4 * std::ptrdiff_t(columns[std::size_t(j)]), wholePixel ? 4 : 3);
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
    std::vector<Tap> columns(static_cast<std::size_t>(outW));
    for (int j = 0; j < outW; ++j)
        columns[std::size_t(j)] = BilinearTap(j, srcW, outW, fx0);
    for (int i = 0; i < outH; ++i) {
        const Tap row = BilinearTap(i, srcH, outH, fy0);
        const std::uint8_t* upper = src->GetPixelAddress(baseX, baseY + row.first);
        const std::uint8_t* lower = src->GetPixelAddress(baseX, baseY + row.second);
        std::uint8_t* d = dst->GetPixelAddress(left, top + i);
        for (int j = 0; j < outW; ++j, d += 4) {
            const Tap& column = columns[std::size_t(j)];
            const std::uint8_t* p00 = upper + 4 * column.first;
            const std::uint8_t* p01 = upper + 4 * column.second;
            const std::uint8_t* p10 = lower + 4 * column.first;
            const std::uint8_t* p11 = lower + 4 * column.second;
            for (int k = 0; k < 4; ++k) {
                const int upperValue = p00[k] + (((p01[k] - p00[k]) * column.fraction) >> 8);
                const int lowerValue = p10[k] + (((p11[k] - p10[k]) * column.fraction) >> 8);
                d[k] = static_cast<std::uint8_t>(upperValue + (((lowerValue - upperValue) * row.fraction) >> 8));
            }
        }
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
