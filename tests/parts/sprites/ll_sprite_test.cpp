// The low-level sprite and the engine wrappers over the real sprite engine,
// checked through the engine sprites' pictures.
#include "parts/sprites/ll_sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/interfaces/surface.h"
#include "parts/sprites/engine_wrappers.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "render/surface_factory.h"
#include "tests/support/sprite_engine_fixture.h"
#include "tools/cgconv/picture_writers.h"

namespace partsengine {
namespace {

using Pixel = std::array<int, 4>; // B, G, R, A

// Reads the four bytes at the pixel's address without checking, so the surface must be non-null,
// the point inside it and the pixels four bytes wide.
Pixel At(ISurface* s, int x, int y)
{
    const unsigned char* p = s->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Every pixel of the picture against what the function expects.
void ExpectPixels(ISurface* s, const std::function<Pixel(int, int)>& expected, const std::string& what)
{
    // A fatal assertion in a helper only leaves the helper: the calling test goes on after a null
    // picture.
    ASSERT_NE(s, nullptr) << what;
    // Counts mismatches so that only the first three are reported. One wrong fill would otherwise
    // print a line for each pixel.
    int wrong = 0;
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x)
            if (At(s, x, y) != expected(x, y) && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ")";
}

// The table's pattern: blue x, green y, red 128.
Pixel Pattern(int x, int y) { return {x, y, 128, 255}; }

// In Shift-JIS each of these lead bytes is followed by a byte in the ASCII letter range, so the
// lookup must take the name as raw bytes. Folding case or converting it byte by byte would lose
// the picture.
const char kShiftJISName[] = "\x83\x65\x83\x58\x83\x67"; // "test" in katakana

// Gives each test its own engine with four pictures. The members are built in the order declared,
// so engine_ exists before the wrappers and outlives them. Sprites local to a test body are
// destroyed earlier still, while the engine can still delete their numbers.
class LLSpriteTest : public ::testing::Test {
protected:
    LLSpriteTest()
    {
        factory_.Set(GetSurfaceFactoryComponent());
        graph_.Set(GetGraphComponent());
    }
    // The sprite is built in place in the caller, with no copy that could release its number. It
    // keeps pointers to the fixture's wrappers, so it must not outlive the fixture.
    CLLSprite Make() { return CLLSprite(&sprites_, &factory_, &graph_); }
    // Looks the picture up in the engine by number instead of asking the sprite, so the tests see
    // what the engine holds. Fetch it again after drawing: a draw can replace a shared picture,
    // and an older pointer would then show the wrong one.
    ISurface* Picture(const CLLSprite& s)
    {
        chipmunk::CSprite* sprite = engine_.Sprite(s.GetNumber());
        return sprite ? sprite->GetSurface() : nullptr;
    }

    // The tests rely on these sizes: "pic" is 8 by 4 in the Pattern colours, "red" is 20 by 10 for
    // the hit tests, and "flat" serves as the picture without alpha.
    testsupport::SpriteEngineFixture engine_{{
        {"pic", 8, 4},
        {"red", 20, 10, true, 255, 0, 0},
        {kShiftJISName, 3, 2, true, 1, 2, 3},
        {"flat", 4, 4, true, 9, 9, 9, -1},
    }};
    CSpriteEngineWrapper sprites_;
    CSurfaceFactory factory_;
    CGraph graph_;
};

TEST_F(LLSpriteTest, FillsAreClippedAndClampedAndAnEmptyRectangleDrawsNothing)
{
    const Pixel black{0, 0, 0, 255}, drawn{128, 0, 255, 255}; // colour 300, -5, 128 clamped
    // The result is false only when clipping leaves nothing. An overhanging rectangle keeps its
    // inner part: from -2 with width 5 it covers 0 to 2. A negative size extends back from the
    // start: x 5 with width -3 covers 2 to 4.
    const struct {
        const char* what;
        int x, y, w, h;
        bool result;
        int left, top, right, bottom; // what is drawn, right and bottom excluded
    } cases[] = {
        {"wholly left", -20, 0, 10, 10, false, 0, 0, 0, 0},
        {"wholly below", 0, 10, 4, 4, false, 0, 0, 0, 0},
        {"no width", 2, 2, 0, 4, false, 0, 0, 0, 0},
        {"overhanging the top left", -2, -2, 5, 5, true, 0, 0, 3, 3},
        {"overhanging the bottom right", 8, 9, 10, 10, true, 8, 9, 10, 10},
        {"negative size turned round", 5, 5, -3, -2, true, 2, 3, 5, 5},
    };
    for (const auto& c : cases) {
        CLLSprite s = Make();
        // The whole picture starts black, so the comparison also catches pixels drawn outside the
        // clipped rectangle.
        ASSERT_TRUE(s.CreateFilledSurface(10, 10, 0, 0, 0, 255));
        EXPECT_EQ(s.Fill(c.x, c.y, c.w, c.h, 300, -5, 128), c.result) << c.what;
        ExpectPixels(
            Picture(s),
            [&](int x, int y) { return x >= c.left && x < c.right && y >= c.top && y < c.bottom ? drawn : black; },
            c.what);
    }
}

TEST_F(LLSpriteTest, PixelFiltersAndAlphaFills)
{
    CLLSprite s = Make();
    ASSERT_TRUE(s.CreateFilledSurface(3, 1, 0, 0, 255, 255)); // pure blue
    EXPECT_TRUE(s.GrayscaleFilter(0, 0, 2, 1));
    // Pure blue turns into a dark grey because the channels are weighted: 255 times the usual blue
    // weight of 0.114 is about 29. A plain average would give 85.
    EXPECT_EQ(At(Picture(s), 0, 0), (Pixel{29, 29, 29, 255}));
    EXPECT_EQ(At(Picture(s), 2, 0), (Pixel{255, 0, 0, 255})) << "outside the rectangle";

    ASSERT_TRUE(s.CreateFilledSurface(2, 1, 100, 100, 100, 255));
    EXPECT_TRUE(s.AddFilter(0, 0, 1, 1, 200, 10, -40));
    // The amounts are clamped before they are added. Red is 100 + 200, stopped at 255, and green
    // is 110. The -40 for blue counts as 0, so blue stays 100 instead of dropping to 60.
    EXPECT_EQ(At(Picture(s), 0, 0), (Pixel{100, 110, 255, 255}));
    EXPECT_TRUE(s.FillWithAlpha(1, 0, 1, 1, 1, 2, 3, 999));
    EXPECT_EQ(At(Picture(s), 1, 0), (Pixel{3, 2, 1, 255}));
    EXPECT_TRUE(s.FillAlphaOnly(0, 0, 2, 1, 7));
    EXPECT_EQ(At(Picture(s), 0, 0)[3], 7);

    // Built with the engine wrapper alone. Creating a picture and the grey filter work without the
    // other two components, while Fill has to report failure.
    CLLSprite bare(&sprites_);
    ASSERT_TRUE(bare.CreateFilledSurface(2, 2, 1, 1, 1, 1));
    EXPECT_FALSE(bare.Fill(0, 0, 1, 1, 9, 9, 9)) << "no graph";
    EXPECT_TRUE(bare.GrayscaleFilter(0, 0, 1, 1)) << "needs no graph";
}

TEST_F(LLSpriteTest, LinesFollowTheFixedPointRule)
{
    using Points = std::set<std::pair<int, int>>;
    Points row10;
    for (int x = 0; x <= 10; ++x)
        row10.insert({x, 10});
    // For each row x grows by 3/7, cut to fixed point. The cut step falls slightly short, so after
    // seven rows x is just under 3 and the last point is (2, 7), not (3, 7).
    const Points diagonal = {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}};
    // Both directions of the diagonal must give the same points, so the result may not depend on
    // which end comes first: counting back from (3, 7) would draw that point too. In the shallow
    // line y grows by 1/2 for each x, giving 0, 0, 1, 1, 2. Points outside the picture are
    // skipped, and the call fails only if none is left.
    const struct {
        const char* what;
        int x1, y1, x2, y2;
        bool result;
        Points drawn;
    } cases[] = {
        {"horizontal, right to left", 10, 10, 0, 10, true, row10},
        {"steep diagonal", 0, 0, 3, 7, true, diagonal},
        {"steep diagonal drawn backwards", 3, 7, 0, 0, true, diagonal},
        {"shallow", 0, 0, 4, 2, true, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"vertical past the bottom", 5, 9, 5, 40, true, {{5, 9}, {5, 10}, {5, 11}}},
        {"beyond the right edge", 20, 3, 30, 3, false, {}},
    };
    for (const auto& c : cases) {
        CLLSprite s = Make();
        ASSERT_TRUE(s.CreateFilledSurface(12, 12, 0, 0, 0, 255));
        EXPECT_EQ(s.DrawLine(c.x1, c.y1, c.x2, c.y2, 300, 20, -1), c.result) << c.what;
        ExpectPixels(
            Picture(s),
            [&](int x, int y) { return c.drawn.count({x, y}) ? Pixel{0, 20, 255, 255} : Pixel{0, 0, 0, 255}; },
            c.what);
    }

    CLLSprite s = Make();
    ASSERT_TRUE(s.CreateFilledSurface(4, 4, 0, 0, 0, 255));
    // An alpha of -9 is clamped to 0, so the opaque black pixel becomes wholly transparent.
    EXPECT_TRUE(s.DrawAlphaLine(0, 1, 3, 1, -9));
    EXPECT_EQ(At(Picture(s), 2, 1), (Pixel{0, 0, 0, 0}));
    ASSERT_TRUE(s.SetCG("flat"));
    EXPECT_TRUE(s.DrawAlphaLine(0, 1, 3, 1, 9)) << "no alpha: nothing to draw";
}

TEST_F(LLSpriteTest, PlainHitTests)
{
    CLLSprite s = Make();
    EXPECT_FALSE(s.HitTest(0, 0, false)) << "no engine sprite";
    ASSERT_TRUE(s.SetCG("red"));
    // The position is truncated to whole pixels before the test. With x at 100 the 20 wide picture
    // covers 100 to 119; an untruncated 100.7 would make the hit at 100 fail.
    s.GetSprite()->x = 100.7f;
    s.GetSprite()->y = 50.0f;
    const struct {
        int x, y;
        bool hit;
    } plain[] = {{119, 59, true}, {120, 59, false}, {100, 50, true}, {99, 50, false}, {119, 60, false}};
    for (const auto& c : plain)
        EXPECT_EQ(s.HitTest(c.x, c.y, false), c.hit) << c.x << ", " << c.y;

    // Width 5 and height 0. One zero beside a non-zero size makes the area empty, unlike the
    // rectangles below whose sizes are both 0.
    s.SetClipRect(CRect(0, 0, 5, 0));
    EXPECT_FALSE(s.HitTest(105, 50, false));
    EXPECT_FALSE(s.HitTest(104, 50, false)) << "a clip height of 0 leaves no row";
    s.SetClipRect(CRect(0, 0, 5, 3));
    EXPECT_TRUE(s.HitTest(104, 52, false));
    EXPECT_FALSE(s.HitTest(105, 52, false));

    // With width and height both 0 the clip does not limit the hit area, but its origin still
    // counts. Screen point (100, 50) reads picture pixel (2, 0), made transparent on the next
    // line, and (101, 50) reads the opaque (3, 0).
    s.SetClipRect(CRect(2, 0, 0, 0));
    ASSERT_TRUE(s.FillAlphaOnly(2, 0, 1, 1, 0));
    EXPECT_FALSE(s.HitTest(100, 50, true)) << "the clip origin shifts the pixel tested";
    EXPECT_TRUE(s.HitTest(100, 50, false));
    EXPECT_TRUE(s.HitTest(101, 50, true));
    s.SetClipRect(CRect(500, 0, 0, 0));
    EXPECT_FALSE(s.HitTest(100, 50, true)) << "no pixel under a clip origin off the picture";
}

TEST_F(LLSpriteTest, ProjectedHitTests)
{
    const CProjection projection(640, 480);
    // A 20 by 10 rectangle around the origin, in the order top left, top right, bottom left,
    // bottom right. The source points must keep the same order, or the texture is mapped wrongly.
    const float corners[4][2] = {{-10, -5}, {10, -5}, {-10, 5}, {10, 5}};
    const float source[4][2] = {{0, 0}, {20, 0}, {0, 10}, {20, 10}};
    // The centre is put at (320, 240), so the unturned sprite spans x 310 to 330 and y 235 to 245.
    // Turned by 45 degrees, a point 9 to the right lies about 6.4 from the long axis, beyond the
    // half height of 5, though the bounding box reaches about 10.6. Half a turn about y shows the
    // back, which is hit nowhere, not even at the centre.
    const struct {
        const char* what;
        void (*rotate)(math::Matrix4&, float);
        float degrees;
        std::vector<std::pair<int, int>> hits, misses;
    } cases[] = {
        {"unturned", math::SetRotationZMatrix, 0, {{320, 240}, {311, 236}, {329, 244}}, {{331, 240}, {320, 246}}},
        // Inside the bounding box but outside the turned rectangle: (329, 240).
        {"turned in z", math::SetRotationZMatrix, 45, {{320, 240}, {325, 240}, {320, 246}}, {{329, 240}, {332, 240}}},
        {"mirrored about y", math::MakeRotationYMatrix, 180, {}, {{320, 240}, {315, 238}, {325, 242}}},
    };
    for (const auto& c : cases) {
        CLLSprite s = Make();
        ASSERT_TRUE(s.SetCG("red"));
        math::Matrix4 m;
        c.rotate(m, c.degrees);
        s.SetProjection(corners, 320, 240, m, source, projection);
        EXPECT_TRUE(s.GetSprite()->transformed) << c.what;
        for (const auto& [x, y] : c.hits)
            EXPECT_TRUE(s.HitTest(x, y, false)) << c.what << ": " << x << ", " << y;
        for (const auto& [x, y] : c.misses)
            EXPECT_FALSE(s.HitTest(x, y, false)) << c.what << ": " << x << ", " << y;
    }

    // The alpha test reads the texel mapped from the screen point.
    CLLSprite s = Make();
    ASSERT_TRUE(s.SetCG("red"));
    // Clears the left ten of the twenty texel columns over the full height, so the turned sprite
    // is transparent on one side of its centre.
    ASSERT_TRUE(s.FillAlphaOnly(0, 0, 10, 10, 0));
    math::Matrix4 m;
    math::SetRotationZMatrix(m, 30);
    s.SetProjection(corners, 320, 240, m, source, projection);
    // This point also lies on the transparent half, but without the alpha test only the outline
    // counts.
    EXPECT_TRUE(s.HitTest(318, 239, false));
    EXPECT_FALSE(s.HitTest(315, 238, true)) << "left half transparent";
    EXPECT_TRUE(s.HitTest(325, 242, true));
}

TEST_F(LLSpriteTest, PicturesTakeFreeNumbersAndEmptyNamesLetGo)
{
    CLLSprite a = Make(), b = Make(), c = Make();
    ASSERT_TRUE(a.SetCG("pic"));
    ASSERT_TRUE(b.SetCG(kShiftJISName));
    EXPECT_EQ(a.GetNumber(), 1);
    EXPECT_EQ(b.GetNumber(), 2);
    EXPECT_EQ(Picture(b)->GetWidth(), 3);

    // An empty name is a successful request to hold nothing, so the result is true although no
    // picture is set.
    EXPECT_TRUE(a.SetCG(""));
    EXPECT_EQ(a.GetNumber(), 0);
    EXPECT_EQ(engine_.Sprite(1), nullptr) << "the number is deleted from the engine";
    ASSERT_TRUE(c.SetCG("pic"));
    EXPECT_EQ(c.GetNumber(), 1) << "the free number";
    // Number 1 is held by c again and 2 by b, so the next free one is 3.
    ASSERT_TRUE(a.SetCG("red"));
    EXPECT_EQ(a.GetNumber(), 3);

    EXPECT_FALSE(c.SetCG("missing"));
    EXPECT_EQ(c.GetNumber(), 0);
    EXPECT_EQ(engine_.Sprite(1), nullptr) << "a failed picture lets the held sprite go";
    CLLSprite d = Make();
    EXPECT_FALSE(d.SetCG("missing"));
    EXPECT_FALSE(d.CreateFilledSurface(0, 4, 1, 1, 1, 1));
    // The two left are b with 2 and a with 3. The failed calls on d must not leave an empty sprite
    // in the engine.
    EXPECT_EQ(engine_.Engine().GetModel().GetCurrentScene().sprites.Count(), 2u) << "no number left behind";

    {
        CLLSprite e = Make();
        ASSERT_TRUE(e.CreateSurface(5, 2));
        EXPECT_EQ(e.GetNumber(), 1);
    }
    EXPECT_EQ(engine_.Sprite(1), nullptr) << "the destructor lets the sprite go";

    CLLSprite none(nullptr);
    EXPECT_FALSE(none.SetCG("pic"));
    EXPECT_FALSE(none.CreateSurface(2, 2));
}

TEST_F(LLSpriteTest, DrawingCopiesASharedPictureFirst)
{
    CLLSprite a = Make(), b = Make();
    ASSERT_TRUE(a.SetCG("pic"));
    ASSERT_TRUE(b.SetCG("pic"));
    ASSERT_EQ(Picture(a), Picture(b)) << "one CG, one picture";
    // Sprites showing the same CG share one surface, so the fill must first give this sprite its
    // own copy. Otherwise the change would appear in every sprite with that CG.
    ASSERT_TRUE(a.Fill(0, 0, 2, 2, 1, 2, 3));
    EXPECT_NE(Picture(a), Picture(b));
    EXPECT_EQ(At(Picture(a), 1, 1), (Pixel{3, 2, 1, 255}));
    ExpectPixels(Picture(b), Pattern, "the other sprite");
}

// Both draw several fills into one picture, unshared once by the first fill
// that has something to draw.
TEST_F(LLSpriteTest, GradationsStopAtTheFirstRowOutsideAndFramesDrawEverySideThatIsIn)
{
    CLLSprite a = Make(), b = Make();
    ASSERT_TRUE(a.SetCG("pic"));
    ASSERT_TRUE(b.SetCG("pic"));
    // Colours are given as red, green, blue, so the 200 is blue, which comes first in a Pixel.
    // Over four rows it rises by 200 / 4 = 50 a row.
    const int from[3] = {0, 0, 0}, to[3] = {0, 0, 200};
    // Rows 2 and 3 are drawn, with blue 0 and 50, before row 4 fails. A false result therefore
    // does not mean an untouched picture.
    EXPECT_FALSE(a.FillGradation(1, 2, 3, 4, from, to)) << "rows 4 and 5 lie below the picture";
    ExpectPixels(
        Picture(a),
        [](int x, int y) {
            return x >= 1 && x < 4 && y >= 2 ? Pixel{(y - 2) * 50, 0, 0, 255} : Pattern(x, y);
        },
        "the rows above the first one outside");
    ExpectPixels(Picture(b), Pattern, "the sprite that shared the picture");

    // The frame spans x 5 to 14 and y 1 to 2. Its top and bottom rows already fill the visible
    // part, and only the right side at x 14 misses the picture. That one side makes the result
    // false, yet the others are still drawn.
    EXPECT_FALSE(b.FillFrame(5, 1, 10, 2, 1, 2, 3)) << "the right side lies beyond the picture";
    ExpectPixels(
        Picture(b), [](int x, int y) { return x >= 5 && y >= 1 && y < 3 ? Pixel{3, 2, 1, 255} : Pattern(x, y); },
        "top, bottom and left sides");
    EXPECT_TRUE(a.FillFrame(0, 0, 8, 4, 7, 7, 7));
    EXPECT_EQ(At(Picture(a), 7, 3), (Pixel{7, 7, 7, 255}));
    // This pixel still holds the first gradation row from above, which was black.
    EXPECT_EQ(At(Picture(a), 3, 2), (Pixel{0, 0, 0, 255})) << "inside the frame";
}

// Row i is from + i × (to - from) / rows truncated, clamped to a byte: the
// rows carry quotient and remainder, rising and falling, over whole script ranges.
TEST_F(LLSpriteTest, GradationRowsFollowTheTruncatedQuotient)
{
    // In the first case red falls by 243 over 7 rows. Row 1 is 250 - 34 = 216, since -243 / 7 is
    // truncated towards zero; rounding down would give 215. With a single row only the starting
    // colour is drawn. The last case spans the whole int range, so the difference does not fit in
    // 32 bits.
    const struct {
        std::array<int, 3> from, to;
        int rows;
    } cases[] = {
        {{250, 3, 100}, {7, 254, 101}, 7},
        {{-300, 0, 255}, {300, 255, 0}, 40},
        {{0, 255, 9}, {255, 0, 9}, 1},
        {{INT32_MIN, INT32_MAX, 128}, {INT32_MAX, INT32_MIN, -128}, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        CLLSprite s = Make();
        ASSERT_TRUE(s.CreateFilledSurface(2, c.rows, 0, 0, 0, 255));
        ASSERT_TRUE(s.FillGradation(0, 0, 2, c.rows, c.from.data(), c.to.data()));
        ExpectPixels(
            Picture(s),
            [&](int, int y) {
                auto row = [&](int k) {
                    // Widened before subtracting and multiplying: INT32_MAX - INT32_MIN would
                    // overflow an int.
                    const std::int64_t v = c.from[k] + std::int64_t(y) * (std::int64_t(c.to[k]) - c.from[k]) / c.rows;
                    return int(std::clamp<std::int64_t>(v, 0, 255));
                };
                // The script order is red, green, blue and the pixel order is the reverse, hence
                // indices 2, 1, 0.
                return Pixel{row(2), row(1), row(0), 255};
            },
            "gradation");
    }
}

TEST_F(LLSpriteTest, ListColoursReachEveryHeldSprite)
{
    CLLSpriteList list;
    // The second sprite is never given a picture, so the list's colour calls must cope with a
    // member that has no engine sprite.
    list.sprites = {new CLLSprite(&sprites_), new CLLSprite(&sprites_)};
    ASSERT_TRUE(list.sprites[0]->SetCG("pic"));
    list.SetAddColor(300, -1, 7);
    list.SetMultiplyColor(1, 2, 999);
    const chipmunk::CSprite* sprite = list.sprites[0]->GetSprite();
    // The calls give three colours, clamped to a byte. The fourth entry is set without them: 0
    // when adding, 255 when multiplying.
    EXPECT_EQ(std::vector<int>(sprite->addColor, sprite->addColor + 4), (std::vector<int>{255, 0, 7, 0}));
    EXPECT_EQ(std::vector<int>(sprite->multiplyColor, sprite->multiplyColor + 4), (std::vector<int>{1, 2, 255, 255}));
}

TEST_F(LLSpriteTest, Transforms)
{
    // Width and height matter only to transform 3; the others are passed 0 and keep the picture's
    // size. Stretching to twice the size repeats pixels without blending, so x / 2 and y / 2 give
    // the source pixel. A zero size or an unlisted transform is refused.
    const struct {
        const char* what;
        int transform, width, height;
        bool result;
        int pictureWidth, pictureHeight;
        std::function<Pixel(int, int)> expected; // null: no picture
    } cases[] = {
        {"none", 0, 0, 0, true, 8, 4, Pattern},
        {"mirrored", 1, 0, 0, true, 8, 4, [](int x, int y) { return Pattern(7 - x, y); }},
        {"upside down", 2, 0, 0, true, 8, 4, [](int x, int y) { return Pattern(x, 3 - y); }},
        {"stretched", 3, 16, 8, true, 16, 8, [](int x, int y) { return Pattern(x / 2, y / 2); }},
        {"stretched to no width", 3, 0, 8, false, 0, 0, nullptr},
        {"unlisted", 5, 16, 8, false, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        CLLSprite s = Make();
        EXPECT_EQ(s.SetCGWithTransform("pic", c.transform, c.width, c.height), c.result) << c.what;
        if (!c.expected) {
            EXPECT_EQ(s.GetNumber(), 0) << c.what << ": nothing loaded";
            continue;
        }
        ASSERT_NE(Picture(s), nullptr) << c.what;
        EXPECT_EQ(Picture(s)->GetWidth(), c.pictureWidth) << c.what;
        EXPECT_EQ(Picture(s)->GetHeight(), c.pictureHeight) << c.what;
        ExpectPixels(Picture(s), c.expected, c.what);
    }

    // A refused transform keeps the picture already held.
    CLLSprite held = Make();
    ASSERT_TRUE(held.SetCG("red"));
    // Comparing the surface pointer later shows that the sprite was not reloaded, even with an
    // identical picture. This differs from SetCG, where a missing name lets the held sprite go.
    ISurface* before = Picture(held);
    EXPECT_FALSE(held.SetCGWithTransform("pic", -1, 4, 4));
    EXPECT_FALSE(held.SetCGWithTransform("pic", 3, 4, 0));
    EXPECT_EQ(Picture(held), before);

    // From a file: 3, 4 and unlisted transforms are refused before loading.
    ASSERT_TRUE(sprites_.SetSpriteCG(90, "pic"));
    // The file is written from the loaded "pic", so pictures read back from it can be checked
    // against the same Pattern.
    engine_.WriteFile("pic.qnt", cgconv::EncodeQNT(*sprites_.GetSpriteSurface(90)));
    const std::string path = engine_.GamePath("pic.qnt");
    // Transform 3 works for a CG but not here, where the call takes no target size. The fresh
    // sprite shows that no number is taken, the held one that its picture stays.
    for (int transform : {3, 4, 7}) {
        CLLSprite s = Make();
        EXPECT_FALSE(s.SetCGFromFileWithTransform(path, transform)) << transform;
        EXPECT_EQ(s.GetNumber(), 0) << transform;
        EXPECT_FALSE(held.SetCGFromFileWithTransform(path, transform)) << transform;
        EXPECT_EQ(Picture(held), before) << transform;
    }
    CLLSprite s = Make();
    ASSERT_TRUE(s.SetCGFromFileWithTransform(path, 1));
    ExpectPixels(Picture(s), [](int x, int y) { return Pattern(7 - x, y); }, "mirrored file");
    // The transform is valid here, so the failure comes from the missing file.
    EXPECT_FALSE(s.SetCGFromFileWithTransform(engine_.GamePath("none.qnt"), 0));
}

TEST_F(LLSpriteTest, WrappersAnswerFromTheEngine)
{
    EXPECT_FALSE(sprites_.DeleteSprite(42));
    EXPECT_EQ(engine_.Sprite(42), nullptr) << "an unknown number is not made to delete it";
    ASSERT_TRUE(sprites_.SetSpriteCG(7, "pic"));
    EXPECT_TRUE(sprites_.DeleteSprite(7));
    EXPECT_EQ(sprites_.GetSpriteSurface(7), nullptr);

    EXPECT_EQ(sprites_.GetCGWidth("pic"), 8);
    EXPECT_EQ(sprites_.GetCGHeight(kShiftJISName), 2);
    EXPECT_EQ(sprites_.GetCGWidth("none"), 0);
    EXPECT_TRUE(sprites_.ExistsCG("red"));
    EXPECT_FALSE(sprites_.ExistsCG("none"));
    ASSERT_NE(sprites_.GetTextProperty(), nullptr);
    // Compares addresses: the wrapper must hand out the engine's own text settings, not a copy.
    EXPECT_EQ(sprites_.GetTextProperty(), &engine_.Engine().GetText().GetProperty());
    EXPECT_EQ(CKelpxPath().GetUserDataFolder(), engine_.UserDataFolder());

    // The wrapper takes the depth first, the factory last.
    RefPtr<ISurface> both = RefPtr<ISurface>::Adopt(factory_.CreateSurface(32, 5, 3));
    // Adopt takes over the reference that the factory call returns, so each surface is released
    // once when its RefPtr goes.
    RefPtr<ISurface> pixels = RefPtr<ISurface>::Adopt(factory_.CreatePixelSurface(32, 5, 3));
    ASSERT_TRUE(both && pixels);
    EXPECT_EQ(both->GetWidth(), 5);
    EXPECT_EQ(both->GetHeight(), 3);
    EXPECT_TRUE(both->HasAlpha());
    // Both have a depth of 32, so the depth alone does not tell whether a surface has alpha.
    EXPECT_FALSE(pixels->HasAlpha());
}

// A plain TEST without the fixture, so no engine exists while it runs. Each wrapper must then
// answer with false, 0, null or an empty string instead of reaching for the engine.
TEST(EngineWrappers, EveryOperationFailsWithoutTheEngine)
{
    CSpriteEngineWrapper sprites;
    EXPECT_FALSE(sprites.SetSpriteCG(1, "pic"));
    EXPECT_FALSE(sprites.SetSpriteSurface(1, nullptr));
    EXPECT_FALSE(sprites.DeleteSprite(1));
    EXPECT_FALSE(sprites.CreateFilledSprite(1, 2, 2, 0, 0, 0, 0));
    EXPECT_EQ(sprites.GetSprite(1), nullptr);
    EXPECT_EQ(sprites.GetFreeNumber(), 0);
    EXPECT_EQ(sprites.GetCGWidth("pic"), 0);
    EXPECT_EQ(sprites.GetTextSize("abc"), 0);
    EXPECT_EQ(sprites.GetTextProperty(), nullptr);
    EXPECT_FALSE(sprites.ExistsCG("pic"));

    // Set is never called on this factory, so it has no component to pass the request to and
    // returns null.
    CSurfaceFactory factory;
    EXPECT_EQ(factory.CreateSurface(32, 2, 2), nullptr);
    EXPECT_EQ(CKelpxPath().GetUserDataFolder(), "");

    // The wrapper pointer is valid here but has no engine behind it, a different case from the
    // null wrapper tested earlier. Both must fail without crashing, also when the sprite is
    // destroyed.
    CLLSprite s(&sprites);
    EXPECT_FALSE(s.SetCG("pic"));
    EXPECT_FALSE(s.CreateFilledSurface(2, 2, 0, 0, 0, 0));
}

} // namespace
} // namespace partsengine
