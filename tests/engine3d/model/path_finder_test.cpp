/*
 * Lays out flat floors of triangles, builds a map from them and checks the paths found on it: the
 * raw path, which runs over triangle centroids, and the smoothed one, which drops points that a
 * straight walk can skip. The order is fixed: a test fills the list, calls Build, then Find, and
 * reads both paths back from the map. Camera and projection go into each search, because the view
 * limits which triangles it may cross.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine3d/model/camera.h"
#include "engine3d/model/detect_polygon_map.h"
#include "tests/engine3d/model/floor_fixture.h"

namespace sealengine {
namespace {

using floorfixture::AddQuad;
using V = math::Vector3;

class PathFinderTest : public testing::Test {
protected:
    PathFinderTest()
    {
        // Far behind the floors at z = 0 and looking along +z, so that
        // everything the tests lay out is in view.
        camera.position = {0, 1, -100};
        projection.Set(640, 480, 0.1f, 1000, 120);
    }

    // A failed assertion here returns from Build alone, so the calling test still runs on after
    // it.
    void Build() { ASSERT_TRUE(map.Build({&list})); }

    bool Find(const V& start, const V& goal) { return map.FindPath(start, goal, camera, projection); }

    CDetectPolygonList list;
    CDetectPolygonMap map;
    CCamera camera;
    CProjection projection;
};

void ExpectPoint(const V& actual, const V& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(PathFinderTest, StartAndGoalOnOneTriangle)
{
    list.AddTriangle({-10, 0, 0}, {0, 0, 10}, {10, 0, 0});
    Build();
    const V start{-1, 0, 3}, goal{1, 0, 3};
    ASSERT_TRUE(Find(start, goal));
    ASSERT_EQ(map.RawPath().size(), 3u);
    ExpectPoint(map.RawPath()[0], start);
    ExpectPoint(map.RawPath()[1], map.Triangles()[0].centroid);
    ExpectPoint(map.RawPath()[2], goal);
    ASSERT_EQ(map.SmoothedPath().size(), 2u);
    ExpectPoint(map.SmoothedPath()[1], goal);

    // Near a wall the centroid stays.
    ASSERT_TRUE(Find({-1, 0, 0.2f}, {1, 0, 0.2f}));
    EXPECT_EQ(map.SmoothedPath().size(), 3u);
}

TEST_F(PathFinderTest, StraightCorridorSmoothsToItsEnds)
{
    for (int i = 0; i < 12; ++i)
        AddQuad(list, float(i), -2, float(i + 1), 2);
    Build();
    const V start{1.5f, 0, 0.1f}, goal{10.5f, 0, -0.1f};
    ASSERT_TRUE(Find(start, goal));
    const auto& raw = map.RawPath();
    // Quads 1 to 10 are crossed, each through at least one triangle, which with both ends makes
    // 12.
    ASSERT_GE(raw.size(), 12u); // both ends and a centroid per triangle passed
    ExpectPoint(raw.front(), start);
    ExpectPoint(raw.back(), goal);
    for (std::size_t i = 1; i + 1 < raw.size(); ++i)
        EXPECT_GE(raw[i].x, raw[i - 1].x - 1.0f) << "walks back at " << i;
    ASSERT_EQ(map.SmoothedPath().size(), 2u);
    ExpectPoint(map.SmoothedPath()[0], start);
    ExpectPoint(map.SmoothedPath()[1], goal);
}

TEST_F(PathFinderTest, CornerKeepsAPointOfTheRawPath)
{
    for (int i = 0; i < 6; ++i)
        AddQuad(list, float(i), 0, float(i + 1), 2);
    // These quads meet the first row edge to edge at z = 2. The straight line to the goal leaves
    // the floor there at x of about 1.2 and only re-enters at x = 4, z of about 6.1, so the path
    // has to bend.
    for (int j = 2; j < 8; ++j) {
        AddQuad(list, 4, float(j), 5, float(j + 1));
        AddQuad(list, 5, float(j), 6, float(j + 1));
    }
    Build();
    const V start{0.5f, 0, 1}, goal{5, 0, 7.5f};
    ASSERT_TRUE(Find(start, goal));
    const auto& smooth = map.SmoothedPath();
    ASSERT_GE(smooth.size(), 3u);
    ExpectPoint(smooth.front(), start);
    ExpectPoint(smooth.back(), goal);
    EXPECT_TRUE(map.IsBlocked(start, goal));
    for (std::size_t i = 1; i + 1 < smooth.size(); ++i) {
        bool fromRaw = false;
        for (const V& p : map.RawPath())
            fromRaw = fromRaw || (p.x == smooth[i].x && p.z == smooth[i].z);
        EXPECT_TRUE(fromRaw) << i;
    }
}

TEST_F(PathFinderTest, FailsOffTheFloorAndBetweenUnlinkedFloors)
{
    AddQuad(list, 0, 0, 2, 2);
    AddQuad(list, 3, 0, 5, 2);
    Build();
    // This success fills both paths, so the empty ones below show that a failed search clears
    // them.
    ASSERT_TRUE(Find({0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}));
    EXPECT_FALSE(Find({-1, 0, 0.5f}, {1.5f, 0, 1.5f}));
    EXPECT_TRUE(map.RawPath().empty());
    EXPECT_TRUE(map.SmoothedPath().empty());
    EXPECT_FALSE(Find({0.5f, 0, 0.5f}, {4, 0, 1}));
    EXPECT_FALSE(Find({0.5f, 0, 0.5f}, {2.5f, 0, 1}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Find({nan, 0, 0.5f}, {1.5f, 0, nan}));
}

TEST_F(PathFinderTest, TrianglesOutOfViewAreNeverExpanded)
{
    for (int i = -20; i < 20; ++i)
        AddQuad(list, -1, float(i), 1, float(i + 1));
    Build();
    // The strip runs from z = -20 to 20, so half of it now lies behind the camera. The last search
    // fails although start and goal are both on the floor and only 3 apart.
    camera.position = {0, 0.5f, 0};
    EXPECT_TRUE(Find({0, 0, 5.5f}, {0, 0, 15.5f}));
    EXPECT_FALSE(Find({0, 0, 5.5f}, {0, 0, -5.5f}));
    EXPECT_FALSE(Find({0, 0, -5.5f}, {0, 0, -8.5f}));
}

TEST_F(PathFinderTest, SmoothPathOfShortPaths)
{
    AddQuad(list, 0, 0, 1, 1);
    Build();
    map.SmoothPath();
    EXPECT_TRUE(map.SmoothedPath().empty());
    EXPECT_FALSE(map.IsBlocked({50, 0, 50}, {60, 0, 60})); // off the map
    // The floor is 1 wide, so even its centre is just 0.5 from an edge, and a line of 0.1 already
    // counts as blocked.
    EXPECT_TRUE(map.IsBlocked({0.5f, 0, 0.5f}, {0.5f, 0, 0.6f}));
}

} // namespace
} // namespace sealengine
