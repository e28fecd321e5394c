#include "render/get_surface.h"

#include "render/sact_engine.h"

namespace chipmunk {

int CGetSurface::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

ISurface* CGetSurface::GetSurface(int spriteNumber)
{
    return engine_ ? engine_->GetModel().GetUniqueSurface(spriteNumber) : nullptr;
}

ISurface* CGetSurface::GetSurfaceNoCopy(int spriteNumber)
{
    if (!engine_)
        return nullptr;
    const CSprite* sprite = engine_->GetModel().GetCurrentScene().sprites.Find(spriteNumber);
    return sprite ? sprite->GetSurface() : nullptr;
}

} // namespace chipmunk
