// The SealEngine rows that read an object's polygon data and ask the scene
// spatial questions (floor height, walls, picks, paths, screen positions),
// driven through the dispatcher on a real engine whose models come from an
// archive written by the project's own writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/core/app.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/scene/seal_model.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/fake_script_values.h"
#include "tools/qarpack/qar_writer.h"

namespace sealengine {
namespace {

using rowtest::F;
using rowtest::Ref;
using testsupport::FakeArray;
using testsupport::FakeString;

enum : std::uint32_t {
    kReleaseInstance = 9,
    kSetPos = 15,
    kNumofMaterial = 78,
    kEntryName = 79,
    kNumofBone = 103,
    kBoneName = 104,
    kBoneParent = 105,
    kTransformByBone = 107,
    kNumofFace = 135,
    kNumofVertex = 136,
    kNumofNormal = 137,
    kNumofMesh = 138,
    kMeshName = 139,
    kMeshMaterial = 140,
    kMeshSubMaterial = 141,
    kNumofMeshFace = 142,
    kIsMeshAlpha = 143,
    kStatisticsText = 145,
    kMaterialStatisticsText = 146,
    kPolyDataHeight = 147,
    kPickInstance = 289,
    kFloorHeight = 290,
    kResolveMove = 291,
    kPickFloor = 292,
    kFindPath = 293,
    kPathPoints = 294,
    kSmoothedPathPoints = 295,
    kWorldToScreen = 296,
};

// Model units are read as inches: 500 units are 12.7.
constexpr float kUnit = 0.0254f;
constexpr float kFloorHalf = 500 * kUnit;
constexpr float kFloorY = 100 * kUnit;

class ModelRows : public ::testing::TestWithParam<bool>, protected rowtest::SceneRows {
protected:
    ModelRows()
    {
        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Cube\\Cube.pol", rowtest::PlainCube());
        writer.AddBytes("Model\\Floor\\Floor.pol", rowtest::CollisionFloor());
        writer.AddBytes("Model\\Floor\\Floor.opr", rowtest::Bytes("Mesh = \"collision\"\nHeightDetection = true\n"));
        Open(writer, GetParam());
        // Straight down from 55 above the origin: the floor lies between the
        // near and far planes, centred on the screen.
        CSealModel& scene = rig_.Scene(p_);
        scene.camera.position = {0, 55, 0};
        scene.camera.pitch = -90;
    }

    float FloorHeight(float x, float z)
    {
        float y = -1;
        EXPECT_EQ(Call(kFloorHeight, {p_, F(x), F(z), Ref(y)}), 1);
        return y;
    }
    bool FindPath(float x1, float z1, float x2, float z2)
    {
        return Call(kFindPath, {p_, F(x1), F(kFloorY), F(z1), F(x2), F(kFloorY), F(z2)}) == 1;
    }
};

INSTANTIATE_TEST_SUITE_P(Loading, ModelRows, ::testing::Values(false, true), rowtest::LoadingName);

TEST_P(ModelRows, PolygonDataRowsReadTheModel)
{
    const int cube = New(1, "Model\\Cube");
    EXPECT_EQ(Call(kNumofVertex, {p_, cube}), 8);
    EXPECT_EQ(Call(kNumofFace, {p_, cube}), 12);
    EXPECT_GT(Call(kNumofNormal, {p_, cube}), 0);
    EXPECT_GE(Call(kNumofMaterial, {p_, cube}), 1);
    FakeString name("keep");
    EXPECT_EQ(Call(kEntryName, {p_, cube, 0, name.Word()}), 1);
    EXPECT_NE(name.text, "keep");

    // Bones: the cube's one bone is a root.
    EXPECT_EQ(Call(kNumofBone, {p_, cube}), 1);
    std::int32_t parent = 7;
    EXPECT_EQ(Call(kBoneParent, {p_, cube, 0, Ref(parent)}), 1);
    EXPECT_EQ(parent, -1);
    parent = 7;
    EXPECT_EQ(Call(kBoneParent, {p_, cube, 1, Ref(parent)}), 0);
    EXPECT_EQ(parent, 7) << "a bone past the list writes nothing";
    name.text = "keep";
    EXPECT_EQ(Call(kBoneName, {p_, cube, 0, name.Word()}), 1);
    EXPECT_FALSE(name.text.empty());
    EXPECT_NE(name.text, "keep");

    // Meshes: every index row refuses a mesh past the list with its own
    // failure value.
    const int meshes = int(Call(kNumofMesh, {p_, cube}));
    ASSERT_GE(meshes, 1);
    int faces = 0;
    for (int m = 0; m < meshes; ++m) {
        EXPECT_EQ(Call(kMeshName, {p_, cube, m, name.Word()}), 1);
        EXPECT_GE(Call(kMeshMaterial, {p_, cube, m}), 0);
        EXPECT_GE(Call(kMeshSubMaterial, {p_, cube, m}), 0);
        EXPECT_EQ(Call(kIsMeshAlpha, {p_, cube, m}), 0);
        faces += int(Call(kNumofMeshFace, {p_, cube, m}));
    }
    EXPECT_EQ(faces, 12);
    for (const int m : {meshes, -1}) {
        name.text = "keep";
        EXPECT_EQ(Call(kMeshName, {p_, cube, m, name.Word()}), 0);
        EXPECT_EQ(name.text, "keep");
        EXPECT_EQ(Call(kMeshMaterial, {p_, cube, m}), -1);
        EXPECT_EQ(Call(kMeshSubMaterial, {p_, cube, m}), -1);
        EXPECT_EQ(Call(kNumofMeshFace, {p_, cube, m}), 0);
        EXPECT_EQ(Call(kIsMeshAlpha, {p_, cube, m}), 0);
    }
    FakeString stats("keep");
    Call(kStatisticsText, {p_, cube, stats.Word()});
    EXPECT_FALSE(stats.text.empty());
    EXPECT_NE(stats.text, "keep");

    // A bone that does not exist leaves the point as it was; true.
    float xyz[3] = {-1, -1, -1};
    EXPECT_EQ(Call(kTransformByBone, {p_, cube, 5, F(1), F(2), F(3), Ref(xyz[0]), Ref(xyz[1]), Ref(xyz[2])}), 1);
    EXPECT_EQ(xyz[0], 1.0f);
    EXPECT_EQ(xyz[2], 3.0f);
}

TEST_P(ModelRows, AnObjectWithoutPolygonDataAnswersTheFailureValues)
{
    // A billboard without a name: no polygon data ever.
    const int board = int(Call(kNewInstance, {p_}));
    EXPECT_EQ(Call(kSetType, {p_, board, 3}), 1);
    EXPECT_EQ(Call(kNumofVertex, {p_, board}), 0);
    EXPECT_EQ(Call(kNumofMesh, {p_, board}), 0);
    EXPECT_EQ(Call(kNumofBone, {p_, board}), 0);
    FakeString name("keep");
    EXPECT_EQ(Call(kMeshName, {p_, board, 0, name.Word()}), 0);
    EXPECT_EQ(Call(kEntryName, {p_, board, 0, name.Word()}), 0);
    EXPECT_EQ(name.text, "keep");
    EXPECT_EQ(Call(kMeshMaterial, {p_, board, 0}), -1);
    for (const std::uint32_t row : {kStatisticsText, kMaterialStatisticsText}) {
        FakeString text("keep");
        Call(row, {p_, board, text.Word()});
        EXPECT_EQ(text.text, "") << row;
    }
    float y = 5;
    EXPECT_EQ(Call(kPolyDataHeight, {p_, board, F(0), F(0), Ref(y)}), 0);
    EXPECT_EQ(y, 5.0f);
    float xyz[3] = {};
    EXPECT_EQ(Call(kTransformByBone, {p_, board, 0, F(1), F(2), F(3), Ref(xyz[0]), Ref(xyz[1]), Ref(xyz[2])}), 1);
    EXPECT_EQ(xyz[1], 2.0f);
    // An empty slot: the object check answers before any row runs.
    EXPECT_EQ(Call(kTransformByBone, {p_, board + 1, 0, F(1), F(2), F(3), Ref(xyz[0]), Ref(xyz[1]), Ref(xyz[2])}), 0);
}

TEST_P(ModelRows, WithoutAFloorMapTheQueriesFindNothing)
{
    EXPECT_EQ(FloorHeight(3, 4), 0.0f);
    EXPECT_FALSE(FindPath(0, 0, 1, 1));
    float out[3] = {};
    EXPECT_EQ(Call(kResolveMove, {p_, F(1), F(2), F(3), F(9), F(9), F(9), F(1), Ref(out[0]), Ref(out[1]), Ref(out[2])}),
              1);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f) << "the start point, y included";
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(Call(kPickFloor, {p_, 400, 300, Ref(out[0]), Ref(out[1]), Ref(out[2])}), 0);

    // An empty path frees the three arrays.
    FakeArray<float> x({1, 2}), y({1}), z({3});
    EXPECT_EQ(Call(kPathPoints, {p_, x.Word(), y.Word(), z.Word()}), 1);
    EXPECT_EQ(x.GetNumof() + y.GetNumof() + z.GetNumof(), 0);
}

TEST_P(ModelRows, FloorRowsAnswerFromTheMapOfTheSceneObjects)
{
    const int floor = New(1, "Model\\Floor");
    EXPECT_NEAR(FloorHeight(0, 0), kFloorY, 1e-4f);
    EXPECT_NEAR(FloorHeight(10, -12), kFloorY, 1e-4f);
    EXPECT_EQ(FloorHeight(kFloorHalf + 5, 0), 0.0f) << "off the floor";

    // Model coordinates of its own height grid.
    float y = 0;
    EXPECT_EQ(Call(kPolyDataHeight, {p_, floor, F(1), F(1), Ref(y)}), 1);
    EXPECT_NEAR(y, kFloorY, 1e-4f);
    EXPECT_EQ(Call(kPolyDataHeight, {p_, floor, F(kFloorHalf + 5), F(0), Ref(y)}), 0);

    // A move across the edge stops at least the radius inside it, on the floor.
    float out[3] = {};
    EXPECT_EQ(Call(kResolveMove, {p_, F(0), F(kFloorY), F(0), F(40), F(kFloorY), F(0), F(1), Ref(out[0]), Ref(out[1]),
                                  Ref(out[2])}),
              1);
    EXPECT_LE(out[0], kFloorHalf - 1 + 1e-3f);
    EXPECT_GT(out[0], 5.0f);
    EXPECT_NEAR(out[1], kFloorY, 1e-4f);
    EXPECT_NEAR(out[2], 0.0f, 1e-3f);

    // A path over the floor: three arrays of one length, from start to goal.
    ASSERT_TRUE(FindPath(-10, -10, 10, 8));
    for (const std::uint32_t row : {kPathPoints, kSmoothedPathPoints}) {
        FakeArray<float> xs, ys, zs;
        EXPECT_EQ(Call(row, {p_, xs.Word(), ys.Word(), zs.Word()}), 1) << row;
        ASSERT_GE(xs.GetNumof(), 2) << row;
        EXPECT_EQ(ys.GetNumof(), xs.GetNumof());
        EXPECT_EQ(zs.GetNumof(), xs.GetNumof());
        const auto n = std::size_t(xs.GetNumof());
        const float ends[2][2] = {{xs.values[0], zs.values[0]}, {xs.values[n - 1], zs.values[n - 1]}};
        const bool forward = ends[0][0] < ends[1][0];
        const float* start = forward ? ends[0] : ends[1];
        const float* goal = forward ? ends[1] : ends[0];
        EXPECT_NEAR(start[0], -10, 1e-3f) << row;
        EXPECT_NEAR(start[1], -10, 1e-3f) << row;
        EXPECT_NEAR(goal[0], 10, 1e-3f) << row;
        EXPECT_NEAR(goal[1], 8, 1e-3f) << row;
    }
    FakeArray<int> ints;
    FakeArray<float> ys, zs;
    EXPECT_EQ(Call(kPathPoints, {p_, ints.Word(), ys.Word(), zs.Word()}), 0) << "an int array refuses the floats";
    EXPECT_FALSE(FindPath(0, 0, kFloorHalf + 10, 0)) << "a goal off the floor";

    // The screen centre looks straight down at the origin.
    float hit[3] = {-1, -1, -1};
    EXPECT_EQ(Call(kPickFloor, {p_, 400, 300, Ref(hit[0]), Ref(hit[1]), Ref(hit[2])}), 1);
    EXPECT_NEAR(hit[0], 0.0f, 0.2f);
    EXPECT_NEAR(hit[1], kFloorY, 1e-3f);
    EXPECT_NEAR(hit[2], 0.0f, 0.2f);
    EXPECT_EQ(Call(kPickFloor, {p_, 800, 300, Ref(hit[0]), Ref(hit[1]), Ref(hit[2])}), 0) << "outside the screen";
    hit[0] = hit[1] = hit[2] = -1;
    EXPECT_EQ(Call(kPickInstance, {p_, floor, 400, 300, Ref(hit[0]), Ref(hit[1]), Ref(hit[2])}), 1);
    EXPECT_NEAR(hit[1], kFloorY, 1e-3f);

    std::int32_t sx = -1, sy = -1;
    EXPECT_EQ(Call(kWorldToScreen, {p_, F(0), F(kFloorY), F(0), Ref(sx), Ref(sy)}), 1);
    EXPECT_NEAR(sx, 400, 1);
    EXPECT_NEAR(sy, 300, 1);
    sx = sy = -1;
    EXPECT_EQ(Call(kWorldToScreen, {p_, F(0), F(80), F(0), Ref(sx), Ref(sy)}), 0) << "behind the camera";
    EXPECT_EQ(sx, -1);
}

TEST_P(ModelRows, MovingOrReleasingTheFloorRebuildsTheMap)
{
    const int floor = New(1, "Model\\Floor");
    EXPECT_EQ(Call(kSetPos, {p_, floor, F(100), F(0), F(0)}), 1);
    EXPECT_EQ(FloorHeight(0, 0), 0.0f) << "the old place is gone";
    EXPECT_NEAR(FloorHeight(100, 0), kFloorY, 1e-4f);

    // A second floor keeps its part of the map when the first goes.
    const int other = New(2, "Model\\Floor");
    EXPECT_NEAR(FloorHeight(0, 0), kFloorY, 1e-4f);
    EXPECT_EQ(Call(kReleaseInstance, {p_, floor}), 1);
    Settle();
    EXPECT_EQ(FloorHeight(100, 0), 0.0f);
    EXPECT_NEAR(FloorHeight(0, 0), kFloorY, 1e-4f);

    // Loading another model into the last floor object empties the map.
    FakeString cube("Model\\Cube");
    EXPECT_EQ(Call(kLoadInstance, {p_, other, cube.Word()}), 1);
    Settle();
    EXPECT_EQ(FloorHeight(0, 0), 0.0f);
    EXPECT_FALSE(FindPath(-10, -10, 10, 8));
    float hit[3] = {};
    EXPECT_EQ(Call(kPickFloor, {p_, 400, 300, Ref(hit[0]), Ref(hit[1]), Ref(hit[2])}), 0);
}

} // namespace
} // namespace sealengine
