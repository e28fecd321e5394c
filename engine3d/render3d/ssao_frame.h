#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine3d/render3d/blur_buffer.h"
#include "engine3d/render3d/render_target.h"
#include "engine3d/render3d/screen_sprite.h"

class IGraphEngine;
class IPixelShader;
class IRenderTexture;

namespace sealengine {

class CProjection;
class CSealModel;
class CShaderManager;

// Screen-space ambient occlusion: the term is computed from the Z map (depth
// over the far clip in red) into the frame's own target, blurred, and laid
// over the scene with a colour. Main thread only.
class CSSAOFrame {
public:
    static constexpr int kSamples = 24;

    CSSAOFrame() = default;
    virtual ~CSSAOFrame() { Release(); }
    CSSAOFrame(const CSSAOFrame&) = delete;
    CSSAOFrame& operator=(const CSSAOFrame&) = delete;

    // The sprite, the term target, "ps_ssao.fx" (shader model 3.0) and the
    // 3-tap weighted blur; false and released when any fails. (x, y) is the
    // viewport's corner on the screen: screen sprites are placed in target
    // pixels, so a term laid straight onto the screen goes there.
    bool Create(int width, int height, IGraphEngine* engine, CShaderManager* shaders, int x = 0, int y = 0);
    void Release();
    bool IsCreated() const { return sprite_.IsCreated(); }
    // After a device reset the sprites' buffers must be written again.
    bool RefreshSprites();
    // The on-screen sprite's corner moves to (x, y).
    bool MoveTo(int x, int y);
    // The term into the frame's target, then its blur at the given size.
    bool Render(const CProjection& projection, IGraphEngine* engine, IRenderTexture* zMap, int width, int height,
                const CSealModel& model);
    // The blurred term over the current target: tinted with the colour
    // (0xRRGGBB) and alpha-blended, or alone in white when ssaoOnly is set.
    // On the screen it lies at the viewport's corner; in an off-screen target
    // of the viewport's size, at (0, 0).
    bool Apply(IGraphEngine* engine, std::uint32_t colour, bool ssaoOnly, bool onScreen = false);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetX() const { return x_; }
    int GetY() const { return y_; }

    // Registers 0-26 of the term's pixel shader for the scene's SSAO list
    // (missing entries read 0) and the projection.
    static std::vector<std::array<float, 4>> Constants(const std::vector<float>& values, const CProjection& projection);

private:
    int width_ = 0;
    int height_ = 0;
    int x_ = 0;
    int y_ = 0;
    CSprite sprite_;
    CSprite screenSprite_; // the same rectangle at the viewport's corner
    CRenderTarget target_;
    CBlurBuffer blur_;
    RefPtr<IPixelShader> shader_;
    CShaderManager* shaders_ = nullptr;
    IGraphEngine* engine_ = nullptr; // the one the sprites were made with
};

} // namespace sealengine
