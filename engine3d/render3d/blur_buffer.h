#pragma once
#include <array>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "engine3d/render3d/render_target.h"
#include "engine3d/render3d/screen_sprite.h"

class IGraphEngine;
class IPixelShader;
class IRenderTexture;

namespace sealengine {

class CShaderManager;

// A separable blur between two targets of one size: horizontal into the
// first, vertical into the second, whose texture is the result. Shared by the
// shadow maps and the screen-space effects; main thread only.
class CBlurBuffer {
public:
    CBlurBuffer() = default;
    virtual ~CBlurBuffer() { Release(); }
    CBlurBuffer(const CBlurBuffer&) = delete;
    CBlurBuffer& operator=(const CBlurBuffer&) = delete;

    void SetShaderManager(CShaderManager* shaders) { shaders_ = shaders; }
    // Both targets (no depth), the full-size sprite and the pixel shader
    // "ps_shadeoff<taps><suffix>.fx"; the suffix is "g" with suffixG, else "w"
    // when weighted, else none. Reports its message and stays released on failure.
    bool Create(int formatKind, int width, int height, int taps, IGraphEngine* engine, bool suffixG, bool weighted);
    void Release();
    bool RefreshSprite(IGraphEngine* engine) { return sprite_.Refresh(engine); }
    // Blurs the source of the given size; the result is GetResult().
    bool Blur(IGraphEngine* engine, IRenderTexture* source, int width, int height);

    IRenderTexture* GetResult() const { return targetB_.GetTexture(); }
    bool IsCreated() const { return targetB_.IsCreated() && shader_.Get() != nullptr; }
    int GetTaps() const { return taps_; }

    static std::string ShaderName(int taps, bool suffixG, bool weighted);
    // One register per tap, (u offset, v offset, weight, 0), the offsets in
    // texture units (texels times texelSize) along u, or along v when vertical.
    static std::vector<std::array<float, 4>> TapConstants(int taps, bool weighted, float texelSize, bool vertical);

private:
    bool weighted_ = false;
    CRenderTarget targetA_;
    CRenderTarget targetB_;
    CSprite sprite_;
    int taps_ = 3;
    RefPtr<IPixelShader> shader_;
    CShaderManager* shaders_ = nullptr;
};

} // namespace sealengine
