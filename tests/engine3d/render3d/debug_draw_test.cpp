/*
 * Checks a sphere mesh, the shadow sphere that wraps it and the lines that show a model's normals,
 * without a graphics device. A test makes a BufferEngine whose stride matches the vertex type in
 * use, lets the object create and fill its buffers through it, then reads the bytes back from
 * engine.vertices and engine.indices. Draws go to a RecordingRenderer, whose kept parameters are
 * compared with worked values. Where geometry or a recorded draw is expected, Create comes first.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"
#include "engine3d/render3d/debug_draw.h"
#include "engine3d/render3d/sphere_volume.h"
#include "tests/engine3d/render3d/fake_buffers.h"

namespace sealengine {
namespace {

using buffertest::BufferEngine;
using buffertest::RecordingRenderer;

constexpr float kPi = 3.1415927f;

// Swapping a and b negates the result, which is how the sphere test tells one winding from the
// other.
math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const math::Vector3& a, const math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(Sphere, SixteenRingsGive226VerticesAnd448ClosedTriangles)
{
    BufferEngine engine(sizeof(CSphere::Vertex));
    CSphere sphere;
    ASSERT_TRUE(sphere.Create(&engine));
    EXPECT_TRUE(sphere.IsCreated());
    // 226 is two poles plus 14 rings of 16 vertices. The rings lie 12 degrees apart: 180 / 12
    // gives 15 steps, with 14 rings between the poles.
    EXPECT_EQ(engine.vertices.vertexCount, 226);
    EXPECT_EQ(engine.vertices.kinds, (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_FALSE(engine.vertices.dynamic);
    EXPECT_FALSE(engine.indices.wide);
    // 1344 indices make 448 triangles: 16 in each of the two caps and 32 in each of the 13 bands
    // between rings, so 32 + 416.
    ASSERT_EQ(engine.indices.indices.size(), 1344u);

    std::vector<math::Vector3> points;
    for (int i = 0; i < 226; ++i) {
        const auto v = engine.vertices.At<CSphere::Vertex>(i);
        EXPECT_EQ(v.colour, 0x80FF0000u) << i;
        EXPECT_NEAR(std::hypot(v.x, v.y, v.z), 1.0f, 1e-5f) << i;
        // On a unit sphere about the origin the outward normal equals the position.
        EXPECT_NEAR(v.nx, v.x, 1e-5f) << i;
        EXPECT_NEAR(v.ny, v.y, 1e-5f) << i;
        points.push_back({v.x, v.y, v.z});
    }
    EXPECT_EQ(points.front().y, 1.0f);
    EXPECT_NEAR(points[1].y, std::cos(12 * kPi / 180), 1e-6f); // the first ring
    EXPECT_EQ(points.back().y, -1.0f);

    // Every vertex is used, and every triangle faces the same way relative
    // to the outside, so the caps and bands join without a flipped face.
    std::set<int> used;
    // Adds 1 for a triangle whose normal points away from the origin and subtracts 1 otherwise, so
    // mixed windings cancel out.
    int outward = 0;
    const std::vector<std::uint16_t>& idx = engine.indices.indices;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            // Has to stop the test, because the index is used to subscript points just below.
            ASSERT_LT(idx[t + k], 226);
            used.insert(idx[t + k]);
        }
        const math::Vector3 &a = points[idx[t]], &b = points[idx[t + 1]], &c = points[idx[t + 2]];
        // The sphere is centred on the origin, so the triangle's centre also serves as the outward
        // direction there.
        const math::Vector3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        outward += Dot(Cross(Sub(b, a), Sub(c, a)), centre) > 0 ? 1 : -1;
    }
    EXPECT_EQ(used.size(), 226u);
    // The absolute value accepts either winding as long as it is uniform. A single flipped
    // triangle would give 446.
    EXPECT_EQ(std::abs(outward), 448);

    // Made again, then gone: every reference given back.
    ASSERT_TRUE(sphere.Create(&engine));
    sphere.Release();
    // The fake counts from 1 and adds one for each buffer handed out, so 1 means that neither of
    // the two Create calls left a reference behind.
    EXPECT_EQ(engine.vertices.refs, 1);
    EXPECT_EQ(engine.indices.refs, 1);
}

TEST(Sphere, DrawsOnlyInTheTransparentPassScaledAndMovedToTheVolume)
{
    BufferEngine engine(sizeof(CSphere::Vertex));
    RecordingRenderer renderer;
    CMotionObjectShadowSphere shadow;
    // Not created yet: nothing to draw, no failure.
    EXPECT_TRUE(shadow.Draw(kPassTransparent, &renderer, &engine));
    EXPECT_TRUE(renderer.draws.empty());

    ASSERT_TRUE(shadow.Create(&engine));
    ASSERT_TRUE(shadow.SetVolume(CSphereVolume({2, 0.5f, 3}, 0.5f)));
    for (int pass = 0; pass < kPassCount; ++pass)
        EXPECT_TRUE(shadow.Draw(pass, &renderer, &engine)) << pass;
    // The loop went through all the passes, so a single recorded draw shows that the others
    // returned true without drawing.
    ASSERT_EQ(renderer.draws.size(), 1u);
    ASSERT_EQ(engine.vertices.indexedDraws.size(), 1u);
    // In order: base vertex, lowest index, vertex count, first index and triangle count, which
    // together cover the whole sphere.
    EXPECT_EQ(engine.vertices.indexedDraws[0], (std::vector<int>{0, 0, 226, 0, 448}));
    EXPECT_EQ(engine.indices.binds, 1);
    EXPECT_TRUE(renderer.draws[0].state.IsEmpty()) << "the transparent pass's states: blended, depth tested, unwritten";

    const CDrawParam& draw = renderer.draws[0];
    EXPECT_EQ(draw.factor, 0.5f);
    EXPECT_EQ(draw.boneMatrices, nullptr);
    // The radius 0.5 sits on the diagonal and the centre (2, 0.5, 3) in elements 12 to 14. The top
    // of the unit sphere, (0, 1, 0), therefore lands at (2, 1, 3).
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 2, 0.5f, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(draw.worldMatrix.m[i], expected[i]) << i;

    EXPECT_TRUE(shadow.IsTransparent());
    // Transparent drawables are sorted with the largest depth first, so the lowest finite float
    // puts the shadow after those with greater depths.
    EXPECT_EQ(shadow.GetDepth(), -FLT_MAX);
    EXPECT_EQ(shadow.Sphere().GetDepth(), 0.0f);
}

TEST(Sphere, SetVolumeRefillsBuffersThatLostTheirContents)
{
    BufferEngine engine(sizeof(CSphere::Vertex));
    CSphere sphere;
    ASSERT_TRUE(sphere.Create(&engine));
    // A copy, since the fake's own indices are zeroed below and must be compared with what they
    // were.
    const std::vector<std::uint16_t> indices = engine.indices.indices;
    // A device reset: contents gone, buffers still there.
    std::fill(engine.vertices.memory.begin(), engine.vertices.memory.end(), 0);
    std::fill(engine.indices.indices.begin(), engine.indices.indices.end(), 0);
    // SetVolume can learn of the loss through IsFilled. The created flags stay true, so the
    // buffers need refilling and not making again.
    engine.vertices.filled = engine.indices.filled = false;
    ASSERT_TRUE(sphere.SetVolume(CSphereVolume({0, 0, 0}, 1)));
    EXPECT_EQ(engine.vertices.At<CSphere::Vertex>(0).y, 1.0f);
    EXPECT_EQ(engine.indices.indices, indices);
    // A refill that cannot lock fails.
    engine.vertices.filled = false;
    // The index buffer still counts as filled, so the failure comes from the vertex buffer, whose
    // Lock now returns null.
    engine.vertices.canLock = false;
    EXPECT_FALSE(sphere.SetVolume(CSphereVolume({0, 0, 0}, 1)));
}

TEST(Sphere, CreationFailsWithoutBuffers)
{
    BufferEngine engine(sizeof(CSphere::Vertex));
    // Both buffer requests now return null.
    engine.hasBuffers = false;
    CSphere sphere;
    EXPECT_FALSE(sphere.Create(&engine));
    EXPECT_FALSE(sphere.IsCreated());
    RecordingRenderer renderer;
    // A sphere that could not be created is skipped like one not yet created: the draw succeeds
    // and records nothing.
    EXPECT_TRUE(sphere.Draw(kPassTransparent, &renderer, &engine));
    EXPECT_TRUE(renderer.draws.empty());
}

// Normal records of a model without the model file: a polygon data filled by hand.
class DebugNormals : public ::testing::Test {
protected:
    // The data is given back through Release instead of being deleted here.
    ~DebugNormals() override { data->Release(); }
    CPolyData* data = new CPolyData("normals", nullptr, nullptr);
};

TEST_F(DebugNormals, TwoHalfWeightedBonesAverageTheirTurnedNormals)
{
    PolyVertexRecord& v = data->vertices.emplace_back();
    v.position[0] = 1, v.position[1] = 2, v.position[2] = 3;
    v.boneIndices = {0, 1};
    v.weights = {0.5f, 0.5f};
    PolyNormalRecord& n = data->normals.emplace_back();
    n.normal[0] = 1;
    n.vertexIndex = 0;
    // Bone 1 turns x into y (90 degrees about z) and moves by (0, 0, 10).
    std::vector<math::Matrix4> bones(2, math::MatrixTranslation({0, 0, 0}));
    math::SetRotationZMatrix(bones[1], 90);
    // Row 3 holds the translation, so column 2 is the move along z.
    bones[1](3, 2) = 10;

    const math::Vector3 normal = CDebugNormal::GetSkinnedNormal(*data, 0, bones);
    // The bones give (1, 0, 0) and (0, 1, 0). Their average (0.5, 0.5, 0) is shorter than 1 and is
    // brought back to unit length, hence 0.7071 and not 0.5.
    EXPECT_NEAR(normal.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(normal.y, 0.70710678f, 1e-6f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-6f);

    BufferEngine engine(sizeof(CDebugNormal::Vertex));
    CDebugNormal lines;
    ASSERT_TRUE(lines.Create(&engine, 1));
    EXPECT_EQ(engine.vertices.kinds, (std::vector<std::int32_t>{1, 4}));
    EXPECT_TRUE(engine.vertices.dynamic);
    ASSERT_TRUE(lines.Update(*data, bones));
    // Half of (1, 2, 3) and half of (-2, 1, 13).
    const auto start = engine.vertices.At<CDebugNormal::Vertex>(0);
    // One normal record fills two neighbouring vertices, the start of its line and then the end.
    const auto end = engine.vertices.At<CDebugNormal::Vertex>(1);
    EXPECT_NEAR(start.x, -0.5f, 1e-5f);
    EXPECT_NEAR(start.y, 1.5f, 1e-5f);
    EXPECT_NEAR(start.z, 8.0f, 1e-5f);
    EXPECT_EQ(start.colour, 0xFFFF0000u);
    // The line is 0.015 long and follows the unit normal, so x and y each grow by about 0.0106.
    EXPECT_NEAR(end.x - start.x, 0.015f * 0.70710678f, 1e-6f);
    EXPECT_NEAR(end.y - start.y, 0.015f * 0.70710678f, 1e-6f);
    EXPECT_EQ(end.colour, 0xFF00FF00u);

    RecordingRenderer renderer;
    const math::Matrix4 world = math::MatrixTranslation({4, 5, 6});
    EXPECT_TRUE(lines.Draw(&renderer, &engine, world));
    EXPECT_EQ(engine.vertices.lineDraws, 1);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].worldMatrix.m[12], 4.0f);
    EXPECT_EQ(renderer.draws[0].addColour[0], 1.0f);
}

TEST_F(DebugNormals, NoNormalsNoBufferAndBadReferencesStayInBounds)
{
    BufferEngine engine(sizeof(CDebugNormal::Vertex));
    CDebugNormal lines;
    // Zero normals is a success that asks the engine for no buffer. Afterwards Update reports
    // false, while Draw has nothing to do and returns true.
    EXPECT_TRUE(lines.Create(&engine, 0));
    EXPECT_EQ(lines.Buffer(), nullptr);
    EXPECT_EQ(engine.vertexBufferRequests, 0);
    EXPECT_FALSE(lines.Update(*data, {}));
    RecordingRenderer renderer;
    EXPECT_TRUE(lines.Draw(&renderer, &engine, math::MatrixTranslation({0, 0, 0})));
    EXPECT_TRUE(renderer.draws.empty());

    // A record naming no vertex, a vertex naming a bone the pose lacks, and
    // more records than the buffer was made for.
    PolyVertexRecord& v = data->vertices.emplace_back();
    v.boneIndices = {7};
    v.weights = {1.0f};
    // Only vertex 0 exists, so the first record points past the end. The other two use it with
    // bone 7, which the empty pose passed to Update does not have.
    for (int vertex : {5, 0, 0}) {
        PolyNormalRecord& n = data->normals.emplace_back();
        n.normal[1] = 2;
        n.vertexIndex = vertex;
    }
    ASSERT_TRUE(lines.Create(&engine, 2));
    ASSERT_TRUE(lines.Update(*data, {}));
    // Two records of two vertices make four. The third record would need vertices 4 and 5, so it
    // has to be left out.
    EXPECT_EQ(engine.vertices.memory.size(), 4 * sizeof(CDebugNormal::Vertex));
    // Vertex 3 is the end of the second record's line. Its normal (0, 2, 0) is brought to unit
    // length first, so y is 0.015 and not 0.03.
    EXPECT_NEAR(engine.vertices.At<CDebugNormal::Vertex>(3).y, 0.015f, 1e-6f);
}

} // namespace
} // namespace sealengine
