#pragma once
// The 32-bit keys that name the 3D engine's shaders. The low three bits are
// the kind; material keys hold the draw's switches above them (see
// CShaderParam), post-effect keys the model and the effect's number.
#include <cstdint>
#include <string>

namespace sealengine {

using ShaderKey = std::uint32_t;

inline constexpr ShaderKey kShaderKindMask = 7;
inline constexpr ShaderKey kShadowCasterVertexKind = 2;
inline constexpr ShaderKey kMaterialVertexKind = 3;
inline constexpr ShaderKey kPostEffectKind = 5;
inline constexpr ShaderKey kShadowPixelKind = 6;
inline constexpr ShaderKey kMaterialPixelKind = 7;

// Bit 3 of material and post-effect keys: shader model 3.0.
inline constexpr ShaderKey kShaderModel3Bit = 1u << 3;
// Bit 14 of material keys: vertex blending.
inline constexpr ShaderKey kVertexOperationBit = 1u << 14;

// The shadow map's fixed keys.
inline constexpr ShaderKey kShadowCasterVertexKey = kShadowCasterVertexKind;
inline constexpr ShaderKey kShadowCasterBlendVertexKey = kShadowCasterVertexKind | kVertexOperationBit;
inline constexpr ShaderKey kShadowPixelKey = kShadowPixelKind;

constexpr ShaderKey ShaderKeyKind(ShaderKey key) { return key & kShaderKindMask; }

// Post-effect pixel shaders by file name and number.
class CShaderNumber {
public:
    virtual ~CShaderNumber() = default;

    // The post-effect key of the named file for shader model 20 or 30 (any
    // other model counts as 20); 0 when the name is not in the table.
    ShaderKey GetKey(const std::string& name, int shaderModel) const;
    // The file of a key whose low two bits are 01, by bits 4-7; empty for
    // other keys and numbers without a file.
    std::string GetName(ShaderKey key) const;
};

} // namespace sealengine
