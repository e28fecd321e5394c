#pragma once
#include "engine3d/render3d/blur_buffer.h"
#include "engine3d/render3d/screen_sprite.h"

class IGraphEngine;
class IPixelShader;
class IRenderTexture;

namespace sealengine {

class CShaderManager;

// The depth-of-field step: blends the sharp off-screen scene with its blurred
// copy by each pixel's distance from the focus, read from the Z map (depth
// over the far clip in red). Main thread only.
class CDOFFrame {
public:
    CDOFFrame() = default;
    virtual ~CDOFFrame() { Release(); }
    CDOFFrame(const CDOFFrame&) = delete;
    CDOFFrame& operator=(const CDOFFrame&) = delete;

    // The 11-tap weighted blur, the full-size sprite at the viewport's corner
    // (x, y) and "ps_dof.fx"; reports its message and stays released on failure.
    bool Create(IGraphEngine* engine, int x, int y, int width, int height, CShaderManager* shaders);
    void Release();
    // After a device reset the sprites' buffers must be written again.
    bool RefreshSprites();
    // The frame's corner on the screen moves to (x, y).
    bool MoveTo(int x, int y);
    bool Draw(IGraphEngine* engine, IRenderTexture* scene, IRenderTexture* zMap, float farClip, float focusDistance,
              float fNumber, float focalLengthMetres);

    bool IsCreated() const { return sprite_.IsCreated(); }
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // Circle-of-confusion scale in pixels for a frame this wide: the lens's
    // f^2 / (focus * N) over a 36 mm film width; 0 when focus * N is 0.
    static float CocFactor(float focusDistance, float fNumber, float focalLengthMetres, int widthPixels);

private:
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    CBlurBuffer blur_;
    CSprite sprite_;
    RefPtr<IPixelShader> shader_;
    IGraphEngine* engine_ = nullptr; // the one the sprites were made with
};

} // namespace sealengine
