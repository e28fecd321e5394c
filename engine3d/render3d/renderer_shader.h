#pragma once
// The renderer's shader object, sealengine::CShader: picks a draw's two
// shaders by key and fills their registers. Device shaders are platform/gfx's.
#include <cstdint>
#include <cstring>
#include <map>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/shader_params.h"
#include "engine3d/render3d/highlight_table.h"

class IGraphEngine;
class IPixelShader;
class IRenderTexture;
class ITexture;
class IVertexShader;

namespace sealengine {

class CDrawParam;
class CResourceManager;
class CShaderManager;

// What the frame hands the shader object; CRenderer::FrameInputs forms it
// from the render parameters and the render config.
struct ShaderFrameInputs {
    ShaderFrameState state;   // the frame's switches of the material keys
    ShaderConfigState config; // shader level and bump mode
    math::Matrix4 view{};
    math::Matrix4 projection{};
    const math::Matrix4* shadowTextureMatrix = nullptr; // the first shadow split's; null without splits
    math::Vector3 camera{};
    float farClip = 0;
    float sceneFloat1 = 0, sceneFloat2 = 0;
    float sceneFloatPairs[3] = {};
    float sceneFactor = 0;
    const float* lights = nullptr; // the scene's light parameter list
    int lightCount = 0;
    IRenderTexture* zMap = nullptr;
    int zMapWidth = 0, zMapHeight = 0;
};

// The draw's share of its material keys.
ShaderDrawState ShaderDrawStateOf(const CDrawParam& draw);

// What the shader object last wrote into the registers c0-c31 of one stage
// while its current shader stayed current: a draw sends only the runs whose
// values changed. Forgotten whenever the shader changes or ends, as the
// graphics engine's shaders forget their own constants then.
class CRegisterShadow {
public:
    static constexpr int kRegisters = 32;
    void Forget() { known_ = 0; }
    // Whether registers reg .. reg + count - 1 are known to hold the values.
    bool Holds(int reg, const float* values, int count) const
    {
        const std::uint32_t run = Run(reg, count);
        return run != 0 && (known_ & run) == run &&
            std::memcmp(values_[reg], values, sizeof(float) * 4 * std::size_t(count)) == 0;
    }
    void Keep(int reg, const float* values, int count)
    {
        if (const std::uint32_t run = Run(reg, count)) {
            std::memcpy(values_[reg], values, sizeof(float) * 4 * std::size_t(count));
            known_ |= run;
        }
    }

private:
    static std::uint32_t Run(int reg, int count)
    {
        if (reg < 0 || count <= 0 || reg + count > kRegisters)
            return 0;
        return (count == 32 ? ~0u : ((1u << count) - 1)) << reg;
    }
    std::uint32_t known_ = 0;
    float values_[kRegisters][4] = {};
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
    // Ends the current pixel shader, then the current vertex shader, and
    // forgets both; false when ending fails.
    bool EndShaders();
    // One draw: forms its keys from the draw, the frame and the config, then
    // ApplyKeys. False when no key can be formed (shader level not 2 or 3).
    bool Apply(const CDrawParam& draw, const ShaderFrameInputs& frame);
    // One draw with the keys already formed.
    bool ApplyKeys(const CDrawParam& draw, const ShaderFrameInputs& frame, ShaderKey vertexKey, ShaderKey pixelKey);
    bool SelectVertexShader(ShaderKey key);
    bool SelectPixelShader(ShaderKey key);
    bool SetVertexConstants(const CDrawParam& draw, const ShaderFrameInputs& frame, ShaderKey key);
    bool SetPixelConstants(const CDrawParam& draw, const ShaderFrameInputs& frame, ShaderKey key);
    bool SetTextures(const CDrawParam& draw);
    bool SetBoneConstants(const CDrawParam& draw);

    // Builds the specular table (bound to stage 7) with the maximum specular
    // power, its surface from the resource manager's factory.
    bool CreateSpecularTable(CResourceManager* resources);
    const CSpecularTableTexture& GetSpecularTable() const { return specularTable_; }
    bool SupportsShaderModel3() const { return shaderModel3_; }

private:
    IGraphEngine* engine_;
    bool shaderModel3_ = false;
    std::map<std::uint32_t, RefPtr<IVertexShader>> vertexShaders_;
    std::map<std::uint32_t, RefPtr<IPixelShader>> pixelShaders_;
    IVertexShader* currentVertex_ = nullptr;
    std::uint32_t currentVertexKey_ = 0;
    IPixelShader* currentPixel_ = nullptr;
    std::uint32_t currentPixelKey_ = 0;
    CRegisterShadow vertexRegisters_;
    CRegisterShadow pixelRegisters_;
    CSpecularTableTexture specularTable_;
    float maxSpecularPower_ = kMaxSpecularPower;
    CShaderManager* manager_;
};

} // namespace sealengine
