/*
 * Finds or creates numbered sprites in the current scene and manages the pictures they hold. A
 * caller that draws into a picture gets it through a copy-on-write step, so a surface shared with
 * another holder, such as a clone in the old scene, keeps its pixels.
 */
#include "render/sprites/sact_model.h"

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/surface.h"

namespace chipmunk {

CSprite* CSactModel::GetSprite(std::int32_t number)
{
    if (CSprite* sprite = current_.sprites.Find(number))
        return sprite;
    return current_.sprites.Create(number);
}

ISurface* CSactModel::GetUniqueSurface(std::int32_t number)
{
    CSprite* sprite = current_.sprites.Find(number);
    ISurface* source = sprite ? sprite->GetSurface() : nullptr;
    if (!source)
        return nullptr;
    // Held by the sprite alone.
    if (!source->IsShared())
        return source;
    if (!factory_ || !graph_)
        return nullptr;
    const int width = source->GetWidth(), height = source->GetHeight();
    RefPtr<ISurface> copy;
    // The copy gets the same planes as the source; a source with neither leaves copy null and ends
    // in the null return below.
    if (source->HasPixel() && source->HasAlpha())
        copy.Reset(factory_->CreateSurfaceWithAlpha(width, height, 32));
    else if (source->HasPixel())
        copy.Reset(factory_->CreateSurface(width, height, 32));
    else if (source->HasAlpha())
        copy.Reset(factory_->CreateAlphaSurface(width, height));
    // A factory surface of another size would be written past its end.
    if (!copy || copy->GetWidth() != width || copy->GetHeight() != height)
        return nullptr;
    graph_->CopyPixel(copy.Get(), 0, 0, source, 0, 0, width, height);
    // This may drop the last reference to source, so the pixels are copied before it.
    sprite->SetSurface(copy.Get());
    return copy.Get(); // the sprite's reference keeps it
}

bool CSactModel::SetSpriteSurface(std::int32_t number, ISurface* surface)
{
    CSprite* sprite = GetSprite(number);
    if (!sprite)
        return false;
    sprite->SetSurface(surface);
    return true;
}

} // namespace chipmunk
