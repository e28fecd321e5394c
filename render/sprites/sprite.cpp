/*
 * Manages a sprite's lifetime, its copies and the picture and plug-in it holds, and turns
 * projected corners into screen positions. Clones go through the same setters as outside callers,
 * so references and the cached size stay in step.
 */
#include "render/sprites/sprite.h"

#include <new>

#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/surface.h"

namespace chipmunk {

CSprite::~CSprite()
{
    SetSurface(nullptr);
    SetDrawPlugin(nullptr);
}

int CSprite::Release()
{
    const int left = --refs_;
    if (left <= 0)
        delete this;
    return left;
}

CSprite* CSprite::Clone() const
{
    auto* copy = new (std::nothrow) CSprite(number_);
    if (!copy)
        return nullptr;
    // Fields are copied one by one: a setting added to the class must be added here too, or clones
    // silently keep its default.
    copy->x = x;
    copy->y = y;
    copy->z = z;
    copy->alpha = alpha;
    copy->drawType = drawType;
    copy->alphaClipper = alphaClipper;
    copy->show = show;
    copy->transformed = transformed;
    for (int i = 0; i < 4; ++i) {
        copy->corners[i] = corners[i];
        copy->cornerTexels[i] = cornerTexels[i];
        copy->multiplyColor[i] = multiplyColor[i];
        copy->addColor[i] = addColor[i];
    }
    copy->projectionWidth = projectionWidth;
    copy->projectionHeight = projectionHeight;
    copy->textureOption1 = textureOption1;
    copy->textureOption2 = textureOption2;
    copy->clipRect = clipRect;
    copy->SetSurface(surface_.Get());
    copy->SetDrawPlugin(plugin_.Get());
    return copy;
}

void CSprite::SetSurface(ISurface* surface)
{
    // Holds the new one first: it may be the picture already held.
    surface_ = RefPtr<ISurface>::Share(surface);
    width_ = surface ? surface->GetWidth() : 0;
    height_ = surface ? surface->GetHeight() : 0;
}

void CSprite::SetDrawPlugin(IDrawD3DPlugin* plugin) { plugin_ = RefPtr<IDrawD3DPlugin>::Share(plugin); }

bool CSprite::GetScreenVertex(int corner, CVertex4& out) const
{
    if (corner < 0 || corner > 3)
        return false;
    const CVertex4& c = corners[corner];
    // A w of 0 is treated as 1. Positions are relative to the screen's centre with y growing
    // downwards: for a 640 x 480 projection, a corner with x 1, y 1, w 2 gives k 0.5, x 160 and y
    // -120.
    const float k = c.w == 0.0f ? 1.0f : 1.0f / c.w;
    out.x = static_cast<float>(projectionWidth) * 0.5f * c.x * k;
    out.y = -static_cast<float>(projectionHeight) * 0.5f * c.y * k;
    out.z = c.z * k;
    out.w = c.w;
    return true;
}

} // namespace chipmunk
