/*
 * Describes device states as records that mark which fields they set, so that they can be
 * compared, merged and sent in part. Beyond reduces a record to what a device still needs,
 * ApplyRenderState turns a record into engine calls, and Absorb notes applied fields in a record
 * of what the device holds. That tracking works only if each applied record is absorbed; otherwise
 * Beyond compares against stale values. The pass records are constants built from a common base
 * and handed out by reference.
 */
#include "engine3d/render3d/render_state.h"

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/render3d/drawable.h"

namespace sealengine {

namespace {

constexpr int kCullClockwise = 1;
constexpr int kCullCounterClockwise = 2;
constexpr int kAlphaTexture = 1;
constexpr int kColourTexture = 1;

constexpr int kAlphaOff = 0;
constexpr int kBlendOff = 0, kBlendAlpha = 1, kBlendAlphaAdd = 3;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// What every pass starts from. Culling is left out: a pass draws with the
// culling it finds (the edge pass excepted).
constexpr CRenderState kPassBase = CRenderState()
                                       .DepthTest(true)
                                       .DepthWrite(true)
                                       .Lighting(true)
                                       .Blend(kBlendOff)
                                       .AlphaTest(false, 0)
                                       .ColourWrite(true)
                                       .AlphaOperation(0, kAlphaTexture)
                                       .AlphaOperation(1, kAlphaOff)
                                       .TextureFactor(kWhite);
// The setters change the record they are called on, so each variant starts from a copy of the
// constant base.
constexpr CRenderState kScene = CRenderState(kPassBase).Cull(kCullCounterClockwise);
// Culls the opposite side to the scene, leaving the faces the scene would drop.
constexpr CRenderState kEdgePass = CRenderState(kPassBase).Cull(kCullClockwise);
// Depth test and writes stay on from the base, so this pass leaves depth and nothing else.
constexpr CRenderState kDepthOnlyPass = CRenderState(kPassBase).ColourWrite(false);
// The later setter wins over the base's value: depth is still tested but no longer written.
constexpr CRenderState kTransparentPass = CRenderState(kPassBase).Blend(kBlendAlpha).DepthWrite(false);
constexpr CRenderState kAdditivePass = CRenderState(kPassBase).Blend(kBlendAlphaAdd).DepthWrite(false);
constexpr CRenderState kFrameStart = CRenderState().Blend(kBlendOff);
// Culling, lighting, the alpha test and colour writes are not named, so a shadow pass runs with
// whatever the device holds for them.
constexpr CRenderState kShadowPass =
    CRenderState().DepthTest(true).DepthWrite(true).Blend(kBlendOff).AlphaOperation(0, kAlphaTexture);
// The sprite path changes blending and stage operations itself, so the record names the values it
// needs as well. The order of this chain has no effect; ApplyRenderState fixes the order of the
// calls.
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

// A field is dropped only when both records set it to the same value. If this one has blend 1 and
// depth writes off, and the known one blend 1 and depth writes on, only the depth write field is
// left.
CRenderState CRenderState::Beyond(const CRenderState& known) const
{
    CRenderState out = *this;
    // The sprite path is masked out, so a record that asks for it keeps asking, whatever is known.
    const std::uint32_t both = set_ & known.set_ & ~kSpritePath;
    // Clears only the mark; the value stays in the record but is no longer sent.
    const auto drop = [&out, both](std::uint32_t field, bool same) {
        if ((both & field) && same)
            out.set_ &= ~field;
    };
    drop(kDepthTest, depthTest_ == known.depthTest_);
    drop(kDepthWrite, depthWrite_ == known.depthWrite_);
    drop(kLighting, lighting_ == known.lighting_);
    drop(kBlend, blend_ == known.blend_);
    // Switch and reference go to the engine in one call, so a change in either keeps both.
    drop(kAlphaTest, alphaTest_ == known.alphaTest_ && alphaReference_ == known.alphaReference_);
    drop(kCull, cull_ == known.cull_);
    drop(kColourWrite, colourWrite_ == known.colourWrite_);
    for (int stage = 0; stage < kStages; ++stage) {
        // The marks of the two stages are neighbouring bits, so shifting by the stage selects the
        // right one.
        drop(kAlphaOperation0 << stage, alphaOperation_[stage] == known.alphaOperation_[stage]);
        drop(kColourOperation0 << stage, colourOperation_[stage] == known.colourOperation_[stage]);
    }
    drop(kTextureFactor, factor_ == known.factor_);
    for (int sampler = 0; sampler < kSamplers; ++sampler) {
        const std::uint8_t bit = std::uint8_t(1u << sampler);
        // The filter kind and the mipmap bit form one setting. With mipmaps 01 here and 11 known,
        // the exclusive or gives 10: sampler 1 differs and keeps its filter even if the kinds
        // match.
        if ((filterSet_ & known.filterSet_ & bit) && filter_[sampler] == known.filter_[sampler] &&
            ((mipmaps_ ^ known.mipmaps_) & bit) == 0)
            out.filterSet_ &= std::uint8_t(~bit);
        if ((clampSet_ & known.clampSet_ & bit) && ((clamp_ ^ known.clamp_) & bit) == 0)
            out.clampSet_ &= std::uint8_t(~bit);
    }
    return out;
}

// Intersects the marks and leaves the values alone: blend and cull here against cull and lighting
// there leaves cull, at this record's mode.
CRenderState CRenderState::Within(const CRenderState& fields) const
{
    CRenderState out = *this;
    out.set_ &= fields.set_;
    out.filterSet_ &= fields.filterSet_;
    out.clampSet_ &= fields.clampSet_;
    return out;
}

CRenderState CRenderState::Amended(const CRenderState& over) const
{
    CRenderState out = *this;
    out.Absorb(over);
    // Absorb leaves the sprite path out, so it is carried over separately; without this an amended
    // pass would lose the draw's request for it.
    out.set_ |= over.set_ & kSpritePath;
    return out;
}

// Fields that the applied record does not set keep both their value and their mark, so knowledge
// of the device builds up over several calls.
void CRenderState::Absorb(const CRenderState& applied)
{
    const std::uint32_t set = applied.set_;
    if (set & kDepthTest)
        depthTest_ = applied.depthTest_;
    if (set & kDepthWrite)
        depthWrite_ = applied.depthWrite_;
    if (set & kLighting)
        lighting_ = applied.lighting_;
    if (set & kBlend)
        blend_ = applied.blend_;
    if (set & kAlphaTest)
        alphaTest_ = applied.alphaTest_, alphaReference_ = applied.alphaReference_;
    if (set & kCull)
        cull_ = applied.cull_;
    if (set & kColourWrite)
        colourWrite_ = applied.colourWrite_;
    for (int stage = 0; stage < kStages; ++stage) {
        if (set & (kAlphaOperation0 << stage))
            alphaOperation_[stage] = applied.alphaOperation_[stage];
        if (set & (kColourOperation0 << stage))
            colourOperation_[stage] = applied.colourOperation_[stage];
    }
    if (set & kTextureFactor)
        factor_ = applied.factor_;
    for (int sampler = 0; sampler < kSamplers; ++sampler) {
        const std::uint8_t bit = std::uint8_t(1u << sampler);
        if (applied.filterSet_ & bit) {
            filter_[sampler] = applied.filter_[sampler];
            // Replaces one sampler's bit and keeps the others: 0101 with sampler 2 applied as off
            // becomes 0001.
            mipmaps_ = std::uint8_t((mipmaps_ & ~bit) | (applied.mipmaps_ & bit));
        }
        if (applied.clampSet_ & bit)
            clamp_ = std::uint8_t((clamp_ & ~bit) | (applied.clamp_ & bit));
    }
    // The sprite path is an action rather than a held value, so it is not recorded as known.
    set_ |= set & ~kSpritePath;
    filterSet_ |= applied.filterSet_;
    clampSet_ |= applied.clampSet_;
}

bool ApplyRenderState(IGraphEngine& engine, const CRenderState& state)
{
    const std::uint32_t set = state.set_;
    // Each call stands to the left of the &&, so a failure does not stop the later ones; it only
    // makes the final result false.
    bool ok = true;
    // Goes first because it alters blending and stage operations; sent later, it would undo the
    // fields set below.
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
    // Ends once no higher bit is left: with samplers 0 and 2 marked, the value 101 gives three
    // rounds, and the middle one sends nothing.
    for (int sampler = 0; samplers >> sampler; ++sampler) {
        const unsigned bit = 1u << sampler;
        // Filter and clamp are marked separately, so a sampler may get either one without the
        // other.
        if (state.filterSet_ & bit)
            ok = engine.SetTextureFilter(sampler, state.filter_[sampler], (state.mipmaps_ & bit) != 0) && ok;
        if (state.clampSet_ & bit)
            ok = engine.SetTextureClamp(sampler, (state.clamp_ & bit) != 0) && ok;
    }
    return ok;
}

// The returned records are constants that live as long as the program, so a caller may keep the
// reference.
const CRenderState& PassState(int pass)
{
    switch (pass) {
    case kPassEdge: return kEdgePass;
    case kPassDepthOnly: return kDepthOnlyPass;
    case kPassTransparent: return kTransparentPass;
    case kPassAdditive: return kAdditivePass;
    default: return kPassBase;
    }
}

// Unlike the default of PassState this one sets culling, so applying it undoes the edge pass's
// reversed culling.
const CRenderState& SceneState() { return kScene; }

const CRenderState& FrameStartState() { return kFrameStart; }

const CRenderState& ShadowPassState() { return kShadowPass; }

const CRenderState& ScreenPassState() { return kScreenPass; }

bool ApplyScreenSpriteShader(IGraphEngine& engine, bool textureAlpha, std::uint32_t tint, int targetWidth,
                             int targetHeight)
{
    return engine.SetSpriteShader(true, 0, textureAlpha, tint, 0, false, 0, 0, 0, 0, 0, 0, targetWidth, targetHeight);
}

// After this a record of known states no longer describes the device; start it afresh, or Beyond
// will drop fields that need sending.
void ResetDeviceStates(IGraphEngine& engine) { engine.ResetStates(); }

} // namespace sealengine
