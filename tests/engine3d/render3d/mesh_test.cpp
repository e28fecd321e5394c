/*
 * Checks how meshes built from model data get their index ranges, bone palettes, materials, bounds
 * and animated values, and how they are then filtered, sorted and drawn pass by pass. Tests on the
 * fixture follow one order: a model description is built into data, materials are created from
 * that data against the texture manager, and the mesh list is created from both. Other tests fill
 * meshes by hand to reach one rule at a time. The draw tests put recording fakes behind the
 * engine, buffers and shaders and compare what reached them.
 */
#include "engine3d/render3d/mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine3d/render3d/material.h"
#include "engine3d/model/motion.h"
#include "engine3d/render3d/shader_manager.h"
#include "engine3d/render3d/draw_order.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/renderer.h"
#include "platform/fs/native_path.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/engine3d/model/model_rig.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace sealengine {
namespace {

using modelrig::PolyPtr;
using modelrig::Strip;

// Members are destroyed in reverse order of declaration, so the materials go first, then the
// manager they were created against, then the device textures. Reordering them would break that.
// The tests also read boxes from the base fixture, where message texts are appended, so back() is
// the latest one.
class MeshTest : public modelrig::ModelTest {
protected:
    // Materials 0 and 1 without textures, and the objects given.
    static polfile::Model TwoMaterials(const std::vector<polfile::Object>& objects)
    {
        // Materials are numbered by push order and each object gets its own slot. The material
        // number inside an object is not checked here, which lets a test pass 7 and meet the
        // failure later, in CMeshList::Create.
        polfile::Model model;
        model.materials.push_back({"a", false, {}, {}});
        model.materials.push_back({"b", false, {}, {}});
        for (const polfile::Object& o : objects)
            model.slots.emplace_back().object = o;
        return model;
    }

    // Device textures the engine made; they outlive the manager that holds them.
    std::vector<std::unique_ptr<shadertest::FakeTexture>> textures;
    CSurfaceTextureManager manager;
    CMaterialList materials;
};

TEST_F(MeshTest, MeshesTakeConsecutiveIndexRangesAndSkipMeshesWithoutFaces)
{
    // Strip takes a material number and then a face count. Ten faces need 30 indices and four need
    // 12, so the second mesh starts at 30 and the total is 42.
    polfile::Model model = TwoMaterials({Strip("ten", 0, 10), Strip("four", 1, 4)});
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    ASSERT_EQ(data->meshes.size(), 2u);
    // The mesh without faces sits between the other two, so if it took an index range or a place
    // in the list, the start of "four" or the mesh count would change.
    data->meshes.insert(data->meshes.begin() + 1, new CPolyMesh(0, 0, false, false, false));
    ASSERT_TRUE(materials.Create(*data, &manager));

    CMeshList list;
    ASSERT_TRUE(list.Create(*data, materials, false, true)) << Shown();
    ASSERT_EQ(list.meshes.size(), 2u);
    const CMesh& ten = *list.meshes[0];
    const CMesh& four = *list.meshes[1];
    EXPECT_EQ(ten.name, "ten");
    EXPECT_EQ(ten.facePack.indexStart, 0);
    EXPECT_EQ(four.facePack.indexStart, 30);
    EXPECT_EQ(four.material, materials.Find(1));
    EXPECT_EQ(list.GetIndexCount(), 42);
    EXPECT_TRUE(ten.facePack.palette.empty()); // static: no palette

    // Index buffers hold each pack's corners inside its vertex range.
    std::vector<std::uint32_t> wide(42);
    std::vector<std::uint16_t> narrow(42);
    list.WriteIndices32(wide.data());
    ASSERT_TRUE(list.WriteIndices16(narrow.data()));
    // Both writers must agree index by index. A pack's vertices form the half-open range from
    // smallestVertexIndex up to smallestVertexIndex + vertexSpan, and the draw hands those two
    // numbers on to DrawIndexedTriangles.
    for (const CMesh* mesh : list.meshes) {
        const CFacePack& pack = mesh->facePack;
        EXPECT_GT(pack.vertexSpan, 0);
        for (int i = 0; i < 3 * static_cast<int>(pack.faces.size()); ++i) {
            const std::uint32_t index = wide[static_cast<std::size_t>(pack.indexStart + i)];
            EXPECT_EQ(narrow[static_cast<std::size_t>(pack.indexStart + i)], index);
            EXPECT_GE(index, static_cast<std::uint32_t>(pack.smallestVertexIndex));
            EXPECT_LT(index, static_cast<std::uint32_t>(pack.smallestVertexIndex + pack.vertexSpan));
        }
    }
    // Vertex ranges follow each other without a gap, just as the index ranges do.
    EXPECT_EQ(four.facePack.smallestVertexIndex, ten.facePack.smallestVertexIndex + ten.facePack.vertexSpan);

    // Bounds and centres span the mesh's vertex records.
    float low = 1e9f, high = -1e9f;
    // The expected box comes from the source vertex records that the corners point to, not from
    // the vertices the list wrote, so it is an independent check of the bounds.
    for (const CFace& face : four.facePack.faces)
        for (const CWriteVertex& corner : face.corners) {
            const float x = data->vertices[static_cast<std::size_t>(corner.source->vertexIndex)].position[0];
            low = std::min(low, x), high = std::max(high, x);
        }
    EXPECT_TRUE(four.boundsValid);
    EXPECT_EQ(four.bounds.minimumX, low);
    EXPECT_EQ(four.bounds.maximumX, high);
    // The bounds were already valid after Create, while the centre is checked after this separate
    // call. It is the midpoint of the box, not the average of the vertices.
    list.ComputeCentres(*data);
    EXPECT_FLOAT_EQ(four.centre[0], (low + high) * 0.5f);
}

TEST_F(MeshTest, MissingMaterialOrPolyMeshFailsWithItsMessage)
{
    polfile::Model model = TwoMaterials({Strip("first", 0, 1), Strip("lost", 7, 1)});
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    ASSERT_TRUE(materials.Create(*data, &manager));
    CMeshList list;
    // Creation runs mesh by mesh and stops at the first failure: "first" finds material 0, then
    // "lost" asks for 7 where 0 and 1 exist.
    EXPECT_FALSE(list.Create(*data, materials, false, false));
    EXPECT_EQ(list.meshes.size(), 1u); // made so far stay
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "メッシュ【 lost 】にマテリアルが存在しません");

    // The unique_ptr takes over the poly mesh before its slot is cleared; otherwise nothing would
    // free it.
    std::unique_ptr<CPolyMesh> lost(data->meshes[1]);
    data->meshes[1] = nullptr;
    // This second Create on the same list again ends with one mesh rather than two, so a new run
    // replaces the earlier result instead of adding to it.
    EXPECT_FALSE(list.Create(*data, materials, false, false));
    EXPECT_EQ(boxes.texts.back(), "メッシュの取得に失敗しました");
    EXPECT_EQ(list.meshes.size(), 1u);
}

TEST(MeshMaterialChoiceTest, ContainersAndSecondMaterials)
{
    CMaterialList list;
    // Names encode the key and the position, so "m1.2" is the third sub-material under key 1. The
    // case table can then tell which object was chosen by its name alone.
    auto add = [&](std::int32_t key, bool container, int subs) {
        auto* m = new CMaterial;
        m->container = container;
        m->name = "m" + std::to_string(key);
        for (int i = 0; i < subs; ++i) {
            m->subMaterials.push_back(new CMaterial);
            m->subMaterials.back()->name = m->name + "." + std::to_string(i);
        }
        list.materials[key] = m;
    };
    add(0, false, 0); // plain
    add(1, true, 3);  // container c0, c1, c2
    add(2, true, 1);  // container with one sub-material
    add(3, false, 2); // plain with sub-materials
    add(4, true, 0);  // container without sub-materials
    struct Case {
        std::int32_t key, sub;
        bool second;
        std::optional<std::string> material; // none: no material
        std::string secondName;              // empty: none
    };
    // Without a second material, a container gives the sub-material asked for, and its first one
    // when the number is out of range: 5 and -1 both give m1.0. When a second is wanted, the
    // number is ignored and the first two sub-materials are taken, so key 1 with sub 2 gives m1.0
    // and m1.1, and a single sub-material leaves the second empty. A plain material without
    // sub-materials then yields nothing, but an empty container stands in for itself.
    const Case cases[] = {
        {1, 5, false, "m1.0", ""}, {1, 2, false, "m1.2", ""}, {1, -1, false, "m1.0", ""},
        {2, 0, true, "m2.0", ""},  {1, 2, true, "m1.0", "m1.1"}, {0, 0, false, "m0", ""},
        {0, 0, true, std::nullopt, ""}, {9, 0, false, std::nullopt, ""}, {3, 0, true, "m3.0", "m3.1"},
        {4, 0, true, "m4", ""},    {4, 3, false, "m4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " sub " << c.sub << " second " << c.second);
        CMaterial* m = nullptr;
        CMaterial* s = nullptr;
        // Both pointers start null and are read even when the call returns false, so a failed
        // choice has to leave the material null.
        EXPECT_EQ(CMeshList::ChooseMaterials(list, c.key, c.sub, c.second, m, s), c.material.has_value());
        EXPECT_EQ(m ? std::optional<std::string>(m->name) : std::nullopt, c.material);
        EXPECT_EQ(s ? s->name : "", c.secondName);
    }
}

// Bones 0-9 with ids 0-9; the quad's vertices are influenced as given by id.
polfile::Model BoneQuad(const std::vector<std::vector<std::int32_t>>& influences)
{
    // The influences list needs an entry for each vertex of the strip, because it is indexed by
    // vertex without a check. Weights are shared equally: {9, 3} gives 0.5 to each bone.
    polfile::Model model;
    model.materials.push_back({"m", false, {}, {}});
    for (int b = 0; b < 10; ++b)
        model.bones.push_back({"b" + std::to_string(b), b, -1, {}, {0, 0, 0, 1}});
    polfile::Object& o = model.slots.emplace_back().object;
    o = Strip("skin", 0, 2);
    for (std::size_t v = 0; v < o.vertices.size(); ++v)
        for (std::int32_t id : influences[v])
            o.vertices[v].influences.push_back({id, 1.0f / static_cast<float>(influences[v].size())});
    return model;
}

// The slots of the first corner that names vertex record v.
std::vector<std::int32_t> SlotsOf(const CFacePack& pack, std::int32_t v)
{
    for (const CFace& face : pack.faces)
        for (const CWriteVertex& corner : face.corners)
            if (corner.source->vertexIndex == v)
                return corner.boneIndices;
    // An empty list is also the right answer for an unskinned mesh, so a missing vertex is
    // reported as a failure instead of passing for one.
    ADD_FAILURE() << "no corner of vertex " << v;
    return {};
}

TEST_F(MeshTest, SkinnedPaletteRenumbersTheUsedBones)
{
    // The quad uses bones 3, 7 and 9, and the palette holds each once in ascending order. Vertex 0
    // lists 9 then 3, which become slots 2 and 0: the numbers change but the order of the
    // influences stays, so they still line up with their weights.
    PolyPtr data = Build(BoneQuad({{9, 3}, {7}, {3}, {9}}));
    ASSERT_TRUE(data) << Shown();
    ASSERT_TRUE(materials.Create(*data, &manager));
    CMeshList list;
    ASSERT_TRUE(list.Create(*data, materials, true, false)) << Shown();
    ASSERT_EQ(list.meshes.size(), 1u);
    const CFacePack& pack = list.meshes[0]->facePack;
    EXPECT_EQ(pack.palette, (std::vector<std::uint32_t>{3, 7, 9}));
    EXPECT_EQ(SlotsOf(pack, 0), (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(SlotsOf(pack, 1), (std::vector<std::int32_t>{1}));

    // Creating the same list again without skinning must leave neither the palette nor the slots
    // of the skinned run behind.
    ASSERT_TRUE(list.Create(*data, materials, false, false));
    EXPECT_TRUE(list.meshes[0]->facePack.palette.empty());
    EXPECT_TRUE(SlotsOf(list.meshes[0]->facePack, 0).empty());
}

TEST_F(MeshTest, BonesOutsideTheTableUseAnIdentitySlot)
{
    // Id 42 matches no bone: the data stores -1 for it.
    PolyPtr data = Build(BoneQuad({{42, 3}, {7}, {3}, {7}}));
    ASSERT_TRUE(data) << Shown();
    ASSERT_TRUE(materials.Create(*data, &manager));
    CMeshList list;
    ASSERT_TRUE(list.Create(*data, materials, true, false)) << Shown();
    // The identity entry comes after the real bones. Vertex 0 stores -1 and 3, so it gets slot 2
    // for the identity and slot 0 for bone 3.
    const CFacePack& pack = list.meshes[0]->facePack;
    EXPECT_EQ(pack.palette, (std::vector<std::uint32_t>{3, 7, CFacePack::kIdentityBone}));
    EXPECT_EQ(SlotsOf(pack, 0), (std::vector<std::int32_t>{2, 0}));

    // Numbers far outside the table, in a vertex record made by hand.
    CFacePack hand;
    // The record is changed before Create, which reads it. 5000 and -7 share the one identity slot
    // 1, while 7 is found at slot 0 of the bone list passed in.
    data->vertices[1].boneIndices = {5000, -7, 7};
    ASSERT_TRUE(hand.Create(data->meshes[0]->faces, true, {7}, *data, 0));
    EXPECT_EQ(SlotsOf(hand, 1), (std::vector<std::int32_t>{1, 1, 0}));
    EXPECT_EQ(hand.palette, (std::vector<std::uint32_t>{7, CFacePack::kIdentityBone}));

    // Eight matrices make index 7 valid, and the 7 in its first element marks it. Registers come
    // out in palette order: bone 7 first, then the identity, whose ones sit at elements 0, 5, 10
    // and 15, the multiples of five.
    std::vector<math::Matrix4> bones(8, math::Matrix4{});
    bones[7].m[0] = 7.0f;
    std::vector<math::Matrix4> registers;
    hand.GetPaletteMatrices(bones, registers);
    ASSERT_EQ(registers.size(), 2u);
    EXPECT_EQ(registers[0].m[0], 7.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(registers[1].m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    // A bone the set does not hold also gets the identity.
    hand.GetPaletteMatrices({}, registers);
    // The vector still held the marked matrix from the call before, so this also shows that old
    // contents are overwritten.
    EXPECT_EQ(registers[0].m[0], 1.0f);
}

TEST(MeshIndexTest, SixteenBitIndicesRefuseVerticesPast65535)
{
    // A first mesh of 70,000 distinct corners (told apart by their bone
    // lists) pushes the second mesh's vertices past 16 bits.
    CMeshList list;
    auto* first = new CMesh;
    // Integer division drops the remainder, hence the extra face: 23,333 + 1 faces have 70,002
    // corners. They take ids 0 to 70,001, and the second mesh takes 70,002 to 70,004.
    first->facePack.faces.resize(70000 / 3 + 1);
    std::int32_t id = 0;
    for (CFace& face : first->facePack.faces)
        for (CWriteVertex& corner : face.corners)
            corner.boneIndices = {id++};
    auto* mesh = new CMesh;
    mesh->facePack.faces.resize(1);
    for (CWriteVertex& corner : mesh->facePack.faces[0].corners)
        corner.boneIndices = {id++};
    list.meshes = {first, mesh};
    // This call gives the packs the vertex numbers that the index writers use, so it must come
    // before them. As no two bone lists are equal, no corners share a vertex and each vertex
    // number equals its id.
    list.WriteVertices();
    EXPECT_EQ(mesh->facePack.smallestVertexIndex, 70002);
    EXPECT_EQ(mesh->facePack.vertexSpan, 3);
    EXPECT_TRUE(list.vertices.NeedsIndex32());
    // Filled with 1 so that a written index of 0 would show. The first mesh's early indices would
    // fit in 16 bits, yet the refusal must come before even those are stored.
    std::vector<std::uint16_t> narrow(static_cast<std::size_t>(list.GetIndexCount()), 1);
    EXPECT_FALSE(list.WriteIndices16(narrow.data()));
    EXPECT_EQ(narrow[0], 1); // untouched
    std::vector<std::uint32_t> wide(static_cast<std::size_t>(list.GetIndexCount()));
    list.WriteIndices32(wide.data());
    EXPECT_EQ(wide.back(), 70004u);
}

TEST(MeshScrollTest, OffsetsWrapIntoZeroToOne)
{
    struct Case {
        float offset, elapsed, speed, want;
    };
    // Time is in milliseconds and speed in units per second: 0.9 + 0.25 = 1.15 wraps to 0.15, and
    // 0 - 0.25 wraps to 0.75. A step down to exactly -1 gives 1.0 rather than 0, so the upper end
    // can occur. An infinite speed yields 0, which keeps a non-finite offset from sticking.
    for (const Case& c : {Case{0.9f, 250, 1, 0.15f}, Case{0, 250, -1, 0.75f}, Case{0, 1000, -1, 1.0f},
                          Case{0.5f, 1000, 0, 0.5f}, Case{0.2f, 3500, 1, 0.7f}, Case{0.5f, 1, INFINITY, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.elapsed << " ms at " << c.speed);
        EXPECT_NEAR(AdvanceScroll(c.offset, c.elapsed, c.speed), c.want, 1e-5f);
    }
    CPolyMesh poly(0, 0, false, false, false);
    poly.uvScroll[1] = 0.5f;
    CMesh mesh;
    mesh.polyMesh = &poly;
    mesh.uScroll = 0.3f;
    // Half a second at speed 0.5 moves v by 0.25. The u value is compared exactly, since at speed
    // 0 it must not drift.
    mesh.UpdateUVScroll(500);
    EXPECT_EQ(mesh.uScroll, 0.3f); // speed 0 leaves it
    EXPECT_NEAR(mesh.vScroll, 0.25f, 1e-6f);
}

TEST(MeshPassTest, PassFilter)
{
    struct Case {
        bool alphaFlag;
        float alpha;
        std::int32_t additive;
        bool depthPass, edge;
        const char* passes; // '1' per pass 0-6 drawn
    };
    // Character n of the string stands for pass n. An opaque mesh is drawn in passes 0, 3 and 6,
    // and its edge flag adds pass 1. Half alpha moves it to pass 4, with pass 2 added by
    // depthPass. The two additive cases use pass 5 alone, even with the edge flag set. Zero alpha
    // rules out each pass whatever the other flags say.
    const Case cases[] = {
        {false, 1.0f, 0, false, false, "1001001"}, {false, 1.0f, 0, false, true, "1101001"},
        {false, 0.0f, 0, true, true, "0000000"},   {false, 0.5f, 0, true, false, "0010100"},
        {true, 1.0f, 1, false, false, "0000010"},  {false, 0.5f, 1, false, true, "0000010"},
    };
    CPolyMesh poly(0, 0, false, false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alphaFlag << " " << c.alpha << " " << c.additive << " " << c.depthPass
                                        << " " << c.edge);
        poly.additive = c.additive;
        CMesh mesh;
        mesh.polyMesh = &poly;
        mesh.alpha = c.alphaFlag;
        mesh.alphaValue = c.alpha;
        mesh.depthPass = c.depthPass;
        mesh.edgeOn = c.edge;
        std::string got;
        for (int pass = 0; pass < 7; ++pass)
            got += mesh.IsDrawnInPass(pass) ? '1' : '0';
        EXPECT_EQ(got, c.passes);
        // The mesh has no faces, so this is false even in the cases where IsDrawnInPass(0) was
        // true.
        EXPECT_FALSE(mesh.ShouldDraw(0)); // no faces
    }
    // The shared poly still has additive 1 from the last case. With alpha unset and alphaValue at
    // 1, the mesh is drawn here all the same.
    CMesh mesh;
    mesh.polyMesh = &poly;
    mesh.alphaValue = 1.0f;
    mesh.facePack.faces.resize(1);
    EXPECT_TRUE(mesh.ShouldDraw(0));
    // The collision flag alone hides a mesh that was drawn a moment before.
    poly.collision = true;
    EXPECT_FALSE(mesh.ShouldDraw(0));
}

// Buffers that bind as told and record the indexed draw.
struct Buffers final : IIndexBuffer, IVertexBuffer {
    // The tests keep this object on the stack and own it, so the reference calls report a fixed
    // count and must not delete anything.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Create(int, bool) override { return true; }
    bool Create(int, const std::int32_t*, int, bool) override { return true; }
    void ReleaseBuffer() override {}
    bool IsFilled() override { return true; }
    void* Lock() override { return nullptr; }
    bool Unlock() override { return true; }
    bool IsCreated() override { return true; }
    int GetIndexCount() override { return 0; }
    bool Is16Bit() override { return true; }
    bool SetIndices() override { return bindIndices; }
    int GetVertexCount() override { return 0; }
    bool SetStream() override { return bindStream; }
    bool DrawTriangles(int, int) override { return false; }
    bool DrawIndexedTriangles(int base, int minIndex, int count, int start, int triangles) override
    {
        // The order of these values matters to the tests, which pick them out by position: element
        // 3 is the first index and element 4 the triangle count.
        draws.push_back({base, minIndex, count, start, triangles});
        return true;
    }
    bool DrawStrip() override { return false; }
    bool DrawLines() override { return false; }

    bool bindIndices = true, bindStream = true;
    std::vector<std::vector<int>> draws;
};

// Blend mode and texture factor keep just the latest value set, so a test must read them before a
// later pass changes them.
struct RecordingEngine final : testsupport::FakeGraphEngine {
    bool SetAlphaTest(bool on, int reference) override
    {
        alphaTests.push_back({on, reference});
        return true;
    }
    bool SetBlendMode(int mode) override
    {
        blend = mode;
        return true;
    }
    bool SetTextureFactor(std::uint32_t value) override
    {
        factor = value;
        return true;
    }
    bool SetZWriteEnable(bool on) override
    {
        depthWrite = on;
        return true;
    }
    std::vector<std::pair<bool, int>> alphaTests;
    int blend = -1;
    std::uint32_t factor = 0;
    bool depthWrite = false;
};

// Watches the draw parameters each draw hands the renderer.
struct Renderer final : CRenderer {
    // The parameters are copied so they can be inspected after the draw, though pointers inside
    // them, such as the bone palette, still refer to the mesh. The returned result lets a test
    // make shader setup fail.
    bool SetupShader(const CDrawParam& param) override
    {
        last = param;
        ++calls;
        return result;
    }
    CDrawParam last;
    int calls = 0;
    bool result = true;
};

TEST(MeshDrawTest, StatesShaderValuesAndTheIndexedDraw)
{
    CPolyMesh poly(0, 0, false, false, true); // a sprite
    poly.specularColour[2] = 0.25f;
    CMaterial material;
    material.textureParameters[0] = 0.5f;
    CMesh mesh;
    mesh.polyMesh = &poly;
    mesh.material = &material;
    mesh.alphaValue = 1.0f;
    mesh.skinned = true;
    // These numbers should reach the draw call unchanged: smallest vertex 4, span 5, first index
    // 30 and, from the face count, 2 triangles, with a base of 0.
    mesh.facePack.faces.resize(2);
    mesh.facePack.palette = {3, 7};
    mesh.facePack.indexStart = 30;
    mesh.facePack.smallestVertexIndex = 4;
    mesh.facePack.vertexSpan = 5;
    mesh.uScroll = 0.25f;
    Buffers buffers;
    const std::vector<math::Matrix4> bones(8, math::Matrix4{});
    math::Matrix4 world{};
    world.m[12] = 9.0f;
    mesh.indexBuffer = &buffers;
    mesh.vertexBuffer = &buffers;
    mesh.worldMatrix = &world;
    mesh.boneMatrices = &bones;
    Renderer shader;
    shader.params.filterKind = 4;
    CRenderer* render = &shader;

    // What a draw asks beyond its pass's record, its samplers aside.
    struct Asked {
        // Applying the state to a new fake device records just what this draw asked for, with no
        // calls left from earlier draws.
        explicit Asked(const CDrawParam& draw) { ApplyRenderState(device, draw.state); }
        testsupport::FakeGraphEngine device;
    };

    // A sprite is alpha-tested at 192 in the opaque pass; the Z map draws it without.
    RecordingEngine engine;
    ASSERT_TRUE(mesh.Draw(kPassOpaque, render, &engine));
    EXPECT_EQ(Asked(shader.last).device.stateCalls, std::vector<std::string>{"alpha test 1 192"});
    ASSERT_EQ(buffers.draws.size(), 1u);
    EXPECT_EQ(buffers.draws[0], (std::vector<int>{0, 4, 5, 30, 2}));
    // This is a reference, so the next draw changes what it shows. The values of the opaque draw
    // have to be checked before the Z map draw below.
    const CDrawParam& v = shader.last;
    EXPECT_EQ(v.bonePalette, &mesh.facePack.palette);
    EXPECT_EQ(v.vertexOperation, 1);
    EXPECT_EQ(v.worldMatrix.m[12], 9.0f);
    EXPECT_EQ(v.sevenFactors[0], 0.5f);
    EXPECT_EQ(v.sevenFactors[2], 1.0f); // no second material
    EXPECT_EQ(v.sevenFactors[6], 0.25f);
    EXPECT_EQ(v.uvScroll[0], 0.25f);
    EXPECT_TRUE(v.lighting);

    ASSERT_TRUE(mesh.Draw(kPassZMap, render, &engine));
    EXPECT_TRUE(Asked(shader.last).device.stateCalls.empty());
    EXPECT_TRUE(shader.last.zOutput);
    EXPECT_FALSE(shader.last.lighting);

    // Half transparent: the pass blends and writes no depth; the alpha is
    // the texture's times the colour's times the factor, whose top byte
    // carries the mesh's own.
    poly.sprite = false;
    // An alpha of 0.5 scales to 127.5 and is cut to 127, which is 0x7F in the top byte of the
    // texture factor.
    mesh.alphaValue = 0.5f;
    ASSERT_TRUE(mesh.Draw(kPassTransparent, render, &engine));
    const Asked glass(shader.last);
    EXPECT_TRUE(glass.device.stateCalls.empty());
    EXPECT_EQ(glass.device.stageOps, (std::vector<std::array<int, 3>>{{1, 0, 5}, {1, 1, 7}}));
    EXPECT_EQ(glass.device.textureFactors, std::vector<std::uint32_t>{0x7F000000u});
    EXPECT_EQ(shader.last.factor, 0.5f);
    // A mesh that writes no depth asks for none, in any pass.
    poly.depthWrite = false;
    ASSERT_TRUE(mesh.Draw(kPassTransparent, render, &engine));
    EXPECT_EQ(Asked(shader.last).device.stateCalls, std::vector<std::string>{"z write 0"});
    poly.depthWrite = true;

    // Not drawn in the pass: true without drawing.
    const int calls = shader.calls;
    // The setup count must stay the same: a skipped mesh counts as success and never gets as far
    // as the renderer.
    mesh.alphaValue = 0.0f;
    EXPECT_TRUE(mesh.Draw(kPassTransparent, render, &engine));
    EXPECT_EQ(shader.calls, calls);

    mesh.alphaValue = 1.0f;
    // Alpha goes back to 1 first, or the mesh would be skipped and the draw would return true
    // without touching the buffers.
    buffers.bindStream = false;
    EXPECT_FALSE(mesh.Draw(kPassOpaque, render, &engine));
    buffers.bindStream = true;
    mesh.vertexBuffer = nullptr;
    EXPECT_FALSE(mesh.Draw(kPassOpaque, render, &engine));
    mesh.vertexBuffer = &buffers;
    shader.result = false;
    EXPECT_FALSE(mesh.Draw(kPassOpaque, render, &engine));
    EXPECT_FALSE(mesh.Draw(kPassOpaque, nullptr, &engine)) << "no renderer";
    EXPECT_FALSE(mesh.Draw(kPassOpaque, render, nullptr)) << "no engine";
    EXPECT_FALSE(CRenderer().SetupShader(v)) << "a renderer without a shader object";
    // The four are the opaque draw, the Z map draw and the two transparent ones. Neither the
    // skipped draw nor the failing ones may add to them, so each failure has to come before the
    // indexed draw.
    EXPECT_EQ(buffers.draws.size(), 4u);
}

TEST_F(MeshTest, MaterialAnimationFollowsTheMeshesTracks)
{
    polfile::Model model = TwoMaterials({Strip("lid", 0, 1), Strip("box", 1, 1)});
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    ASSERT_TRUE(materials.Create(*data, &manager));
    CMeshList list;
    ASSERT_TRUE(list.Create(*data, materials, false, false));
    ASSERT_EQ(list.meshes.size(), 2u);
    // The meshes are matched by name, so the test does not depend on their order in the list.
    const CMesh& lid = list.meshes[0]->name == "lid" ? *list.meshes[0] : *list.meshes[1];
    const CMesh& box = &lid == list.meshes[0] ? *list.meshes[1] : *list.meshes[0];

    // No smart pointer holds the motion, so it is released by hand at the end. The checks in
    // between are EXPECTs, which do not leave the test early and skip that call.
    auto* motion = new CMotionData;
    motion->meshMulAlpha["lid"] = {CMulAlphaKey{0, 0, CFrameMulAlpha(0.5f), 0}};
    motion->meshTextureAnime["lid"] = {CIndexKey{0, 0, CFrameIndex(2), 0}};
    motion->meshAddAmbient["lid"] = {CAddColorKey{0, 0, CFrameAddColor(0.1f, 0.2f, 0.3f, 0.4f), 0}};
    const float colour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // A track is combined with the object's value and a mesh without one takes that value as it
    // is. The alpha of "lid" is 0.5 * 0.8 = 0.4 and its third ambient value 0.3 + 0.5 = 0.8, while
    // "box" keeps 0.8 and 0.5.
    list.ApplyMulAlpha(motion, 0, 0.8f);
    list.ApplyTextureAnime(motion, 0);
    list.ApplyAddAmbient(motion, 0, colour);
    list.ApplyMulDiffuse(motion, 0, colour); // no track: the object's value
    EXPECT_FLOAT_EQ(lid.alphaValue, 0.4f);
    EXPECT_EQ(box.alphaValue, 0.8f);
    EXPECT_EQ(lid.textureFrame, 2);
    EXPECT_EQ(box.textureFrame, 0);
    EXPECT_FLOAT_EQ(lid.addColour[2], 0.8f);
    EXPECT_EQ(box.addColour[2], 0.5f);
    EXPECT_EQ(lid.multiplyColour[0], 0.5f);
    // Without a motion the value passed in replaces the old one. The result is 1.0, so the 0.4
    // from before is not multiplied in again.
    list.ApplyMulAlpha(nullptr, 0, 1.0f);
    EXPECT_EQ(lid.alphaValue, 1.0f);
    motion->Release();
}

// A model from the model writer drawn as the scene view draws it: its meshes
// go into the draw list, which sorts them, and every draw reaches the shader
// object with the key its state forms; the shaders, registers and states it
// sets are recorded on the fake engine.
TEST_F(MeshTest, SortedMeshesReachTheShaderWithTheKeyTheirStateForms)
{
    polfile::Model model;
    model.materials.push_back({"a", false, {{"tex.png", 1, 0.5f, 1.0f}}, {}});
    model.materials.push_back({"b", false, {{"normal.png", 1}}, {}});
    model.materials.push_back({"c", false, {{"light.png", 1}}, {}});
    model.slots.emplace_back().object = Strip("glass", 0, 2);
    model.slots.emplace_back().object = Strip("wood", 1, 3);
    model.slots.emplace_back().object = Strip("stone", 2, 1);
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    ASSERT_TRUE(materials.Create(*data, &manager)) << Shown();

    RecordingEngine engine;
    // These hooks must be set before CreateTextures and the draws need them. The fixture owns the
    // textures and the engine gets plain pointers.
    engine.makeTexture = [this] {
        textures.push_back(std::make_unique<shadertest::FakeTexture>());
        return textures.back().get();
    };
    // Declared before the shader manager and the renderer, so it is destroyed after them and its
    // logs can be read to the end of the test.
    shadertest::ShaderStore store;
    engine.makeVertexShader = [&store] { return store.NewVertex(); };
    engine.makePixelShader = [&store] { return store.NewPixel(); };
    ASSERT_TRUE(manager.CreateTextures(&engine, false));

    CMeshList list;
    ASSERT_TRUE(list.Create(*data, materials, false, true)) << Shown();
    ASSERT_EQ(list.meshes.size(), 3u);
    std::map<std::string, CMesh*> byName;
    for (CMesh* mesh : list.meshes)
        byName[mesh->name] = mesh;
    ASSERT_EQ(byName.size(), 3u);
    Buffers buffers;
    math::Matrix4 world{};
    world.m[0] = world.m[5] = world.m[10] = world.m[15] = 1.0f;
    world.m[12] = 9.0f;
    // One object serves as both index and vertex buffer. This has to come before drawing, since
    // Draw fails on a mesh without a vertex buffer.
    list.SetDrawParams(false, &buffers, false, false, false, &world, nullptr, &buffers);
    list.ApplyMulAlpha(nullptr, 0, 1.0f);
    // Set after ApplyMulAlpha, which gives the value 1.0 to the whole list and would overwrite it.
    byName["glass"]->alphaValue = 0.5f;

    // Opaque meshes first, ordered by their colour textures; the glass last.
    CDrawInstanceList draws;
    // The glass is added first, so the sort has to move it to the end.
    for (const char* name : {"glass", "wood", "stone"})
        draws.Add(byName[name]);
    SortDrawInstances(draws);
    CMesh* wood = byName["wood"];
    CMesh* stone = byName["stone"];
    // The key is the address of the colour texture, so which opaque mesh comes first can differ
    // between runs. The expected order is therefore worked out from the keys, which must be set
    // and distinct for it to be definite.
    ASSERT_NE(wood->GetSortKey(true), 0u);
    ASSERT_NE(stone->GetSortKey(true), 0u);
    ASSERT_NE(wood->GetSortKey(true), stone->GetSortKey(true));
    const bool woodFirst = wood->GetSortKey(true) < stone->GetSortKey(true);
    std::vector<CDrawInstance*> expected = {woodFirst ? wood : stone, woodFirst ? stone : wood, byName["glass"]};
    ASSERT_EQ(draws.Items(), expected);

    // At shader level 2 the colour passes are textured and lit, the Z map
    // textured with depth output and unlit: the archive holds only these keys.
    constexpr ShaderKey kLitKey = 3 | 1u << 4 | 1u << 7, kZMapKey = 3 | 1u << 4 | 1u << 9;
    // The manager is given the "base" folder and finds Data/Shader.slk beneath it, so the archive
    // must be written to that path before LoadArchive.
    testsupport::TempFolder tmp;
    tmp.Write("base/Data/Shader.slk", slkpack::WriteArchive(shaderarchive::StubEntries({kLitKey, kZMapKey})));
    CShaderManager shaders(&engine, false, platform::fs::FromNativePath(tmp.Join("base")));
    ASSERT_TRUE(shaders.LoadArchive());
    CRenderer renderer;
    // The renderer takes ownership of the shader object; without one its SetupShader fails.
    renderer.SetShader(std::make_unique<CShader>(&engine, &shaders));
    renderer.config.shaderLevel = 2;
    renderer.params.filterKind = 1;

    for (int pass = kPassOpaque; pass < kPassCount; ++pass) {
        ASSERT_TRUE(renderer.BeginPass(engine, pass));
        ASSERT_TRUE(draws.Draw(pass, &renderer, &engine)) << pass << "\n" << Shown();
        // Checked inside the loop, straight after the draw, because the engine remembers just the
        // last blend mode and factor.
        if (pass == kPassTransparent) {
            EXPECT_EQ(engine.blend, 1) << "the glass blended by alpha";
            EXPECT_EQ(engine.factor, 0x7F000000u) << "and by its own";
        }
        ASSERT_TRUE(renderer.EndPass(engine, pass));
    }
    // Shaders are stored in the order they were first asked for: entry 0 belongs to the lit key
    // from pass 0, entry 1 to the Z map key from pass 3.
    ASSERT_EQ(store.vertex.size(), 2u) << "each key asked for once";
    ASSERT_EQ(store.pixel.size(), 2u);
    EXPECT_EQ(store.vertex[0]->log.sets, 2) << "passes 0 and 4; the same key costs no switch within a pass";
    EXPECT_EQ(store.vertex[1]->log.sets, 1) << "pass 3";

    // Opaque meshes in passes 0 and 3 in sorted order, the glass in pass 4.
    const auto start = [](const CDrawInstance* d) { return static_cast<const CMesh*>(d)->facePack.indexStart; };
    // Two opaque meshes in each of two passes and one glass mesh make five. A mesh is recognised
    // by its first index, which differs between meshes because each has faces.
    ASSERT_EQ(buffers.draws.size(), 5u);
    EXPECT_EQ(buffers.draws[0][3], start(expected[0]));
    EXPECT_EQ(buffers.draws[1][3], start(expected[1]));
    EXPECT_EQ(buffers.draws[4][3], start(expected[2]));
    EXPECT_EQ(buffers.draws[4][4], 2) << "the glass's two faces";

    // Registers: the world matrix first; the first four factors hold the
    // glass's texture parameters in its draw.
    const std::vector<shadertest::Write>& vertexWrites = store.vertex[0]->log.writes;
    ASSERT_FALSE(vertexWrites.empty());
    EXPECT_EQ(vertexWrites[0].reg, 0);
    EXPECT_EQ(vertexWrites[0].values[12], 9.0f);
    const std::vector<shadertest::Write>& pixelWrites = store.pixel[0]->log.writes;
    ASSERT_FALSE(pixelWrites.empty());
    // The glass is the last mesh drawn with the lit key, so the last write is its own. Skipping 28
    // floats passes seven registers of four, which leaves the eighth: 0.5 and 1.0 from the texture
    // of material "a", then 1.0 twice for the absent second material.
    EXPECT_EQ(pixelWrites.back().reg, 0);
    EXPECT_EQ(std::vector<float>(pixelWrites.back().values.begin() + 28, pixelWrites.back().values.end()),
              (std::vector<float>{0.5f, 1.0f, 1.0f, 1.0f}));
    // Each colour texture went to stage 0 when its mesh drew.
    for (CDrawInstance* d : expected) {
        // The sort key is turned back into the texture pointer it was made from, which is valid
        // here because the engine hook created these as FakeTexture objects.
        auto* texture = reinterpret_cast<shadertest::FakeTexture*>(d->GetSortKey(true));
        EXPECT_FALSE(texture->stages.empty());
        EXPECT_EQ(texture->stages.front(), 0);
    }
    EXPECT_TRUE(boxes.texts.empty()) << Shown();
}

} // namespace
} // namespace sealengine
