#include "engine3d/render3d/poly_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/foundation/device_thread.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/draw_order.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/renderer_shader.h"
#include "engine3d/render3d/seal_view.h"
#include "engine3d/render3d/shader_manager.h"
#include "engine3d/scene/seal_model.h"
#include "platform/fs/native_path.h"
#include "render/surface_factory.h"
#include "tests/engine3d/model/model_rig.h"
#include "tests/support/recording_device.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace sealengine {
namespace {

using modelrig::PolyPtr;
using testsupport::RecordingGraphEngine;

struct ObjectReleaser {
    void operator()(CPolyObject* object) const { object->Release(); }
};
using ObjectPtr = std::unique_ptr<CPolyObject, ObjectReleaser>;

// A strip of `faces` triangles whose corners share one texture coordinate
// and one normal, so that each vertex record is one written vertex.
polfile::Object Strip(const std::string& name, std::int32_t material, int faces)
{
    polfile::Object o = modelrig::Strip(name, material, faces);
    for (polfile::Face& face : o.faces)
        face.uv1[0] = face.uv1[1] = face.uv1[2] = 0;
    return o;
}

polfile::Model Textured()
{
    polfile::Model model;
    model.materials.push_back({"a", false, {{"tex.png", 1}}, {}});
    return model;
}

// The textured model with one strip of the material.
polfile::Model TexturedStrip(const std::string& name, int faces)
{
    polfile::Model model = Textured();
    model.slots.emplace_back().object = Strip(name, 0, faces);
    return model;
}

std::string Hex(std::uint32_t key)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", key);
    return text;
}

// Every material key of the archive, each shader's program text naming its key.
std::vector<unsigned char> KeyNamingArchive()
{
    std::vector<slkpack::Entry> entries = {{slkpack::kMaterialVertexSource, {'v'}},
                                           {slkpack::kMaterialPixelSource, {'p'}}};
    for (const std::uint32_t key : slkpack::MaterialShaderKeys()) {
        entries.push_back({static_cast<std::int32_t>(key),
                           slkpack::VariantRecord(0, slkpack::kMaterialVertexSource, "key " + Hex(key) + "\n"), false,
                           true});
        entries.push_back({static_cast<std::int32_t>(key | 4),
                           slkpack::VariantRecord(1, slkpack::kMaterialPixelSource, "key " + Hex(key | 4) + "\n"),
                           false, true});
    }
    return slkpack::WriteArchive(entries);
}

class PolyObjectTest : public modelrig::ModelTest {
protected:
    PolyPtr BuildWith(const polfile::Model& model, const std::string& properties)
    {
        const std::vector<unsigned char> pol = polfile::Write(model);
        PolyPtr data(new CPolyData("Model\\Test", &textures, nullptr));
        if (!data->Build(properties.size(), pol.data(), pol.size(), properties.c_str(), "Model\\Test\\Test.pol",
                         nullptr, nullptr))
            return nullptr;
        return data;
    }

    // A created object whose device textures exist.
    ObjectPtr Make(CPolyData& data)
    {
        ObjectPtr object(new CPolyObject);
        EXPECT_TRUE(object->Create(&data, true, &surfaces)) << Shown();
        EXPECT_TRUE(surfaces.CreateTextures(&engine, false));
        return object;
    }

    // The model built and made into an object with its device objects.
    void MakeReady(const polfile::Model& model, PolyPtr& data, ObjectPtr& object)
    {
        data = Build(model);
        ASSERT_TRUE(data) << Shown();
        object = Make(*data);
        ASSERT_TRUE(object->CreateDeviceObjects(&engine));
    }

    RecordingGraphEngine engine;
    CSurfaceTextureManager surfaces;
};

TEST_F(PolyObjectTest, VertexElementsFollowTheModel)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> kinds;
        void (*edit)(polfile::Model&);
    };
    const Case cases[] = {
        {"plain", {1, 2, 4, 6}, [](polfile::Model&) {}},
        {"normal map",
         {1, 2, 3, 4, 6},
         [](polfile::Model& m) {
             m.materials[0].textures.push_back({"normal.png", 8});
         }},
        {"second uv set",
         {1, 2, 4, 6, 7},
         [](polfile::Model& m) {
             m.slots[0].object.uv2 = {0, 0};
         }},
        {"second material",
         {1, 2, 4, 5, 6, 8},
         [](polfile::Model& m) {
             m.materials[0] = {"pair", true, {}, {{"one", false, {{"tex.png", 1}}, {}}, {"two", false, {}, {}}}};
             polfile::Object& o = m.slots[0].object;
             o.uv3 = {0, 0};
             o.corners = {0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        polfile::Model model = TexturedStrip("body", 2);
        c.edit(model);
        PolyPtr data = Build(model);
        ASSERT_TRUE(data) << Shown();
        ObjectPtr object = Make(*data);
        EXPECT_EQ(object->GetVertexElements(), c.kinds);
        ASSERT_TRUE(object->CreateDeviceObjects(&engine)) << Shown();
        const testsupport::RecordingVertexBuffer& buffer = *engine.vertexBuffers.back();
        EXPECT_EQ(buffer.kinds, c.kinds);
        EXPECT_EQ(buffer.vertexCount, 4);
        EXPECT_FALSE(buffer.dynamic);
        // The writer's layout is the device's: one stride for both.
        WriteVertexFormat format{c.kinds.size() > 4 && c.kinds.back() == 7, c.kinds[2] == 3, c.kinds.back() == 8,
                                 false};
        EXPECT_EQ(GetWriteVertexSize(format), buffer.stride);
    }
}

TEST_F(PolyObjectTest, IndicesWidenPast65535Vertices)
{
    // One strip over 65,536 vertices; without its last face it names 65,535.
    polfile::Model model = TexturedStrip("floor", 65534);
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    ASSERT_EQ(data->meshes.size(), 1u);
    for (const int vertices : {65536, 65535}) {
        SCOPED_TRACE(vertices);
        if (vertices == 65535)
            data->meshes[0]->faces.pop_back();
        ObjectPtr object = Make(*data);
        ASSERT_EQ(object->meshes.vertices.GetVertexCount(), vertices);
        ASSERT_TRUE(object->CreateDeviceObjects(&engine));
        const testsupport::RecordingIndexBuffer& indices = *engine.indexBuffers.back();
        EXPECT_EQ(indices.is32, vertices > 65535);
        ASSERT_EQ(indices.indexCount, 3 * (vertices - 2));
        // The last face reaches the last vertex, which only 32 bits can name past 65535.
        std::uint32_t largest = 0;
        for (int i = 1; i <= 3; ++i)
            largest = std::max(largest, indices.At(static_cast<std::size_t>(indices.indexCount - i)));
        EXPECT_EQ(largest, static_cast<std::uint32_t>(vertices - 1));
    }
}

// One model drawn as the scene view draws a frame: the object's meshes go
// into the draw list, the list is sorted, and passes 0-5 run in order with
// the frame's fog on and the edge switch on around pass 1. The device sees
// the shaders each draw's state selects, the register ranges filled, the
// textures bound and the indexed draws of the two meshes' ranges.
TEST_F(PolyObjectTest, OneModelFrameAsTheDeviceSeesIt)
{
    polfile::Model model = TexturedStrip("body", 10);
    model.slots.emplace_back().object = Strip("sky", 0, 4);
    PolyPtr data = BuildWith(model, "Mesh = \"sky\"\nSkyDome = true\n");
    ASSERT_TRUE(data) << Shown();
    ObjectPtr object = Make(*data);
    ASSERT_TRUE(object->CreateDeviceObjects(&engine));
    ASSERT_TRUE(object->IsReady());

    testsupport::TempFolder tmp;
    tmp.Write("base/Data/Shader.slk", KeyNamingArchive());
    CShaderManager shaders(&engine, false, platform::fs::FromNativePath(tmp.Join("base")));
    ASSERT_TRUE(shaders.LoadArchive());
    CRenderer renderer;
    renderer.SetShader(std::make_unique<CShader>(&engine, &shaders));
    renderer.config.shaderLevel = 2;
    renderer.params.fogValue = 1;

    object->edge = true;
    ASSERT_TRUE(object->UpdateTransform(renderer.params.view, 16.0f));
    object->SetMeshDrawParams(false);
    CDrawInstanceList draws;
    object->AddToDrawList(draws);
    ASSERT_EQ(draws.GetCount(), 2);
    SortDrawInstances(draws);

    engine.log.Clear();
    for (int pass = kPassOpaque; pass < kPassCount; ++pass) {
        engine.log.Add("pass " + std::to_string(pass));
        renderer.params.edgePass = pass == kPassEdge;
        ASSERT_TRUE(draws.Draw(pass, &renderer, &engine)) << pass << "\n" << Shown();
    }
    // The device textures are made in the order of their surfaces'
    // addresses, so the number of the one the frame binds is not fixed: the
    // first bound is named 1 here, and every bind must be of that one.
    std::string bound;
    for (const std::string& event : engine.log.events)
        if (bound.empty() && event.starts_with("texture "))
            bound = event.substr(0, event.find(" stage") + 6);
    std::vector<std::string> seen;
    for (std::string event : engine.log.events)
        for (const char* prefix : {"pass", "vs", "ps", "texture", "draw"})
            if (event.starts_with(prefix)) {
                if (!bound.empty() && event.starts_with(bound))
                    event.replace(0, bound.size(), "texture 1 stage");
                seen.push_back(event);
            }

    // Keys: kind 3 (vertex) or 7 (pixel); bit 4 texture, 7 lighting, 9 depth
    // output, 13 fog, 15 sky dome, 23 edge. The sky dome drops lighting and
    // texturing, and with them the fog; the edge drops both too.
    // clang-format off
    const std::vector<std::string> expected = {
        "pass 0",
        "vs 00002093", "ps 00002097", "vs c0-c11", "vs c16-c24", "vs c25", "ps c0-c7", "texture 1 stage 0",
        "draw 0 0 12 0 10",
        "vs 00008003", "ps 00008007", "vs c0-c11", "vs c16-c18", "ps c0-c7", "texture 1 stage 0",
        "draw 0 12 6 30 4",
        "pass 1",
        "vs 00800003", "ps 00800007", "vs c0-c11", "vs c16-c17", "vs c30", "ps c0-c7", "ps c12",
        "texture 1 stage 0", "draw 0 0 12 0 10",
        "vs 00808003", "ps 00808007", "vs c0-c11", "vs c16-c18", "vs c30", "ps c0-c7", "ps c12",
        "texture 1 stage 0", "draw 0 12 6 30 4",
        "pass 2",
        "pass 3",
        "vs 00000213", "ps 00000217", "vs c0-c11", "vs c16-c17", "vs c25", "ps c0-c7", "texture 1 stage 0",
        "draw 0 0 12 0 10",
        "vs 00008203", "ps 00008207", "vs c0-c11", "vs c16-c18", "ps c0-c7", "texture 1 stage 0",
        "draw 0 12 6 30 4",
        "pass 4",
        "pass 5",
    };
    // clang-format on
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(boxes.texts.empty()) << Shown();
}

TEST_F(PolyObjectTest, TransparentPassesDrawDepthFirstWithColourWritesOff)
{
    PolyPtr data;
    ObjectPtr object;
    ASSERT_NO_FATAL_FAILURE(MakeReady(TexturedStrip("glass", 2), data, object));

    struct Renderer final : CRenderer {
        bool SetupShader(const CDrawParam&) override { return true; }
    } renderer;
    object->alphaValue = 0.5f;
    for (const bool depthPass : {true, false}) {
        SCOPED_TRACE(depthPass);
        object->SetMeshDrawParams(depthPass);
        EXPECT_TRUE(object->IsTransparent());
        engine.log.Clear();
        ASSERT_TRUE(renderer.BeginPass(engine, kPassTransparent));
        ASSERT_TRUE(object->Draw(kPassTransparent, &renderer, &engine));
        ASSERT_TRUE(renderer.EndPass(engine, kPassTransparent));
        std::vector<std::string> seen;
        for (const std::string& event : engine.log.events)
            if (event.starts_with("colour write") || event.starts_with("draw"))
                seen.push_back(event);
        // The depth-only pass inside the transparent one, then back to it.
        // Without the depth-pass flag (the instance view's objects) no mesh
        // draws its depth: only the colour draw.
        std::vector<std::string> expected = {"colour write 1", "colour write 0", "draw 0 0 4 0 2", "colour write 1",
                                             "draw 0 0 4 0 2"};
        if (!depthPass)
            expected.erase(expected.begin() + 2);
        EXPECT_EQ(seen, expected);
    }

    // Nothing of the object is drawn in the opaque pass, nor outside 0-5.
    engine.log.Clear();
    EXPECT_TRUE(object->Draw(kPassOpaque, &renderer, &engine));
    EXPECT_TRUE(object->Draw(6, &renderer, &engine));
    EXPECT_TRUE(object->Draw(-1, &renderer, &engine));
    EXPECT_TRUE(engine.log.events.empty());
}

TEST_F(PolyObjectTest, LostBufferContentsAreRefilledBeforeAnythingIsDrawn)
{
    PolyPtr data;
    ObjectPtr object;
    ASSERT_NO_FATAL_FAILURE(MakeReady(TexturedStrip("body", 3), data, object));
    testsupport::RecordingVertexBuffer& vertices = *engine.vertexBuffers.back();
    testsupport::RecordingIndexBuffer& indices = *engine.indexBuffers.back();
    const std::vector<std::uint8_t> vertexBytes = vertices.memory, indexBytes = indices.memory;
    struct Renderer final : CRenderer {
        bool SetupShader(const CDrawParam&) override { return true; }
    } renderer;
    object->SetMeshDrawParams(false);

    // Lost indices alone already keep the object out of the list.
    indices.filled = false;
    CDrawInstanceList draws;
    object->AddToDrawList(draws);
    EXPECT_TRUE(draws.IsEmpty());

    // The device reset: contents gone, buffers still there.
    vertices.filled = indices.filled = false;
    std::fill(vertices.memory.begin(), vertices.memory.end(), 0);
    std::fill(indices.memory.begin(), indices.memory.end(), 0);
    object->AddToDrawList(draws);
    EXPECT_TRUE(draws.IsEmpty());
    engine.log.Clear();
    EXPECT_TRUE(object->Draw(kPassOpaque, &renderer, &engine));
    EXPECT_TRUE(engine.log.events.empty()) << "nothing drawn from lost contents";

    math::Matrix4 view{};
    view.m[0] = view.m[5] = view.m[10] = view.m[15] = 1.0f;
    ASSERT_TRUE(object->UpdateTransform(view, 0.0f));
    EXPECT_EQ(engine.log.events, (std::vector<std::string>{"vertices filled", "indices filled"}));
    EXPECT_EQ(vertices.memory, vertexBytes);
    EXPECT_EQ(indices.memory, indexBytes);
    object->AddToDrawList(draws);
    EXPECT_EQ(draws.GetCount(), 1);
    ASSERT_TRUE(object->Draw(kPassOpaque, &renderer, &engine));
    EXPECT_EQ(engine.log.Starting("draw"), (std::vector<std::string>{"draw 0 0 5 0 3"}));

    // A refill that cannot lock fails the update.
    vertices.filled = false;
    vertices.failLock = true;
    EXPECT_FALSE(object->UpdateTransform(view, 0.0f));
    vertices.failLock = false;
    indices.filled = false;
    indices.failLock = true;
    EXPECT_FALSE(object->UpdateTransform(view, 0.0f));
}

TEST_F(PolyObjectTest, ShadowCastersDrawOnlyWhenTheObjectCastsShadows)
{
    PolyPtr data;
    ObjectPtr object;
    ASSERT_NO_FATAL_FAILURE(MakeReady(TexturedStrip("body", 3), data, object));
    object->position[0] = 5.0f;
    math::Matrix4 view{};
    view.m[0] = view.m[5] = view.m[10] = view.m[15] = 1.0f;
    ASSERT_TRUE(object->UpdateTransform(view, 0.0f));
    object->SetMeshDrawParams(false);

    struct Caster final : IShadowCasterTarget {
        bool RenderCaster(const math::Matrix4& world, bool blended, const std::vector<math::Matrix4>* bones,
                          const std::vector<std::uint32_t>*) override
        {
            worlds.push_back(world.m[12]);
            EXPECT_FALSE(blended);
            EXPECT_EQ(bones, nullptr);
            return result;
        }
        bool DrawCaster(const math::Matrix4&) override
        {
            ADD_FAILURE() << "a poly object casts its meshes, not a disc";
            return false;
        }
        std::vector<float> worlds;
        bool result = true;
    } caster;

    engine.log.Clear();
    EXPECT_TRUE(object->DrawShadow(&caster));
    EXPECT_TRUE(engine.log.events.empty()) << "the shadow-casting flag is clear";
    EXPECT_TRUE(caster.worlds.empty());

    object->shadowCasting = true;
    ASSERT_TRUE(object->DrawShadow(&caster));
    EXPECT_EQ(engine.log.events, (std::vector<std::string>{"index stream", "vertex stream", "draw 0 0 5 0 3"}))
        << "in the shadow pass's states, setting none of its own";
    EXPECT_EQ(caster.worlds, std::vector<float>{5.0f});

    caster.result = false;
    EXPECT_FALSE(object->DrawShadow(&caster));
    caster.result = true;
    engine.indexBuffers.back()->bindable = false;
    EXPECT_FALSE(object->DrawShadow(&caster));
    EXPECT_FALSE(object->DrawShadow(nullptr));

    // A half-transparent object casts nothing.
    engine.indexBuffers.back()->bindable = true;
    object->alphaValue = 0.5f;
    object->SetMeshDrawParams(false);
    engine.log.Clear();
    EXPECT_TRUE(object->DrawShadow(&caster));
    EXPECT_TRUE(engine.log.events.empty());
}

TEST_F(PolyObjectTest, WorldMatrixAndDepth)
{
    PolyPtr data;
    ObjectPtr object;
    ASSERT_NO_FATAL_FAILURE(MakeReady(TexturedStrip("body", 1), data, object));

    // Scale, then a quarter turn about z (x to y), then the move.
    object->scale[0] = 2.0f;
    math::Matrix4 turn{};
    turn(0, 1) = 1.0f, turn(1, 0) = -1.0f, turn(2, 2) = 1.0f, turn(3, 3) = 1.0f;
    object->rotation = turn;
    object->position[0] = 10.0f, object->position[1] = 20.0f, object->position[2] = 30.0f;
    const math::Vector3 moved = math::TransformCoord(object->ComputeWorldMatrix(), {1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(moved.x, 10.0f);
    EXPECT_FLOAT_EQ(moved.y, 22.0f);
    EXPECT_FLOAT_EQ(moved.z, 30.0f);

    math::Matrix4 view{};
    view.m[0] = view.m[5] = view.m[10] = view.m[15] = 1.0f;
    ASSERT_TRUE(object->UpdateTransform(view, 0.0f));
    EXPECT_EQ(object->GetDepth(), 30.0f) << "an identity view gives the position's z";
    // A projective view divides by w, unless w is 1 or 0.
    view(2, 3) = 2.0f;
    view(3, 3) = 0.0f;
    ASSERT_TRUE(object->UpdateTransform(view, 0.0f));
    EXPECT_FLOAT_EQ(object->GetDepth(), 0.5f);
    view(2, 3) = 0.0f;
    ASSERT_TRUE(object->UpdateTransform(view, 0.0f));
    EXPECT_EQ(object->GetDepth(), 30.0f);
}

TEST_F(PolyObjectTest, FailuresLeaveTheObjectDrawingNothing)
{
    polfile::Model model = TexturedStrip("body", 2);
    model.slots.emplace_back().object = Strip("lost", 7, 2);
    PolyPtr lost = Build(model);
    ASSERT_TRUE(lost) << Shown();
    ObjectPtr object(new CPolyObject);
    EXPECT_FALSE(object->Create(lost.get(), true, &surfaces));
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "メッシュリストの作成に失敗しました");
    EXPECT_EQ(object->GetPolyData(), nullptr);
    EXPECT_FALSE(object->Create(lost.get(), true, nullptr));
    EXPECT_EQ(boxes.texts.back(), "マテリアルリストの作成に失敗しました");

    // The object holds one reference to its data until it is cleared.
    model.slots.pop_back();
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    object = Make(*data);
    EXPECT_EQ(data->AddRef(), 3);
    data->Release();

    // No buffer from the engine: not ready, nothing listed or drawn.
    engine.makeBuffers = false;
    EXPECT_FALSE(object->CreateDeviceObjects(&engine));
    EXPECT_FALSE(object->IsReady());
    CDrawInstanceList draws;
    object->AddToDrawList(draws);
    EXPECT_TRUE(draws.IsEmpty());
    engine.makeBuffers = true;
    ASSERT_TRUE(object->CreateDeviceObjects(&engine));
    EXPECT_TRUE(object->IsReady());
    engine.vertexBuffers.back()->bindable = false;
    object->SetMeshDrawParams(false);
    struct Renderer final : CRenderer {
        bool SetupShader(const CDrawParam&) override { return true; }
    } renderer;
    EXPECT_FALSE(object->Draw(kPassOpaque, &renderer, &engine)) << "buffers that cannot be bound";

    // Clearing gives back the data and both buffers.
    object->Clear();
    EXPECT_EQ(data->AddRef(), 2);
    data->Release();
    EXPECT_EQ(engine.vertexBuffers.back()->refs, 0);
    EXPECT_EQ(engine.indexBuffers.back()->refs, 0);
    EXPECT_FALSE(object->IsReady());

    // A model without vertices gets no vertex buffer and so cannot fill one.
    polfile::Model empty = Textured();
    PolyPtr nothing = Build(empty);
    ASSERT_TRUE(nothing) << Shown();
    ASSERT_TRUE(object->Create(nothing.get(), true, &surfaces));
    EXPECT_FALSE(object->CreateDeviceObjects(&engine));
    EXPECT_EQ(object->GetVertexBuffer(), nullptr);
    EXPECT_FALSE(object->Create(nullptr, true, &surfaces));
}

// While scenes load on the worker thread the scene view makes one missing
// surface texture per build, so that no frame stalls on many uploads; an
// object whose materials wait for theirs lists nothing until the last one
// is made. Without thread loading, or asked for all at once, one build
// makes them all.
TEST_F(PolyObjectTest, SceneViewMakesOneSurfaceTexturePerBuildWhileLoading)
{
    SetSealEngineMainThread(std::this_thread::get_id());
    SetDeviceThread(std::this_thread::get_id());
    polfile::Model model;
    const char* files[] = {"tex.png", "tex[1].png", "light.png"};
    for (int m = 0; m < 3; ++m) {
        model.materials.push_back({"m" + std::to_string(m), false, {{files[m], 1}}, {}});
        model.slots.emplace_back().object = Strip("part" + std::to_string(m), m, 1);
    }
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    RefPtr<ISurfaceFactory> factory = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    CResourceManager resources{nullptr, nullptr, factory.Get()};
    CSealModel scene{nullptr};
    scene.Init();
    scene.viewport = {0, 0, 4, 3};

    struct Case {
        bool threadLoading, allAtOnce;
        std::vector<int> madePerBuild, meshesListed;
    };
    for (const Case& c : {Case{true, false, {1, 1, 1, 1, 0}, {0, 0, 0, 3, 3}}, Case{false, false, {4, 0}, {3, 3}},
                          Case{true, true, {4, 0}, {3, 3}}}) {
        SCOPED_TRACE(testing::Message() << c.threadLoading << c.allAtOnce);
        CSealView view(nullptr, nullptr, nullptr);
        view.SetResourceManager(&resources);
        view.SetThreadLoading(c.threadLoading);
        ASSERT_TRUE(view.Init(&engine, &scene)) << Shown();
        view.SetAllAtOnce(c.allAtOnce); // the view's release clears it
        ObjectPtr object(new CPolyObject);
        ASSERT_TRUE(object->Create(data.get(), true, &view.SurfaceTextures())) << Shown();
        ASSERT_TRUE(object->CreateDeviceObjects(&engine));
        object->SetMeshDrawParams(false);
        // tex.png brings its frames tex[1].png and tex[2].png, which the second material shares.
        ASSERT_EQ(view.SurfaceTextures().GetEntryCount(), 4u);
        std::vector<int> made;
        std::vector<int> listed;
        for (std::size_t build = 0; build < c.madePerBuild.size(); ++build) {
            const std::size_t before = engine.textures.size();
            ASSERT_TRUE(view.Build(16)) << Shown();
            made.push_back(static_cast<int>(engine.textures.size() - before));
            CDrawInstanceList draws;
            object->AddToDrawList(draws);
            listed.push_back(draws.GetCount());
        }
        EXPECT_EQ(made, c.madePerBuild);
        EXPECT_EQ(listed, c.meshesListed) << "listed once every texture is made";
    }
}

} // namespace
} // namespace sealengine
