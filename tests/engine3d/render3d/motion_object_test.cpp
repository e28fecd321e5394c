/*
 * Checks that a motion object turns a skinned model and a pose into filled device buffers, bone
 * matrices, normal lines, shadow casters and shader registers. The tests run against a fake engine
 * whose buffers keep written bytes, lock counts and draw calls in plain memory, so results are
 * read back directly. Setup builds a model, creates the object from it, then creates the device
 * objects; an update must follow before matrices, depth or shadow sphere reflect a pose. Draw
 * tests also set mesh alpha, and the shader test sets mesh draw parameters after the update. Flags
 * on the fake buffers make one step fail at a time, so each failure path can be reached alone.
 */
#include "engine3d/render3d/motion_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/renderer_shader.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/fs/native_path.h"
#include "tests/engine3d/model/model_rig.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace sealengine {
namespace {

using modelrig::PolyPtr;
using modelrig::Strip;

math::Matrix4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

math::Matrix4 Translation(float x, float y, float z) { return math::MatrixTranslation({x, y, z}); }

// Positive degrees turn +X towards +Y: at 90, (0, -1, 0) becomes (1, 0, 0).
math::Matrix4 RotationZ(float degrees)
{
    math::Matrix4 m;
    math::SetRotationZMatrix(m, degrees);
    return m;
}

// Applies a first and b second. The arguments are swapped for MultiplyMatrix, so
// Product(RotationZ(90), Translation(2, 6, 3)) turns a point about the origin and then moves it.
math::Matrix4 Product(const math::Matrix4& a, const math::Matrix4& b)
{
    math::Matrix4 out;
    math::MultiplyMatrix(b, a, out);
    return out;
}

// The tolerance is absolute, which suits the small values used here; the element number in the
// message finds the row and column, with the translation in elements 12 to 14.
void ExpectMatrixNear(const math::Matrix4& got, const math::Matrix4& want)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], 1e-5f) << "element " << i;
}

// A device buffer of either kind: memory to lock, states as told, draws recorded.
struct FakeBuffer final : IIndexBuffer, IVertexBuffer {
    // One override serves both interfaces. The count is only recorded: reaching zero deletes
    // nothing, because the engine holds the buffers as members.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    // Allocates two bytes for each index, enough for 16-bit indices only. The 0xCD fill makes
    // bytes that were never written recognisable.
    bool Create(int count, bool wide) override
    {
        // The request is recorded before the answer is given, so created becomes true even when
        // canCreate makes the call fail.
        created = true, elements = count, is32 = wide;
        memory.assign(static_cast<std::size_t>(count) * 2, 0xCD);
        return canCreate;
    }
    bool Create(int count, const std::int32_t* k, int n, bool isDynamic) override
    {
        created = true, elements = count, dynamic = isDynamic;
        kinds.assign(k, k + n);
        // Reserves 88 bytes for each vertex, more than the 56 that the skinned layout uses, so a
        // write past the last vertex lands in memory the test can inspect.
        memory.assign(static_cast<std::size_t>(count) * 88, 0xCD);
        return canCreate;
    }
    void ReleaseBuffer() override { created = false; }
    bool IsFilled() override { return filled; }
    // A refused lock is counted too, so the counter shows attempts, not successes.
    void* Lock() override { return ++locks, canLock ? memory.data() : nullptr; }
    // Only Unlock marks the contents as filled; a test clears the flag to imitate a buffer that
    // lost its contents.
    bool Unlock() override { return filled = true; }
    bool IsCreated() override { return created; }
    // Reports fewer indices than were requested when missing is set, while elements still holds
    // the requested count.
    int GetIndexCount() override { return elements - missing; }
    bool Is16Bit() override { return !is32; }
    bool SetIndices() override { return bind; }
    int GetVertexCount() override { return elements; }
    bool SetStream() override { return bind; }
    bool DrawTriangles(int, int) override { return false; }
    // Records the arguments in order, so entry 4 of a draw is its triangle count.
    bool DrawIndexedTriangles(int base, int minIndex, int count, int start, int triangles) override
    {
        draws.push_back({base, minIndex, count, start, triangles});
        return true;
    }
    bool DrawStrip() override { return false; }
    bool DrawLines() override { return ++lineDraws, true; }

    int refs = 1, lineDraws = 0;
    // dynamic and is32 start true, so a test that expects false passes only if Create really
    // stored false.
    bool created = false, filled = false, dynamic = true, is32 = true;
    // Each switch makes one operation fail: creation, locking or binding. All start on, so a test
    // turns off just the step it studies.
    bool canCreate = true, canLock = true, bind = true;
    int elements = 0, locks = 0, missing = 0; // missing: fewer elements than asked for
    std::vector<std::int32_t> kinds;
    std::vector<std::uint8_t> memory;
    // One entry of five numbers for each indexed draw, in call order.
    std::vector<std::vector<int>> draws;
};

// The motion object's buffers, then the normal lines' buffer while the
// motion object's vertex buffer exists.
struct BufferEngine final : testsupport::FakeGraphEngine {
    // Hands out pointers to members without adding a reference; a null result stands for a device
    // that cannot supply a buffer.
    IIndexBuffer* CreateIndexBuffer() override { return giveBuffers ? &indices : nullptr; }
    IVertexBuffer* CreateVertexBuffer() override
    {
        // The choice depends on creation order: the first request gets vertices, and lines is
        // returned only once vertices has been created. Asking for the line buffer first would
        // swap the two.
        return !giveBuffers ? nullptr : vertices.created ? &lines : &vertices;
    }
    bool SetBlendMode(int mode) override { return blend = mode, true; }
    bool SetZWriteEnable(bool on) override { return depthWrite = on, true; }
    FakeBuffer vertices, indices, lines;
    bool giveBuffers = true;
    // Starts at -1, a value no test sets, so a pass that leaves the blend mode alone can be told
    // from one that sets mode 0.
    int blend = -1;
    bool depthWrite = false;
};

// A shadow pass that records each caster it is handed.
struct RecordingCaster final : IShadowCasterTarget {
    // Keeps the bone and palette pointers as given, so a test can check that they point at the
    // object's own data. They must not be read after that data goes away.
    bool RenderCaster(const math::Matrix4& world, bool blended, const std::vector<math::Matrix4>* bones,
                      const std::vector<std::uint32_t>* palette) override
    {
        casters.push_back({world, blended, bones, palette});
        return result;
    }
    // Takes only a world matrix, so discs are recorded apart from skinned casters and a test can
    // tell which path was taken.
    bool DrawCaster(const math::Matrix4& world) override { return discs.push_back(world), result; }
    struct Caster {
        math::Matrix4 world;
        bool blended;
        const std::vector<math::Matrix4>* bones;
        const std::vector<std::uint32_t>* palette;
    };
    std::vector<Caster> casters;
    std::vector<math::Matrix4> discs;
    bool result = true;
};

// The test framework builds a new fixture for each test, so lock counts, draw lists and failure
// switches start from their defaults every time.
class MotionObjectTest : public modelrig::ModelTest {
protected:
    // Bones "(Root)" (id 0, at (2, 5, 3)) and "arm" (id 1); a strip of two
    // faces whose vertices follow the root, both bones, the arm, the root.
    static polfile::Model TwoBoneModel()
    {
        polfile::Model model;
        model.materials.push_back({"m", false, {}, {}});
        // The arm's offset is relative to its parent, so its rest position is (2, 5, 3) + (0, 1,
        // 0) = (2, 6, 3), the place the poses below use for it.
        model.bones.push_back({"(Root)", 0, -1, {2, 5, 3}, {0, 0, 0, 1}});
        model.bones.push_back({"arm", 1, 0, {0, 1, 0}, {0, 0, 0, 1}});
        polfile::Object& o = model.slots.emplace_back().object;
        o = Strip("skin", 0, 2);
        o.vertices[0].influences = {{0, 1.0f}};
        o.vertices[1].influences = {{0, 0.5f}, {1, 0.5f}};
        o.vertices[2].influences = {{1, 1.0f}};
        o.vertices[3].influences = {{0, 1.0f}};
        return model;
    }

    // A created motion object of the model, with its device objects.
    void Make(const polfile::Model& model, bool debugNormals = false)
    {
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // test would go on with an object that is not ready.
        data = Build(model);
        ASSERT_TRUE(data) << Shown();
        ASSERT_TRUE(object.Create(data.get(), debugNormals, &manager)) << Shown();
        ASSERT_TRUE(object.CreateDeviceObjects(&engine)) << Shown();
    }

    // Members are destroyed in reverse order: the object goes first, while the model, the engine's
    // buffers and the texture manager it was given still exist.
    CSurfaceTextureManager manager;
    BufferEngine engine;
    PolyPtr data;
    CMotionObject object;
};

TEST_F(MotionObjectTest, DeviceObjectsHoldTheSkinnedVerticesAndSixteenBitIndices)
{
    Make(TwoBoneModel());
    EXPECT_TRUE(object.IsCreated());
    EXPECT_EQ(object.GetRootBone(), 0);
    EXPECT_EQ(object.GetBoneMatrixSet().size(), 2u);

    const FakeBuffer& vb = engine.vertices;
    const int count = object.GetMeshList().vertices.GetVertexCount();
    EXPECT_EQ(vb.elements, count);
    EXPECT_FALSE(vb.dynamic);
    EXPECT_EQ(vb.kinds, (std::vector<std::int32_t>{1, 2, 4, 6, 9, 10}));
    // Two faces of three corners give six indices.
    EXPECT_EQ(engine.indices.elements, 6);
    EXPECT_FALSE(engine.indices.is32);

    // Each vertex: 36 bytes, then four palette-slot bytes and four weights.
    // The two-bone vertex of record 1 blends slots 0 and 1 half and half.
    constexpr int kStride = 56;
    // Guards the loop: if no vertex came from record 1, the checks inside would be skipped and the
    // test would pass without testing the blend.
    bool seenBlend = false;
    for (int v = 0; v < count; ++v) {
        // The weights start at byte 40, after 36 bytes and four slot bytes; four floats end the
        // vertex at byte 56.
        const std::uint8_t* at = vb.memory.data() + v * kStride;
        float weights[4];
        std::memcpy(weights, at + 40, sizeof weights);
        if (object.GetMeshList().vertices.GetVertex(v).GetPositionIndex() == 1) {
            seenBlend = true;
            EXPECT_EQ(at[36], 0);
            EXPECT_EQ(at[37], 1);
            EXPECT_FLOAT_EQ(weights[0], 0.5f);
            EXPECT_FLOAT_EQ(weights[1], 0.5f);
        }
    }
    EXPECT_TRUE(seenBlend);
    // The buffer has room for 88 bytes a vertex, so this byte exists and must still hold the fill
    // value.
    EXPECT_EQ(vb.memory[static_cast<std::size_t>(count * kStride)], 0xCD) << "nothing past the last vertex";
    std::vector<std::uint16_t> indices(6);
    ASSERT_TRUE(object.GetMeshList().WriteIndices16(indices.data()));
    // Six 16-bit indices make 12 bytes.
    EXPECT_EQ(std::memcmp(engine.indices.memory.data(), indices.data(), 12), 0);

    // Optional elements in their places.
    EXPECT_EQ(CMotionObject::GetVertexElements(true, true), (std::vector<std::int32_t>{1, 2, 3, 4, 6, 7, 9, 10}));
    // The first flag adds element 3 and the second element 7; with neither, the list is the one
    // the vertex buffer was created with above.
    EXPECT_EQ(CMotionObject::GetVertexElements(false, true), (std::vector<std::int32_t>{1, 2, 4, 6, 7, 9, 10}));
}

TEST_F(MotionObjectTest, ReferencesKeepTheModelUntilTheLastRelease)
{
    data = Build(TwoBoneModel());
    ASSERT_TRUE(data);
    auto* shared = new CMotionObject;
    ASSERT_TRUE(shared->Create(data.get(), false, &manager));
    EXPECT_EQ(shared->GetPolyData(), data.get());
    // The count is read by adding a reference and looking at what Release returns: 2 is the
    // fixture's reference plus the object's.
    data->AddRef();
    EXPECT_EQ(data->Release(), 2) << "the motion object holds one";
    shared->AddReference();
    EXPECT_EQ(ReleaseReference(shared), 1);
    // The count reaches zero here, so the pointer must not be used again; the model's count below
    // shows that its reference went too.
    EXPECT_EQ(ReleaseReference(shared), 0);
    data->AddRef();
    EXPECT_EQ(data->Release(), 1) << "released with the object";
    // A null pointer is accepted and reported as zero references left.
    EXPECT_EQ(ReleaseReference(static_cast<CMotionObject*>(nullptr)), 0);
}

TEST_F(MotionObjectTest, CreationFailures)
{
    data = Build(TwoBoneModel());
    ASSERT_TRUE(data);
    EXPECT_FALSE(object.Create(nullptr, false, &manager));

    // No buffer, a buffer that cannot be made or locked: each fails.
    ASSERT_TRUE(object.Create(data.get(), false, &manager));
    // The failing steps are tried one after another on the same object, each switch being restored
    // before the next, so the final success also shows that a failed attempt can be repeated.
    engine.giveBuffers = false;
    EXPECT_FALSE(object.CreateDeviceObjects(&engine));
    engine.giveBuffers = true;
    engine.indices.canCreate = false;
    EXPECT_FALSE(object.CreateDeviceObjects(&engine));
    engine.indices.canCreate = true;
    engine.vertices.canLock = false;
    EXPECT_FALSE(object.CreateDeviceObjects(&engine));
    EXPECT_FALSE(object.IsCreated());
    engine.vertices.canLock = true;
    engine.indices.missing = 1;
    // The count is taken first to show that the size check comes before any lock: five indices are
    // reported where six are needed, and nothing is written.
    const int indexLocks = engine.indices.locks;
    EXPECT_FALSE(object.CreateDeviceObjects(&engine)) << "an index buffer too small for the meshes";
    EXPECT_EQ(engine.indices.locks, indexLocks);
    engine.indices.missing = 0;
    EXPECT_TRUE(object.CreateDeviceObjects(&engine));

    // Meshes without faces give no vertices: no vertex buffer, and the fill fails.
    polfile::Model empty = TwoBoneModel();
    empty.slots[0].object.faces.clear();
    PolyPtr bare = Build(empty);
    ASSERT_TRUE(bare) << Shown();
    BufferEngine other;
    ASSERT_TRUE(object.Create(bare.get(), false, &manager));
    // Create accepts the model without faces; the failure comes only when device objects are made.
    EXPECT_FALSE(object.CreateDeviceObjects(&other));
    EXPECT_FALSE(other.vertices.created);
    EXPECT_TRUE(boxes.texts.empty()) << Shown();
    // The fixture's object lets go of this engine's buffers before they go.
    EXPECT_FALSE(object.Create(nullptr, false, &manager));
}

TEST_F(MotionObjectTest, MoreVerticesThanSixteenBitIndicesNameFailCreation)
{
    PolyPtr wide = Build(TwoBoneModel());
    ASSERT_TRUE(wide) << Shown();
    // A strip of n faces over n + 2 distinct vertices.
    for (const int faces : {65534, 65535}) {
        SCOPED_TRACE(faces);
        // The faces are replaced after the model is built, which avoids writing a huge model file.
        // The other corner fields are equal, so only the record number makes vertices distinct.
        std::vector<CPolyFace>& strip = wide->meshes[0]->faces;
        strip.assign(static_cast<std::size_t>(faces), CPolyFace());
        for (int f = 0; f < faces; ++f)
            for (int c = 0; c < 3; ++c)
                strip[static_cast<std::size_t>(f)].corners[c].vertexIndex = f + c;
        // A 16-bit index reaches 65535, so 65536 vertices are the limit: 65534 faces use exactly
        // that many, 65535 faces need one more.
        const bool fits = faces + 2 <= 65536;
        EXPECT_EQ(object.Create(wide.get(), false, &manager), fits);
        // The second round starts with a model already held, so a failed Create must also let go
        // of the earlier one and clear the meshes.
        EXPECT_EQ(object.GetPolyData(), fits ? wide.get() : nullptr);
        EXPECT_TRUE(object.GetMeshList().meshes.empty() != fits);
    }
}

TEST_F(MotionObjectTest, BoneMatrixSetAndNormalLinesFollowThePose)
{
    Make(TwoBoneModel(), true);
    const FakeBuffer& lines = engine.lines;
    ASSERT_TRUE(lines.created);
    // A line needs two ends, hence two vertices for each normal record.
    EXPECT_EQ(lines.elements, 2 * static_cast<int>(data->normals.size()));
    // These undo the rest positions. For the arm, the product with its pose moves (2, 6, 3) to the
    // origin, turns, and moves back, so the arm turns about its own joint.
    const std::vector<math::Matrix4> base = {Translation(-2, -5, -3), Translation(-2, -6, -3)};
    const std::vector<math::Matrix4> pose = {Translation(2, 5, 3), Product(RotationZ(90), Translation(2, 6, 3))};
    const math::Matrix4 view = Identity();

    // Without base matrices the set is all identities.
    ASSERT_TRUE(object.UpdateTransform(pose, view, 0, 0, 3));
    ExpectMatrixNear(object.GetBoneMatrixSet()[1], Identity());
    EXPECT_EQ(lines.locks, 1);

    object.SetBoneBaseMatrices(base);
    ASSERT_TRUE(object.UpdateTransform(pose, view, 0, 0, 3));
    ExpectMatrixNear(object.GetBoneMatrixSet()[0], Identity());
    ExpectMatrixNear(object.GetBoneMatrixSet()[1], Product(base[1], pose[1]));

    // A pose of another length keeps the set and moves no normal lines.
    ASSERT_TRUE(object.UpdateTransform({pose[0]}, view, 0, 0, 3));
    ExpectMatrixNear(object.GetBoneMatrixSet()[1], Product(base[1], pose[1]));
    EXPECT_EQ(lines.locks, 2);

    // The vertex shared half and half by a bone turning +Y into +X and one
    // keeping it gets a normal line between the two.
    object.SetBoneBaseMatrices({Identity(), Identity()});
    ASSERT_TRUE(object.UpdateTransform({RotationZ(-90), Identity()}, view, 0, 0, 3));
    // Starts at the record count, a value no record has, so the assertion after the loop fails if
    // no normal belongs to vertex 1.
    std::size_t record = data->normals.size();
    for (std::size_t i = 0; i < data->normals.size(); ++i)
        if (data->normals[i].vertexIndex == 1)
            record = i;
    ASSERT_LT(record, data->normals.size());
    float ends[8];
    // Each line takes 32 bytes, two ends of four floats; the first three of each end are its
    // position.
    std::memcpy(ends, lines.memory.data() + 32 * record, sizeof ends);
    // Dividing by the line length 0.015 gives the direction. Halfway between +X and +Y it is
    // (0.7071, 0.7071, 0); a plain average left unnormalised would give 0.5.
    EXPECT_NEAR((ends[4] - ends[0]) / 0.015f, 0.7071f, 1e-3f);
    EXPECT_NEAR((ends[5] - ends[1]) / 0.015f, 0.7071f, 1e-3f);
    EXPECT_NEAR(ends[6] - ends[2], 0.0f, 1e-6f);

    engine.lines.canLock = false;
    EXPECT_FALSE(object.UpdateTransform(pose, view, 0, 0, 3)) << "lines that cannot be written";

    // A model without normal records has no line buffer, and its updates
    // still succeed.
    PolyPtr bare = Build(TwoBoneModel());
    ASSERT_TRUE(bare);
    bare->normals.clear();
    // Declared before the object that uses it, so the object is destroyed first and can still
    // reach these buffers.
    BufferEngine other;
    CMotionObject plain;
    ASSERT_TRUE(plain.Create(bare.get(), true, &manager));
    ASSERT_TRUE(plain.CreateDeviceObjects(&other));
    EXPECT_FALSE(other.lines.created);
    EXPECT_TRUE(plain.UpdateTransform(pose, view, 0, 0, 3));
}

TEST_F(MotionObjectTest, WorldMatrixDepthAndRootBone)
{
    Make(TwoBoneModel());
    object.SetRotation(90, 0, 0);
    object.SetScale({2, 2, 2});
    object.SetPosition({1, 2, 3});
    const std::vector<math::Matrix4> pose = {Translation(2, 5, 3), Translation(2, 6, 3)};
    math::Matrix4 view = Translation(0, 0, 10);
    ASSERT_TRUE(object.UpdateTransform(pose, view, 0, 0, 1));

    // +Z turns into +X, scaled and then moved.
    const math::Vector3 z = math::TransformCoord(object.GetWorldMatrix(), {0, 0, 1});
    // (0, 0, 1) scales to (0, 0, 2), turns to (2, 0, 0) and moves by (1, 2, 3) to (3, 2, 3);
    // moving before scaling would give another point.
    EXPECT_NEAR(z.x, 3.0f, 1e-5f);
    EXPECT_NEAR(z.y, 2.0f, 1e-5f);
    EXPECT_NEAR(z.z, 3.0f, 1e-5f);
    // The object's z of 3 plus the view's shift of 10.
    EXPECT_FLOAT_EQ(object.GetDepth(), 13.0f);
    // Taken from the pose alone: the object's scale and position would have made it 12.
    EXPECT_FLOAT_EQ(object.GetRootBonePosition().y, 5.0f);

    // A perspective-like w divides the depth.
    view = Identity();
    // These two entries make w equal to z, so the object at z 3 gets the depth 3 / 3 = 1.
    view(2, 3) = 1.0f;
    view(3, 3) = 0.0f;
    ASSERT_TRUE(object.UpdateTransform(pose, view, 0, 0, 1));
    EXPECT_FLOAT_EQ(object.GetDepth(), 1.0f);

    // Before the device objects exist an update changes nothing.
    CMotionObject fresh;
    fresh.SetPosition({5, 0, 0});
    EXPECT_TRUE(fresh.UpdateTransform(pose, Identity(), 0, 0, 1));
    EXPECT_EQ(fresh.GetWorldMatrix().m[12], 0.0f);
}

TEST_F(MotionObjectTest, ShadowCasterSphere)
{
    Make(TwoBoneModel());
    // With identity base matrices the bone matrix set equals the pose.
    object.SetBoneBaseMatrices({Identity(), Identity()});
    const std::vector<math::Matrix4> pose = {Translation(2, 5, 3), Translation(2, 9, 0)};
    struct Case {
        bool cast;
        int mode;
        float scale, margin;
        std::vector<math::Matrix4> bones;
        math::Vector3 centre;
        float radius;
    };
    // The half extents are 0, 2 and 1.5, so this is the square root of 6.25, which is 2.5.
    const float half = std::sqrt(0.0f + 4.0f + 2.25f); // half box diagonal of (2, 5, 3)-(2, 9, 0)
    const Case cases[] = {
        {false, 3, 1, 0, pose, {0, 0, 0}, 0},
        {true, 1, 1, 0, pose, {2, 0.5f, 3}, 0.5f},
        {true, 2, 2, 0, pose, {4, 1, 6}, 1.0f},  // the sphere point through the scaled world
        {true, 1, 1, 0, {}, {0, 0.5f, 0}, 0.5f}, // no root bone in the pose: the origin
        {true, 3, 1, 0.25f, pose, {2, 7, 1.5f}, half + 0.25f},
        {true, 3, 2, 0.25f, pose, {4, 14, 3}, 2 * half + 0.5f},
        {true, 3, 1, 0.25f, {}, {0, 0, 0}, 0}, // no bones: the empty volume
    };
    // One object runs through all the cases, so the last one, which expects an empty sphere, also
    // shows that the sphere from the case before it is cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cast " << c.cast << " mode " << c.mode << " scale " << c.scale << " bones "
                                        << c.bones.size());
        object.SetShadowFlags(false, c.cast);
        object.SetScale({c.scale, c.scale, c.scale});
        // The margin is in model units and grows with the scale: at scale 2 the radius is 2 * 2.5
        // + 2 * 0.25 = 5.5.
        ASSERT_TRUE(object.UpdateTransform(c.bones, Identity(), 0, c.margin, c.mode));
        const CSphereVolume& sphere = object.GetShadowCasterSphere();
        EXPECT_NEAR(sphere.centre.x, c.centre.x, 1e-5f);
        EXPECT_NEAR(sphere.centre.y, c.centre.y, 1e-5f);
        EXPECT_NEAR(sphere.centre.z, c.centre.z, 1e-5f);
        EXPECT_NEAR(sphere.radius, c.radius, 1e-5f);
    }
}

TEST_F(MotionObjectTest, ShadowDrawsTheSkinnedMeshesOrADiscUnderTheRootBone)
{
    Make(TwoBoneModel());
    object.GetMeshList().ApplyMulAlpha(nullptr, 0, 1.0f);
    const std::vector<math::Matrix4> pose = {Translation(2, 5, 3), Translation(2, 9, 0)};
    object.SetPosition({10, 0, 0});
    object.SetShadowSphereRadius(0.5f);
    ASSERT_TRUE(object.UpdateTransform(pose, Identity(), 0, 0, 1));
    RecordingCaster caster;

    EXPECT_TRUE(object.DrawShadow(&caster, 1));
    EXPECT_TRUE(caster.discs.empty()) << "cast shadow off";
    object.SetShadowFlags(false, true);
    ASSERT_TRUE(object.DrawShadow(&caster, 1));
    ASSERT_EQ(caster.discs.size(), 1u);
    math::Matrix4 want = Identity();
    want(0, 0) = want(1, 1) = want(2, 2) = 0.5f;
    // The x is the object's 10 plus the root bone's 2, and z is the root bone's 3. The root's
    // height of 5 does not enter.
    want(3, 0) = 12, want(3, 1) = 0.5f, want(3, 2) = 3;
    ExpectMatrixNear(caster.discs[0], want);
    EXPECT_EQ(engine.blend, -1) << "in the shadow pass's states, setting none of its own";
    EXPECT_TRUE(caster.casters.empty());

    // Above mode 2 each casting mesh goes through the target, blended with
    // the bone matrix set and its palette, then draws its range.
    ASSERT_TRUE(object.DrawShadow(&caster, 3));
    ASSERT_EQ(caster.casters.size(), 1u);
    const CMesh& mesh = *object.GetMeshList().meshes[0];
    EXPECT_TRUE(caster.casters[0].blended);
    // Compares addresses: the target must receive the object's own set, not a copy.
    EXPECT_EQ(caster.casters[0].bones, &object.GetBoneMatrixSet());
    EXPECT_EQ(caster.casters[0].palette, &mesh.facePack.palette);
    // The mesh path uses the object's world matrix alone, so x is 10, without the root bone's 2
    // that the disc includes.
    EXPECT_EQ(caster.casters[0].world.m[12], 10.0f);
    ASSERT_EQ(engine.vertices.draws.size(), 1u);
    EXPECT_EQ(engine.vertices.draws[0][4], 2);

    caster.result = false;
    EXPECT_FALSE(object.DrawShadow(&caster, 3));
    caster.result = true;
    engine.indices.bind = false;
    EXPECT_FALSE(object.DrawShadow(&caster, 3)) << "buffers that do not bind";
    engine.indices.bind = true;
    EXPECT_FALSE(object.DrawShadow(nullptr, 3)) << "no shadow pass";

    // Half-transparent meshes cast nothing.
    object.GetMeshList().ApplyMulAlpha(nullptr, 0, 0.5f);
    // The count is kept because the list already holds entries from the draws above; only a new
    // entry would be wrong.
    const std::size_t casters = caster.casters.size();
    EXPECT_TRUE(object.DrawShadow(&caster, 3));
    EXPECT_EQ(caster.casters.size(), casters);
}

TEST_F(MotionObjectTest, LostBuffersAreRefilledByTheNextUpdate)
{
    Make(TwoBoneModel());
    const int locks = engine.vertices.locks;
    // Clearing the flags leaves the buffers created but empty, so the update has to write them
    // again, even with an empty pose.
    engine.vertices.filled = false;
    engine.indices.filled = false;
    ASSERT_TRUE(object.UpdateTransform({}, Identity(), 0, 0, 1));
    EXPECT_EQ(engine.vertices.locks, locks + 1);
    EXPECT_TRUE(engine.indices.filled);
    engine.vertices.filled = false;
    engine.vertices.canLock = false;
    EXPECT_FALSE(object.UpdateTransform({}, Identity(), 0, 0, 1));
}

// Forwards each draw to the shader object under fixed material keys: the
// skinned ones for skinned draws, the plain ones for the rest.
constexpr ShaderKey kSkinnedVertexKey = kMaterialVertexKind | kVertexOperationBit;

// Both shader keys come from the draw itself, so a wrong skinning flag on a draw selects the wrong
// shader and shows in the register log.
struct KeyedRenderer final : CRenderer {
    bool SetupShader(const CDrawParam& draw) override
    {
        const ShaderKey key = draw.vertexOperation ? kSkinnedVertexKey : kMaterialVertexKind;
        // The call is counted before the keys are applied, so a draw whose shader fails still
        // counts.
        return ++calls, shader->ApplyKeys(draw, inputs, key, key | 4);
    }
    CShader* shader = nullptr;
    ShaderFrameInputs inputs;
    int calls = 0;
};

TEST_F(MotionObjectTest, DrawSkinsThroughUnitDualQuaternionsFromRegister32)
{
    Make(TwoBoneModel(), true);
    object.GetMeshList().ApplyMulAlpha(nullptr, 0, 1.0f);
    object.SetBoneBaseMatrices({Identity(), Translation(0, -1, 0)});
    const math::Matrix4 turned = Product(RotationZ(90), Translation(2, 6, 3));
    ASSERT_TRUE(object.UpdateTransform({Translation(2, 5, 3), turned}, Identity(), 0, 0, 1));
    // Must follow the update, as the draw parameters have to match the pose just computed.
    object.SetMeshDrawParams();

    shadertest::ShaderStore store;
    // The lambdas refer to the local store, while the engine belongs to the fixture; they must not
    // be called once this test has returned.
    engine.makeVertexShader = [&store] { return store.NewVertex(); };
    engine.makePixelShader = [&store] { return store.NewPixel(); };
    testsupport::TempFolder tmp;
    tmp.Write("base/Data/Shader.slk",
              slkpack::WriteArchive(shaderarchive::StubEntries({kSkinnedVertexKey, kMaterialVertexKind})));
    CShaderManager shaders(&engine, false, platform::fs::FromNativePath(tmp.Join("base")));
    ASSERT_TRUE(shaders.LoadArchive());
    // Declared after the manager it points to, so it is destroyed first.
    CShader shader(&engine, &shaders);
    KeyedRenderer renderer;
    renderer.shader = &shader;

    // Passes where no mesh draws, and a pass number past the last, draw nothing.
    for (int pass : {int(kPassEdge), int(kPassTransparent), 6, -1})
        ASSERT_TRUE(object.Draw(pass, &renderer, &engine)) << pass;
    EXPECT_EQ(renderer.calls, 0);
    ASSERT_TRUE(object.Draw(kPassOpaque, &renderer, &engine)) << Shown();
    EXPECT_EQ(renderer.calls, 2) << "the mesh, then the normal lines";
    ASSERT_EQ(engine.vertices.draws.size(), 1u);
    EXPECT_EQ(engine.vertices.draws[0][4], 2) << "both faces";
    EXPECT_EQ(engine.blend, 0);
    EXPECT_EQ(engine.lines.lineDraws, 1) << "normal lines after the meshes in pass 0";

    // Palette slots 0 and 1 are bones 0 and 1: two registers each from c32,
    // the rotation as a unit quaternion and the dual half (t q) / 2.
    ASSERT_EQ(store.vertex.size(), 2u) << "the skinned shader first";
    const shadertest::Write* bones = nullptr;
    // There is no early exit, so the last write that starts at register 32 is the one checked.
    for (const shadertest::Write& w : store.vertex[0]->log.writes)
        if (w.reg == 32)
            bones = &w;
    ASSERT_NE(bones, nullptr);
    // Two bones of two registers each.
    ASSERT_EQ(bones->count, 4);
    const math::Vector3 moves[2] = {{2, 5, 3}, {3, 6, 3}}; // (0, -1, 0) turned, then moved
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        // Each slot takes eight floats: four for the rotation with w last, then four for the dual
        // half.
        const float* q = bones->values.data() + 8 * slot;
        const float* d = q + 4;
        // Unit length and a zero dot product are what make a dual quaternion a rigid motion;
        // without them the translation formula below would not hold.
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
        EXPECT_NEAR(q[0] * d[0] + q[1] * d[1] + q[2] * d[2] + q[3] * d[3], 0.0f, 1e-5f) << "unit dual quaternion";
        // The translation back from the pair: t = 2 d conj(q).
        const float tx = 2 * (-d[3] * q[0] + d[0] * q[3] - d[1] * q[2] + d[2] * q[1]);
        const float ty = 2 * (-d[3] * q[1] + d[1] * q[3] - d[2] * q[0] + d[0] * q[2]);
        const float tz = 2 * (-d[3] * q[2] + d[2] * q[3] - d[0] * q[1] + d[1] * q[0]);
        EXPECT_NEAR(tx, moves[slot].x, 1e-4f);
        EXPECT_NEAR(ty, moves[slot].y, 1e-4f);
        EXPECT_NEAR(tz, moves[slot].z, 1e-4f);
    }
    // Slot 1 turns 90 degrees about Z; slot 0 not at all.
    EXPECT_NEAR(std::abs(bones->values[3]), 1.0f, 1e-5f);
    // A turn of 90 degrees about Z has z = sin 45 and w = cos 45, both the square root of one
    // half.
    EXPECT_NEAR(std::abs(bones->values[8 + 2]), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::abs(bones->values[8 + 3]), std::sqrt(0.5f), 1e-5f);

    // A buffer that does not bind fails the draw.
    engine.vertices.bind = false;
    EXPECT_FALSE(object.Draw(kPassOpaque, &renderer, &engine));
    EXPECT_TRUE(boxes.texts.empty()) << Shown();
}

} // namespace
} // namespace sealengine
