// Every pixel operation against a plain per-channel reference written here,
// byte for byte over the whole surface: rectangles inside larger surfaces
// (the rest and the row padding untouched), odd widths for the tails, and a
// 256 x 256 surface that meets every pair of byte values. Each case runs with
// the vector paths and with them switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/graph.h"
#include "tests/render/test_surface.h"

namespace {

using rendertest::Px;
using rendertest::TestSurface;

// Scales a product of two bytes back to a byte and drops the remainder: T(128, 255) is 128, T(128,
// 1) is 0.
int T(int a, int b) { return a * b / 255; }

// Bytes that often take the ends of the range, where the formulas round differently.
void Scramble(TestSurface& s, unsigned seed)
{
    const std::uint8_t ends[] = {0, 1, 127, 128, 254, 255};
    // The state depends on the seed alone, so a failing surface comes out the same on the next
    // run. Unsigned overflow wraps and is intended.
    unsigned state = seed * 2654435761u + 1;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) {
            Px p;
            for (auto& byte : p) {
                state = state * 1664525u + 1013904223u;
                // The upper half is used because the low bits of such a generator repeat after
                // short periods.
                const unsigned r = state >> 16;
                // About a quarter of the bytes are drawn from the six end values, the others from
                // the middle bits of r.
                byte = (r & 3) == 0 ? ends[(r >> 2) % 6] : std::uint8_t(r >> 4);
            }
            s.Set(x, y, p);
        }
}

// src (x, y) and dst (x + 1, y) hold x and y in turn, so that every pair of
// values meets in some channel; alpha follows a spread.
void AllPairs(TestSurface& src, TestSurface& dst)
{
    // The destination must be 257 wide. Its column 0 is not set, and the shift by one pixel gives
    // the two surfaces different alignment within a row.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Channel 0 meets (x, y) and channel 1 (y, x), so each runs through all 65536 pairs.
            // The third channel mixes the two and wraps to a byte.
            src.Set(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(x)});
            dst.Set(x + 1, y, {std::uint8_t(y), std::uint8_t(x), std::uint8_t(x + y), std::uint8_t(y)});
        }
}

// Used in failure messages, which gtest evaluates only when the check fails.
std::string FirstDifference(TestSurface& actual, TestSurface& expected)
{
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x)
            if (actual.Get(x, y) != expected.Get(x, y)) {
                const Px a = actual.Get(x, y), e = expected.Get(x, y);
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(a[0]) + " " +
                    std::to_string(a[1]) + " " + std::to_string(a[2]) + " " + std::to_string(a[3]) + ", expected " +
                    std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]) + " " +
                    std::to_string(e[3]);
            }
    // SameBytes compares the whole memory, so if no pixel differs, the difference lies in the
    // bytes after the row's last pixel.
    return "in the row padding";
}

// The corner in the destination, the corner in the source, and the size they share.
struct Rect {
    int dx, dy, sx, sy, w, h;
};

// How the source is walked while the destination goes left to right and top to bottom.
enum class Walk { Same, MirrorX, MirrorY };

// Pairs one call on the graph with a formula for a single pixel. The formula also receives the
// graph, because some results depend on which vector path is active.
struct PixelCase {
    std::string name;
    bool dstAlpha;
    Walk walk;
    std::function<void(graph::CGraph&, ISurface*, ISurface*, const Rect&)> run;
    // The new destination pixel from the old one and the source pixel it meets.
    std::function<Px(const graph::CGraph&, Px d, Px s)> reference;
};

// Applies f to the three colour channels and returns the fourth byte as it was in d. The result is
// cut to a byte, so f has to stay within 0 to 255.
Px Channels(Px d, const std::function<int(int c, int d)>& f)
{
    for (int c = 0; c < 3; ++c)
        d[std::size_t(c)] = std::uint8_t(f(c, d[std::size_t(c)]));
    return d;
}

// The fast blend onto a destination without alpha runs whenever a vector flag is set.
bool FastBlend(const graph::CGraph& g) { return g.UsesSSE2() || g.UsesMMX(); }

std::vector<PixelCase> PixelCases()
{
    using G = graph::CGraph;
    std::vector<PixelCase> cases;
    // Takes the lambdas by their own types and lets PixelCase turn them into std::function.
    auto add = [&](std::string name, bool dstAlpha, Walk walk, auto run, auto reference) {
        cases.push_back({std::move(name), dstAlpha, walk, run, reference});
    };
    for (bool alpha : {true, false}) {
        const std::string onto = alpha ? " onto alpha" : " onto opaque";
        // Without destination alpha the SSE2 path moves whole pixels, so the unused fourth byte
        // comes from the source. Other paths leave it alone.
        add(
            "CopyColor" + onto, alpha, Walk::Same,
            [](G& g, ISurface* d, ISurface* s, const Rect& r) { g.CopyColor(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h); },
            [alpha](const G& g, Px d, Px s) {
                return Px{s[0], s[1], s[2], !alpha && g.UsesSSE2() ? s[3] : d[3]};
            });
        // Colour arguments are stored in reverse: 7, 128, 255 becomes the bytes 255, 128, 7. On an
        // opaque destination SSE2 also writes 255 into the fourth byte.
        add(
            "FillColor" + onto, alpha, Walk::Same,
            [](G& g, ISurface* d, ISurface*, const Rect& r) { g.FillColor(d, r.dx, r.dy, r.w, r.h, 7, 128, 255); },
            [alpha](const G& g, Px d, Px) {
                return Px{255, 128, 7, !alpha && g.UsesSSE2() ? std::uint8_t(255) : d[3]};
            });
        add(
            "AlphaBlend" + onto, alpha, Walk::Same,
            [](G& g, ISurface* d, ISurface* s, const Rect& r) { g.AlphaBlend(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h); },
            [alpha](const G& g, Px d, Px s) {
                // The shift divides by 256 and rounds down, also for negative differences. Full
                // alpha therefore falls short: from 0 towards 255 it gives 255 * 255 >> 8 = 254.
                if (alpha || !FastBlend(g))
                    return Channels(d, [&](int c, int v) { return v + (((s[std::size_t(c)] - v) * s[3]) >> 8); });
                // The fast path works with 7 bits of alpha: 255 becomes 127, and 0 towards 255
                // gives 255 * 127 >> 7 = 253 where the exact path gives 254.
                const int a = s[3] >> 1;
                Px out = Channels(d, [&](int c, int v) { return v + (((s[std::size_t(c)] - v) * a) >> 7); });
                // The fourth byte means nothing on an opaque destination but is still compared:
                // SSE2 leaves 0 there, and the other fast path blends it like a colour.
                out[3] = g.UsesSSE2() ? 0 : std::uint8_t(d[3] + (((s[3] - d[3]) * a) >> 7));
                return out;
            });
    }
    add(
        "CopyAlpha", true, Walk::Same,
        [](G& g, ISurface* d, ISurface* s, const Rect& r) { g.CopyAlpha(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h); },
        [](const G&, Px d, Px s) {
            return Px{d[0], d[1], d[2], s[3]};
        });
    // Both ends, their neighbours and two values between, because rounding differs most near the
    // ends.
    for (int rate : {0, 1, 100, 128, 254, 255}) {
        add(
            "BlendByRate " + std::to_string(rate), true, Walk::Same,
            [rate](G& g, ISurface* d, ISurface* s, const Rect& r) {
                g.BlendByRate(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h, rate);
            },
            [rate](const G&, Px d, Px s) {
                // Each product is cut on its own before the sum, so blending equal values can lose
                // one: at rate 100, 1 with 1 gives 0 + 0 = 0. Dividing the sum once would give 1
                // and fail.
                return Channels(d, [&](int c, int v) { return T(rate, s[std::size_t(c)]) + T(255 - rate, v); });
            });
        add(
            "BlendColorByRate " + std::to_string(rate), true, Walk::Same,
            [rate](G& g, ISurface* d, ISurface*, const Rect& r) {
                g.BlendColorByRate(d, r.dx, r.dy, r.w, r.h, 255, 1, 128, rate);
            },
            [rate](const G&, Px d, Px) {
                // The call's arguments 255, 1, 128 in the order of the bytes in memory.
                const int colour[3] = {128, 1, 255};
                return Channels(d, [&](int c, int v) { return T(rate, colour[c]) + T(255 - rate, v); });
            });
    }
    add(
        "AddSaturate", true, Walk::Same,
        [](G& g, ISurface* d, ISurface* s, const Rect& r) { g.AddSaturate(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h); },
        [](const G&, Px d, Px s) {
            return Channels(d, [&](int c, int v) { return std::min(255, v + s[std::size_t(c)]); });
        });
    add(
        "PaintColorByAlpha", true, Walk::Same,
        [](G& g, ISurface* d, ISurface* s, const Rect& r) {
            g.PaintColorByAlpha(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h, 255, 0, 129);
        },
        [](const G&, Px d, Px s) {
            const int colour[3] = {129, 0, 255};
            const int a = s[3];
            // The two ends agree with the general formula, as 255 * v / 255 is v. Between them
            // both products are cut separately: alpha 128 over 200 with colour 129 gives 99 + 64 =
            // 163.
            if (a == 0)
                return d;
            return Channels(d, [&](int c, int v) { return a == 255 ? colour[c] : T(255 - a, v) + T(colour[c], a); });
        });
    add(
        "Multiply", true, Walk::Same,
        [](G& g, ISurface* d, ISurface* s, const Rect& r) { g.Multiply(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h); },
        [](const G&, Px d, Px s) { return Channels(d, [&](int c, int v) { return T(v, s[std::size_t(c)]); }); });
    add(
        "FillAlpha", true, Walk::Same,
        [](G& g, ISurface* d, ISurface*, const Rect& r) { g.FillAlpha(d, r.dx, r.dy, r.w, r.h, 201); },
        [](const G&, Px d, Px) {
            return Px{d[0], d[1], d[2], 201};
        });
    // Replaces all four bytes, alpha included, unlike CopyColor onto a surface with alpha.
    add(
        "CopyPixel", true, Walk::Same,
        [](G& g, ISurface* d, ISurface* s, const Rect& r) { g.CopyPixel(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h); },
        [](const G&, Px, Px s) { return s; });
    add(
        "FillPixel", true, Walk::Same,
        [](G& g, ISurface* d, ISurface*, const Rect& r) { g.FillPixel(d, r.dx, r.dy, r.w, r.h, 1, 2, 3, 4); },
        [](const G&, Px, Px) {
            return Px{3, 2, 1, 4};
        });
    for (const Walk walk : {Walk::MirrorX, Walk::MirrorY}) {
        const char* axis = walk == Walk::MirrorX ? "X" : "Y";
        // The formula knows nothing of mirroring; ExpectPixelCase hands it the source pixel from
        // the mirrored place. The axis is captured by value because the case runs after this loop
        // has ended.
        add(
            std::string("CopyColorMirror") + axis, true, walk,
            [walk](G& g, ISurface* d, ISurface* s, const Rect& r) {
                if (walk == Walk::MirrorX)
                    g.CopyColorMirrorX(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h);
                else
                    g.CopyColorMirrorY(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h);
            },
            [](const G&, Px d, Px s) {
                return Px{s[0], s[1], s[2], d[3]};
            });
        add(
            std::string("CopyAlphaMirror") + axis, true, walk,
            [walk](G& g, ISurface* d, ISurface* s, const Rect& r) {
                if (walk == Walk::MirrorX)
                    g.CopyAlphaMirrorX(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h);
                else
                    g.CopyAlphaMirrorY(d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h);
            },
            [](const G&, Px d, Px s) {
                return Px{d[0], d[1], d[2], s[3]};
            });
    }
    return cases;
}

void ExpectPixelCase(graph::CGraph& g, const PixelCase& c, TestSurface& src, TestSurface& dst, const Rect& r,
                     const std::string& where)
{
    // Starts as a copy of the whole destination, so everything outside the rectangle, padding
    // included, is expected to stay as it is.
    TestSurface expected = dst;
    for (int i = 0; i < r.h; ++i)
        for (int j = 0; j < r.w; ++j) {
            // Mirroring stays inside the rectangle: with w = 3 the first output column reads
            // source column sx + 2, the last one sx.
            const int sx = r.sx + (c.walk == Walk::MirrorX ? r.w - 1 - j : j);
            const int sy = r.sy + (c.walk == Walk::MirrorY ? r.h - 1 - i : i);
            // Reads the old pixel from dst, which is still unchanged here. The operation may run
            // only after this loop.
            expected.Set(r.dx + j, r.dy + i, c.reference(g, dst.Get(r.dx + j, r.dy + i), src.Get(sx, sy)));
        }
    c.run(g, &dst, &src, r);
    EXPECT_TRUE(dst.SameBytes(expected)) << c.name << where << " " << FirstDifference(dst, expected);
}

TEST(GraphExact, PixelOperationsMatchTheReference)
{
    graph::CGraph g;
    for (bool simd : {true, false}) {
        g.EnableSIMD(simd);
        const std::string mode = simd ? " (vector)" : " (scalar)";
        for (const PixelCase& c : PixelCases()) {
            // Widths on both sides of multiples of 4, 8 and 16, so that rows end in remainders of
            // different lengths. The widest still leaves spare columns right of the rectangle in
            // both surfaces.
            for (int w : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 19}) {
                TestSurface src(23, 6, true), dst(22, 7, c.dstAlpha);
                Scramble(src, unsigned(w));
                Scramble(dst, unsigned(w + 100));
                ExpectPixelCase(g, c, src, dst, {2, 3, 1, 1, w, 3}, mode + " width " + std::to_string(w));
            }
            // Column 0 of the destination stays outside the rectangle, matching the shift in
            // AllPairs.
            TestSurface src(256, 256, true), dst(257, 256, c.dstAlpha);
            AllPairs(src, dst);
            ExpectPixelCase(g, c, src, dst, {1, 0, 0, 0, 256, 256}, mode + " all pairs");
        }
    }
}

// Scaling and blurring: references that follow the written steps literally.

std::int64_t Fixed(float v)
{
    // Turns a float into a number with 16 fraction bits, whole part and fraction apart, cutting
    // the rest: 1.25 becomes 65536 + 16384 = 81920.
    const auto whole = static_cast<std::int64_t>(v);
    return whole * 65536 + static_cast<std::int64_t>((v - static_cast<float>(whole)) * 65536.0f);
}

void NearestReference(TestSurface& dst, int dx, int dy, int w, int h, TestSurface& src, float sx, float sy, float sw,
                      float sh, bool wholePixel)
{
    const int srcW = src.GetWidth(), srcH = src.GetHeight();
    // Applies only when whole pixels are copied from the complete source and both sides grow by a
    // whole factor. Any other call steps through the source in fixed point.
    const bool blocks = wholePixel && int(sx) == 0 && int(sy) == 0 && sw == float(srcW) && sh == float(srcH) &&
        w > srcW && h > srcH && w % srcW == 0 && h % srcH == 0;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            int row, column;
            if (blocks) {
                // Not the same as stepping: from 2 rows to 6 the step is 21845, and row 3 would
                // give 3 * 21845 = 65535, still source row 0. The division gives row 1.
                row = i / (h / srcH);
                column = j / (w / srcW);
            } else {
                // The position is the index times a cut step, not a running float sum, and is held
                // at the last source row. In the 4 x 4 case with start 2 and step 1.8, output row
                // 1 reads row 3, and row 2 would read row 5 but is held at 3.
                row = int(std::min<std::int64_t>((Fixed(sy) + i * Fixed(sh / float(h))) >> 16, srcH - 1));
                column = int(std::min<std::int64_t>((Fixed(sx) + j * Fixed(sw / float(w))) >> 16, srcW - 1));
            }
            Px p = src.Get(column, row);
            // The colour variant leaves the destination's alpha in place.
            if (!wholePixel)
                p[3] = dst.Get(dx + j, dy + i)[3];
            dst.Set(dx + j, dy + i, p);
        }
}

TEST(GraphExact, NearestScalingMatchesTheReference)
{
    graph::CGraph g;
    struct Case {
        int srcW, srcH, w, h;
        float sx, sy, sw, sh;
    };
    const Case cases[] = {
        {8, 6, 16, 12, 0.f, 0.f, 4.f, 3.f},     // half the source, twice the size
        {8, 6, 17, 13, 0.5f, 1.25f, 7.f, 4.5f}, // odd sizes, fractional start
        {9, 7, 5, 3, 1.f, 0.f, 8.f, 7.f},       // a reduction
        {3, 2, 9, 6, 0.f, 0.f, 3.f, 2.f},       // an exact enlargement by blocks of 3 x 3
        {3, 2, 7, 3, 0.f, 0.f, 3.f, 2.f},       // not a whole multiple
        {4, 4, 11, 5, 2.f, 2.f, 9.f, 9.f},      // past the source: held at its last row and column
    };
    for (bool simd : {true, false})
        for (bool whole : {true, false})
            for (const Case& c : cases) {
                g.EnableSIMD(simd);
                // With the corner at (2, 1) this leaves one spare column on the right and one
                // spare row below, where writing too far would show.
                TestSurface src(c.srcW, c.srcH, true), dst(c.w + 3, c.h + 2, true);
                Scramble(src, unsigned(c.w));
                Scramble(dst, unsigned(c.h));
                TestSurface expected = dst;
                NearestReference(expected, 2, 1, c.w, c.h, src, c.sx, c.sy, c.sw, c.sh, whole);
                // The same cases serve both functions; they differ in the alpha byte and in the
                // block rule, which holds for whole pixels only.
                if (whole)
                    g.StretchCopyPixel(&dst, 2, 1, c.w, c.h, &src, c.sx, c.sy, c.sw, c.sh);
                else
                    g.StretchCopyColor(&dst, 2, 1, c.w, c.h, &src, c.sx, c.sy, c.sw, c.sh);
                EXPECT_TRUE(dst.SameBytes(expected))
                    << (whole ? "pixel " : "colour ") << c.w << "x" << c.h << (simd ? " vector " : " scalar ")
                    << FirstDifference(dst, expected);
            }
}

void BilinearReference(TestSurface& dst, float dx, float dy, float dw, float dh, TestSurface& src, float sx, float sy,
                       float sw, float sh)
{
    // Sizes and corners are cut to whole pixels, so a width of 17.9 writes 17 columns.
    const int outW = int(dw), outH = int(dh), srcW = int(sw), srcH = int(sh), baseX = int(sx), baseY = int(sy);
    // The cut part of the source corner survives in steps of 1/256: a start of 1.75 gives base 1
    // and offset 192.
    const int fx0 = int((sx - float(baseX)) * 256.0f), fy0 = int((sy - float(baseY)) * 256.0f);
    auto tap = [](int i, int length, int out, int start, int& first, int& second) {
        const std::int64_t p = std::int64_t(i) * length * 256 / out + start;
        const int line = int(p >> 8);
        first = line < 0 ? 0 : line >= length - 1 ? length - 1 : line;
        // At the edge both taps are the same line, so the weight has no effect and nothing beyond
        // the source rectangle is read. A rectangle one pixel wide always ends here.
        second = line < 0 || line >= length - 1 ? first : line + 1;
        return int(p & 255);
    };
    for (int i = 0; i < outH; ++i)
        for (int j = 0; j < outW; ++j) {
            int r0, r1, c0, c1;
            const int fy = tap(i, srcH, outH, fy0, r0, r1);
            const int fx = tap(j, srcW, outW, fx0, c0, c1);
            const Px p00 = src.Get(baseX + c0, baseY + r0), p01 = src.Get(baseX + c1, baseY + r0);
            const Px p10 = src.Get(baseX + c0, baseY + r1), p11 = src.Get(baseX + c1, baseY + r1);
            Px out;
            for (std::size_t k = 0; k < 4; ++k) {
                // First along the row, then between the rows. Each step rounds down, so blending
                // in the other order could change the last bit.
                const int top = p00[k] + (((p01[k] - p00[k]) * fx) >> 8);
                const int bottom = p10[k] + (((p11[k] - p10[k]) * fx) >> 8);
                out[k] = std::uint8_t(top + (((bottom - top) * fy) >> 8));
            }
            dst.Set(int(dx) + j, int(dy) + i, out);
        }
}

TEST(GraphExact, BilinearScalingMatchesTheReference)
{
    graph::CGraph g;
    struct Case {
        int srcW, srcH;
        float dx, dy, dw, dh, sx, sy, sw, sh;
    };
    const Case cases[] = {
        {8, 6, 1.f, 2.f, 16.f, 12.f, 0.5f, 0.5f, 4.f, 3.f},      // twice the size from a half-pixel start
        {8, 6, 0.f, 0.f, 17.9f, 13.2f, 1.75f, 0.3f, 6.5f, 5.9f}, // odd sizes, truncated
        {16, 9, 2.f, 1.f, 5.f, 3.f, 0.f, 0.f, 16.f, 9.f},        // a reduction
        {12, 10, 0.f, 0.f, 9.f, 6.f, 0.25f, 0.75f, 12.f, 9.f},   // by two thirds: some rows share a source row
        {5, 4, 0.f, 0.f, 7.f, 1.f, 0.f, 0.f, 1.f, 4.f},          // one source column
        {6, 5, 0.f, 0.f, 9.f, 7.f, 0.f, 0.f, 6.f, 5.f},          // the whole source, last line held
    };
    for (bool simd : {true, false})
        for (const Case& c : cases) {
            g.EnableSIMD(simd);
            // Sized from the uncut sum plus a margin, so that a row or column written by rounding
            // up would still land inside and be noticed.
            TestSurface src(c.srcW, c.srcH, true), dst(int(c.dx + c.dw) + 2, int(c.dy + c.dh) + 1, true);
            Scramble(src, unsigned(c.srcW * 7));
            Scramble(dst, unsigned(c.srcH));
            TestSurface expected = dst;
            BilinearReference(expected, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh);
            g.StretchBilinear(&dst, c.dx, c.dy, c.dw, c.dh, &src, c.sx, c.sy, c.sw, c.sh);
            EXPECT_TRUE(dst.SameBytes(expected))
                << c.dw << "x" << c.dh << (simd ? " vector " : " scalar ") << FirstDifference(dst, expected);
        }
}

// Each output is the window's sum over its size, the line's ends repeated outwards.
void BlurReference(TestSurface& dst, int dx, int dy, TestSurface& src, int sx, int sy, int w, int h, int radius,
                   bool rows)
{
    // The window runs along length, and lines counts the independent rows or columns, so one body
    // serves both directions.
    const int length = rows ? w : h, lines = rows ? h : w;
    int r = std::max(radius, 1);
    // Keeps the window shorter than the line: radius 50 on 7 pixels becomes 7 / 2 - 1 = 2. On
    // lines of 3 or fewer the result is 0 or -1, which means a plain copy below.
    if (r >= length / 2)
        r = length / 2 - 1;
    for (int line = 0; line < lines; ++line)
        for (int k = 0; k < length; ++k) {
            auto at = [&](int position) {
                // Clamped to the rectangle and not to the surface, so pixels beside the rectangle
                // never flow into the blur.
                position = std::clamp(position, 0, length - 1);
                return rows ? src.Get(sx + position, sy + line) : src.Get(sx + line, sy + position);
            };
            // Starts from the old destination pixel, because the blur writes three channels and
            // leaves alpha alone.
            Px out = rows ? dst.Get(dx + k, dy + line) : dst.Get(dx + line, dy + k);
            for (std::size_t c = 0; c < 3; ++c) {
                if (r < 1) {
                    out[c] = at(k)[c];
                    continue;
                }
                // At radius 128 the window holds 257 values, at most 257 * 255 = 65535, the
                // largest 16-bit sum. Radius 129 can reach 259 * 255 = 66045, so the cases on 300
                // pixels test both sides of that limit.
                int sum = 0;
                for (int p = k - r; p <= k + r; ++p)
                    sum += at(p)[c];
                out[c] = std::uint8_t(sum / (2 * r + 1));
            }
            if (rows)
                dst.Set(dx + k, dy + line, out);
            else
                dst.Set(dx + line, dy + k, out);
        }
}

TEST(GraphExact, BoxBlursMatchTheReference)
{
    graph::CGraph g;
    struct Case {
        int w, h, radius;
    };
    // Radii up to the 16-bit sums' limit (128) and past it, windows cut down to the line.
    const Case cases[] = {{1, 3, 1},  {2, 5, 1},  {3, 3, 0},     {5, 4, 1},     {9, 7, 2},     {13, 11, 4},
                          {17, 9, 3}, {40, 6, 7}, {300, 3, 128}, {300, 2, 129}, {9, 300, 140}, {7, 5, 50}};
    for (bool simd : {true, false})
        for (bool rows : {true, false})
            for (const Case& c : cases) {
                g.EnableSIMD(simd);
                // Swapped for columns, so that the first number of a case is always the length
                // along the blur: {300, 3, 128} becomes 3 x 300 for BlurY.
                const int w = rows ? c.w : c.h, h = rows ? c.h : c.w;
                // The corners differ between source and destination, which would expose a mix-up
                // of the two, and both surfaces keep a margin around the rectangle.
                TestSurface src(w + 3, h + 2, true), dst(w + 2, h + 3, true);
                Scramble(src, unsigned(c.w + c.radius));
                Scramble(dst, unsigned(c.h));
                TestSurface expected = dst;
                BlurReference(expected, 1, 2, src, 2, 1, w, h, c.radius, rows);
                if (rows)
                    g.BlurX(&dst, 1, 2, &src, 2, 1, w, h, c.radius);
                else
                    g.BlurY(&dst, 1, 2, &src, 2, 1, w, h, c.radius);
                EXPECT_TRUE(dst.SameBytes(expected))
                    << (rows ? "BlurX " : "BlurY ") << w << "x" << h << " radius " << c.radius
                    << (simd ? " vector " : " scalar ") << FirstDifference(dst, expected);
            }
}

} // namespace
