#pragma once
#include <cstdint>

#include "base/component/ref_ptr.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/surface.h"

namespace chipmunk {

// A rectangle of a picture: left, top, width, height.
struct CRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A homogeneous point (a projected corner, or a screen vertex).
struct CVertex4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

struct CTexel {
    float u = 0.0f;
    float v = 0.0f;
};

// One numbered picture of a scene. Reference counted: the scene holds one
// reference, and so does every outside holder (a parts-engine sprite, a
// Direct3D sprite built from it). The parts engine writes the public settings
// directly; their users clamp colours to 0..255 before writing them.
class CSprite {
public:
    // Corner order of the projected quad and its texels.
    enum Corner { kLeftTop = 0, kRightTop = 1, kLeftBottom = 2, kRightBottom = 3 };

    explicit CSprite(std::int32_t number) : number_(number) {}
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    int AddRef() { return ++refs_; }
    // Deletes the sprite when the count falls to 0 or below; answers the new count.
    int Release();

    // A new sprite with every field copied and a count of its own 1; the
    // picture and the draw plug-in are shared, each holder adding a reference.
    // Null when it cannot be allocated.
    CSprite* Clone() const;

    std::int32_t GetNumber() const { return number_; }
    // The cached size of the picture (0, 0 without one).
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }

    ISurface* GetSurface() const { return surface_.Get(); }
    // Drops the held picture and holds this one (null allowed), caching its size.
    void SetSurface(ISurface* surface);

    IDrawD3DPlugin* GetDrawPlugin() const { return plugin_.Get(); }
    // Drops the held plug-in and holds this one (null allowed).
    void SetDrawPlugin(IDrawD3DPlugin* plugin);

    // A projected corner (0..3) in pixels of the projection screen, for hit
    // tests; false for a corner index outside 0..3.
    bool GetScreenVertex(int corner, CVertex4& out) const;

    float x = 0.0f;
    float y = 0.0f;
    std::int32_t z = 0;
    std::int32_t alpha = 255;
    std::int32_t drawType = 0; // 0 normal, 1 additive, 2 multiply, 3 screen
    std::int32_t alphaClipper = -1;
    std::int32_t show = 1;
    std::int32_t transformed = 0;
    CVertex4 corners[4];
    std::int32_t projectionWidth = 0;
    std::int32_t projectionHeight = 0;
    CTexel cornerTexels[4];
    std::int32_t multiplyColor[4] = {255, 255, 255, 255};
    std::int32_t addColor[4] = {0, 0, 0, 0};
    std::int32_t textureOption1 = 1;
    std::int32_t textureOption2 = 0;
    CRect clipRect;

private:
    virtual ~CSprite();

    int refs_ = 1;
    std::int32_t number_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    RefPtr<ISurface> surface_;
    RefPtr<IDrawD3DPlugin> plugin_;
};

} // namespace chipmunk
