/*
 * Drives a scene view through Init, Build and Draw on fake devices and judges it by recorded
 * engine events, render parameters, reference counts and captured message boxes. The fixture
 * connects engine, model, resources and view; a test changes settings on the model, calls Init,
 * then calls Frame, which builds and draws. Several tests change settings between frames to see
 * targets, shadow maps or passes follow. All of them share the one engine log, which holds only
 * the latest drawn frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaces/surface.h"
#include "engine3d/foundation/device_thread.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/seal_view.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_model.h"
#include "platform/text/sjis.h"
#include "render/surface_factory.h"
#include "tests/engine3d/model/floor_fixture.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/engine3d/render3d/shadow_rig.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/fake_view_device.h"
#include "tests/support/message_capture.h"
#include "tools/polc/pol_writer.h"

namespace sealengine {
namespace {

using testsupport::FakeGraphEngine;

// An opaque drawable that logs every pass it is asked to draw; in a pass
// where it asks for states it draws through the renderer with them.
class FakeDrawable final : public CDrawInstance {
public:
    explicit FakeDrawable(FakeGraphEngine& engine) : engine_(engine) {}
    // The pass is logged before anything else, so a failing pass still shows up in the log. "drawn
    // N" comes after SetupDraw, so the last blend event before it is the one in force for that
    // draw. With no states asked for, the renderer is left alone.
    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override
    {
        engine_.Record("pass " + std::to_string(pass));
        if (pass >= 0 && pass < kPassCount && !asks[pass].IsEmpty()) {
            CDrawParam draw;
            draw.state = asks[pass];
            renderer->SetupDraw(*engine, draw);
            engine_.Record("drawn " + std::to_string(pass));
        }
        return pass != failPass;
    }
    bool IsTransparent() override { return false; }
    float GetDepth() override { return 0; }
    std::uintptr_t GetSortKey(bool) override { return 0; }
    // The default -1 matches none of the passes a frame runs, so every pass succeeds until a test
    // names one.
    int failPass = -1;
    CRenderState asks[kPassCount];

private:
    FakeGraphEngine& engine_;
};

// Replaces the view's own gathering of drawables with a single one chosen by the test. Left null,
// it gives a frame in which no pass is logged, which serves as the empty scene.
class TestView final : public CSealView {
public:
    explicit TestView(CShaderManager* shaders) : CSealView(nullptr, nullptr, shaders) {}
    FakeDrawable* drawable = nullptr;

protected:
    void CollectDrawables(CDrawInstanceList& list) override { list.Add(drawable); }
};

class SealViewTest : public testing::Test {
protected:
    SealViewTest()
    {
        // The test's own thread plays both the main thread and the device thread.
        SetSealEngineMainThread(std::this_thread::get_id());
        SetDeviceThread(std::this_thread::get_id());
        engine.makeTexture = [this] { return &table; };
        device.Equip(engine);
        // Every target reads back as blue 10, green 20 and red equal to the column, a pattern the
        // histogram test counts.
        device.onTarget = [](testsupport::FakeRenderTarget& target) {
            target.paint = [](int x, int, unsigned char* pixel) {
                pixel[0] = 10, pixel[1] = 20, pixel[2] = static_cast<unsigned char>(x);
            };
        };
        view.SetResourceManager(&resources);
        model.Init();
        model.SetDrawMode(3);
        // 4 by 3 gives 12 pixels, the total the histogram test relies on.
        model.viewport = {0, 0, 4, 3};
    }

    // Builds and draws one frame, recording from the draw on.
    bool Frame()
    {
        // A failed build returns before the log is cleared, so the events of the previous frame
        // remain.
        if (!view.Build(16))
            return false;
        // Recording begins after Build and stops after Draw, which keeps the setup calls of a
        // build out of the event lists that tests compare.
        engine.recordEvents = true;
        engine.events.clear();
        const bool drawn = view.Draw();
        engine.recordEvents = false;
        return drawn;
    }
    std::vector<std::string> Passes() const
    {
        std::vector<std::string> passes;
        // rfind with position 0 tests for a prefix, so "drawn N" and state events are left out.
        for (const std::string& e : engine.events)
            if (e.rfind("pass ", 0) == 0)
                passes.push_back(e);
        return passes;
    }

    // The order of these members matters. The rig and the drawable hold the engine, targets and
    // viewports are aliases into device, and the view takes the rig's shader manager, so each must
    // follow what it refers to. Destruction runs backwards, so the view goes before the manager,
    // the model and the engine.
    FakeGraphEngine engine;
    shadertest::FakeTexture table;
    testsupport::FakeViewDevice device;
    std::vector<std::unique_ptr<testsupport::FakeRenderTarget>>& targets = device.targets;
    std::vector<std::unique_ptr<testsupport::FakeViewport>>& viewports = device.viewports;
    RefPtr<ISurfaceFactory> factory = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    CResourceManager resources{nullptr, nullptr, factory.Get()};
    CSealModel model{nullptr};
    shadowtest::ShadowRig rig{engine};
    TestView view{rig.manager.get()};
    FakeDrawable drawable{engine};
};

// The requested level is cut down to what the device offers. A request for 3 with only shader
// model 2 gives 2, and a request for 2 without shader model 2 gives 1 even though shader model 3
// is reported.
TEST_F(SealViewTest, EffectiveShaderLevelAndWhatItAllows)
{
    struct Case {
        int requested;
        bool sm2, sm3;
        int level;
    };
    for (const Case& c : {Case{3, true, false, 2}, Case{3, false, false, 1}, Case{3, true, true, 3},
                          Case{2, false, true, 1}, Case{2, true, true, 2}, Case{1, true, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.requested << " " << c.sm2 << c.sm3);
        engine.shaderModel2 = c.sm2;
        engine.shaderModel3 = c.sm3;
        model.SetDrawMode(c.requested);
        // Every optional feature is switched on, so what is missing afterwards is missing because
        // of the level or the device.
        SceneSettings& s = model.settings;
        s.shadowMode = 1;
        s.ssaoStrength = 1;
        s.softFogEdgeValue = 1;
        s.renderOptions[2] = 1;
        s.depthOfField = true;
        ASSERT_TRUE(view.Init(&engine, &model));
        ASSERT_TRUE(view.Build(1));
        EXPECT_EQ(view.GetEffectiveShaderLevel(), c.level);
        const bool above1 = c.level > 1;
        EXPECT_EQ(view.AreShadowsActive(), above1);
        EXPECT_EQ(!view.ShadowMaps().IsEmpty(), above1);
        EXPECT_EQ(view.HasZMap(), above1);
        // SSAO depends on the device's shader model 3 and not on level 3: a request for 2 on a
        // device with both models runs at level 2 and still has SSAO.
        EXPECT_EQ(view.HasSSAO(), above1 && c.sm3);
        EXPECT_EQ(view.SceneTarget().IsCreated(), above1);
        EXPECT_EQ(view.HasDOFFrame(), above1);
        EXPECT_TRUE(Frame());
    }
}

TEST_F(SealViewTest, ShadowMapsFollowTheDeviceAndTheSizeLevel)
{
    testsupport::MessageCapture boxes;
    model.settings.shadowMode = 1;
    engine.refusedFormat = 3; // no G16R16F targets
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(Frame());
    // A refused target format turns shadows off but does not fail the frame, and the check at the
    // end of the test shows that no message appears either.
    EXPECT_FALSE(view.AreShadowsActive());
    EXPECT_EQ(view.GetActiveShadowMode(), -1);

    engine.refusedFormat = 0;
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view.ShadowMaps().GetRecreateCount(), 1) << "the same level keeps the maps";
    model.settings.shadowMapLevel = 3;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view.ShadowMaps().GetRecreateCount(), 2);
    // The sizes checked here fit 4096 halved once per level: 4096 / 2^3 = 512 at level 3 and 4096
    // / 2^12 = 1 at level 12.
    EXPECT_EQ(targets.back()->width, 512);
    model.settings.shadowMapLevel = 40; // as a script or a saved scene may set it
    // Two frames, because the setting stays at 40 while the maps are made for 12. Comparing the
    // unclamped value with the level in use would recreate the maps on each frame.
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view.ShadowMaps().Get(0)->GetWidth(), 1) << "the level is clamped to 12";
    EXPECT_EQ(view.ShadowMaps().GetRecreateCount(), 3) << "and the map kept while it stays";
    model.settings.shadowMode = 0;
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(view.ShadowMaps().IsEmpty());
    EXPECT_EQ(view.GetActiveShadowMode(), -1);
    EXPECT_TRUE(boxes.texts.empty());
}

// One cube casting its shadow: the shadow pass hands the map to the casters
// through the render parameters, so the cube's meshes draw into it. The
// test view lists no drawables of its own, so every draw of the cube's
// buffers is a caster draw.
TEST_F(SealViewTest, AnObjectCastsIntoTheShadowMap)
{
    // With its textures cleared, the cube needs no picture files, and the model file is the only
    // one supplied.
    polfile::Model cube = polfile::Cube(5);
    cube.materials[0].textures.clear();
    for (auto& child : cube.materials[0].children)
        child.textures.clear();
    testtextures::Pictures files{{}, {{"Model\\Cube\\Cube.pol", polfile::Write(cube)}}};
    model.instances.SetResourceManager(files.resources.get());
    view.SetResourceManager(files.resources.get());
    // The scene lets go of the cube before the files that hold it go.
    struct Release {
        CSealView& view;
        CSealModel& model;
        // The cleanup sits in a destructor because a failed ASSERT leaves the test early. Being
        // declared after files, it runs before files is destroyed.
        ~Release() { view.ReleaseDeviceObjects(), model.Clear(); }
    } release{view, model};
    const int i = model.NewInstance();
    ASSERT_GE(i, 0);
    CInstance& object = *model.instances.Get(i);
    object.kind = 1;
    ASSERT_TRUE(object.Load("Model\\Cube"));
    // Only the second flag changes between the two halves of this test: true makes the cube cast,
    // false stops it.
    object.drawFlags = {false, true, false};
    model.settings.shadowMode = 1;
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(view.Build(1));

    // Adds up the indexed triangles of all buffers except those with the vertex count of the
    // shadow map's disc. The sum covers all frames so far. A cube gives 6 faces times 2 triangles
    // = 12, and an unchanged 12 after the second frame means that nothing was added.
    const auto casterTriangles = [this] {
        int triangles = 0;
        for (const auto& buffer : rig.vertexBuffers)
            if (buffer->vertexCount != CShadowMap::kDiscSegments + 1)
                for (const auto& [vertices, count] : buffer->indexedDraws)
                    triangles += count;
        return triangles;
    };
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(view.AreShadowsActive());
    EXPECT_EQ(casterTriangles(), 12) << "the cube's faces, once";
    EXPECT_EQ(view.Renderer().params.shadowCaster, nullptr) << "only while the pass runs";

    object.drawFlags = {false, false, false};
    ASSERT_TRUE(Frame());
    EXPECT_EQ(casterTriangles(), 12) << "a cube that casts nothing";
}

// Debug setting 1 shows the floor map of the scene objects as lines.
TEST_F(SealViewTest, TheFloorMapShowsAsDebugLines)
{
    floorfixture::PolyPtr floors = floorfixture::FloorData(2);
    ASSERT_TRUE(floors);
    static const char token = 0; // the map only keys floors by their object
    // The address serves as a key and must never be dereferenced, since no CInstance lives there.
    const auto* owner = reinterpret_cast<const CInstance*>(&token);
    ASSERT_TRUE(model.detection.SetInstancePolygons(owner, floors.get(), {0, 0, 0}));
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(view.Build(16));
    EXPECT_EQ(view.DebugLines().GetLineCount(), 0) << "debug setting 1 off";

    model.settings.debugSettings[1] = 1;
    ASSERT_TRUE(view.Build(16));
    // Twelve lines for two floors makes six per square, as many as two triangles have edges.
    EXPECT_EQ(view.DebugLines().GetLineCount(), 12) << "the two floors' squares";
    EXPECT_TRUE(view.DebugLines().GetDepthTest() && view.DebugLines().GetDepthWrites());
    view.ReleaseDeviceObjects();
    EXPECT_EQ(view.DebugLines().GetVertexBuffer(), nullptr);
    // The model belongs to the fixture and outlives floors, so the owner's polygons are taken out
    // before the test ends.
    EXPECT_TRUE(model.detection.SetInstancePolygons(owner, nullptr, {}));
}

// Cascaded settings may come with too few entries. An empty list has to read as 0 instead of being
// indexed, and a short list repeats its last entry.
TEST_F(SealViewTest, AnEmptySplitDepthListReadsZero)
{
    model.settings.shadowMode = 2;
    model.settings.splitDepths.clear();
    model.settings.splitValues1.clear();
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view.Renderer().params.shadowFlag, 1);
    EXPECT_EQ(view.Renderer().params.shadowParams[0].splitStart, 0.0f);
    EXPECT_EQ(view.ShadowMaps().Get(0)->FarDepth(), 0.0f);

    // With a single entry, the start and the far depth of the first split both come out as 0.1.
    model.settings.splitDepths = {0.1f};
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view.Renderer().params.shadowParams[0].splitStart, 0.1f);
    EXPECT_EQ(view.ShadowMaps().Get(0)->FarDepth(), 0.1f) << "past the end takes the last entry";
}

// The passes run in the order 3, 0, 1, 2, 4, 5 and not by number. Pass 3 fills its own target
// before the viewport is set. Pass 1 changes the culling and puts it back, pass 2 runs with colour
// writes off, and passes 4 and 5 each return to blend 0. A pass that failed to undo its change
// would alter the states seen by the next one.
TEST_F(SealViewTest, OnePassOrderOfAFrame)
{
    view.drawable = &drawable;
    model.settings.renderOptions[0] = 1; // edges
    model.settings.softFogEdgeValue = 1; // keeps the Z map
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(Frame());
    // Every pass sends its record (of which the fake engine logs blending,
    // culling and colour writes), its end what differs from the scene's.
    // clang-format off
    const std::vector<std::string> want = {
        "blend 0",
        "begin 2", "clear", "blend 0", "colour on", "pass 3", "end 2",
        "viewport",
        "blend 0", "colour on", "pass 0",
        "blend 0", "cull 1", "colour on", "pass 1", "cull 2",
        "blend 0", "colour off", "pass 2", "colour on",
        "blend 1", "colour on", "pass 4", "blend 0",
        "blend 3", "colour on", "pass 5", "blend 0",
        "restore viewport", "reset"};
    // clang-format on
    EXPECT_EQ(engine.events, want);
    EXPECT_EQ(view.BackCG().GetDrawCount(), 1);
    EXPECT_EQ(view.Renderer().params.edgePass, 0);

    // An empty scene still draws the back CG inside its viewport.
    view.drawable = nullptr;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view.BackCG().GetDrawCount(), 2);
    std::vector<std::string> empty = want;
    // Passes send their states even with nothing to draw, so the empty frame must equal the full
    // list minus its "pass" entries.
    std::erase_if(empty, [](const std::string& e) { return e.rfind("pass ", 0) == 0; });
    EXPECT_EQ(engine.events, empty);

    // SSAO-only display skips the depth and transparent passes.
    view.drawable = &drawable;
    // Compared with the full order, passes 2, 4 and 5 drop out.
    model.settings.debugSettings[5] = 4;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Passes(), (std::vector<std::string>{"pass 3", "pass 0", "pass 1"}));

    // A failing pass fails the draw with its message.
    testsupport::MessageCapture boxes;
    drawable.failPass = 0;
    EXPECT_FALSE(Frame());
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Only the beginning of the message is compared, which leaves room for details after it.
    EXPECT_EQ(boxes.texts[0].rfind("非アルファインスタンス描画に失敗しました", 0), 0u);
}

// What a drawable of the transparent pass asks stays in its draw: the
// additive pass draws adding, whatever blending came before it.
TEST_F(SealViewTest, ATransparentDrawablesBlendNeverReachesTheAdditivePass)
{
    view.drawable = &drawable;
    // The drawable overrides the transparent pass's own blend 1 with blend 0. In the additive pass
    // it asks only about lighting, so the blending there has to come from the pass itself.
    drawable.asks[kPassTransparent].Blend(0).AlphaTest(true, 1).DepthWrite(true); // a picture without alpha
    drawable.asks[kPassAdditive].Lighting(false);
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(Frame());
    // Walks the log up to the named draw and returns the last blend event before it. "none" means
    // that no blend was set by then, and "not drawn" that the draw never happened, so a missing
    // draw cannot pass as a match.
    const auto blendAt = [&](const std::string& draw) {
        std::string blend = "none";
        for (const std::string& e : engine.events) {
            if (e == draw)
                return blend;
            if (e.rfind("blend ", 0) == 0)
                blend = e;
        }
        return std::string("not drawn");
    };
    EXPECT_EQ(blendAt("drawn 4"), "blend 0");
    EXPECT_EQ(blendAt("drawn 5"), "blend 3");
}

// The same zero width fails at two different points: in Draw when only the viewport needs it, and
// already in Build once renderOptions[2] asks for a target of that size.
TEST_F(SealViewTest, BadViewports)
{
    ASSERT_TRUE(view.Init(&engine, &model));
    testsupport::MessageCapture boxes;
    model.viewport = {-1, 0, 4, 3};
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(boxes.texts.empty()) << "a negative corner fails without a message";

    model.viewport = {0, 0, 0, 3};
    EXPECT_FALSE(Frame());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("ビューポートの切り替えに失敗しました", 0), 0u);

    // Sizes the device refuses fail the build once a target of that size is wanted.
    model.settings.renderOptions[2] = 1;
    for (const Viewport& vp : {Viewport{0, 0, 0, 3}, Viewport{0, 0, 40000, 3}, Viewport{0, 0, 4, -3}}) {
        // Emptied for each size, so that the count of 1 below proves one message per failed build.
        boxes.texts.clear();
        model.viewport = vp;
        EXPECT_FALSE(view.Build(1));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0].rfind("レンダーターゲットの作成に失敗しました", 0), 0u);
    }
}

TEST_F(SealViewTest, ReleaseThenInitRebuilds)
{
    model.settings.shadowMode = 1;
    model.settings.renderOptions[2] = 1;
    ASSERT_TRUE(view.Init(&engine, &model));
    // Taken after Init and before the frame. Ending at one less shows that the view gives back its
    // own reference and that drawing the frame left no extra ones behind.
    const int refs = engine.refs;
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(view.SceneTarget().IsCreated());
    view.ReleaseDeviceObjects();
    EXPECT_EQ(engine.refs, refs - 1);
    EXPECT_EQ(view.GraphEngine(), nullptr);
    EXPECT_EQ(view.Renderer().GetShader(), nullptr);
    EXPECT_EQ(view.GetEffectiveShaderLevel(), 1);
    EXPECT_TRUE(view.ShadowMaps().IsEmpty());
    EXPECT_FALSE(view.SceneTarget().IsCreated());
    EXPECT_FALSE(view.ZMapTarget().IsCreated());
    // The fake device keeps ownership of its targets, so their counts can still be read after the
    // view has let go.
    for (const auto& target : targets)
        EXPECT_EQ(target->refs, 0) << "every target given back";
    for (const auto& viewport : viewports)
        EXPECT_EQ(viewport->refs, 0);
    EXPECT_TRUE(view.Build(1)) << "no engine: nothing to do";

    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_TRUE(Frame());
    // Release dropped the level to 1, so reading 3 again shows that Init worked it out anew.
    EXPECT_EQ(view.GetEffectiveShaderLevel(), 3);
    EXPECT_TRUE(view.AreShadowsActive());
    EXPECT_TRUE(view.SceneTarget().IsCreated());
    EXPECT_TRUE(view.ZMapTarget().IsCreated());
}

TEST_F(SealViewTest, InitFailsWithTheRendererMessage)
{
    testsupport::MessageCapture boxes;
    engine.makeTexture = nullptr; // no specular table
    EXPECT_FALSE(view.Init(&engine, &model));
    // One box exactly: the failure is reported once on its way out through Init.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("レンダラの初期化に失敗しました", 0), 0u);
}

// One table counts all three channels. Each of the 12 pixels adds one to entry 10 for blue and one
// to entry 20 for green. Red equals the column, so entries 0 to 3 get one count from each of the 3
// rows. The values do not overlap, so each channel can be checked alone.
TEST_F(SealViewTest, HistogramCountsBlueGreenAndRed)
{
    ASSERT_TRUE(view.Init(&engine, &model));
    std::int32_t counts[256] = {};
    ASSERT_TRUE(view.GetHistogram(counts));
    EXPECT_EQ(counts[10], 12);
    EXPECT_EQ(counts[20], 12);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(counts[x], 3) << x;
    for (const auto& target : targets)
        EXPECT_EQ(target->refs, 0) << "the temporary target is released";
}

} // namespace
} // namespace sealengine

namespace sealengine {
namespace {

// A particle effect's camera emitter takes the scene view's camera for the
// frame; the scene's own camera stays as the script set it.
TEST_F(SealViewTest, ACameraEmitterMovesTheViewsCamera)
{
    // Both entries of the position list hold 1, 2, 3, so the expected camera does not depend on
    // how a frame between them is interpolated. The text is converted to CP932 before it becomes
    // the file's bytes.
    const std::string effect = platform::text::UTF8ToCP932(
        "オブジェクト cam = { 種類 = カメラ 位置リスト = {0, 1, 2, 3}, {30, 1, 2, 3} }");
    testtextures::Pictures files{{}, {{"Fx\\Cam\\Cam.3de", {effect.begin(), effect.end()}}}};
    model.instances.SetResourceManager(files.resources.get());
    view.SetResourceManager(files.resources.get());
    struct Release {
        CSealView& view;
        CSealModel& model;
        ~Release() { view.ReleaseDeviceObjects(), model.Clear(); }
    } release{view, model};
    model.camera.position = {5, 0, 0};
    ASSERT_TRUE(view.Init(&engine, &model));
    // A first frame without the effect proves that the view starts from the scene's camera at x =
    // 5.
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view.Renderer().params.camera[0], 5.0f);

    const int i = model.NewInstance();
    ASSERT_GE(i, 0);
    CInstance& object = *model.instances.Get(i);
    object.kind = 8;
    ASSERT_TRUE(object.Load("Fx\\Cam"));
    object.motionState.frame = 10;
    ASSERT_TRUE(Frame());
    const CRenderParam& params = view.Renderer().params;
    EXPECT_EQ(params.camera[0], 1.0f);
    EXPECT_EQ(params.camera[1], 2.0f);
    EXPECT_EQ(params.camera[2], 3.0f);
    // The last row of the view matrix moves the world by the opposite of the camera position;
    // without rotation that is plainly -1, -2, -3.
    EXPECT_EQ(params.view(3, 0), -1.0f);
    EXPECT_EQ(params.view(3, 1), -2.0f);
    EXPECT_EQ(params.view(3, 2), -3.0f);
    EXPECT_EQ(model.camera.position.x, 5.0f);
}

// ApplyDebugFlags doubles as the loading query: it answers false while an object in the model has
// no view. Build creates the missing view, after which the answer is true, and releasing the
// device objects drops the instance views again.
TEST_F(SealViewTest, TheLoadingQueryWaitsForTheInstanceViews)
{
    ASSERT_TRUE(view.Init(&engine, &model));
    ASSERT_GE(model.NewInstance(), 0);
    EXPECT_FALSE(view.ApplyDebugFlags()) << "an object without its view yet";
    ASSERT_TRUE(view.Build(1));
    EXPECT_TRUE(view.ApplyDebugFlags());
    EXPECT_FALSE(view.IsBuilding());
    view.ReleaseDeviceObjects();
    EXPECT_EQ(view.InstanceViews().GetCount(), 0);
}

} // namespace
} // namespace sealengine
