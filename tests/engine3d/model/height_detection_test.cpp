#include "engine3d/model/height_detection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/model/poly_data.h"
#include "tests/engine3d/model/model_rig.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/seal_error_capture.h"
#include "tools/polc/pol_writer.h"

namespace sealengine {
namespace {

using math::Vector3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

math::Matrix4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// The square (0, y, 0) - (10, y, 10) as two triangles facing up, or down
// when flipped.
void AddSquare(CHeightDetection& grid, float y, bool flipped = false)
{
    const Vector3 a{0, y, 0}, b{0, y, 10}, c{10, y, 10}, d{10, y, 0};
    if (flipped) {
        grid.AddTriangle(c, b, a);
        grid.AddTriangle(d, c, a);
    } else {
        grid.AddTriangle(a, b, c);
        grid.AddTriangle(a, c, d);
    }
}

CHeightDetection Floors(std::vector<float> heights)
{
    CHeightDetection grid;
    for (float y : heights)
        AddSquare(grid, y);
    EXPECT_TRUE(grid.BuildGrid());
    return grid;
}

TEST(HeightDetectionTest, FlatSquareFillsEveryCellAndAnswersItsHeight)
{
    CHeightDetection grid = Floors({0});
    ASSERT_EQ(grid.polygons.size(), 2u);
    EXPECT_EQ(grid.minX, 0.0f);
    EXPECT_EQ(grid.maxX, 10.0f);
    EXPECT_EQ(grid.minZ, 0.0f);
    EXPECT_EQ(grid.maxZ, 10.0f);
    ASSERT_EQ(grid.cells.size(), 128u * 128u);
    EXPECT_EQ(grid.cells.front(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(grid.cells.back(), (std::vector<std::int32_t>{0, 1}));
    // Corner order, edge lines and plane as the queries read them.
    const HeightPolygon& p = grid.polygons[0];
    EXPECT_EQ(p.edges[0][0], 0.0f - 10.0f); // zs - ze of P0 -> P1
    EXPECT_EQ(p.plane.b, 1.0f);

    struct Case {
        float x, z;
        bool found;
    };
    for (const Case& c : {Case{5, 5, true}, Case{0, 0, true}, Case{9.99f, 0.01f, true}, Case{10, 5, false},
                          Case{5, 10, false}, Case{-0.05f, 5, false}, Case{-1, 5, false}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        float height = -7.0f;
        EXPECT_EQ(grid.GetHeight(c.x, c.z, height), c.found);
        EXPECT_EQ(height, c.found ? 0.0f : -7.0f);
    }
}

TEST(HeightDetectionTest, StackedFloorsAnswerTheHighest)
{
    for (const auto& heights : {std::vector<float>{0, 3}, std::vector<float>{3, 0}}) {
        CHeightDetection grid = Floors(heights);
        float height = 0.0f;
        ASSERT_TRUE(grid.GetHeight(5, 5, height));
        EXPECT_EQ(height, 3.0f);
    }
}

TEST(HeightDetectionTest, DownwardOrDegenerateTrianglesAreNotKept)
{
    CHeightDetection grid;
    AddSquare(grid, 0, true);
    EXPECT_TRUE(grid.AddTriangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));       // a line
    EXPECT_TRUE(grid.AddTriangle({0, 0, 0}, {0, 5, 0}, {0, 5, 5}));       // a wall
    EXPECT_TRUE(grid.AddTriangle({0, kNaN, 0}, {0, 0, 10}, {10, 0, 10})); // NaN corner
    EXPECT_TRUE(grid.AddTriangle({0, 0, 0}, {0, 0, kInf}, {10, 0, 10}));  // infinite corner
    EXPECT_TRUE(grid.polygons.empty());
    EXPECT_TRUE(grid.BuildGrid());
    EXPECT_EQ(grid.minX, 0.0f);
    EXPECT_EQ(grid.maxX, 0.0f);
    float height;
    Vector3 point;
    EXPECT_FALSE(grid.GetHeight(0, 0, height));
    EXPECT_FALSE(grid.IntersectSegment({5, 10, 5}, {6, -10, 6}, Identity(), point));
}

TEST(HeightDetectionTest, SegmentHitsTheGroundWhereItCrossesIt)
{
    CHeightDetection grid = Floors({0});
    struct Case {
        Vector3 start, end;
        bool hit;
        Vector3 want;
    };
    const Case cases[] = {
        {{5, 10, 5}, {6, -10, 6}, true, {5.5f, 0, 5.5f}},
        // Inside one cell: no side is crossed, the cell itself is tested.
        {{5, 10, 5}, {5, -10, 5}, true, {5, 0, 5}},
        {{5.01f, 1, 5.01f}, {5.02f, -1, 5.02f}, true, {5.015f, 0, 5.015f}},
        {{5, 10, 5}, {6, 1, 6}, false, {}},   // ends above the ground
        {{-5, 1, 5}, {-1, -1, 5}, false, {}}, // beside the grid
        {{20, 1, 5}, {30, -1, 5}, false, {}}, // beyond it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << ", " << c.start.y << ", " << c.start.z);
        Vector3 point{-1, -1, -1};
        ASSERT_EQ(grid.IntersectSegment(c.start, c.end, Identity(), point), c.hit);
        if (c.hit) {
            EXPECT_NEAR(point.x, c.want.x, 1e-5f);
            EXPECT_NEAR(point.y, c.want.y, 1e-5f);
            EXPECT_NEAR(point.z, c.want.z, 1e-5f);
        }
    }
}

TEST(HeightDetectionTest, SegmentKeepsTheSmallestDepthUnderTheMatrix)
{
    CHeightDetection grid = Floors({0, 3});
    // depth = 10 - y (a camera above looking down), then y + 10 (below looking up).
    for (float sign : {-1.0f, 1.0f}) {
        math::Matrix4 m = Identity();
        m(2, 2) = 0;
        m(1, 2) = sign;
        m(3, 2) = 10;
        Vector3 point;
        ASSERT_TRUE(grid.IntersectSegment({2, 10, 2}, {3, -10, 4}, m, point));
        EXPECT_NEAR(point.y, sign < 0 ? 3.0f : 0.0f, 1e-5f);
    }
    // A projective column: depth divided by its w (here 2), the order unchanged.
    math::Matrix4 m = Identity();
    m(2, 2) = 0, m(1, 2) = -1, m(3, 2) = 10, m(3, 3) = 2;
    Vector3 point;
    ASSERT_TRUE(grid.IntersectSegment({2, 10, 2}, {3, -10, 4}, m, point));
    EXPECT_NEAR(point.y, 3.0f, 1e-5f);
}

// Coordinates far outside the grid, NaN or infinite, and a grid whose extent
// overflows a float, must never reach the int conversion out of range.
TEST(HeightDetectionTest, HugeAndNaNCoordinatesAreSafe)
{
    CHeightDetection grid = Floors({0});
    float height = -7.0f;
    Vector3 point{};
    for (float v : {kNaN, kInf, -kInf, 1e30f, -1e30f, 3.4e38f}) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(grid.GetHeight(v, 5, height));
        EXPECT_FALSE(grid.GetHeight(5, v, height));
        EXPECT_FALSE(grid.IntersectSegment({v, 1, 5}, {v, -1, 5}, Identity(), point));
    }
    EXPECT_EQ(height, -7.0f);
    // A segment spanning far more than the grid still finds the square's edge.
    ASSERT_TRUE(grid.IntersectSegment({-1e30f, 1, 5}, {1e30f, -1, 5}, Identity(), point));
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.z, 5.0f);

    // Two small floors at both ends of the float range: the extent is infinite in float.
    CHeightDetection wide;
    const float far = 3.0e38f, step = 1.0e33f;
    wide.AddTriangle({-far, 1, 0}, {-far, 1, 1}, {-far + step, 1, 1});
    wide.AddTriangle({far - step, 2, 0}, {far - step, 2, 1}, {far, 2, 1});
    ASSERT_EQ(wide.polygons.size(), 2u);
    ASSERT_TRUE(wide.BuildGrid());
    ASSERT_TRUE(wide.GetHeight(-far + step / 4, 0.8f, height));
    EXPECT_EQ(height, 1.0f);
    ASSERT_TRUE(wide.GetHeight(far - step / 4, 0.8f, height));
    EXPECT_EQ(height, 2.0f);
    EXPECT_FALSE(wide.GetHeight(0, 0.5f, height));
    ASSERT_TRUE(wide.IntersectSegment({far - step / 4, 5, 0.8f}, {far - step / 4, -5, 0.8f}, Identity(), point));
    EXPECT_NEAR(point.y, 2.0f, 1e-5f);
}

TEST(HeightDetectionTest, GridSizeOutsideTheLimitsFailsTheBuild)
{
    for (auto size : {std::pair{0, 128}, std::pair{128, -1}, std::pair{1 << 16, 1 << 16}}) {
        CHeightDetection grid;
        AddSquare(grid, 0);
        grid.cellsX = size.first;
        grid.cellsZ = size.second;
        EXPECT_FALSE(grid.BuildGrid());
        float height;
        EXPECT_FALSE(grid.GetHeight(5, 5, height));
    }
}

// The grid as the polygon data builds it from a model.
class PolyDataHeightTest : public testing::Test {
protected:
    using PolyPtr = modelrig::PolyPtr;

    PolyPtr Make() { return PolyPtr(new CPolyData("Model\\Test", &textures, nullptr)); }

    bool Build(CPolyData& data, const polfile::Model& model, const std::string& opr)
    {
        const std::vector<unsigned char> pol = polfile::Write(model);
        return data.Build(opr.size(), pol.data(), pol.size(), opr.empty() ? nullptr : opr.data(),
                          "Model\\Test\\Test.pol", nullptr, nullptr);
    }

    testsupport::SealErrorCapture boxes;
    testtextures::Pictures pictures{{{"Model\\Test\\floor.png", {4, 4, false}}}};
    CGameTextureManager& textures = *pictures.manager;
};

TEST_F(PolyDataHeightTest, MeshesAskingForItGetTheGrid)
{
    const std::string wanted = "Mesh = \"floors\"\nHeightDetection = true\n";
    const polfile::Model floors = polfile::Floors(5, 3);
    PolyPtr data = Make();
    ASSERT_TRUE(Build(*data, floors, wanted));
    const CHeightDetection& grid = data->heightDetection;
    EXPECT_EQ(grid.built, 1);
    EXPECT_EQ(grid.polygons.size(), 6u); // three floors, two triangles each, all facing up after the reversal
    float height = 0.0f;
    ASSERT_TRUE(grid.GetHeight(0, 0, height));
    EXPECT_NEAR(height, 2 * 2.5f * 0.0254f, 1e-6f);
    Vector3 point;
    ASSERT_TRUE(grid.IntersectSegment({0.01f, -1, 0.02f}, {0.01f, 1, 0.02f}, Identity(), point));

    // Built again without the property, the model keeps an empty, unbuilt grid.
    for (const std::string& opr : {std::string(), std::string("Mesh = \"floors\"\nHeightDetection = false\n")}) {
        ASSERT_TRUE(Build(*data, floors, opr));
        EXPECT_EQ(data->heightDetection.built, 0);
        EXPECT_TRUE(data->heightDetection.polygons.empty());
        EXPECT_FALSE(data->heightDetection.GetHeight(0, 0, height));
        ASSERT_TRUE(Build(*data, floors, wanted));
        EXPECT_EQ(data->heightDetection.built, 1);
    }

    // A grid that cannot be built fails the model.
    PolyPtr bad = Make();
    bad->heightDetection.cellsX = 0;
    EXPECT_FALSE(Build(*bad, floors, wanted));
    EXPECT_TRUE(Build(*bad, floors, ""));
}

} // namespace
} // namespace sealengine
