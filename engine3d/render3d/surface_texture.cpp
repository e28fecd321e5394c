#include "engine3d/render3d/surface_texture.h"

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/surface.h"

namespace sealengine {

CSurfaceTexture::~CSurfaceTexture()
{
    if (texture_)
        texture_->Release();
}

void CSurfaceTexture::AddReference()
{
    thread::CCriticalLock hold(lock_);
    referenceCount_.fetch_add(1, std::memory_order_acq_rel);
}

std::int32_t ReleaseReference(CSurfaceTexture* object)
{
    if (!object)
        return 0;
    std::int32_t count;
    {
        thread::CCriticalLock hold(object->lock_);
        count = object->referenceCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    if (count == 0)
        delete object;
    return count;
}

CSurfaceTexture* CSurfaceTextureManager::Get(ISurface* surface)
{
    if (!surface)
        return nullptr;
    thread::CCriticalLock hold(lock_);
    if (auto found = entries_.find(surface); found != entries_.end()) {
        found->second->AddReference();
        return found->second;
    }
    auto* texture = new CSurfaceTexture;
    surface->AddRef();
    texture->AddReference();
    entries_.emplace(surface, texture);
    return texture;
}

bool CSurfaceTextureManager::CreateTextures(IGraphEngine* engine, bool oneAtATime)
{
    thread::CCriticalLock hold(lock_);
    for (auto& [surface, texture] : entries_) {
        if (texture->texture_ && texture->texture_->IsCreated())
            continue;
        if (!engine)
            return false;
        if (texture->texture_) {
            texture->texture_->Release();
            texture->texture_ = nullptr;
        }
        texture->texture_ = engine->CreateTexture();
        if (!texture->texture_ || !texture->texture_->CreateFromSurface(surface, true))
            return false;
        if (oneAtATime)
            return true;
    }
    return true;
}

bool CSurfaceTextureManager::IsAllCreated()
{
    thread::CCriticalLock hold(lock_);
    for (const auto& entry : entries_)
        if (!entry.second->texture_ || !entry.second->texture_->IsCreated())
            return false;
    return true;
}

void CSurfaceTextureManager::ReleaseUnused()
{
    thread::CCriticalLock hold(lock_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second->GetReferenceCount() != 1) {
            ++it;
            continue;
        }
        it->first->Release();
        ReleaseReference(it->second);
        it = entries_.erase(it);
    }
}

void CSurfaceTextureManager::Clear()
{
    thread::CCriticalLock hold(lock_);
    for (auto& [surface, texture] : entries_) {
        surface->Release();
        ReleaseReference(texture);
    }
    entries_.clear();
}

std::size_t CSurfaceTextureManager::GetEntryCount()
{
    thread::CCriticalLock hold(lock_);
    return entries_.size();
}

} // namespace sealengine
