#include "engine3d/render3d/render_state.h"

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/render3d/drawable.h"

namespace sealengine {

namespace {

constexpr int kCullClockwise = 1;
constexpr int kCullCounterClockwise = 2;
constexpr int kAlphaTexture = 1;
constexpr int kColourTexture = 1;

constexpr CRenderState kNone{};
constexpr CRenderState kEdgePass = CRenderState().Cull(kCullClockwise);
constexpr CRenderState kDepthOnlyPass = CRenderState().ColourWrite(false);
constexpr CRenderState kScene = CRenderState().Blend(0).Cull(kCullCounterClockwise).ColourWrite(true);
constexpr CRenderState kFrameStart = CRenderState().Blend(0);
constexpr CRenderState kShadowPass = CRenderState().DepthTest(true).DepthWrite(true);
constexpr CRenderState kShadowCaster =
    CRenderState().DepthTest(true).DepthWrite(true).Blend(0).AlphaOperation(0, kAlphaTexture);
constexpr CRenderState kScreenPass = CRenderState()
                                         .SpritePath()
                                         .DepthTest(false)
                                         .DepthWrite(false)
                                         .Lighting(false)
                                         .Blend(0)
                                         .AlphaOperation(0, 0)
                                         .ColourOperation(0, kColourTexture)
                                         .Filter(0, 0, false)
                                         .Clamp(0, true);

} // namespace

bool ApplyRenderState(IGraphEngine& engine, const CRenderState& state)
{
    const std::uint32_t set = state.set_;
    bool ok = true;
    if (set & CRenderState::kSpritePath)
        ok = engine.SetFixedFunctionSprite(false, false, false) && ok;
    if (set & CRenderState::kDepthTest)
        ok = engine.SetZEnable(state.depthTest_) && ok;
    if (set & CRenderState::kDepthWrite)
        ok = engine.SetZWriteEnable(state.depthWrite_) && ok;
    if (set & CRenderState::kLighting)
        ok = engine.SetLighting(state.lighting_) && ok;
    if (set & CRenderState::kBlend)
        ok = engine.SetBlendMode(state.blend_) && ok;
    if (set & CRenderState::kAlphaTest)
        ok = engine.SetAlphaTest(state.alphaTest_, state.alphaReference_) && ok;
    if (set & CRenderState::kCull)
        ok = engine.SetCullMode(state.cull_) && ok;
    if (set & CRenderState::kColourWrite)
        ok = engine.SetColorWriteEnable(state.colourWrite_) && ok;
    for (int stage = 0; stage < CRenderState::kStages; ++stage)
        if (set & (CRenderState::kAlphaOperation0 << stage))
            ok = engine.SetAlphaOperation(stage, state.alphaOperation_[stage]) && ok;
    for (int stage = 0; stage < CRenderState::kStages; ++stage)
        if (set & (CRenderState::kColourOperation0 << stage))
            ok = engine.SetColorOperation(stage, state.colourOperation_[stage]) && ok;
    if (set & CRenderState::kTextureFactor)
        ok = engine.SetTextureFactor(state.factor_) && ok;
    const unsigned samplers = state.filterSet_ | state.clampSet_;
    for (int sampler = 0; samplers >> sampler; ++sampler) {
        const unsigned bit = 1u << sampler;
        if (state.filterSet_ & bit)
            ok = engine.SetTextureFilter(sampler, state.filter_[sampler], (state.mipmaps_ & bit) != 0) && ok;
        if (state.clampSet_ & bit)
            ok = engine.SetTextureClamp(sampler, (state.clamp_ & bit) != 0) && ok;
    }
    return ok;
}

const CRenderState& PassState(int pass)
{
    switch (pass) {
    case kPassEdge: return kEdgePass;
    case kPassDepthOnly: return kDepthOnlyPass;
    default: return kNone;
    }
}

const CRenderState& SceneState() { return kScene; }

const CRenderState& FrameStartState() { return kFrameStart; }

const CRenderState& ShadowPassState() { return kShadowPass; }

const CRenderState& ShadowCasterState() { return kShadowCaster; }

const CRenderState& ScreenPassState() { return kScreenPass; }

} // namespace sealengine
