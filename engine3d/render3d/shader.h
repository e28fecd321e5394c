#pragma once
#include <cstdint>
#include <map>

#include "base/math/vector_math.h"

class IGraphEngine;
class IPixelShader;
class IRenderTexture;
class ITexture;
class IVertexShader;

namespace sealengine {

class CShaderManager;

// What one draw hands the shader object. Filled from the draw's parameters
// by the renderer (ShaderDrawInputsFromDrawParam, once the draw parameters exist).
struct ShaderDrawInputs {
    math::Matrix4 world{};
    float multiplyColor[3] = {1, 1, 1};
    float factor = 1;
    float addColor[4] = {};
    float scroll[2] = {};     // U and V offsets after the environment-mapping switch
    float factors[7] = {};    // texture parameter pairs, then the specular colour
    float bumpScales[2] = {}; // parallax scale, relief scale
    float grayscale = 0;
    float specularPower = 0;
    ITexture* texture = nullptr;   // stage 0
    ITexture* lightMap = nullptr;  // stage 1
    ITexture* normalMap = nullptr; // stage 2
    ITexture* secondTexture = nullptr;
    ITexture* secondNormalMap = nullptr;
    // The drawable's bone matrices and the face pack's palette (slot i names
    // the bone of register pair i); both null when the mesh has none.
    const math::Matrix4* bones = nullptr;
    int boneCount = 0;
    const int* palette = nullptr;
    int paletteCount = 0;
};

// What the frame hands the shader object, from the render parameters.
struct ShaderFrameInputs {
    math::Matrix4 view{};
    math::Matrix4 projection{};
    const math::Matrix4* shadowTextureMatrix = nullptr; // the first shadow split's; null without splits
    math::Vector3 camera{};
    float farClip = 0;
    float sceneFloat1 = 0, sceneFloat2 = 0;
    float sceneFloatPairs[3] = {};
    float sceneFactor = 0;
    float softFogEdgeWidth = 0;
    const float* lights = nullptr; // the scene's light parameter list
    int lightCount = 0;
    IRenderTexture* zMap = nullptr;
    int zMapWidth = 0, zMapHeight = 0;
};

// The renderer's shader object: makes the draw's two shaders current, fills
// their registers and binds the draw's textures. It keeps every shader it got
// from the manager, so each key is asked for once per renderer, and makes a
// shader current only when the key changes.
class CShader {
public:
    static constexpr float kMaxSpecularPower = 32.0f;

    CShader(IGraphEngine* engine, CShaderManager* manager);
    virtual ~CShader();
    CShader(const CShader&) = delete;
    CShader& operator=(const CShader&) = delete;

    void Reset();
    // One draw with the vertex key of its state (the pixel key is the same with bit 2).
    bool Apply(const ShaderDrawInputs& draw, const ShaderFrameInputs& frame, std::uint32_t vertexKey);
    bool SelectVertexShader(std::uint32_t key);
    bool SelectPixelShader(std::uint32_t key);
    bool SetVertexConstants(const ShaderDrawInputs& draw, const ShaderFrameInputs& frame, std::uint32_t key);
    bool SetPixelConstants(const ShaderDrawInputs& draw, const ShaderFrameInputs& frame, std::uint32_t key);
    bool SetTextures(const ShaderDrawInputs& draw);
    bool SetBoneConstants(const ShaderDrawInputs& draw);

    // The specular table's texture, bound to stage 7; not owned.
    void SetSpecularTableTexture(ITexture* texture) { specularTable_ = texture; }
    bool SupportsShaderModel3() const { return shaderModel3_; }

private:
    IGraphEngine* engine_;
    bool shaderModel3_ = false;
    std::map<std::uint32_t, IVertexShader*> vertexShaders_;
    std::map<std::uint32_t, IPixelShader*> pixelShaders_;
    IVertexShader* currentVertex_ = nullptr;
    std::uint32_t currentVertexKey_ = 0;
    IPixelShader* currentPixel_ = nullptr;
    std::uint32_t currentPixelKey_ = 0;
    ITexture* specularTable_ = nullptr;
    float maxSpecularPower_ = kMaxSpecularPower;
    CShaderManager* manager_;
};

} // namespace sealengine
