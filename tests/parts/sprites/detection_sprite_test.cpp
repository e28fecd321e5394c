// The two detection kinds and the projected geometry their hit tests use:
// rectangles and quadrilaterals, CG alpha mapped back through the part's
// placement, names and records.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/detection_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

using Fixture = testsupport::SpriteEngineFixture;

// 40 x 20, opaque in 5 x 5 blocks whose block column and row add up even.
bool CheckerOpaque(int x, int y) { return (x / 5 + y / 5) % 2 == 0; }

// Fills the alpha map row by row, so pixel (x, y) is entry y * 40 + x. Values are 255 or 0 with
// nothing between: pixel (4, 0) lies in block 0 + 0 and is opaque, (5, 0) in block 1 + 0 and is
// clear, (39, 19) in block 7 + 3 and is opaque.
Fixture::CG Checker()
{
    Fixture::CG cg{"checker", 40, 20};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            cg.alphaMap.push_back(CheckerOpaque(x, y) ? 255 : 0);
    return cg;
}

// A placement without its projection, so that the case tables can list plain numbers; the tests
// add the projection when they build a CSpritePlacement. Mode 1 puts the area's top-left corner at
// x, y, mode 5 its centre and mode 9 its bottom-right corner.
struct Placement {
    float x, y;
    int mode;
    float scaleX, scaleY, angleX, angleY, angleZ;
};

TEST(ProjectedGeometry, ScreenPointsAndSpriteMatrices)
{
    math::Matrix4 identity{};
    for (int i = 0; i < 4; ++i)
        identity(i, i) = 1.0f;
    EXPECT_EQ(ProjectScreenPoint(nullptr, identity, 5, 6), (std::array<float, 4>{0, 0, 0, 0}));
    const math::Matrix4 none = MakeProjectedSpriteMatrix(nullptr, 10, 20, 2, 3, 4, 5, 6);
    EXPECT_EQ(std::vector<float>(none.m, none.m + 16), std::vector<float>(identity.m, identity.m + 16));

    CProjection perspective(1024, 768);
    CProjection orthographic(1024, 768);
    orthographic.SetFieldOfView(1024, 768, -1.0f);
    // Both projections must give the plane point back at its own pixel, so x and y come already
    // divided. Only the fourth value tells them apart: 20 in perspective, 1 after a field of view
    // of -1 is set.
    for (const auto& [projection, w] : {std::pair{&perspective, 20.0f}, std::pair{&orthographic, 1.0f}}) {
        const std::array<float, 4> p = ProjectScreenPoint(projection, identity, 37, -12);
        EXPECT_NEAR(p[0], 37, 1e-3);
        EXPECT_NEAR(p[1], -12, 1e-3);
        EXPECT_NEAR(p[3], w, 1e-4);
    }
    // The matrix's translation row is the plane point under the screen point,
    // so a point projected through it lands there, turned and scaled about it.
    const math::Matrix4 m = MakeProjectedSpriteMatrix(&perspective, 100, 50, 2, 1, 0, 0, 90);
    const std::array<float, 4> centre = ProjectScreenPoint(&perspective, m, 0, 0);
    EXPECT_NEAR(centre[0], 100, 1e-2);
    EXPECT_NEAR(centre[1], 50, 1e-2);
    // Ten to the right becomes 20 by the scale of 2, and the quarter turn points it down the
    // screen, where y grows: 50 + 20 = 70, with x back at 100.
    const std::array<float, 4> turned = ProjectScreenPoint(&perspective, m, 10, 0);
    EXPECT_NEAR(turned[0], 100, 1e-2);
    EXPECT_NEAR(turned[1], 70, 1e-2) << "scaled by 2, then a quarter turn clockwise on the screen";
    // Only an angle of exactly 0 is skipped: a whole turn is computed.
    EXPECT_NE(MakeSpriteMatrix(1, 1, 0, 0, 360)(0, 1), 0.0f);
    // The pair tells the skipped turn from the computed one: the float sine of a whole turn is a
    // tiny value and not 0, so 360 leaves a trace in this element while 0 leaves none.
    EXPECT_EQ(MakeSpriteMatrix(1, 1, 0, 0, 0)(0, 1), 0.0f);
}

// The triangle is the half of a 10 x 10 square where x + y is at most 10. (5, 5) lies on the long
// side and (0, 0) and (10, 0) are corners, and these count as inside; (6, 6) adds up to 12 and is
// out.
TEST(PointInTriangle, EdgesCountAndFlatTrianglesHoldNothing)
{
    const float a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {0, 10};
    const struct {
        float x, y;
        bool in;
    } cases[] = {{1, 1, true}, {5, 5, true}, {0, 0, true}, {10, 0, true}, {6, 6, false}, {-1, 2, false}};
    for (const auto& k : cases) {
        const float p[2] = {k.x, k.y};
        EXPECT_EQ(PointInTriangle(a, b, c, p), k.in) << k.x << "," << k.y;
        EXPECT_EQ(PointInTriangle(c, b, a, p), k.in) << "either winding";
    }
    const float far[2] = {500, -300}, on[2] = {5, 0};
    EXPECT_FALSE(PointInTriangle(a, b, b, far));
    EXPECT_FALSE(PointInTriangle(a, b, on, far)) << "corners on one line hold no point";
    // With the corners and the point all in one place each edge's cross product is 0, which a test
    // that lets edges count would take as inside. A triangle without area therefore has to be
    // ruled out by itself.
    EXPECT_FALSE(PointInTriangle(a, a, a, a));
}

// The table runs more than one path. A rectangle neither turned nor scaled is compared in whole
// pixels, its right and bottom edges outside; a turned or scaled one is placed through the
// projection; a quadrilateral is moved by the position alone.
TEST(RectangleDetection, RectanglesAndQuadrilateralsHitAsPlaced)
{
    const CProjection projection(1024, 768);
    CRectangleDetectionSprite rect;
    rect.SetRectangle(100, 40);
    CRectangleDetectionSprite clipped;
    clipped.SetRectangle(100, 40);
    // The clip makes the area 50 x 20 and the origin mode works on that size: centred on 200, 100
    // it covers x 175 to 224 and y 90 to 109, and not x 150 to 199, the clipped part's place in
    // the full rectangle.
    clipped.SetClipRect(0, 0, 50, 20);
    CRectangleDetectionSprite square;
    square.SetRectangle(20, 20);
    CRectangleDetectionSprite quad;
    quad.SetPoints({0, 0, 10, 0, 0, 10, 10, 10});
    CRectangleDetectionSprite triangle; // the second triangle has no area
    triangle.SetPoints({0, 0, 10, 0, 0, 10, 0, 10});
    CRectangleDetectionSprite point;
    point.SetPoints({3, 3, 3, 3, 3, 3, 3, 3});
    // The plain rectangle centred on 200, 100 starts at 200 - 50 = 150 and 100 - 20 = 80 and ends
    // before 250 and 120. The x of 200.9 is cut to 200 first, or pixel 150 would miss. Turned by
    // 45 degrees, the 20 x 20 square reaches 14.1 from its centre along the axes, so 112 is in
    // while the corner 110, 110 is out.
    const struct {
        const char* what;
        CRectangleDetectionSprite* area;
        Placement at;
        int x, y;
        bool hit;
    } cases[] = {
        {"top-left", &rect, {200, 100, 5, 1, 1, 0, 0, 0}, 150, 80, true},
        {"bottom-right", &rect, {200, 100, 5, 1, 1, 0, 0, 0}, 249, 119, true},
        {"right of it", &rect, {200, 100, 5, 1, 1, 0, 0, 0}, 250, 100, false},
        {"above it", &rect, {200, 100, 5, 1, 1, 0, 0, 0}, 150, 79, false},
        {"whole turns are plain", &rect, {200.9f, 100, 5, 1, 1, 360, -720, 0}, 150, 80, true},
        {"clipped: top-left", &clipped, {200, 100, 5, 1, 1, 0, 0, 0}, 175, 90, true},
        {"clipped: bottom-right", &clipped, {200, 100, 5, 1, 1, 0, 0, 0}, 224, 109, true},
        {"clipped: past its width", &clipped, {200, 100, 5, 1, 1, 0, 0, 0}, 225, 100, false},
        {"clipped: left of it", &clipped, {200, 100, 5, 1, 1, 0, 0, 0}, 174, 95, false},
        {"scaled 2", &square, {100, 100, 1, 2, 2, 0, 0, 0}, 139, 139, true},
        {"scaled 2, past it", &square, {100, 100, 1, 2, 2, 0, 0, 0}, 141, 100, false},
        {"turned 45: inside", &square, {100, 100, 5, 1, 1, 0, 0, 45}, 112, 100, true},
        {"turned 45: a box corner", &square, {100, 100, 5, 1, 1, 0, 0, 45}, 110, 110, false},
        {"flattened to a line", &square, {100, 100, 1, 0, 1, 0, 0, 0}, 100, 105, false},
        {"flattened: far away", &square, {100, 100, 1, 0, 1, 0, 0, 0}, 700, -400, false},
        {"quad: its first point", &quad, {5.7f, 5.2f, 5, 2, 2, 0, 0, 30}, 5, 5, true},
        {"quad: its last point", &quad, {5.7f, 5.2f, 5, 2, 2, 0, 0, 30}, 15, 15, true},
        {"quad: past it", &quad, {5.7f, 5.2f, 5, 2, 2, 0, 0, 30}, 16, 15, false},
        {"quad: before it", &quad, {5.7f, 5.2f, 5, 2, 2, 0, 0, 30}, 4, 5, false},
        {"quad of one triangle: in it", &triangle, {0, 0, 1, 1, 1, 0, 0, 0}, 2, 2, true},
        {"quad of one triangle: beside it", &triangle, {0, 0, 1, 1, 1, 0, 0, 0}, 8, 8, false},
        {"four points in one", &point, {0, 0, 1, 1, 1, 0, 0, 0}, 3, 3, false},
    };
    // The quadrilateral cases move the points by the position cut to whole pixels, 5 and 5, and
    // ignore mode, scale and angle. Corners at 0 and 10 land on 5 and 15 and both edges count, so
    // 4 and 16 miss.
    for (const auto& c : cases) {
        const Placement& a = c.at;
        const CSpritePlacement p{a.x, a.y, a.mode, a.scaleX, a.scaleY, a.angleX, a.angleY, a.angleZ, projection};
        EXPECT_EQ(c.area->HitTest(c.x, c.y, p, false), c.hit) << c.what;
    }
    // Clipping leaves the reported size at the full 100 x 40; placing and hit testing use the
    // clipped one.
    EXPECT_EQ(clipped.GetWidth(), 100);
    EXPECT_EQ(clipped.GetHeight(), 40);
    const CSpritePlacement centre{200, 100, 5, 1, 1, 0, 0, 0, projection};
    EXPECT_EQ(clipped.GetLeft(centre), 175.0f) << "placed by the clipped size";
    EXPECT_EQ(clipped.GetTop(centre), 90.0f);
    CRectangleDetectionSprite spread;
    // x runs from -3.5 to 7 and y from -1 to 9.5, and both give 10 as a whole size. Whole points
    // are cut towards zero: -3.5 becomes -3, where rounding down would give -4.
    spread.SetPoints({-3.5f, 2, 7, -1, 0, 9.5f, 4, 4});
    EXPECT_EQ(spread.GetWidth(), 10);
    EXPECT_EQ(spread.GetHeight(), 10);
    EXPECT_EQ(spread.GetWholePoints(), (std::array<int, 8>{-3, 2, 7, -1, 0, 9, 4, 4}));
}

// The record: form byte, eight float coordinates, the clip rectangle; a
// part's record carries it to another part.
TEST(RectangleDetection, RecordRoundTripsThroughAPart)
{
    partstest::EngineHarness h;
    CRectangleDetectionSprite* area =
        h.stack().FindComponent(1)->MakePartsView()->Parts().GetRectangleDetectionSprite(1);
    area->SetPoints({0.5f, 0, 10, 0, 0, 10, 10, 10.25f});
    area->SetClipRect(-1, 2, 3, 4);
    fileimage::CFileImageMaker record;
    ASSERT_TRUE(area->Save(record));
    fileimage::CFileImageMaker want;
    want.WriteU8(0);
    for (float v : {0.5f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.25f})
        want.WriteFloat(v);
    want.WriteInt(-1).WriteInt(2).WriteInt(3).WriteInt(4);
    EXPECT_EQ(record.GetBuffer(), want.GetBuffer());
    // Each shorter length, from nothing up to one byte less than the whole, must make the load
    // fail, so a record broken off inside a field is refused too.
    for (std::size_t size = 0; size < want.GetBuffer().size(); ++size) {
        CRectangleDetectionSprite cut;
        fileimage::CFileImageAnalyser reader(want.GetBuffer().data(), size);
        EXPECT_FALSE(cut.Load(reader)) << size;
    }

    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(1, saved));
    // Part 2 first holds a rectangle, so the load has to change the form as well as the points and
    // the clip.
    h.stack().FindComponent(2)->MakePartsView()->Parts().GetRectangleDetectionSprite(1)->SetRectangle(5, 5);
    ASSERT_TRUE(h.engine().LoadPart(2, saved));
    const CRectangleDetectionSprite* loaded =
        h.stack().FindComponent(2)->GetPartsView()->Parts().GetRectangleDetectionSprite(1);
    EXPECT_FALSE(loaded->isRectangle);
    EXPECT_EQ(loaded->points, area->points);
    EXPECT_EQ(loaded->clip, (std::array<int, 4>{-1, 2, 3, 4}));
}

// Gives the CG tests a sprite engine with three pictures and the services a CCGDetectionSprite
// loads through. The sprites are locals of the test bodies, so they go before the services they
// are given by address.
class CGDetectionTest : public ::testing::Test {
protected:
    CGDetectionTest() : fixture_({Checker(), {"solid", 20, 20}, {"opaque", 6, 4, false, 0, 0, 0, -1}})
    {
        surfaces_.Set(GetSurfaceFactoryComponent());
        graph_.Set(GetGraphComponent());
        services_.sprites = &sprites_;
        services_.spriteSurfaces = &surfaces_;
        services_.spriteGraph = &graph_;
    }
    CSpritePlacement At(const Placement& a)
    {
        return {a.x, a.y, a.mode, a.scaleX, a.scaleY, a.angleX, a.angleY, a.angleZ, projection_};
    }
    std::size_t EngineSprites() { return fixture_.Engine().GetModel().GetCurrentScene().sprites.Count(); }

    Fixture fixture_;
    CProjection projection_{1024, 768};
    CSpriteEngineWrapper sprites_;
    CSurfaceFactory surfaces_;
    CGraph graph_;
    PartsServices services_;
};

// Without a turn or scale, a screen point minus the area's corner is the pixel asked for, and only
// an opaque one hits. Centred on 100, 50 the 40 x 20 CG starts at 80, 40, so screen (85, 40) is
// pixel (5, 0), which is clear.
TEST_F(CGDetectionTest, UnturnedPointsTestTheirPixelOfTheCG)
{
    CCGDetectionSprite s(&services_);
    ASSERT_TRUE(s.SetCG("checker"));
    EXPECT_EQ(EngineSprites(), 0u) << "the loading sprite is let go";
    EXPECT_EQ(s.GetWidth(), 40);
    EXPECT_EQ(s.GetHeight(), 20);
    CCGDetectionSprite clipped(&services_);
    ASSERT_TRUE(clipped.SetCG("checker"));
    // Twenty rows are asked for from y 10 on, but the CG has only 20 rows, so 10 are left and the
    // area is 20 x 10.
    clipped.SetClip({10, 10, 20, 20});
    CCGDetectionSprite shifted(&services_);
    ASSERT_TRUE(shifted.SetCG("checker"));
    // The clip sets the area's size but does not shift the pixels looked up. A clip at x 5 shows
    // it, since a shift by one block swaps opaque and clear: screen (0, 0) hits by pixel (0, 0),
    // while pixel (5, 0) would be clear.
    shifted.SetClip({5, 0, 20, 20});
    const Placement centred{100, 50, 5, 1, 1, 0, 0, 0};
    const Placement corner{0, 0, 1, 1, 1, 0, 360, 0};
    const struct {
        const char* what;
        CCGDetectionSprite* area;
        Placement at;
        int x, y;
        bool hit;
    } cases[] = {
        {"pixel (0, 0)", &s, centred, 80, 40, true},
        {"pixel (4, 0)", &s, centred, 84, 40, true},
        {"pixel (5, 0) is clear", &s, centred, 85, 40, false},
        {"pixel (39, 19)", &s, centred, 119, 59, true},
        {"past the CG", &s, centred, 120, 50, false},
        {"before the CG", &s, centred, 79, 40, false},
        {"clipped 20 x 10: pixel (19, 9)", &clipped, corner, 19, 9, true},
        {"clipped 20 x 10: pixel (0, 9) is clear", &clipped, corner, 0, 9, false},
        {"clipped 20 x 10: below it", &clipped, corner, 0, 10, false},
        {"clipped 20 x 10: right of it", &clipped, corner, 20, 0, false},
        {"clip at x 5: still from pixel (0, 0)", &shifted, corner, 0, 0, true},
        {"clip at x 5: pixel (19, 19)", &shifted, corner, 19, 19, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.area->HitTest(c.x, c.y, At(c.at), false), c.hit) << c.what;
    EXPECT_EQ(clipped.GetLeft(At({100, 50, 5, 1, 1, 0, 0, 0})), 90.0f) << "placed by the clipped size";
    EXPECT_EQ(clipped.GetTop(At({100, 50, 5, 1, 1, 0, 0, 0})), 45.0f);
    EXPECT_EQ(clipped.GetWidth(), 40);
    // A clip size from a save beyond any picture places without overflow.
    clipped.SetClip({0, 0, INT_MIN, 1});
    EXPECT_FALSE(clipped.HitTest(0, 0, At({0, 0, 9, 1, 1, 0, 0, 0}), false));
    // Mode 9 subtracts the whole width from x, and INT_MIN cannot be negated as an int. The answer
    // is 0 - (-1.0e9), so the width is held to that bound before it is used.
    EXPECT_EQ(clipped.GetLeft(At({0, 0, 9, 1, 1, 0, 0, 0})), 1.0e9f);
}

// Each block's centre, placed through the part's scale, turns and projection,
// hits exactly where the block is opaque; nothing outside the area hits.
TEST_F(CGDetectionTest, TurnedAndScaledPointsMapBackIntoTheCG)
{
    CCGDetectionSprite s(&services_);
    ASSERT_TRUE(s.SetCG("checker"));
    const Placement placements[] = {
        {300, 200, 5, 1, 1, 0, 0, 90}, {300, 200, 1, 1.5f, 0.5f, 0, 0, 30}, {300, 200, 5, 1, 1, 0, 60, 0},
        {300, 200, 9, 2, 2, 30, 0, 0}, {300, 200, 5, 1, 1, 25, 35, 10},
    };
    for (const Placement& a : placements) {
        SCOPED_TRACE(testing::Message() << a.mode << " " << a.scaleX << " " << a.angleX << " " << a.angleY << " "
                                        << a.angleZ);
        const math::Matrix4 m = MakeSpriteMatrix(a.scaleX, a.scaleY, a.angleX, a.angleY, a.angleZ);
        // The offsets lead from the placed origin to the area's top-left corner: -20 and -10 for
        // mode 5, 0 and 0 for mode 1, -40 and -20 for mode 9. The matrix holds no position, so a.x
        // and a.y are added after projecting.
        const float ox = float(COriginPosMode::GetOffsetX(a.mode, 40));
        const float oy = float(COriginPosMode::GetOffsetY(a.mode, 20));
        for (int by = 0; by < 4; ++by)
            for (int bx = 0; bx < 8; ++bx) {
                // Block centres keep 2.5 pixels of the CG to each side, so cutting the projected
                // point to a whole pixel does not push it into a neighbouring block. For block (0,
                // 0) in mode 5 the point is (-17.5, -7.5).
                const std::array<float, 4> p =
                    ProjectScreenPoint(&projection_, m, ox + 5.0f * float(bx) + 2.5f, oy + 5.0f * float(by) + 2.5f);
                // The area's last partial pixel is none of it: the point is cut.
                const int x = int(std::floor(p[0] + a.x)), y = int(std::floor(p[1] + a.y));
                EXPECT_EQ(s.HitTest(x, y, At(a), false), (bx + by) % 2 == 0) << bx << "," << by;
            }
        int hits = 0;
        for (int y = 0; y < 400; y += 3)
            for (int x = 200; x < 400; x += 3)
                hits += s.HitTest(x, y, At(a), false) ? 1 : 0;
        EXPECT_GT(hits, 0);
    }
    // Outside any of the four sides misses, inside the bounding box too.
    CCGDetectionSprite solid(&services_);
    ASSERT_TRUE(solid.SetCG("solid"));
    // The diamond holds points whose distances across and down add up to at most 14.1: (112, 100)
    // gives 12 and hits, (110, 110) gives 20 and (88, 89) gives 23, both still within the bounding
    // box of 85.9 to 114.1.
    const CSpritePlacement diamond = At({100, 100, 5, 1, 1, 0, 0, 45});
    EXPECT_TRUE(solid.HitTest(112, 100, diamond, false));
    EXPECT_FALSE(solid.HitTest(110, 110, diamond, false));
    EXPECT_FALSE(solid.HitTest(88, 89, diamond, false));
    // A back turned to the viewer, or an area flattened, never hits.
    for (const Placement& a : {Placement{100, 100, 5, 1, 1, 0, 180, 0}, Placement{100, 100, 5, 0, 1, 0, 0, 0},
                               Placement{100, 100, 5, 0, 0, 0, 0, 0}, Placement{100, 100, 5, 1, 1, 90, 0, 0}}) {
        int hits = 0;
        // The 60 x 60 pixels asked include the whole unturned square, 90 to 109, so a hit test
        // that dropped the turn or the scale would be seen to hit.
        for (int y = 70; y < 130; ++y)
            for (int x = 70; x < 130; ++x)
                hits += solid.HitTest(x, y, At(a), false) ? 1 : 0;
        EXPECT_EQ(hits, 0) << a.scaleX << " " << a.angleX << " " << a.angleY;
    }
}

TEST_F(CGDetectionTest, ANameThatDoesNotLoadKeepsTheNameAndAreaBefore)
{
    CCGDetectionSprite s(&services_);
    const CSpritePlacement at = At({0, 0, 1, 1, 1, 0, 0, 0});
    EXPECT_FALSE(s.SetCG("missing"));
    EXPECT_EQ(s.GetCGName(), "");
    ASSERT_TRUE(s.SetCG("checker"));
    ASSERT_TRUE(s.HitTest(0, 0, at, false));
    s.ClearDirty();
    EXPECT_FALSE(s.SetCG("missing"));
    EXPECT_EQ(s.GetCGName(), "checker");
    EXPECT_EQ(s.GetWidth(), 40);
    EXPECT_TRUE(s.HitTest(0, 0, at, false)) << "its area stays";
    EXPECT_FALSE(s.HitTest(5, 0, at, false));
    EXPECT_FALSE(s.IsDirty());
    EXPECT_EQ(EngineSprites(), 0u);
    // The same name is not read again, even when the archive changed.
    fixture_.AddCG({"checker", 40, 20});
    // The archive's "checker" no longer has clear blocks, so a second read would make (5, 0) hit;
    // the miss shows the old alpha still in use.
    EXPECT_TRUE(s.SetCG("checker"));
    EXPECT_FALSE(s.HitTest(5, 0, at, false));
    // Once the missing CG exists, the same name is tried and loads.
    fixture_.AddCG({"missing", 3, 3});
    // The earlier failure did not store the name, so this call is not taken for a repeat and reads
    // the archive.
    EXPECT_TRUE(s.SetCG("missing"));
    EXPECT_EQ(s.GetWidth(), 3);
    EXPECT_TRUE(s.HitTest(2, 2, at, false));
    // A CG without an alpha map has its size and no area; an empty name neither.
    EXPECT_TRUE(s.SetCG("opaque"));
    EXPECT_EQ(s.GetWidth(), 6);
    EXPECT_FALSE(s.HitTest(0, 0, at, false));
    EXPECT_TRUE(s.SetCG(""));
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_TRUE(s.GetAlpha().empty());
}

// The record is the name and the clip rectangle. A part's record carries the
// area to a part that held another; a CG gone since leaves no area, as in a
// new part.
TEST(CGDetectionPart, RecordRoundTripsThroughAPart)
{
    partstest::EngineHarness h;
    h.sprites.AddCG(Checker());
    h.AddCG("solid", 20, 20);
    CCGDetectionSprite* area = h.stack().FindComponent(1)->MakePartsView()->Parts().GetCGDetectionSprite(1);
    ASSERT_TRUE(area->SetCG("checker"));
    area->SetClip({5, 0, 20, 20});
    fileimage::CFileImageMaker record;
    ASSERT_TRUE(area->Save(record));
    fileimage::CFileImageMaker want;
    want.WriteString("checker").WriteInt(5).WriteInt(0).WriteInt(20).WriteInt(20);
    EXPECT_EQ(record.GetBuffer(), want.GetBuffer());
    for (std::size_t size = 0; size < want.GetBuffer().size(); ++size) {
        CCGDetectionSprite cut;
        fileimage::CFileImageAnalyser reader(want.GetBuffer().data(), size);
        EXPECT_FALSE(cut.Load(reader)) << size;
    }

    const auto held = [&](int part) {
        return h.stack().FindComponent(part)->GetPartsView()->Parts().GetCGDetectionSprite(1);
    };
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(1, saved));
    ASSERT_TRUE(h.stack().FindComponent(2)->MakePartsView()->Parts().GetCGDetectionSprite(1)->SetCG("solid"));
    ASSERT_TRUE(h.engine().LoadPart(2, saved));
    const CProjection projection(1024, 768);
    const CSpritePlacement at{0, 0, 1, 1, 1, 0, 0, 0, projection};
    EXPECT_EQ(held(2)->GetCGName(), "checker");
    EXPECT_EQ(held(2)->clip, (std::array<int, 4>{5, 0, 20, 20}));
    // Row 7 lies in the second row of blocks, so x 5 to 9 and 15 to 19 hit; from x 20 on the clip
    // width ends the area.
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(held(2)->HitTest(x, 7, at, false), area->HitTest(x, 7, at, false)) << x;

    fileimage::CFileImageMaker missing;
    missing.WriteString("nowhere").WriteInt(0).WriteInt(0).WriteInt(0).WriteInt(0);
    fileimage::CFileImageAnalyser reader(missing.GetBuffer().data(), missing.GetBuffer().size());
    // Unlike SetCG, which keeps the old CG when a name does not load, a load drops it: part 2 held
    // "checker" until here.
    EXPECT_TRUE(held(2)->Load(reader)) << "a missing CG does not fail the load";
    EXPECT_EQ(held(2)->GetCGName(), "");
    EXPECT_FALSE(held(2)->HitTest(0, 0, at, false));
}

} // namespace
} // namespace partsengine
