#include "parts/sprites/movie_sprite.h"

#include "parts/core/component_list.h"

namespace partsengine {

CMovieSprite::CMovieSprite(const PartsServices* services)
    : sprite_(services ? services->sprites : nullptr, services ? services->spriteSurfaces : nullptr,
              services ? services->spriteGraph : nullptr)
{}

void CMovieSprite::Update(const CSpritePlacement& p)
{
    CSprite::Update(p);
    const CSpritePlacement plain{p.x, p.y, p.originMode, 1, 1, 0, 0, 0, p.projection};
    PlaceSprite(sprite_, CRect(0, 0, width, height), plain);
}

void CMovieSprite::ForgetEngineSprites()
{
    sprite_.Forget();
    CSprite::ForgetEngineSprites();
}

bool CMovieSprite::CreateFilledSurface(int width, int height, int r, int g, int b)
{
    dirty = true;
    const bool made = width > 0 && height > 0 && sprite_.CreateFilledSurface(width, height, r, g, b, 255);
    if (!made)
        sprite_.Release();
    NoteEngineSprite(sprite_);
    if (!made)
        return false;
    this->width = width;
    this->height = height;
    color = {r, g, b};
    return true;
}

void CMovieSprite::ReleaseSurface()
{
    sprite_.Release();
    NoteEngineSprite(sprite_);
    width = height = 0;
    color = {};
    dirty = true;
}

} // namespace partsengine
