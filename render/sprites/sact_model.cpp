#include "render/sprites/sact_model.h"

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
    // The sprite's reference plus the probe's: nobody else holds it.
    const int probe = source->AddRef();
    source->Release();
    if (probe == 2)
        return source;
    if (!factory_ || !graph_)
        return nullptr;
    const int width = source->GetWidth(), height = source->GetHeight();
    ISurface* copy = nullptr;
    if (source->HasPixel() && source->HasAlpha())
        copy = factory_->CreateSurfaceWithAlpha(width, height, 32);
    else if (source->HasPixel())
        copy = factory_->CreateSurface(width, height, 32);
    else if (source->HasAlpha())
        copy = factory_->CreateAlphaSurface(width, height);
    if (!copy)
        return nullptr;
    // A factory surface of another size would be written past its end.
    if (copy->GetWidth() != width || copy->GetHeight() != height) {
        copy->Release();
        return nullptr;
    }
    graph_->CopyPixel(copy, 0, 0, source, 0, 0, width, height);
    sprite->SetSurface(copy);
    copy->Release();
    return copy;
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
