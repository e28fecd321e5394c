/*
 * Keeps one shared texture object per surface and creates the device textures later, apart from
 * the requests. Get only registers the surface, CreateTextures does the device work, and
 * IsAllCreated tells when nothing is left to make. The entries are touched only under lock_.
 */
#include "engine3d/render3d/surface_texture.h"

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/surface.h"

namespace sealengine {

CSurfaceTexture::~CSurfaceTexture() = default;

std::int32_t ReleaseReference(CSurfaceTexture* object) { return object ? object->Release() : 0; }

RefPtr<CSurfaceTexture> CSurfaceTextureManager::Get(ISurface* surface)
{
    if (!surface)
        return nullptr;
    thread::CCriticalLock hold(lock_);
    if (auto found = entries_.find(surface); found != entries_.end())
        return RefPtr<CSurfaceTexture>::Share(found->second.texture.Get());
    auto texture = RefPtr<CSurfaceTexture>::Adopt(new CSurfaceTexture);
    // The entry holds its own reference to the surface, so the address used as key cannot pass to
    // another surface while the entry exists.
    entries_.emplace(surface, Entry{RefPtr<ISurface>::Share(surface), RefPtr<CSurfaceTexture>::Share(texture.Get())});
    return texture;
}

bool CSurfaceTextureManager::CreateTextures(IGraphEngine* engine, bool oneAtATime)
{
    thread::CCriticalLock hold(lock_);
    for (auto& [surface, entry] : entries_) {
        CSurfaceTexture* texture = entry.texture.Get();
        if (texture->texture_ && texture->texture_->IsCreated())
            continue;
        // A missing engine matters only once a texture really has to be made.
        if (!engine)
            return false;
        texture->texture_.Reset(); // before the new one is made
        texture->texture_.Reset(engine->CreateTexture());
        if (!texture->texture_ || !texture->texture_->CreateFromSurface(surface, true))
            return false;
        // Spreads the work over several calls; true here does not mean that all textures exist.
        if (oneAtATime)
            return true;
    }
    return true;
}

bool CSurfaceTextureManager::IsAllCreated()
{
    thread::CCriticalLock hold(lock_);
    for (const auto& entry : entries_)
        if (!entry.second.texture->texture_ || !entry.second.texture->texture_->IsCreated())
            return false;
    return true;
}

void CSurfaceTextureManager::ReleaseUnused()
{
    thread::CCriticalLock hold(lock_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A count of 1 is the entry's own reference, so no caller holds the texture any more.
        if (it->second.texture->GetReferenceCount() != 1) {
            ++it;
            continue;
        }
        it->second.surface.Reset();
        it->second.texture.Reset();
        it = entries_.erase(it);
    }
}

void CSurfaceTextureManager::Clear()
{
    thread::CCriticalLock hold(lock_);
    for (auto& [surface, entry] : entries_) {
        entry.surface.Reset();
        entry.texture.Reset();
    }
    entries_.clear();
}

std::size_t CSurfaceTextureManager::GetEntryCount()
{
    thread::CCriticalLock hold(lock_);
    return entries_.size();
}

} // namespace sealengine
