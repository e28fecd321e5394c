/*
 * Checks that the engine's state setters pass on to the device only what has changed, by reading
 * the device's call counters before and after. The counters keep adding up, so each count is
 * compared with an earlier reading. ResetStates empties the engine's record of what it sent, which
 * gives a known start from which an exact number of calls can be expected. Other tests cover
 * rejected presets, the values that presets set, and an engine that has no device.
 */
#include <gtest/gtest.h>

#include "render/graphics/graph_engine_impl.h"
#include "tests/render/graphics/engine_fixture.h"

namespace {

using enginetest::EngineTest;
namespace gfx = platform::gfx;

// gl-tests: StateCacheTest.*
class StateCacheTest : public EngineTest {};

TEST_F(StateCacheTest, OnlyRealChangesReachTheDevice)
{
    // A reference to the live counters, so calls.renderState moves on with the setters while sent
    // keeps the starting value.
    const gfx::CallCounts& calls = Device()->Calls();
    engine_->ResetStates();
    int sent = calls.renderState;
    EXPECT_TRUE(engine_->SetCullMode(1));
    EXPECT_TRUE(engine_->SetCullMode(1));
    EXPECT_EQ(calls.renderState, sent + 1);
    EXPECT_TRUE(engine_->SetBlendMode(1));
    EXPECT_TRUE(engine_->SetBlendMode(1));
    // One call for the cull mode and three for blending: the enable flag, the source factor and
    // the destination factor.
    EXPECT_EQ(calls.renderState, sent + 4);
    EXPECT_TRUE(engine_->SetBlendMode(3)); // only the destination factor differs
    EXPECT_EQ(calls.renderState, sent + 5);

    engine_->ResetStates();
    sent = calls.renderState;
    EXPECT_TRUE(engine_->SetCullMode(1));
    EXPECT_EQ(calls.renderState, sent + 1) << "after a reset the same value is sent again";

    const int samplers = calls.samplerState;
    EXPECT_TRUE(engine_->SetTextureFilter(2, 1, true));
    EXPECT_TRUE(engine_->SetTextureFilter(2, 1, true));
    // The first call sends four sampler states and the repeat sends none.
    EXPECT_EQ(calls.samplerState, samplers + 4);
    EXPECT_TRUE(engine_->SetTextureFilter(2, 1, false)); // the mip filter alone changes
    EXPECT_EQ(calls.samplerState, samplers + 5);
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_CULLMODE), gfx::CULL_CW);
}

TEST_F(StateCacheTest, PresetsOutsideTheirTablesChangeNothing)
{
    // This has to be a copy: with a reference, both sides of the comparisons below would read the
    // same counters and could not differ.
    const gfx::CallCounts before = Device()->Calls();
    EXPECT_FALSE(engine_->SetBlendMode(8));
    EXPECT_FALSE(engine_->SetBlendMode(-1));
    EXPECT_FALSE(engine_->SetTextureFilter(0, 5, false));
    EXPECT_FALSE(engine_->SetColorOperation(0, 9));
    EXPECT_FALSE(engine_->SetAlphaOperation(0, 8));
    EXPECT_FALSE(engine_->SetCullMode(3));
    EXPECT_EQ(Device()->Calls().renderState, before.renderState);
    EXPECT_EQ(Device()->Calls().samplerState, before.samplerState);
    EXPECT_EQ(Device()->Calls().textureStageState, before.textureStageState);
}

TEST_F(StateCacheTest, PresetValues)
{
    EXPECT_TRUE(engine_->SetAlphaTest(true, 128));
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ALPHAREF), 128u);
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ALPHAFUNC), gfx::CMP_GREATEREQUAL);
    EXPECT_TRUE(engine_->SetAlphaTest(false, 128));
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ALPHAREF), 0u) << "off records reference 0";
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ALPHAFUNC), gfx::CMP_ALWAYS);

    // Kind 1 sets the operation and argument 1 only: argument 2 keeps what kind 4 set.
    EXPECT_TRUE(engine_->SetColorOperation(0, 4));
    const int sent = Device()->Calls().textureStageState;
    EXPECT_TRUE(engine_->SetColorOperation(0, 1));
    // Kind 1 sends two states, and going back to kind 4 sends the same two again, 2 + 2 = 4. A
    // fifth call would mean that argument 2 had dropped out of the record.
    EXPECT_EQ(Device()->Calls().textureStageState, sent + 2);
    EXPECT_TRUE(engine_->SetColorOperation(0, 4));
    EXPECT_EQ(Device()->Calls().textureStageState, sent + 4) << "argument 2 was still CURRENT";

    EXPECT_TRUE(engine_->SetColorWriteEnable(false));
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_COLORWRITEENABLE), 0u);
    EXPECT_TRUE(engine_->SetWireframe(true));
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_FILLMODE), gfx::FILL_WIREFRAME);
}

TEST_F(StateCacheTest, ResetSendsDepthStatesDirectlyAndForgetsEverything)
{
    const gfx::CallCounts& calls = Device()->Calls();
    engine_->ResetStates();
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ZENABLE), 0u);
    int sent = calls.renderState;
    // Nothing has changed since the first reset, yet six calls go out: four recorded states and
    // two depth states.
    engine_->ResetStates();
    // Blending off, source, destination and the texture factor are recorded and sent again after the
    // maps were emptied; Z enable and Z write go straight to the device each time.
    EXPECT_EQ(calls.renderState, sent + 6);
    sent = calls.renderState;
    // Z is already off on the device, but the setter compares with the engine's record, which is
    // empty, and so it sends the value.
    EXPECT_TRUE(engine_->SetZEnable(false));
    EXPECT_EQ(calls.renderState, sent + 1) << "the cache holds no render states after a reset";
}

TEST_F(StateCacheTest, WithoutADeviceSettersFail)
{
    // MakeEngine creates no device, so this engine has none although engine_ does. TearDown
    // releases only engine_, hence the Release at the end.
    graphengine::CGraphEngine* bare = MakeEngine();
    EXPECT_FALSE(bare->SetBlendMode(0));
    EXPECT_FALSE(bare->SetZEnable(true));
    EXPECT_FALSE(bare->SetTextureFilter(0, 0, false));
    EXPECT_FALSE(bare->SetWorldMatrix(nullptr));
    EXPECT_FALSE(bare->HasDevice());
    // Queries still answer without a device: anisotropy falls back to 1, and multisample value 0
    // is accepted while 5 is refused.
    EXPECT_EQ(bare->GetMaxAnisotropy(), 1);
    EXPECT_TRUE(bare->IsMultisampleSupported(0));
    EXPECT_FALSE(bare->IsMultisampleSupported(5));
    bare->Release();
}

TEST_F(StateCacheTest, TexturesAndShadersAreSentOnce)
{
    ISurface* s = enginetest::NewSurface(4, 4, true, true);
    ITexture* t = engine_->CreateTexture();
    ASSERT_TRUE(t->CreateFromSurface(s, false));
    const gfx::CallCounts& calls = Device()->Calls();
    const int textures = calls.texture;
    EXPECT_TRUE(t->SetToStage(0));
    EXPECT_TRUE(t->SetToStage(0));
    EXPECT_EQ(calls.texture, textures + 1);
    // Stage 0 holds the one recorded texture, so the reset adds a single call.
    engine_->ResetStates();
    EXPECT_EQ(calls.texture, textures + 2) << "a reset unsets recorded textures";
    const int shaders = calls.pixelShader;
    engine_->SetFixedFunctionSprite(false, true, false);
    EXPECT_EQ(calls.pixelShader, shaders) << "no shader was set, so none is unset";
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ALPHABLENDENABLE), 1u);
    t->Release();
    s->Release();
}

} // namespace
