/*
 * Finds sprite pictures by number through a borrowed model, and answers null once Forget has
 * cleared it.
 */
#include "render/get_surface.h"

#include "render/sprites/sact_model.h"
#include "render/sprites/sprite.h"

namespace chipmunk {

int CGetSurface::Release()
{
    // The destructor is private, so the object must live on the heap and end here.
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

ISurface* CGetSurface::GetSurface(int spriteNumber)
{
    return model_ ? model_->GetUniqueSurface(spriteNumber) : nullptr;
}

ISurface* CGetSurface::GetSurfaceNoCopy(int spriteNumber)
{
    if (!model_)
        return nullptr;
    const CSprite* sprite = model_->GetCurrentScene().sprites.Find(spriteNumber);
    return sprite ? sprite->GetSurface() : nullptr;
}

} // namespace chipmunk
