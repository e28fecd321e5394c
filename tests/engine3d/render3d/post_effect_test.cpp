// Depth of field and SSAO on a recording fake engine: the lens factor, the
// spiral and range constants, the stages and the overlay's colour and blend.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/model/camera.h"
#include "engine3d/render3d/dof_frame.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/ssao_frame.h"
#include "engine3d/scene/seal_model.h"
#include "tests/engine3d/render3d/shadow_rig.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

using shadowtest::RecordingTarget;

// Runs both frames against a fake engine that logs what it is asked to do, so a test can compare
// numbers and event strings without a device. Render targets the frames request are numbered from
// 0 in creation order, while the inputs are 100 and 101, so each number in an event names one
// surface. Expected events therefore depend on the order in which a frame creates its targets.
class PostEffectTest : public testing::Test {
protected:
    PostEffectTest()
    {
        // Must be installed before a frame's Create, which draws its targets from here. The
        // fixture keeps ownership and hands out raw pointers; holding each target by unique_ptr
        // keeps those pointers valid when the vector grows.
        engine.makeRenderTexture = [this] {
            targets.push_back(std::make_unique<RecordingTarget>(engine, static_cast<int>(targets.size())));
            return targets.back().get();
        };
        scene.width = zMap.width = 64;
        scene.height = zMap.height = 48;
    }
    // The last write of a register by a shader.
    static std::vector<float> Register(const shadertest::FakePixelShader& shader, int reg)
    {
        // Searches from the newest write back, because one write can cover many registers and a
        // later one replaces its values. With a write of 27 registers from 0, register 3 is floats
        // 12 to 15. A register never written gives an empty vector, so index the result only where
        // a write is certain.
        for (auto w = shader.log.writes.rbegin(); w != shader.log.writes.rend(); ++w)
            if (reg >= w->reg && reg < w->reg + w->count)
                return {w->values.begin() + 4 * (reg - w->reg), w->values.begin() + 4 * (reg - w->reg) + 4};
        return {};
    }
    // Keeps begin, end, stage and unstage events of targets in order and drops the rest, such as
    // blend changes.
    std::vector<std::string> TargetEvents() const
    {
        std::vector<std::string> out;
        for (const std::string& e : engine.events)
            if (e.rfind("target ", 0) == 0)
                out.push_back(e);
        return out;
    }

    // Declared first because the rig and the targets are built with a reference to it, and members
    // are destroyed in reverse order.
    testsupport::FakeGraphEngine engine;
    shadowtest::ShadowRig rig{engine};
    std::vector<std::unique_ptr<RecordingTarget>> targets;
    RecordingTarget scene{engine, 100};
    RecordingTarget zMap{engine, 101};
    testsupport::SealErrorCapture errors;
};

TEST_F(PostEffectTest, CircleOfConfusionFactor)
{
    struct Case {
        float focus, fNumber, focal;
        int width;
        float factor;
    };
    // The expected value is focal squared / (focus * fNumber) * width * 27.777777. The last case
    // gives 0.01 / 10 * 100 * 27.777777, about 2.78. A zero focus or f-number must give 0, not a
    // division by zero.
    for (const Case& c : {Case{0.0f, 2.8f, 0.05f, 640, 0.0f}, Case{2.0f, 0.0f, 0.05f, 640, 0.0f},
                          Case{2.0f, 2.8f, 0.05f, 640, 0.05f * 0.05f / 5.6f * 640 * 27.777777f},
                          Case{10.0f, 1.0f, 0.1f, 100, 0.01f / 10.0f * 100 * 27.777777f}}) {
        SCOPED_TRACE(testing::Message() << c.focus << " " << c.fNumber);
        EXPECT_FLOAT_EQ(CDOFFrame::CocFactor(c.focus, c.fNumber, c.focal, c.width), c.factor);
    }
}

TEST_F(PostEffectTest, DepthOfFieldBlursThenBlendsWithItsConstants)
{
    // The packer writes the frames' shaders under the keys the frames ask for.
    EXPECT_EQ(slkpack::PostEffectKey(10, false), CShaderNumber().GetKey("ps_dof.fx", 20));
    EXPECT_EQ(slkpack::PostEffectKey(9, true), CShaderNumber().GetKey("ps_ssao.fx", 30));
    ASSERT_TRUE(rig.loaded);
    CDOFFrame dof;
    ASSERT_TRUE(dof.Create(&engine, 0, 0, 64, 48, rig.manager.get())) << errors.texts.size();
    EXPECT_TRUE(dof.IsCreated());
    EXPECT_EQ(dof.GetWidth(), 64);
    // The blur's two targets: colour, no depth.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->formatKind, 1);
    EXPECT_FALSE(targets[1]->withDepth);
    ASSERT_EQ(rig.store.pixel.size(), 2u); // the blur's, then its own
    const auto& shader = *rig.store.pixel[1];

    engine.recordEvents = true;
    engine.samplerCalls.clear();
    // Focus 0 comes first so that the second draw has to replace the constants: the factor in the
    // third component goes from 0 to about 0.79 for a width of 64.
    ASSERT_TRUE(dof.Draw(&engine, &scene, &zMap, 500.0f, 0.0f, 2.8f, 0.05f));
    EXPECT_EQ(Register(shader, 0), (std::vector<float>{500.0f, 0.0f, 0.0f, 0.0f})) << "no focus, no blur circle";
    ASSERT_TRUE(dof.Draw(&engine, &scene, &zMap, 500.0f, 2.0f, 2.8f, 0.05f));
    EXPECT_FLOAT_EQ(Register(shader, 0)[2], CDOFFrame::CocFactor(2.0f, 2.8f, 0.05f, 64));

    // Sharp scene on 0 (point), the blur result on 1 (linear), the Z map on 2 (point).
    const std::vector<std::string> tail(engine.events.end() - 6, engine.events.end());
    // Only the last six events are compared, which leaves out the blur's own passes. Stages are
    // released in the reverse of the order they were bound, and target 1, the second of the blur's
    // pair, holds its result.
    EXPECT_EQ(tail,
              (std::vector<std::string>{"target 100 stage 0", "target 1 stage 1", "target 101 stage 2",
                                        "target 101 unstage 2", "target 1 unstage 1", "target 100 unstage 0"}));
    const std::vector<std::array<int, 3>> samplers(engine.samplerCalls.end() - 6, engine.samplerCalls.end());
    EXPECT_EQ(samplers,
              (std::vector<std::array<int, 3>>{{0, 0, 0}, {0, -1, 1}, {1, 1, 0}, {1, -1, 1}, {2, 0, 0}, {2, -1, 1}}));

    EXPECT_FALSE(dof.Draw(&engine, &scene, nullptr, 500.0f, 2.0f, 2.8f, 0.05f)) << "no Z map";
    EXPECT_TRUE(dof.RefreshSprites());
    dof.Release();
    EXPECT_FALSE(dof.IsCreated());
    EXPECT_FALSE(dof.Draw(&engine, &scene, &zMap, 500.0f, 2.0f, 2.8f, 0.05f));
    // The refused draws above, without a Z map and after Release, return false without reporting
    // an error.
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(PostEffectTest, CreationFailuresReportAndKeepNothing)
{
    // No shader manager: the blur says so.
    CDOFFrame dof;
    EXPECT_FALSE(dof.Create(&engine, 0, 0, 64, 48, nullptr));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find("シェーダマネージャが設定されていません"), std::string::npos);
    EXPECT_FALSE(dof.IsCreated());

    // A device that refuses the shaders' code.
    rig.store.refusePixelCode = true;
    // Without this the message from the first failure would satisfy the check below.
    errors.texts.clear();
    EXPECT_FALSE(dof.Create(&engine, 0, 0, 64, 48, rig.manager.get()));
    EXPECT_FALSE(errors.texts.empty());
    EXPECT_FALSE(dof.IsCreated());
    // The size passed to the failed Create must not stay behind.
    EXPECT_EQ(dof.GetWidth(), 0);

    CSSAOFrame ssao;
    EXPECT_FALSE(ssao.Create(64, 48, &engine, nullptr));
    // The store still refuses pixel code here, so this fails with a valid manager, unlike the call
    // before it.
    EXPECT_FALSE(ssao.Create(64, 48, &engine, rig.manager.get()));
    EXPECT_FALSE(ssao.IsCreated());
    EXPECT_FALSE(ssao.Apply(&engine, 0, false));
}

TEST_F(PostEffectTest, SsaoConstantsSpiralAndRange)
{
    CProjection projection;
    projection.width = 640, projection.height = 480;
    projection.nearZ = 1.0f, projection.farZ = 1000.0f, projection.fov = 90.0f;
    // colour, strength 0.8, one turn, radii 0.5 to 2.5, range 1 to 3
    const auto c = CSSAOFrame::Constants({1, 0, 0, 0.8f, 1.0f, 0.5f, 2.5f, 1.0f, 3.0f}, projection);
    ASSERT_EQ(c.size(), 27u);
    // Strength, then the inverse of the range length, 1 / (3 - 1) = 0.5, then the range's end.
    EXPECT_EQ(c[0], (std::array<float, 4>{0.8f, 0.5f, 3.0f, 0.0f}));
    EXPECT_EQ(c[1], (std::array<float, 4>{1.0f, 1000.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(c[2][0], 1.0f, 1e-6f);
    EXPECT_NEAR(c[2][1], 0.75f, 1e-6f);
    EXPECT_NEAR(c[2][2], 1.0f, 1e-6f);
    EXPECT_NEAR(c[2][3], 640.0f / 480.0f, 1e-5f);
    // angle i / 24 turns, radius from the inner one in 24 steps toward the outer.
    struct Tap {
        int i;
        float x, y;
    };
    // x is sin(angle) * radius and y is cos(angle) * radius, with radius 0.5 + i * 2 / 24. Tap 6
    // is a quarter turn at radius 1, so (1, 0); tap 12 is half a turn at 1.5, so (0, -1.5). Tap 23
    // stops at about 2.42, short of the outer 2.5.
    for (const Tap& t : {Tap{0, 0.0f, 0.5f}, Tap{6, 1.0f, 0.0f}, Tap{12, 0.0f, -1.5f}, Tap{18, -2.0f, 0.0f},
                         Tap{23, std::sin(23.0f / 24 * 6.2831853f) * (0.5f + 23 * 2.0f / 24),
                             std::cos(23.0f / 24 * 6.2831853f) * (0.5f + 23 * 2.0f / 24)}}) {
        SCOPED_TRACE(t.i);
        EXPECT_NEAR(c[3 + t.i][0], t.x, 1e-5f);
        EXPECT_NEAR(c[3 + t.i][1], t.y, 1e-5f);
        EXPECT_EQ(c[3 + t.i][2], 0.0f);
    }

    // Equal range ends send 0 for the inverse; a short list reads 0 past its end.
    const auto flat = CSSAOFrame::Constants({0, 0, 0, 2.0f, 0, 0, 0, 4.0f, 4.0f}, projection);
    EXPECT_EQ(flat[0], (std::array<float, 4>{2.0f, 0.0f, 4.0f, 0.0f}));
    const auto shortList = CSSAOFrame::Constants({0.5f}, projection);
    // Strength is the fourth value of the list, so a list of one leaves it 0, and the missing
    // radii collapse every tap to the centre.
    EXPECT_EQ(shortList[0], (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    for (int i = 0; i < CSSAOFrame::kSamples; ++i)
        EXPECT_EQ(shortList[3 + i], (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    // A zero-sized projection keeps its ratios finite.
    const auto empty = CSSAOFrame::Constants({}, CProjection{});
    for (float f : empty[2])
        EXPECT_TRUE(std::isfinite(f));
}

TEST_F(PostEffectTest, SsaoRendersTheTermThenLaysItOverTheScene)
{
    ASSERT_TRUE(rig.loaded);
    CSSAOFrame ssao;
    ASSERT_TRUE(ssao.Create(64, 48, &engine, rig.manager.get()));
    ASSERT_EQ(targets.size(), 3u); // the term's, then the blur's two
    EXPECT_EQ(targets[0]->formatKind, 1);
    EXPECT_FALSE(targets[0]->withDepth);
    // Here the frame's own shader is created before the blur's, the opposite of depth of field,
    // where it is at index 1.
    const auto& shader = *rig.store.pixel[0];
    EXPECT_EQ(CShaderNumber().GetKey("ps_ssao.fx", 30) & kShaderModel3Bit, kShaderModel3Bit);

    CSealModel model{nullptr};
    model.settings.ssaoValues = {0.2f, 0.4f, 0.6f, 1.5f, 2.0f, 0.1f, 0.9f, 0.0f, 0.5f};
    CProjection projection;
    projection.Set(64, 48, 1.0f, 100.0f, 60.0f);
    engine.recordEvents = true;
    ASSERT_TRUE(ssao.Render(projection, &engine, &zMap, 64, 48, model));
    ASSERT_FALSE(shader.log.writes.empty());
    EXPECT_EQ(shader.log.writes.back().reg, 0);
    // All constants go up in one write: 3 registers of parameters and 24 taps.
    EXPECT_EQ(shader.log.writes.back().count, 27);
    // From the settings above: strength 1.5, 1 / (0.5 - 0) = 2, and the range's end 0.5.
    EXPECT_EQ(Register(shader, 0), (std::vector<float>{1.5f, 2.0f, 0.5f, 0.0f}));
    // Term into its target from the Z map, then the blur's two passes.
    EXPECT_EQ(TargetEvents(),
              (std::vector<std::string>{"target 0 begin", "target 101 stage 0", "target 101 unstage 0", "target 0 end",
                                        "target 1 begin", "target 0 stage 0", "target 1 end", "target 1 stage 0",
                                        "target 2 begin", "target 2 end", "target 1 unstage 0", "target 0 unstage 0"}));

    // Over the scene: the colour with full alpha, alpha blended; SSAO only in
    // white with the destination discarded.
    struct Case {
        bool only;
        std::uint32_t colour;
        std::string blend;
    };
    for (const Case& c : {Case{false, 0xFF336699u, "blend 1"}, Case{true, 0xFFFFFFFFu, "blend 7"}}) {
        SCOPED_TRACE(c.only);
        engine.events.clear();
        engine.spriteShaderColours.clear();
        // The colour is passed without alpha, and 0xFF is added to it. In the SSAO-only case the
        // same argument has no effect and white is used.
        ASSERT_TRUE(ssao.Apply(&engine, 0x336699, c.only));
        EXPECT_EQ(engine.spriteShaderColours, (std::vector<std::uint32_t>{c.colour}));
        EXPECT_EQ(engine.events, (std::vector<std::string>{"target 2 stage 0", c.blend, "target 2 unstage 0"}));
    }
    EXPECT_TRUE(ssao.RefreshSprites());
    EXPECT_FALSE(ssao.Render(projection, &engine, nullptr, 64, 48, model));
}

} // namespace
} // namespace sealengine
