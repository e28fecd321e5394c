/*
 * Checks floor triangles from their intake to the queries made on them. A polygon list filters
 * what it is given down to upward, finite triangles; a map then copies one or more lists into a
 * single array, links triangles that share an edge and sorts them into grid cells. An edge without
 * a neighbour counts as a wall, which is what the move tests run into. The queries need a built
 * map, and a map built from nothing has to answer them as well.
 */
#include "engine3d/model/detect_polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine3d/model/detect_polygon_map.h"
#include "engine3d/model/poly_mesh.h"
#include "tests/engine3d/model/floor_fixture.h"

namespace sealengine {
namespace {

using floorfixture::AddQuad;
using V = math::Vector3;

// Used as coordinates to check that broken input gives an empty answer. Comparisons with NaN are
// false, so it can slip past a range test written the wrong way round.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Lets a test write the lists in braces. The vector holds plain pointers, so the lists must still
// exist when Build reads them.
std::vector<const CDetectPolygonList*> Lists(std::initializer_list<const CDetectPolygonList*> lists) { return lists; }

// The two triangles of the unit square at the origin.
CDetectPolygonList UnitSquare()
{
    // The corner order matters twice: going from the first corner to +z and then to +x makes the
    // normal point up, and it decides which edge number the diagonal has in each triangle.
    CDetectPolygonList list;
    list.AddTriangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    list.AddTriangle({1, 0, 0}, {0, 0, 1}, {1, 0, 1});
    return list;
}

TEST(DetectPolygonListTest, TakesUpwardTrianglesOfCollisionMeshesOnly)
{
    auto data = floorfixture::FloorData(2);
    ASSERT_TRUE(data);
    CDetectPolygonList list;
    ASSERT_TRUE(list.Build(*data, {10, 1, 0}));
    ASSERT_EQ(list.triangles.size(), 4u);
    for (const CDetectPolygon& t : list.triangles) {
        EXPECT_GT(t.plane.b, 0.99f);
        for (const V& p : t.vertices)
            EXPECT_NEAR(std::fabs(p.x - 10), floorfixture::kFloorHalf, 1e-5f);
    }
    // Both start beyond the expected heights of 1 and 1.0635, so the first triangle replaces them.
    float low = 9, high = -9;
    for (const CDetectPolygon& t : list.triangles) {
        low = std::min(low, t.vertices[0].y);
        high = std::max(high, t.vertices[0].y);
    }
    EXPECT_NEAR(low, 1, 1e-5f);
    EXPECT_NEAR(high, 1 + floorfixture::kFloorStep, 1e-5f);

    // The object name has to match exactly: a suffix, another word or a capital letter is enough
    // to leave the mesh out. Finding no collision mesh still counts as success.
    for (const char* other : {"collision2", "floors", "Collision"}) {
        auto named = floorfixture::FloorData(1, other);
        ASSERT_TRUE(named);
        // Puts three stale triangles in first, so the empty result shows that Build discards the
        // old contents.
        list.triangles.resize(3);
        EXPECT_TRUE(list.Build(*named, {})) << other;
        EXPECT_TRUE(list.triangles.empty()) << other;
    }
}

TEST(DetectPolygonListTest, FailsOnMissingMeshOrVertex)
{
    auto data = floorfixture::FloorData(1);
    ASSERT_TRUE(data);
    CDetectPolygonList list;
    // The vertex count is the first index past the end, and -1 below is the first one before the
    // start. Either makes the whole build fail.
    data->meshes[0]->faces[1].corners[2].vertexIndex = static_cast<std::int32_t>(data->vertices.size());
    EXPECT_FALSE(list.Build(*data, {}));
    data->meshes[0]->faces[1].corners[2].vertexIndex = -1;
    EXPECT_FALSE(list.Build(*data, {}));

    auto holed = floorfixture::FloorData(1);
    ASSERT_TRUE(holed);
    holed->meshes.push_back(nullptr);
    EXPECT_FALSE(list.Build(*holed, {}));
}

TEST(DetectPolygonListTest, DropsWallsCeilingsAndBadTriangles)
{
    // Close to the largest float. The corners themselves are finite, but the side from -big to big
    // is 6e38 long and overflows, so the last case is dropped although its corners run in the
    // upward order.
    const float big = 3e38f;
    // The sign of the normal's y decides. For the sloped case the sides (0, 1, 1) and (1, 0, 0)
    // give the normal (0, 1, -1), which is kept; the vertical case gives (0, 0, -1), whose y is 0,
    // and is dropped.
    const struct {
        const char* what;
        V p0, p1, p2;
        bool kept;
    } cases[] = {
        {"upward", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, true},
        {"sloped up", {0, 0, 0}, {0, 1, 1}, {1, 0, 0}, true},
        {"downward", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false},
        {"vertical", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false},
        {"degenerate", {0, 0, 0}, {1, 0, 1}, {2, 0, 2}, false},
        {"a point", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, false},
        {"NaN", {0, 0, 0}, {0, kNaN, 1}, {1, 0, 0}, false},
        {"infinite", {0, 0, 0}, {0, 0, kInf}, {1, 0, 0}, false},
        {"overflowing normal", {-big, 0, -big}, {-big, 0, big}, {big, 0, -big}, false},
    };
    for (const auto& c : cases) {
        CDetectPolygonList list;
        list.AddTriangle(c.p0, c.p1, c.p2);
        EXPECT_EQ(list.triangles.size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST(DetectPolygonTest, BuildFillsLinesPlaneAndCentroid)
{
    CDetectPolygon t;
    // Values left from an earlier use. Build has to reset them along with the geometry.
    t.usable = true;
    t.cost = 5;
    t.Build({0, 2, 0}, {0, 2, 3}, {3, 2, 0});
    EXPECT_FLOAT_EQ(t.plane.b, 1);
    // The plane holds points with normal · p + d = 0, so a floor at height 2 has d = -2.
    EXPECT_FLOAT_EQ(t.plane.d, -2);
    EXPECT_NEAR(t.centroid.x, 1, 1e-6f);
    EXPECT_NEAR(t.centroid.y, 2, 1e-6f);
    EXPECT_FALSE(t.usable);
    EXPECT_EQ(t.cost, 0);
    // The long edge lies on x + z = 3: the sum 1 is inside and the sum 4 is outside. A point on an
    // edge counts as inside, so neighbouring triangles leave no gap between them.
    EXPECT_TRUE(t.ContainsXZ(0.5f, 0.5f));
    EXPECT_TRUE(t.ContainsXZ(0, 0)); // on an edge
    EXPECT_FALSE(t.ContainsXZ(2, 2));
    EXPECT_TRUE(t.Contains({1, 2, 1}));
    EXPECT_FALSE(t.Contains({2, 2, 2}));
}

TEST(DetectPolygonMapTest, LinksSharedEdgesAndDrawsWallsApart)
{
    const CDetectPolygonList list = UnitSquare();
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&list})));
    const auto& t = map.Triangles();
    ASSERT_EQ(t.size(), 2u);
    // Edge P1P2 of the first is edge P0P1 of the second, reversed.
    EXPECT_EQ(t[0].neighbours[1], &t[1]);
    EXPECT_EQ(t[1].neighbours[0], &t[0]);
    // Entry i stands for the edge from corner i to the next one. The four outer sides of the
    // square have no neighbour and are therefore walls.
    EXPECT_EQ(t[0].neighbours[0], nullptr);
    EXPECT_EQ(t[0].neighbours[2], nullptr);
    EXPECT_EQ(t[1].neighbours[1], nullptr);
    EXPECT_EQ(t[1].neighbours[2], nullptr);

    // One line is already there, and it must survive: lines are appended, giving 1 + 2 * 3 = 7.
    std::vector<CLine> lines(1);
    EXPECT_TRUE(map.GetDebugLines(lines));
    ASSERT_EQ(lines.size(), 7u);
    // Triangle t's edge e is at 1 + 3 * t + e here. Index 2 is the shared diagonal of the first
    // triangle, index 1 one of its walls, and the two kinds differ in colour.
    EXPECT_EQ(lines[2].start.colour, 0xFF800000u);
    EXPECT_EQ(lines[2].end.colour, 0xFF800000u);
    EXPECT_EQ(lines[1].start.colour, 0xFF00FFFFu);
    EXPECT_EQ(lines[4].start.x, 1); // the second triangle's first edge
    EXPECT_EQ(lines[4].end.z, 1);
    EXPECT_EQ(lines[4].start.colour, 0xFF800000u);
}

TEST(DetectPolygonMapTest, LinksAcrossListsAndCellsButNotApartOrAcrossHeights)
{
    // A strip of quads crossing many cells, split over two lists, with a
    // near-miss copy 0.1 above the last quad.
    CDetectPolygonList a, b, above;
    for (int i = 0; i < 10; ++i)
        AddQuad(i < 5 ? a : b, float(i), 0, float(i + 1), 1);
    AddQuad(above, 9, 0, 10, 1, 0.1f);
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&a, &b, &above})));
    int links = 0;
    for (const CDetectPolygon& t : map.Triangles())
        for (const CDetectPolygon* n : t.neighbours)
            links += n != nullptr;
    // 20 triangles in a row share 19 edges, the copy above its diagonal,
    // each counted from both sides.
    EXPECT_EQ(links, 40);
    // Triangle 9 closes the last quad of the first list and triangle 10 opens the second list.
    // They meet at x 5, so links cross from list to list. Triangle 19 ends the strip at x 10.
    EXPECT_EQ(map.Triangles()[9].neighbours[2], &map.Triangles()[10]);
    EXPECT_EQ(map.Triangles()[19].neighbours[2], nullptr);
}

TEST(DetectPolygonMapTest, FloorHeightTakesTheHighestCoveringFloor)
{
    CDetectPolygonList low, high, slope;
    AddQuad(low, 0, 0, 4, 4, 0);
    AddQuad(high, 2, 2, 4, 4, 3);
    slope.AddTriangle({10, 2, 10}, {10, 2, 13}, {13, 2, 10});
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&low, &high, &slope})));
    // At (3, 3) both quads cover the point and height 3 wins over 0. Points outside, and
    // coordinates that are not finite, give 0.
    const struct {
        float x, z, height;
    } cases[] = {{1, 1, 0},  {3, 3, 3},    {11, 11, 2},  {8, 8, 0},
                 {-5, 1, 0}, {kNaN, 1, 0}, {kInf, 1, 0}, {3e38f, -3e38f, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(map.GetFloorHeight(c.x, c.z), c.height) << c.x << ", " << c.z;
    // Triangle 1 belongs to the low quad, although the high quad covers this point too. Unlike the
    // height query, this one does not look for the highest floor.
    EXPECT_EQ(map.FindPolygonAt(3, 3), &map.Triangles()[1]);
    // A height of 0 can mean a floor at 0 or no floor; the null pointer here tells them apart.
    EXPECT_EQ(map.FindPolygonAt(8, 8), nullptr);
    EXPECT_EQ(map.FindPolygonAt(kNaN, kNaN), nullptr);
}

TEST(DetectPolygonMapTest, EmptyAndDegenerateMapsAnswerWithoutFault)
{
    CDetectPolygonMap none;
    ASSERT_TRUE(none.Build({}));
    CDetectPolygonList empty;
    CDetectPolygonMap blank;
    ASSERT_TRUE(blank.Build(Lists({&empty})));
    for (CDetectPolygonMap* map : {&none, &blank}) {
        EXPECT_EQ(map->GetFloorHeight(0, 0), 0);
        EXPECT_EQ(map->FindPolygonAt(0, 0), nullptr);
        // A value no query would produce, so any write to out would show.
        V out{7, 7, 7};
        map->HitWall({0, 0, 0}, {1, 0, 1}, 0.25f, out);
        EXPECT_EQ(out.x, 7);
        EXPECT_FALSE(map->Pick({0, 1, 0}, {0, -1, 0}, {}, out));
    }

    // Triangles placed straight into a list skip the facing test: one with
    // no extent in x and ones that are no numbers do not reach the map.
    CDetectPolygonList odd;
    odd.triangles.resize(4);
    odd.triangles[0].Build({1, 0, 0}, {1, 0, 1}, {1, 0, 2});
    odd.triangles[1].Build({kNaN, 0, 0}, {1, 0, 1}, {1, 0, 2});
    odd.triangles[2].Build({-kInf, 0, 0}, {1, 0, 1}, {kInf, 0, 2});
    odd.triangles[3].Build({0, 0, 0}, {1, 0, 0}, {0, 0, 1}); // downward
    CDetectPolygonMap skipped;
    // The map repeats the checks on its own input. Bad triangles are skipped and the build still
    // succeeds.
    ASSERT_TRUE(skipped.Build(Lists({&odd})));
    EXPECT_TRUE(skipped.Triangles().empty());
    EXPECT_EQ(skipped.GetFloorHeight(1, 1), 0);

    // Bounds without extent: the one line of cells is at the bounds.
    int col = -9, row = -9;
    blank.CellOf(0, 0, col, row);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    // Cells are not clamped: a point off the bounds gets an index outside the grid on the side
    // where it lies. A NaN lands below 0, so it is outside as well.
    blank.CellOf(0.5f, -0.5f, col, row);
    EXPECT_GE(col, blank.Cols());
    EXPECT_LT(row, 0);
    blank.CellOf(kNaN, kInf, col, row);
    EXPECT_LT(col, 0);
    EXPECT_GE(row, blank.Rows());
    EXPECT_TRUE(blank.RangeOf(kNaN, 0, 1, 2).Empty());
    EXPECT_FALSE(blank.RangeOf(-kInf, -kInf, kInf, kInf).Empty());

    // The requested grid size is limited to the range from 1 to kMaxGridSize.
    CDetectPolygonMap huge(1 << 30, -3);
    EXPECT_EQ(huge.Cols(), CDetectPolygonMap::kMaxGridSize);
    EXPECT_EQ(huge.Rows(), 1);
}

TEST(DetectPolygonMapTest, FarFloorsKeepTheirCells)
{
    // Coordinates whose steps overflow floats in the cell arithmetic.
    CDetectPolygonList list;
    list.AddTriangle({-1e9f, 1, -1e9f}, {-1e9f, 1, 1e9f}, {1e9f, 1, -1e9f});
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&list})));
    ASSERT_EQ(map.Triangles().size(), 1u);
    // The long edge lies on x + z = 0, so this point is just inside a triangle two thousand
    // million units wide.
    EXPECT_FLOAT_EQ(map.GetFloorHeight(-1, -1), 1);
    EXPECT_EQ(map.GetFloorHeight(3e38f, 0), 0);
    EXPECT_EQ(map.GetFloorHeight(-3e38f, -3e38f), 0);
}

TEST(DetectPolygonMapTest, HitWallStopsAtTheNearestWallCrossed)
{
    CDetectPolygonList list;
    list.AddTriangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&list})));

    V out{0.5f, 0, -1};
    map.HitWall({0.5f, 0, 0.2f}, {0.5f, 0, -1}, 0.25f, out);
    // The wall is the edge at z 0, crossed at x 0.5. The stop is a radius from the wall, even
    // though that puts it at 0.25, behind the start at 0.2.
    EXPECT_NEAR(out.x, 0.5f, 1e-6f);
    EXPECT_EQ(out.y, 0);
    EXPECT_NEAR(out.z, 0.25f, 1e-6f);

    // A move that stays inside, and one along a wall, leave out alone.
    for (const V& to : {V{0.3f, 0, 0.3f}, V{0.2f, 0, 0.1f}}) {
        out = {9, 9, 9};
        map.HitWall({0.1f, 0, 0.1f}, to, 0.05f, out);
        EXPECT_EQ(out.x, 9);
    }
    out = {9, 9, 9};
    map.HitWall({kNaN, 0, 0.2f}, {0.5f, 0, -1}, 0.25f, out);
    EXPECT_EQ(out.x, 9);
}

TEST(DetectPolygonMapTest, HitWallTakesTheNearestCrossingWhateverTheOrder)
{
    CDetectPolygonList list;
    AddQuad(list, 0, 0, 1, 1);
    AddQuad(list, 0, 2, 1, 3);
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&list})));
    V out{};
    // The quads leave a gap from z 1 to 2, so the move crosses walls at both. From this side the
    // nearer one is at 1 and the stop is 0.75; the way back meets the wall at 2 first and stops at
    // 2.25. The diagonals are linked and stop nothing.
    map.HitWall({0.5f, 0, 0.5f}, {0.5f, 0, 2.5f}, 0.25f, out);
    EXPECT_NEAR(out.z, 0.75f, 1e-6f);
    map.HitWall({0.5f, 0, 2.5f}, {0.5f, 0, 0.5f}, 0.25f, out);
    EXPECT_NEAR(out.z, 2.25f, 1e-6f);
    EXPECT_NEAR(out.x, 0.5f, 1e-6f);
}

TEST(DetectPolygonMapTest, PushOutKeepsTheRadiusFromWallEdgesAndCorners)
{
    CDetectPolygonList list;
    list.AddTriangle({-10, 0, 0}, {0, 0, 10}, {10, 0, 0});
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&list})));
    // A point just outside the edge is brought back to the inner side, from z -0.1 to 0.25. Beyond
    // the end of an edge the corner (10, 0) pushes instead, straight away from itself, from 10.1
    // to 10.25. The height is left alone.
    const struct {
        const char* what;
        V p, expected;
    } cases[] = {
        {"inside the edge", {0, 0, 0.1f}, {0, 0, 0.25f}},
        {"outside the edge", {0, 0, -0.1f}, {0, 0, 0.25f}},
        {"beyond the end", {10.1f, 0, 0}, {10.25f, 0, 0}},
        {"far inside", {0, 3, 3}, {0, 3, 3}},
    };
    for (const auto& c : cases) {
        V p = c.p;
        map.PushOutOfWalls(p, 0.25f);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.what;
    }
}

TEST(DetectPolygonMapTest, PickTakesTheHitNearestTheViewer)
{
    CDetectPolygonList low, high;
    AddQuad(low, 0, 0, 10, 10, 0);
    AddQuad(high, 0, 0, 10, 10, 2);
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&low, &high})));
    // Depth is the point's y: a viewer below; then -y: a viewer above.
    math::Matrix4 up{};
    up(1, 2) = 1;
    up(3, 3) = 1;
    math::Matrix4 down = up;
    down(1, 2) = -1;
    V out{};
    // The segment comes from above and meets the floor at 2 first, yet the floor at 0 is the
    // answer: depth under the matrix decides, not the distance along the segment.
    ASSERT_TRUE(map.Pick({3, 5, 4}, {3, -5, 4}, up, out)); // inside one cell
    EXPECT_NEAR(out.y, 0, 1e-6f);
    ASSERT_TRUE(map.Pick({1, 5, 1}, {8, -5, 7}, down, out));
    EXPECT_NEAR(out.y, 2, 1e-5f);
    // Ends at y 3, above both floors, so the segment has to reach a floor and not merely point at
    // it.
    EXPECT_FALSE(map.Pick({3, 5, 4}, {3, 3, 4}, up, out));
    EXPECT_FALSE(map.Pick({20, 5, 20}, {30, -5, 30}, up, out));
    EXPECT_FALSE(map.Pick({kNaN, 5, 4}, {3, -5, kNaN}, up, out));
}

TEST(DetectPolygonMapTest, CollectsEachTriangleOnceInArrayOrder)
{
    CDetectPolygonList list;
    // Adds the quads from right to left, so array order differs from the order of the cells and a
    // result gathered cell by cell would have to be sorted.
    for (int i = 3; i >= 0; --i)
        AddQuad(list, float(i) * 3, 0, float(i) * 3 + 3, 3);
    CDetectPolygonMap map;
    ASSERT_TRUE(map.Build(Lists({&list})));
    const auto all = map.CollectPolygons({0, 0, map.Cols() - 1, map.Rows() - 1});
    ASSERT_EQ(all.size(), 8u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], &map.Triangles()[i]);
    EXPECT_TRUE(map.CollectPolygons({}).empty());

    // A wide range is collected by testing each triangle's cells, a single
    // cell through its references: the two agree.
    const CDetectPolygonMap::CellRange wide{10, 20, 70, 90};
    // Marks instead of counts, because a triangle that spans several cells is met once in each.
    // The pointer difference is a valid index since the map keeps its triangles in one vector.
    std::vector<char> fromCells(map.Triangles().size(), 0);
    for (int row = wide.row0; row <= wide.row1; ++row)
        for (int col = wide.col0; col <= wide.col1; ++col)
            for (const CDetectPolygon* t : map.CollectPolygons({col, row, col, row}))
                fromCells[static_cast<std::size_t>(t - map.Triangles().data())] = 1;
    std::vector<char> fromRange(map.Triangles().size(), 0);
    for (const CDetectPolygon* t : map.CollectPolygons(wide))
        fromRange[static_cast<std::size_t>(t - map.Triangles().data())] = 1;
    EXPECT_EQ(fromRange, fromCells);
    // The range must catch some triangles and miss others; otherwise the comparison above would
    // also hold for a query that returns everything or nothing.
    EXPECT_NE(std::count(fromRange.begin(), fromRange.end(), 1), 0);
    EXPECT_NE(std::count(fromRange.begin(), fromRange.end(), 0), 0);
}

} // namespace
} // namespace sealengine
