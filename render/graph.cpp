/*
 * Runs rectangle operations on surfaces row by row. Each drawing method lets Usable turn down a
 * call first, then hands a per-pixel functor to a row helper, or copies and fills whole pixels
 * directly. EnableSIMD sets the flags that choose between the paths, and the constructor calls it,
 * so they are settled before the first operation.
 */
#include "render/graph.h"

#include <cstdint>
#include <cstring>

#include "base/component/component_slot.h"
#include "base/debug/cpu_features.h"
#include "base/interfaces/surface.h"
#include "render/graph_pixels.h"

namespace graph {

CGraph::CGraph() { EnableSIMD(true); }

const CArray2D<unsigned char>& CGraph::Products() const
{
    // call_once lets threads that ask at the same moment share one build. The numerator 2ab + 1 is
    // odd and 510 is even, so the added 1 never reaches the next multiple and the result is ab /
    // 255 rounded down: 128 x 128 gives 32769 / 510 = 64.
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
    // The processor is asked again, so switching on after off brings back just what it supports.
    // MMX use also requires SSE.
    hasMMX_ = HasMMX();
    useMMX_ = hasMMX_ && HasSSE();
    useSSE2_ = HasSSE() && HasSSE2();
}

void CGraph::CopyColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    // Copying four bytes per pixel also overwrites the alpha byte, so this shortcut is kept for
    // destinations without alpha. memmove allows the two spans of a row to overlap.
    if (useSSE2_ && !dst->HasAlpha()) {
        ForEachRow(dst, dx, dy, src, sx, sy, h,
                   [&](std::uint8_t* d, const std::uint8_t* s) { std::memmove(d, s, std::size_t(w) * 4); });
        return;
    }
    CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, CopyColourPixel{});
}

void CGraph::CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, CopyAlphaPixel{});
}

void CGraph::BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate)
{
    if (!Usable(dst, src, w, h))
        return;
    CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, BlendByRatePixel{ClampByte(rate)});
}

void CGraph::AddSaturate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, AddSaturatePixel{});
}

void CGraph::AlphaBlend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    // A destination with alpha, or a run without vector support, takes AlphaBlendPixel. The rest
    // take HalfAlphaBlendPixel, whose flag is true just when MMX is used without SSE2.
    if (dst->HasAlpha() || (!useSSE2_ && !useMMX_))
        CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, AlphaBlendPixel{});
    else
        CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, HalfAlphaBlendPixel{!useSSE2_});
}

void CGraph::PaintColorByAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g,
                               int b)
{
    if (!Usable(dst, src, w, h))
        return;
    // Channels go in blue, green, red order, the reverse of the parameters. Clamping precedes the
    // cast, which alone would turn 300 into 44.
    const PaintByAlphaPixel paint{{std::uint8_t(ClampByte(b)), std::uint8_t(ClampByte(g)), std::uint8_t(ClampByte(r))}};
    CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, paint);
}

void CGraph::Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    CombineRows(dst, dx, dy, src, sx, sy, w, h, useSSE2_, MultiplyPixel{});
}

void CGraph::FillColor(ISurface* dst, int x, int y, int w, int h, int r, int g, int b)
{
    // A fill has no source, so the destination stands in for both surfaces in the check.
    if (!Usable(dst, dst, w, h))
        return;
    const std::uint32_t colour = PackPixel(ClampByte(b), ClampByte(g), ClampByte(r), 255);
    // The packed colour carries alpha 255, so whole pixels are written only where the destination
    // has no alpha to lose.
    if (useSSE2_ && !dst->HasAlpha()) {
        FillRows(dst, x, y, w, h, colour);
        return;
    }
    UpdateRows(dst, x, y, w, h, useSSE2_, FillColourPixel{colour});
}

void CGraph::FillAlpha(ISurface* dst, int x, int y, int w, int h, int a)
{
    if (!Usable(dst, dst, w, h))
        return;
    UpdateRows(dst, x, y, w, h, useSSE2_, FillAlphaPixel{std::uint8_t(ClampByte(a))});
}

void CGraph::BlendColorByRate(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate)
{
    if (!Usable(dst, dst, w, h))
        return;
    const std::uint8_t colour[3] = {std::uint8_t(ClampByte(b)), std::uint8_t(ClampByte(g)), std::uint8_t(ClampByte(r))};
    const BlendColourPixel blend(ClampByte(rate), colour);
    UpdateRows(dst, x, y, w, h, useSSE2_, blend);
}

void CGraph::CopyColorMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        CombineRowMirrored(d, s, w, useSSE2_, CopyColourPixel{});
    });
}

void CGraph::CopyColorMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    // Destination rows go down while source rows go up: with sy = 10 and h = 3, rows dy, dy + 1
    // and dy + 2 read source rows 12, 11 and 10. Each call handles one row, so its own row order
    // does not matter.
    for (int i = 0; i < h; ++i)
        CombineRows(dst, dx, dy + i, src, sx, sy + h - 1 - i, w, 1, useSSE2_, CopyColourPixel{});
}

void CGraph::CopyAlphaMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    ForEachRow(dst, dx, dy, src, sx, sy, h, [&](std::uint8_t* d, const std::uint8_t* s) {
        CombineRowMirrored(d, s, w, useSSE2_, CopyAlphaPixel{});
    });
}

void CGraph::CopyAlphaMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    for (int i = 0; i < h; ++i)
        CombineRows(dst, dx, dy + i, src, sx, sy + h - 1 - i, w, 1, useSSE2_, CopyAlphaPixel{});
}

void CGraph::CopyPixel(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h)
{
    if (!Usable(dst, src, w, h))
        return;
    // Unlike CopyColor, this moves all four bytes whether or not the destination has alpha.
    ForEachRow(dst, dx, dy, src, sx, sy, h,
               [&](std::uint8_t* d, const std::uint8_t* s) { std::memmove(d, s, std::size_t(w) * 4); });
}

void CGraph::FillPixel(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a)
{
    if (!Usable(dst, dst, w, h))
        return;
    // The caller's alpha is written in every case, where FillColor packs a fixed 255.
    FillRows(dst, x, y, w, h, PackPixel(ClampByte(b), ClampByte(g), ClampByte(r), ClampByte(a)));
}

} // namespace graph

namespace {
CComponentSlot<graph::CGraph, SlotRelease::Delete> g_slot("Graph");
} // namespace

const ComponentDescriptor kGraphComponent{"Graph", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

graph::CGraph* GetGraphComponent() { return g_slot.Get(); }
