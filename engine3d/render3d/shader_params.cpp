/*
 * Reduces draw, frame and config state to switches that fit together, then packs them into a
 * shader key. Set has to succeed before a key is taken from the fields. The vertex and pixel keys
 * come from the same fields and differ only in the kind bits. Pack, FromKey and BuildShaderHeader
 * share one bit layout, so a moved field has to move in all three.
 */
#include "engine3d/render3d/shader_params.h"

#include "base/interfaces/i_graph_engine.h"

namespace sealengine {
namespace {

// Two-bit fields would spill into their neighbours' bits: a value outside
// 0-3 counts as 0.
int TwoBits(int value) { return value >= 0 && value <= 3 ? value : 0; }

} // namespace

bool CShaderParam::Set(const ShaderDrawState& draw, const ShaderFrameState& frame, const ShaderConfigState& config,
                       bool shaderModel3Available)
{
    nShadowMode = frame.shadowsOn && draw.shadowReceive;

    nBumpMode = draw.normalMap ? TwoBits(config.bumpMode) : 0;
    // Modes 2 and 3 need the normal map's alpha channel; without one the draw drops to mode 1.
    if (nBumpMode >= 2 && draw.normalMapTexture && !draw.normalMapTexture->HasAlpha())
        nBumpMode = 1;

    nFog = frame.fogValue > 0;
    nLightMap = frame.lightMapValue > 0 && draw.lightMapTexture;
    nZ = draw.zOutput;
    nLighting = frame.lighting > 0 && draw.lighting;
    nSoftFogEdge = frame.softFogEdgeValue > 0 && frame.softFogEdgeWidth != 0.0f && draw.softFogEdge;

    // 0 is no second layer, 1 its texture alone, 2 texture and normal map, 3 the normal map alone.
    if (draw.secondLayerTexture)
        TextureLapping = draw.secondLayerNormalMap ? 2 : 1;
    else
        TextureLapping = draw.secondLayerNormalMap ? 3 : 0;

    nTexture = draw.texture;
    nDebug = TwoBits(frame.debugDisplayMode);
    nVertexOperation = draw.vertexOperation;
    nEnvMapping = draw.envMapping;
    SkyDome = draw.skyDome;
    ZOffset = draw.zOffset;
    nSpecularMode = frame.specularValue > 0 && draw.specularPower > 0.0f;
    Grayscale = draw.grayscale > 0.0f;
    Edge = frame.edgePass && draw.edge;

    // Switches that make no sense together; the order matters.
    if (SkyDome)
        nLighting = nTexture = false;
    if (nSoftFogEdge)
        nBumpMode = 0;
    if (Edge)
        nLighting = nTexture = false;
    if (nDebug == 2) {
        nBumpMode = 0;
        nFog = nTexture = nSoftFogEdge = false;
    }
    if (nDebug == 3)
        nFog = nLightMap = nEnvMapping = nSoftFogEdge = false;
    // Has to follow the sky dome and edge rules, which turn lighting off: a sky dome in a foggy
    // frame loses its fog here, and its light map in the next step.
    if (!nLighting) {
        nFog = nSpecularMode = false;
        nBumpMode = 0;
    }
    if (!nTexture) {
        nLightMap = nEnvMapping = false;
        TextureLapping = 0;
        nBumpMode = 0;
    }

    if (config.shaderLevel != 2 && config.shaderLevel != 3)
        return false;
    // Judged after the switches above have settled, so a draw whose bump mapping was cancelled
    // does not ask for model 3.0 on that account. Fog or a light map alone stay at 20.
    const bool needsModel3 = nBumpMode >= 1 || nSpecularMode || nSoftFogEdge;
    nShaderModel = shaderModel3Available && needsModel3 ? 30 : 20;
    // Without model 3.0 the draw goes ahead with these three effects removed.
    if (nShaderModel == 20) {
        nBumpMode = 0;
        nSpecularMode = nSoftFogEdge = false;
    }
    return true;
}

// Each call shifts the earlier fields up, so the first one ends highest: 21 bits are pushed and
// moved up by 3, which puts Edge at bit 23 and the model at bit 3. With only nTexture (bit 4) and
// nLighting (bit 7) set, the vertex key is 16 + 128 + 3 = 0x93 and the pixel key 0x97.
ShaderKey CShaderParam::Pack(ShaderKey kind) const
{
    ShaderKey key = 0;
    auto bit = [&key](bool value) { key = (key << 1) | (value ? 1u : 0u); };
    auto twoBits = [&key](int value) { key = (key << 2) | static_cast<ShaderKey>(TwoBits(value)); };
    bit(Edge);
    bit(nSpecularMode);
    bit(Grayscale);
    bit(nShadowMode);
    bit(ZOffset);
    twoBits(nBumpMode);
    bit(nSoftFogEdge);
    bit(SkyDome);
    bit(nVertexOperation);
    bit(nFog);
    bit(nLightMap);
    twoBits(nDebug);
    bit(nZ);
    bit(nEnvMapping);
    bit(nLighting);
    twoBits(TextureLapping);
    bit(nTexture);
    bit(nShaderModel == 30);
    return (key << 3) | (kind & kShaderKindMask);
}

// The reverse of Pack: 0x93 and 0x97 both give lighting and texture at model 20, as the kind is
// not read. Bits above 23 are ignored.
CShaderParam CShaderParam::FromKey(ShaderKey key)
{
    auto bits = [key](int low, int count) { return static_cast<int>((key >> low) & ((1u << count) - 1)); };
    CShaderParam param;
    param.nShaderModel = bits(3, 1) ? 30 : 20;
    param.nTexture = bits(4, 1);
    param.TextureLapping = bits(5, 2);
    param.nLighting = bits(7, 1);
    param.nEnvMapping = bits(8, 1);
    param.nZ = bits(9, 1);
    param.nDebug = bits(10, 2);
    param.nLightMap = bits(12, 1);
    param.nFog = bits(13, 1);
    param.nVertexOperation = bits(14, 1);
    param.SkyDome = bits(15, 1);
    param.nSoftFogEdge = bits(16, 1);
    param.nBumpMode = bits(17, 2);
    param.ZOffset = bits(19, 1);
    param.nShadowMode = bits(20, 1);
    param.Grayscale = bits(21, 1);
    param.nSpecularMode = bits(22, 1);
    param.Edge = bits(23, 1);
    return param;
}

} // namespace sealengine
