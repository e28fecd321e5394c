#pragma once
// The switches of one material draw, formed from the draw's, the frame's and
// the render config's state, and packed into the vertex- and pixel-shader
// keys.
#include "engine3d/render3d/shader_key.h"

class ITexture;

namespace sealengine {

// What the draw contributes (its draw parameters). Textures count by
// presence; only the normal-map texture is asked about its alpha channel.
struct ShaderDrawState {
    bool vertexOperation = false;
    bool lighting = true;
    bool shadowReceive = false;
    bool zOutput = false;
    bool skyDome = false;
    bool texture = false;
    bool secondLayerTexture = false;
    ITexture* normalMapTexture = nullptr; // not owned
    bool secondLayerNormalMap = false;
    bool lightMapTexture = false;
    bool normalMap = false;
    bool envMapping = false;
    bool softFogEdge = false;
    bool zOffset = false;
    bool edge = false;
    float specularPower = 0.0f;
    float grayscale = 0.0f;
};

// What the frame contributes (its render parameters).
struct ShaderFrameState {
    bool shadowsOn = false;
    int fogValue = 0;
    int lightMapValue = 0;
    int lighting = 1;
    int specularValue = 0;
    int softFogEdgeValue = 0;
    float softFogEdgeWidth = 0.0f;
    bool edgePass = false;
    int debugDisplayMode = 0;
};

// The render config's share.
struct ShaderConfigState {
    int shaderLevel = 1;
    int bumpMode = 0;
};

class CShaderParam {
public:
    virtual ~CShaderParam() = default;

    // Fills the fields from the draw, the frame and the config; false (the
    // fields then mean nothing) when the config's shader level is neither
    // 2 nor 3. A bump mode or debug mode outside 0-3 counts as 0.
    bool Set(const ShaderDrawState& draw, const ShaderFrameState& frame, const ShaderConfigState& config,
             bool shaderModel3Available);

    ShaderKey VertexKey() const { return Pack(kMaterialVertexKind); }
    ShaderKey PixelKey() const { return Pack(kMaterialPixelKind); }

    // The fields a material key holds (its kind bits aside).
    static CShaderParam FromKey(ShaderKey key);

    int nShaderModel = 20;
    bool nShadowMode = false;
    int nBumpMode = 0;
    bool nFog = false;
    bool nLightMap = false;
    bool nZ = false;
    bool nLighting = false;
    bool nSoftFogEdge = false;
    int TextureLapping = 0;
    bool nTexture = false;
    int nDebug = 0;
    bool nVertexOperation = false;
    bool nEnvMapping = false;
    bool nSpecularMode = false;
    bool SkyDome = false;
    bool ZOffset = false;
    bool Grayscale = false;
    bool Edge = false;

private:
    ShaderKey Pack(ShaderKey kind) const;
};

} // namespace sealengine
