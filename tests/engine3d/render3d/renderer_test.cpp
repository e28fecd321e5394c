#include <gtest/gtest.h>

#include <thread>

#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/render_target.h"
#include "engine3d/render3d/renderer.h"
#include "render/surface_factory.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/message_capture.h"

namespace sealengine {
namespace {

TEST(RendererTest, TextureFiltersFallBackToWhatTheDeviceGives)
{
    struct Case {
        int type;
        bool anisotropic;
        int max, want;
    };
    // A maximum of 0 is a device that could not tell: it counts as 1.
    for (const Case& c :
         {Case{4, true, 8, 3}, Case{4, true, 16, 4}, Case{4, true, 4, 2}, Case{3, true, 2, 1}, Case{2, true, 4, 2},
          Case{4, false, 16, 1}, Case{1, false, 0, 1}, Case{0, true, 0, 0}, Case{2, true, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.anisotropic << " " << c.max);
        testsupport::FakeGraphEngine engine;
        engine.anisotropic = c.anisotropic;
        engine.maxAnisotropy = c.max;
        CRenderer renderer;
        EXPECT_FALSE(renderer.Init(&engine, nullptr, nullptr)) << "no specular table without a surface factory";
        EXPECT_GE(renderer.GetMaxAnisotropy(), 1);
        renderer.SetTextureFilters(engine, c.type);
        const std::vector<std::array<int, 3>> want = {{0, c.want, 1}, {1, c.want, 1}, {2, c.want, 1}, {3, c.want, 1},
                                                      {4, c.want, 1}, {7, 1, 0},      {7, -1, 1}};
        EXPECT_EQ(engine.samplerCalls, want);
    }
}

TEST(RendererTest, InitMakesTheShaderObjectAndItsTable)
{
    testsupport::FakeGraphEngine engine;
    shadertest::FakeTexture table;
    engine.makeTexture = [&table] { return &table; };
    const RefPtr<ISurfaceFactory> factory = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    CResourceManager resources(nullptr, nullptr, factory.Get());
    CRenderer renderer;
    EXPECT_FALSE(renderer.SetupShader(CDrawParam())) << "no shader object before Init";
    ASSERT_TRUE(renderer.Init(&engine, nullptr, &resources));
    ASSERT_NE(renderer.GetShader(), nullptr);
    EXPECT_TRUE(renderer.GetShader()->GetSpecularTable().GetTexture() != nullptr);
    EXPECT_TRUE(renderer.EndShaders()) << "nothing current";
    renderer.ReleaseShader();
    EXPECT_EQ(renderer.GetShader(), nullptr);
}

TEST(RenderParamTest, DefaultsDebugModeAndLightParameters)
{
    CRenderParam p;
    ASSERT_EQ(p.shadowParams.size(), 3u) << "three splits although only the first is filled";
    EXPECT_EQ(p.shadowParams[2].lightTexture(3, 3), 1.0f);
    EXPECT_EQ(p.zMapWidth, 1);
    EXPECT_EQ(p.sceneFloat1, 0.02f);
    EXPECT_EQ(p.sceneFactor, 0.5f);

    struct Case {
        std::vector<int> debug;
        int want;
    };
    p.debugDisplayMode = 2;
    // 7 keeps the previous mode; a short list gives 0.
    for (const Case& c : {Case{{0, 0, 0, 0, 0, 3}, 3}, Case{{0, 0, 0, 0, 0, 7}, 3}, Case{{0, 0, 0, 0, 0, 4}, 0},
                          Case{{0, 0, 0, 0, 0, 1}, 1}, Case{{0, 0, 0, 0, 0}, 0}, Case{{0, 0, 0, 0, 0, -2}, 0}}) {
        p.SetDebugDisplayMode(c.debug);
        EXPECT_EQ(p.debugDisplayMode, c.want) << c.debug.size() << " " << c.debug.back();
    }

    // The list outlives the scene that handed it over while the frame holds it.
    auto* lights = new CLightParamList;
    p.SetLightParams(lights);
    p.SetLightParams(lights);
    lights->ReleaseReference();
    EXPECT_EQ(p.GetLightParams()->Values().size(), CLightParamList::kValueCount);
    CRenderer renderer;
    renderer.params.SetLightParams(p.GetLightParams());
    p.SetLightParams(nullptr);
    EXPECT_EQ(renderer.FrameInputs().lightCount, static_cast<int>(CLightParamList::kValueCount));
}

TEST(RenderTargetTest, RefusedSizesAndTexturesReportAndStayReleased)
{
    SetSealEngineMainThread(std::this_thread::get_id()); // shown at once, not queued
    testsupport::FakeGraphEngine engine;
    testsupport::MessageCapture boxes;
    CRenderTarget target;
    for (const auto& [w, h] : {std::pair{0, 600}, std::pair{800, -1}, std::pair{100000, 8}, std::pair{64, 64}}) {
        EXPECT_FALSE(target.Create(0, w, h, 1, true, &engine)) << w << "x" << h;
        EXPECT_FALSE(target.IsCreated());
        EXPECT_EQ(target.GetWidth(), 0);
    }
    ASSERT_EQ(boxes.texts.size(), 4u) << "the last one: the engine gives no texture";
    EXPECT_EQ(
        boxes.texts[0].rfind("レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります", 0),
        0u);
    EXPECT_FALSE(target.Begin());
    EXPECT_TRUE(target.End()) << "nothing to end";
}

} // namespace
} // namespace sealengine
