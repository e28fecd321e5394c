#pragma once
#include <cstdint>

class IGraphEngine;

namespace sealengine {

// What a draw asks of the device besides its shaders, buffers and textures:
// blending, depth test and writes, culling, the alpha test, colour writes,
// lighting, the fixed-function stages, the texture factor and the samplers.
// A record names only the fields it sets; the others stay as the device has
// them. Each pass of the scene view has its record (PassState); a drawable
// names what its draw needs beyond it in its draw parameters, and the
// renderer applies the two. Records are plain values: made on the stack per
// draw.
class CRenderState {
public:
    static constexpr int kStages = 2;   // fixed-function stages a record can set
    static constexpr int kSamplers = 8; // samplers a record can set

    // The plain sprite path: no shaders, stage 0 passing the texture's
    // colour, no blending (the graphics engine's fixed-function sprite).
    constexpr CRenderState& SpritePath() { return Mark(kSpritePath); }
    constexpr CRenderState& DepthTest(bool on) { return depthTest_ = on, Mark(kDepthTest); }
    constexpr CRenderState& DepthWrite(bool on) { return depthWrite_ = on, Mark(kDepthWrite); }
    constexpr CRenderState& Lighting(bool on) { return lighting_ = on, Mark(kLighting); }
    // The graphics engine's blend modes 0-7 (0 off, 1 alpha, 3 alpha added, ...).
    constexpr CRenderState& Blend(int mode) { return blend_ = std::int8_t(mode), Mark(kBlend); }
    constexpr CRenderState& AlphaTest(bool on, int reference)
    {
        alphaTest_ = on;
        alphaReference_ = reference;
        return Mark(kAlphaTest);
    }
    // 0 none, 1 clockwise, 2 counter-clockwise.
    constexpr CRenderState& Cull(int mode) { return cull_ = std::int8_t(mode), Mark(kCull); }
    constexpr CRenderState& ColourWrite(bool on) { return colourWrite_ = on, Mark(kColourWrite); }
    // The graphics engine's stage operation kinds, for stages 0 and 1.
    constexpr CRenderState& AlphaOperation(int stage, int kind)
    {
        alphaOperation_[stage] = std::int8_t(kind);
        return Mark(kAlphaOperation0 << stage);
    }
    constexpr CRenderState& ColourOperation(int stage, int kind)
    {
        colourOperation_[stage] = std::int8_t(kind);
        return Mark(kColourOperation0 << stage);
    }
    constexpr CRenderState& TextureFactor(std::uint32_t colour) { return factor_ = colour, Mark(kTextureFactor); }
    // The graphics engine's filter kinds (0 point, 1 linear, 2-4 anisotropic).
    constexpr CRenderState& Filter(int sampler, int kind, bool mipmaps)
    {
        filter_[sampler] = std::int8_t(kind);
        if (mipmaps)
            mipmaps_ |= std::uint8_t(1u << sampler);
        else
            mipmaps_ &= std::uint8_t(~(1u << sampler));
        filterSet_ |= std::uint8_t(1u << sampler);
        return *this;
    }
    constexpr CRenderState& Clamp(int sampler, bool clamp)
    {
        if (clamp)
            clamp_ |= std::uint8_t(1u << sampler);
        else
            clamp_ &= std::uint8_t(~(1u << sampler));
        clampSet_ |= std::uint8_t(1u << sampler);
        return *this;
    }

    constexpr bool IsEmpty() const { return set_ == 0 && filterSet_ == 0 && clampSet_ == 0; }
    // Every member alike: the same fields set to the same values.
    bool operator==(const CRenderState&) const = default;
    // Whether the record takes the plain sprite path, which also changes
    // blending, the stage operations and the shaders behind its back.
    constexpr bool SetsSpritePath() const { return (set_ & kSpritePath) != 0; }
    // What a device that holds `known` still needs of this record: the
    // fields known leaves out or holds at other values.
    CRenderState Beyond(const CRenderState& known) const;
    // Takes the fields `applied` sets, with their values, over this record's.
    void Absorb(const CRenderState& applied);
    // This record with the fields `over` sets taken over, the sprite path
    // included: a pass's record amended by a draw's.
    CRenderState Amended(const CRenderState& over) const;
    // This record's fields that `fields` sets too, with this record's values.
    CRenderState Within(const CRenderState& fields) const;
    // Marks the fields `other` sets as set here, leaving their values.
    constexpr void Cover(const CRenderState& other)
    {
        set_ |= other.set_;
        filterSet_ |= other.filterSet_;
        clampSet_ |= other.clampSet_;
    }

private:
    friend bool ApplyRenderState(IGraphEngine& engine, const CRenderState& state);

    enum : std::uint32_t {
        kSpritePath = 1u << 0,
        kDepthTest = 1u << 1,
        kDepthWrite = 1u << 2,
        kLighting = 1u << 3,
        kBlend = 1u << 4,
        kAlphaTest = 1u << 5,
        kCull = 1u << 6,
        kColourWrite = 1u << 7,
        kAlphaOperation0 = 1u << 8,   // and 1u << 9
        kColourOperation0 = 1u << 10, // and 1u << 11
        kTextureFactor = 1u << 12,
    };
    constexpr CRenderState& Mark(std::uint32_t field) { return set_ |= field, *this; }

    std::uint32_t set_ = 0;
    std::uint32_t factor_ = 0xFFFFFFFFu;
    int alphaReference_ = 0;
    std::int8_t blend_ = 0;
    std::int8_t cull_ = 2;
    bool depthTest_ = false;
    bool depthWrite_ = false;
    bool lighting_ = false;
    bool alphaTest_ = false;
    bool colourWrite_ = true;
    std::int8_t alphaOperation_[kStages] = {0, 0};
    std::int8_t colourOperation_[kStages] = {0, 0};
    std::int8_t filter_[kSamplers] = {};
    std::uint8_t filterSet_ = 0, mipmaps_ = 0;
    std::uint8_t clampSet_ = 0, clamp_ = 0;
};

// Sends the fields the record sets, in one fixed order: the sprite path,
// depth test and writes, lighting, blending, the alpha test, culling,
// colour writes, the alpha then the colour operations by stage, the texture
// factor, then each sampler's filter and clamp by sampler. True when every
// call succeeded. The one place in the 3D engine that sets device states.
bool ApplyRenderState(IGraphEngine& engine, const CRenderState& state);

// What the passes return to: depth test and writes on, no blending, no
// alpha test, counter-clockwise faces culled, colour writes on, lighting
// on, stage 0 alpha from the texture, stage 1 alpha off, a white texture
// factor. The samplers are not part of it: a draw names those of the
// textures it binds.
const CRenderState& SceneState();
// The record of each pass the scene view draws (kPassOpaque ...
// kPassAdditive): the scene's but for culling, which a pass leaves as it
// finds it, save the edge pass, which culls front faces; the depth-only
// pass writes no colour, the transparent pass blends by alpha and the
// additive pass adds by alpha, neither writing depth. The opaque and Z map
// passes are the scene's. Any other number gives the opaque pass's.
const CRenderState& PassState(int pass);
// The start of a frame: blending off.
const CRenderState& FrameStartState();
// A shadow pass into its map, the same for every caster, plain or skinned:
// depth test and writes on, no blending, stage 0 alpha from the texture.
const CRenderState& ShadowPassState();
// A shader pass over a screen sprite: the sprite path, no depth test or
// writes, no lighting or blending, stage 0 passing its texture,
// point-sampled without mipmaps and clamped.
const CRenderState& ScreenPassState();

// The graphics engine's sprite shader for a pre-transformed sprite into a
// target of that size, its colour times the tint; with textureAlpha its
// alpha from the texture.
bool ApplyScreenSpriteShader(IGraphEngine& engine, bool textureAlpha, std::uint32_t tint, int targetWidth,
                             int targetHeight);
// The graphics engine's reset of its states and bindings, the end of a frame.
void ResetDeviceStates(IGraphEngine& engine);

} // namespace sealengine
