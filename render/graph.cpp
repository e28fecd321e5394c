#include "render/graph.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/component/component_slot.h"
#include "base/debug/cpu_features.h"
#include "base/interfaces/surface.h"
#include "render/graph_pixels.h"

namespace graph {

CGraph::CGraph()
{
    for (int k = 0; k < 511; ++k)
        saturate_[k] = static_cast<unsigned char>(std::min(k, 255));
    EnableSIMD(true);
}

const CArray2D<unsigned char>& CGraph::Products() const
{
    std::call_once(productOnce_, [this] {
        product_.Alloc(256);
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                product_[std::size_t(a)][std::size_t(b)] = static_cast<unsigned char>((2 * a * b + 1) / 510);
    });
    return product_;
}

void CGraph::EnableSIMD(bool on)
{
    if (!on) {
        hasMMX_ = useMMX_ = useSSE2_ = false;
        return;
    }
    hasMMX_ = HasMMX();
    useMMX_ = hasMMX_ && HasSSE();
    useSSE2_ = HasSSE() && HasSSE2();
}

void CGraph::CopyColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    const bool whole = useSSE2_ && !dst->HasAlpha();
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        if (whole) {
            std::memmove(d, s, std::size_t(w) * 4);
            return;
        }
        for (int x = 0; x < w; ++x, d += 4, s += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    });
}

void CGraph::CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        for (int x = 0; x < w; ++x)
            d[4 * x + 3] = s[4 * x + 3];
    });
}

void CGraph::BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate)
{
    if (!Usable(dst, src, w, h))
        return;
    rate = ClampByte(rate);
    const unsigned char* keep = Products()[std::size_t(255 - rate)];
    const unsigned char* take = Products()[std::size_t(rate)];
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        for (int x = 0; x < w; ++x, d += 4, s += 4)
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>(take[s[c]] + keep[d[c]]);
    });
}

void CGraph::AddSaturate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        for (int x = 0; x < w; ++x, d += 4, s += 4)
            for (int c = 0; c < 3; ++c)
                d[c] = saturate_[d[c] + s[c]];
    });
}

void CGraph::AlphaBlend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    if (dst->HasAlpha() || (!useSSE2_ && !useMMX_)) {
        ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
            for (int x = 0; x < w; ++x, d += 4, s += 4) {
                const int a = s[3];
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>(d[c] + (((s[c] - d[c]) * a) >> 8));
            }
        });
        return;
    }
    // Without destination alpha: half the alpha over 128, four pixels at a time.
    const bool sse2 = useSSE2_;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        int x = 0;
#if defined(__SSE2__)
        if (sse2)
            x = BlendHalfAlphaSSE2(d, s, w);
#endif
        for (; x < w; ++x) {
            std::uint8_t* dp = d + 4 * x;
            const std::uint8_t* sp = s + 4 * x;
            const int a = sp[3] >> 1;
            for (int c = 0; c < 3; ++c)
                dp[c] = static_cast<std::uint8_t>(dp[c] + (((sp[c] - dp[c]) * a) >> 7));
            dp[3] = sse2 ? 0 : static_cast<std::uint8_t>(dp[3] + (((sp[3] - dp[3]) * a) >> 7));
        }
    });
}

void CGraph::PaintColorByAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g,
                               int b)
{
    if (!Usable(dst, src, w, h))
        return;
    const int colour[3] = {ClampByte(b), ClampByte(g), ClampByte(r)};
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        for (int x = 0; x < w; ++x, d += 4, s += 4) {
            const int a = s[3];
            if (a == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                d[c] = a == 255 ? static_cast<std::uint8_t>(colour[c])
                                : static_cast<std::uint8_t>(Product(255 - a, d[c]) + Product(colour[c], a));
        }
    });
}

void CGraph::Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        for (int x = 0; x < w; ++x, d += 4, s += 4)
            for (int c = 0; c < 3; ++c)
                d[c] = Product(d[c], s[c]);
    });
}

void CGraph::FillColor(ISurface* dst, int x, int y, int w, int h, int r, int g, int b)
{
    if (!Usable(dst, dst, w, h))
        return;
    const std::uint8_t colour[3] = {std::uint8_t(ClampByte(b)), std::uint8_t(ClampByte(g)), std::uint8_t(ClampByte(r))};
    if (useSSE2_ && !dst->HasAlpha()) {
        FillRows(dst, x, y, w, h, PackPixel(colour[0], colour[1], colour[2], 255));
        return;
    }
    ForEachRow(dst, x, y, h, [&](std::uint8_t* d) {
        for (int i = 0; i < w; ++i, d += 4)
            std::memcpy(d, colour, 3);
    });
}

void CGraph::FillAlpha(ISurface* dst, int x, int y, int w, int h, int a)
{
    if (!Usable(dst, dst, w, h))
        return;
    const auto alpha = static_cast<std::uint8_t>(ClampByte(a));
    ForEachRow(dst, x, y, h, [&](std::uint8_t* d) {
        for (int i = 0; i < w; ++i)
            d[4 * i + 3] = alpha;
    });
}

void CGraph::BlendColorByRate(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate)
{
    if (!Usable(dst, dst, w, h))
        return;
    rate = ClampByte(rate);
    const unsigned char* keep = Products()[std::size_t(255 - rate)];
    const int colour[3] = {Product(rate, ClampByte(b)), Product(rate, ClampByte(g)), Product(rate, ClampByte(r))};
    ForEachRow(dst, x, y, h, [&](std::uint8_t* d) {
        for (int i = 0; i < w; ++i, d += 4)
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>(colour[c] + keep[d[c]]);
    });
}

void CGraph::CopyColorMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        for (int x = 0; x < w; ++x)
            std::memcpy(d + 4 * x, s + 4 * (w - 1 - x), 3);
    });
}

void CGraph::CopyColorMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    for (int i = 0; i < h; ++i) {
        std::uint8_t* d = dst->GetPixelAddress(dx, dy + i);
        const std::uint8_t* s = src->GetPixelAddress(sx, sy + h - 1 - i);
        for (int x = 0; x < w; ++x)
            std::memcpy(d + 4 * x, s + 4 * x, 3);
    }
}

void CGraph::CopyAlphaMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        for (int x = 0; x < w; ++x)
            d[4 * x + 3] = s[4 * (w - 1 - x) + 3];
    });
}

void CGraph::CopyAlphaMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    for (int i = 0; i < h; ++i) {
        std::uint8_t* d = dst->GetPixelAddress(dx, dy + i);
        const std::uint8_t* s = src->GetPixelAddress(sx, sy + h - 1 - i);
        for (int x = 0; x < w; ++x)
            d[4 * x + 3] = s[4 * x + 3];
    }
}

void CGraph::CopyPixel(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h,
               [&](std::uint8_t* d, const std::uint8_t* s) { std::memmove(d, s, std::size_t(w) * 4); });
}

void CGraph::FillPixel(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a)
{
    if (!Usable(dst, dst, w, h))
        return;
    FillRows(dst, x, y, w, h, PackPixel(ClampByte(b), ClampByte(g), ClampByte(r), ClampByte(a)));
}

} // namespace graph

namespace {
CComponentSlot<graph::CGraph, SlotRelease::Delete> g_slot("Graph");
} // namespace

const ComponentDescriptor kGraphComponent{"Graph", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

graph::CGraph* GetGraphComponent() { return g_slot.Get(); }
