/*
 * Checks the pixel operations of graph::CGraph on small surfaces against values worked out by
 * hand. Apart from the product table and the component test, the tests fill a source and a
 * destination, run operations through graph_ and compare the bytes read back. Several tests reuse
 * one destination, so an expected value can rest on what an earlier call left there and the order
 * of calls matters. Colour and alpha are checked apart, because on a surface with alpha the colour
 * operations must leave the alpha byte alone. The last test covers the lifetime of the shared
 * object instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/graph.h"
#include "tests/render/test_surface.h"

namespace {

using rendertest::Px;
using rendertest::TestSurface;

class GraphTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so switching SIMD off in one test does not
    // reach the next.
    graph::CGraph graph_;
};

TEST_F(GraphTest, ProductTableIsTheRoundedDownProduct)
{
    // Dividing by 255 makes 255 the neutral factor: 128 x 255 / 255 = 128, where a shift by 8
    // would give 127.
    EXPECT_EQ(graph_.Product(128, 255), 128);
    EXPECT_EQ(graph_.Product(1, 254), 0);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(graph_.Product(a, b), a * b / 255) << a << " " << b;
}

// One source and one destination pixel through each per-pixel operation.
TEST_F(GraphTest, PerPixelOperations)
{
    using Op = void (*)(graph::CGraph&, ISurface*, ISurface*);
    // Px holds blue, green, red, alpha. The two alphas differ, so 77 in a result shows that the
    // destination alpha was kept and 128 that the source alpha was copied.
    const Px src{10, 200, 100, 128};
    const Px dst{40, 100, 250, 77};
    // Lambdas without captures convert to the plain pointer Op, which gives operations with
    // different arguments one call form. The sums keep two products that are rounded separately:
    // at rate 100 the first byte is 1000 / 255 = 3 plus 6200 / 255 = 24, so 27, while rounding
    // once at the end would give 28.
    const struct {
        const char* name;
        Op op;
        Px expected;
    } cases[] = {
        {"CopyColor",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.CopyColor(d, 0, 0, s, 0, 0, 1, 1); },
         {10, 200, 100, 77}},
        {"CopyAlpha",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.CopyAlpha(d, 0, 0, s, 0, 0, 1, 1); },
         {40, 100, 250, 128}},
        {"BlendByRate 255",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.BlendByRate(d, 0, 0, s, 0, 0, 1, 1, 255); },
         {10, 200, 100, 77}},
        {"BlendByRate 0",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.BlendByRate(d, 0, 0, s, 0, 0, 1, 1, 0); },
         {40, 100, 250, 77}},
        // t[100][s] + t[155][d]
        {"BlendByRate 100",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.BlendByRate(d, 0, 0, s, 0, 0, 1, 1, 100); },
         {3 + 24, 78 + 60, 39 + 151, 77}},
        {"AddSaturate",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.AddSaturate(d, 0, 0, s, 0, 0, 1, 1); },
         {50, 255, 255, 77}},
        // d + (s - d) x 128 >> 8, rounded towards minus infinity
        {"AlphaBlend",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.AlphaBlend(d, 0, 0, s, 0, 0, 1, 1); },
         {25, 150, 175, 77}},
        // t[127][d] + t[c][128] with colour (r 30, g 60, b 90)
        {"PaintColorByAlpha",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.PaintColorByAlpha(d, 0, 0, s, 0, 0, 1, 1, 30, 60, 90); },
         {19 + 45, 49 + 30, 124 + 15, 77}},
        {"Multiply",
         [](graph::CGraph& g, ISurface* d, ISurface* s) { g.Multiply(d, 0, 0, s, 0, 0, 1, 1); },
         {1, 78, 98, 77}},
        {"FillColor",
         [](graph::CGraph& g, ISurface* d, ISurface*) { g.FillColor(d, 0, 0, 1, 1, 1, 2, 3); },
         {3, 2, 1, 77}},
        {"FillAlpha",
         [](graph::CGraph& g, ISurface* d, ISurface*) { g.FillAlpha(d, 0, 0, 1, 1, 9); },
         {40, 100, 250, 9}},
        // t[51][c] + t[204][d] with colour (r 255, g 0, b 100)
        {"BlendColorByRate",
         [](graph::CGraph& g, ISurface* d, ISurface*) { g.BlendColorByRate(d, 0, 0, 1, 1, 255, 0, 100, 51); },
         {20 + 32, 0 + 80, 51 + 200, 77}},
        {"CopyPixel", [](graph::CGraph& g, ISurface* d, ISurface* s) { g.CopyPixel(d, 0, 0, s, 0, 0, 1, 1); }, src},
        {"FillPixel",
         [](graph::CGraph& g, ISurface* d, ISurface*) { g.FillPixel(d, 0, 0, 1, 1, 1, 2, 3, 4); },
         {3, 2, 1, 4}},
    };
    for (const auto& c : cases) {
        TestSurface s(1, 1, true), d(1, 1, true);
        s.Set(0, 0, src);
        d.Set(0, 0, dst);
        c.op(graph_, &d, &s);
        EXPECT_EQ(d.Get(0, 0), c.expected) << c.name;
    }
}

TEST_F(GraphTest, PaintColorByAlphaEnds)
{
    // Only the source alpha counts here, so its colour is left black. Alpha 0 must leave the
    // destination as it was, and alpha 255 must give the exact colour, 90 x 255 / 255 = 90, with
    // no rounding loss.
    TestSurface s(2, 1, true), d(2, 1, true);
    s.Set(0, 0, {0, 0, 0, 0});
    s.Set(1, 0, {0, 0, 0, 255});
    d.Fill({9, 9, 9, 9});
    graph_.PaintColorByAlpha(&d, 0, 0, &s, 0, 0, 2, 1, 30, 60, 90);
    EXPECT_EQ(d.Get(0, 0), (Px{9, 9, 9, 9}));
    EXPECT_EQ(d.Get(1, 0), (Px{90, 60, 30, 9}));
}

// Onto a destination without alpha the whole-pixel paths may run: the colour
// bytes are the same, the alpha byte is not meaningful.
TEST_F(GraphTest, AlphaBlendFormulasAndWholePixelPaths)
{
    // White over black at full alpha shows which formula ran: 255 x 255 >> 8 = 254, but with alpha
    // halved to 127 first, 255 x 127 >> 7 = 253.
    TestSurface white(1, 1, true);
    white.Set(0, 0, {255, 255, 255, 255});
    TestSurface withAlpha(1, 1, true), without(1, 1, false);
    withAlpha.Set(0, 0, {0, 0, 0, 255});
    without.Set(0, 0, {0, 0, 0, 255});
    graph_.AlphaBlend(&withAlpha, 0, 0, &white, 0, 0, 1, 1);
    EXPECT_EQ(withAlpha.Get(0, 0)[0], 254);
    EXPECT_EQ(withAlpha.Get(0, 0)[3], 255);
    graph_.AlphaBlend(&without, 0, 0, &white, 0, 0, 1, 1);
    EXPECT_EQ(without.Get(0, 0)[0], graph_.UsesSSE2() || graph_.UsesMMX() ? 253 : 254);

    // With SIMD off, a destination without alpha gets the full-alpha formula and keeps its fourth
    // byte. The pixel is set again because the blend above changed it.
    graph_.EnableSIMD(false);
    without.Set(0, 0, {0, 0, 0, 255});
    graph_.AlphaBlend(&without, 0, 0, &white, 0, 0, 1, 1);
    EXPECT_EQ(without.Get(0, 0), (Px{254, 254, 254, 255}));
    // The skip below returns from the test, so the CopyColor and FillColor checks at its end also
    // run only with SSE2.
    graph_.EnableSIMD(true);
    if (!graph_.UsesSSE2())
        GTEST_SKIP() << "no SSE2";

    // Four pixels at a time and the tail agree with the half-alpha formula.
    TestSurface src(7, 1, true), dst(7, 1, false);
    // Seven pixels are one group of four and a tail of three. The factors stay within a byte up to
    // x = 6, for example 40 x 6 + 3 = 243, so no cast wraps.
    for (int x = 0; x < 7; ++x) {
        src.Set(x, 0, {std::uint8_t(37 * x), std::uint8_t(255 - 30 * x), 7, std::uint8_t(40 * x + 3)});
        dst.Set(x, 0, {std::uint8_t(200 - 20 * x), 90, std::uint8_t(11 * x), 255});
    }
    TestSurface before = dst;
    graph_.AlphaBlend(&dst, 0, 0, &src, 0, 0, 7, 1);
    for (int x = 0; x < 7; ++x) {
        const Px s = src.Get(x, 0), d0 = before.Get(x, 0), d = dst.Get(x, 0);
        // The shift has to round down for negative differences too. At x = 0 the first byte goes
        // from 200 towards 0 with alpha 3: -200 x 1 >> 7 = -2 gives 198, where truncation would
        // give 199.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(d[c], d0[c] + (((s[c] - d0[c]) * (s[3] >> 1)) >> 7)) << x << " " << c;
        EXPECT_EQ(d[3], 0);
    }

    TestSurface opaque(1, 1, false);
    // With no destination alpha to protect, the source's fourth byte comes along, here 40 x 1 + 3
    // = 43. FillColor then puts 255 there.
    graph_.CopyColor(&opaque, 0, 0, &src, 1, 0, 1, 1);
    EXPECT_EQ(opaque.Get(0, 0), src.Get(1, 0)) << "whole pixels copied";
    graph_.FillColor(&opaque, 0, 0, 1, 1, 1, 2, 3);
    EXPECT_EQ(opaque.Get(0, 0), (Px{3, 2, 1, 255}));
}

TEST_F(GraphTest, MirroredCopies)
{
    TestSurface src(3, 2, true);
    // Each pixel encodes its position as 10 x column + row, plus 100 in alpha, so the expected
    // lists read as coordinates: 21 and 121 come from column 2, row 1.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.Set(x, y, {std::uint8_t(10 * x + y), 0, 0, std::uint8_t(100 + 10 * x + y)});
    auto firstBytes = [](TestSurface& s, int byte) {
        std::vector<int> values;
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x)
                values.push_back(s.Get(x, y)[std::size_t(byte)]);
        return values;
    };
    TestSurface d(3, 2, true);
    graph_.CopyColorMirrorX(&d, 0, 0, &src, 0, 0, 3, 2);
    EXPECT_EQ(firstBytes(d, 0), (std::vector<int>{20, 10, 0, 21, 11, 1}));
    EXPECT_EQ(firstBytes(d, 3), (std::vector<int>(6, 0)));
    graph_.CopyColorMirrorY(&d, 0, 0, &src, 0, 0, 3, 2);
    EXPECT_EQ(firstBytes(d, 0), (std::vector<int>{1, 11, 21, 0, 10, 20}));
    // Mirrors only the two columns from source column 1 on: 110, 120 arrive as 120, 110, and the
    // third destination column lies outside the block and stays 0.
    graph_.CopyAlphaMirrorX(&d, 0, 0, &src, 1, 0, 2, 2);
    EXPECT_EQ(firstBytes(d, 3), (std::vector<int>{120, 110, 0, 121, 111, 0}));
    graph_.CopyAlphaMirrorY(&d, 0, 0, &src, 0, 0, 3, 2);
    EXPECT_EQ(firstBytes(d, 3), (std::vector<int>{101, 111, 121, 100, 110, 120}));
    EXPECT_EQ(firstBytes(d, 0), (std::vector<int>{1, 11, 21, 0, 10, 20}));
}

TEST_F(GraphTest, StretchCopyPixelEnlargesByBlocksOrByFixedPoint)
{
    TestSurface src(2, 2, true);
    const Px p[4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    for (int i = 0; i < 4; ++i)
        src.Set(i % 2, i / 2, p[i]);
    auto firstBytes = [](TestSurface& s) {
        std::vector<int> values;
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x)
                values.push_back(s.Get(x, y)[0]);
        return values;
    };
    TestSurface six(6, 4, true);
    // 6 / 2 = 3 and 4 / 2 = 2 are whole factors, so each source pixel becomes a block three wide
    // and two high.
    graph_.StretchCopyPixel(&six, 0, 0, 6, 4, &src, 0.f, 0.f, 2.f, 2.f);
    EXPECT_EQ(firstBytes(six), (std::vector<int>{1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, //
                                                 3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(six.Get(5, 3)[3], 4);

    // Step 2 / 5 = 0.4: columns 0, 0, 0, 1, 1.
    TestSurface five(5, 4, true);
    graph_.StretchCopyPixel(&five, 0, 0, 5, 4, &src, 0.f, 0.f, 2.f, 2.f);
    EXPECT_EQ(firstBytes(five), (std::vector<int>{1, 1, 1, 2, 2, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 3, 3, 3, 4, 4}));

    // Columns past the source surface stay on its last column; alpha kept.
    TestSurface colour(3, 1, true);
    colour.Fill({0, 0, 0, 50});
    // Asks for columns 1 to 3 of source row 1, but the surface ends at column 1, so the pixel with
    // value 4 is used three times.
    graph_.StretchCopyColor(&colour, 0, 0, 3, 1, &src, 1.f, 1.f, 3.f, 1.f);
    EXPECT_EQ(firstBytes(colour), (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(colour.Get(2, 0)[3], 50);
}

TEST_F(GraphTest, ReduceAveragesByArea)
{
    TestSurface src(3, 1, true), d(2, 1, true);
    for (int x = 0; x < 3; ++x)
        src.Set(x, 0, {std::uint8_t(90 * x), 0, 0, std::uint8_t(30 * x)});
    d.Fill({0, 0, 0, 7});
    // Each destination pixel covers 3 / 2 = 1.5 source pixels and the middle one is shared: (0 +
    // 90 x 0.5) / 1.5 = 30 and (90 x 0.5 + 180) / 1.5 = 150.
    graph_.ReduceColor(&d, 0, 0, 2, 1, &src, 0, 0, 3, 1);
    EXPECT_EQ(d.Get(0, 0), (Px{30, 0, 0, 7}));
    EXPECT_EQ(d.Get(1, 0), (Px{150, 0, 0, 7}));
    // Alpha is averaged in the same way here: (30 x 0.5 + 60) / 1.5 = 50.
    graph_.ReducePixel(&d, 0, 0, 2, 1, &src, 0, 0, 3, 1);
    EXPECT_EQ(d.Get(1, 0)[3], 50);

    // A 2 x 2 block onto one pixel.
    TestSurface square(2, 2, true), one(1, 1, true);
    square.Set(0, 0, {0, 0, 0, 0});
    square.Set(1, 0, {100, 0, 0, 0});
    square.Set(0, 1, {200, 0, 0, 0});
    square.Set(1, 1, {103, 0, 0, 0});
    // The mean is 403 / 4 = 100.75, which is cut to 100 and not rounded up.
    graph_.ReduceColor(&one, 0, 0, 1, 1, &square, 0, 0, 2, 2);
    EXPECT_EQ(one.Get(0, 0)[0], 100);

    TestSurface narrow(3, 1, true, 24);
    // The 24-bit source makes this call do nothing, so the 30 from the reductions above remains.
    graph_.ReduceColor(&d, 0, 0, 2, 1, &narrow, 0, 0, 3, 1);
    EXPECT_EQ(d.Get(0, 0)[0], 30) << "only 32-bit surfaces";
}

TEST_F(GraphTest, StretchBilinearInterpolatesInEighthBitSteps)
{
    TestSurface src(2, 2, true), d(4, 2, true);
    src.Set(0, 0, {0, 0, 0, 0});
    src.Set(1, 0, {100, 0, 0, 200});
    src.Set(0, 1, {50, 0, 0, 0});
    src.Set(1, 1, {150, 0, 0, 200});
    // Two columns onto four is a step of 0.5. Column 1 reads position 0.5, halfway between 0 and
    // 100. Column 3 reads 1.5, and as there is no column 2 to mix in, the last column is used for
    // both sides and the value stays 100.
    graph_.StretchBilinear(&d, 0.f, 0.f, 4.f, 2.f, &src, 0.f, 0.f, 2.f, 2.f);
    const std::vector<Px> row0 = {d.Get(0, 0), d.Get(1, 0), d.Get(2, 0), d.Get(3, 0)};
    EXPECT_EQ(row0, (std::vector<Px>{{0, 0, 0, 0}, {50, 0, 0, 100}, {100, 0, 0, 200}, {100, 0, 0, 200}}));
    // Row 1: p = 256, at the last row, so both rows are row 1.
    EXPECT_EQ(d.Get(1, 1), (Px{100, 0, 0, 100}));

    // A start fraction of one half moves every column half a pixel.
    graph_.StretchBilinear(&d, 0.f, 0.f, 4.f, 1.f, &src, 0.5f, 0.f, 2.f, 2.f);
    // The step is still 2 / 4 = 0.5, as the 2 is a width and not a right edge, so the columns read
    // positions 0.5 and 1.0.
    EXPECT_EQ(d.Get(0, 0)[0], 50);
    EXPECT_EQ(d.Get(1, 0)[0], 100);
}

TEST_F(GraphTest, BoxBlurAlongRowsAndColumns)
{
    auto row = [](std::vector<int> values) {
        TestSurface s(int(values.size()), 1, true);
        for (int x = 0; x < int(values.size()); ++x)
            s.Set(x, 0, {std::uint8_t(values[std::size_t(x)]), 0, 0, 200});
        return s;
    };
    // Walks along x if the surface is wider than one pixel, else along y, so it suits only single
    // rows and single columns.
    auto values = [](TestSurface& s) {
        std::vector<int> out;
        for (int i = 0; i < s.GetWidth() * s.GetHeight(); ++i)
            out.push_back(s.GetWidth() > 1 ? s.Get(i, 0)[0] : s.Get(0, i)[0]);
        return out;
    };
    TestSurface src = row({0, 0, 30, 0, 0});
    TestSurface d(5, 1, true);
    graph_.BlurX(&d, 0, 0, &src, 0, 0, 5, 1, 1);
    EXPECT_EQ(values(d), (std::vector<int>{0, 10, 10, 10, 0}));
    EXPECT_EQ(d.Get(0, 0)[3], 0) << "destination alpha kept";

    // A radius of 7 on ten pixels becomes 4 (a window of 9).
    TestSurface ten = row({0, 0, 0, 0, 0, 0, 0, 0, 0, 90});
    TestSurface d10(10, 1, true);
    // Beyond the end the edge pixel is repeated: the last window spans columns 5 to 13 and counts
    // the 90 five times, 450 / 9 = 50, while column 5 meets it once and gets 10.
    graph_.BlurX(&d10, 0, 0, &ten, 0, 0, 10, 1, 7);
    EXPECT_EQ(values(d10), (std::vector<int>{0, 0, 0, 0, 0, 10, 20, 30, 40, 50}));

    TestSurface column(1, 5, true), dc(1, 5, true);
    column.Set(0, 2, {30, 0, 0, 0});
    // Radius 0 is raised to 1, hence the same values as in the first row blur.
    graph_.BlurY(&dc, 0, 0, &column, 0, 0, 1, 5, 0);
    EXPECT_EQ(values(dc), (std::vector<int>{0, 10, 10, 10, 0}));

    // Lines too short for a window are copied.
    TestSurface two = row({40, 80}), d2(2, 1, true);
    graph_.BlurX(&d2, 0, 0, &two, 0, 0, 2, 1, 1);
    EXPECT_EQ(values(d2), (std::vector<int>{40, 80}));
    TestSurface single = row({60}), d1(1, 1, true);
    graph_.BlurX(&d1, 0, 0, &single, 0, 0, 1, 1, 3);
    EXPECT_EQ(d1.Get(0, 0)[0], 60);
}

TEST_F(GraphTest, EmptyRectanglesChangeNothing)
{
    TestSurface src(2, 2, true), d(2, 2, true);
    src.Fill({9, 9, 9, 9});
    d.Fill({1, 2, 3, 4});
    const TestSurface before = d;
    for (int w : {0, -1}) {
        graph_.CopyColor(&d, 0, 0, &src, 0, 0, w, 2);
        graph_.AlphaBlend(&d, 0, 0, &src, 0, 0, 2, w);
        graph_.BlendByRate(&d, 0, 0, &src, 0, 0, w, 2, 100);
        graph_.FillColor(&d, 0, 0, w, 2, 0, 0, 0);
        graph_.FillPixel(&d, 0, 0, 2, w, 0, 0, 0, 0);
        // Both sizes are bad here: at -1 their product is 1, so a check of the area alone would
        // let the call through.
        graph_.CopyPixel(&d, 0, 0, &src, 0, 0, w, w);
        graph_.StretchCopyPixel(&d, 0, 0, w, 2, &src, 0, 0, 2, 2);
        graph_.ReducePixel(&d, 0, 0, 2, w, &src, 0, 0, 2, 2);
        graph_.StretchBilinear(&d, 0, 0, float(w), 2, &src, 0, 0, 2, 2);
        graph_.BlurX(&d, 0, 0, &src, 0, 0, w, 2, 1);
        graph_.BlurY(&d, 0, 0, &src, 0, 0, 2, w, 1);
    }
    EXPECT_TRUE(d.SameBytes(before));
}

TEST(GraphComponent, SuppliedAsIGraphAndNeverCounted)
{
    ASSERT_TRUE(kGraphComponent.create(ComponentContext{}));
    graph::CGraph* graph = GetGraphComponent();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->AddRef(), 1);
    // A result of 0 does not mean that the object is gone, as the next check shows.
    EXPECT_EQ(graph->Release(), 0);
    EXPECT_EQ(GetGraphComponent(), graph);
    // This call, not Release, ends the object's life and clears the pointer that GetGraphComponent
    // returns.
    kGraphComponent.release();
    EXPECT_EQ(GetGraphComponent(), nullptr);
}

} // namespace
