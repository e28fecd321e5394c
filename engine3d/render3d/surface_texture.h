#pragma once
#include <atomic>
#include <cstdint>
#include <map>

#include "base/thread/critical_section.h"

class ISurface;
class ITexture;
class IGraphEngine;

namespace sealengine {

// The device texture made from one CPU image. Reference counted: it starts
// at 1 and ReleaseReference deletes it at 0. The count is changed under the
// object's lock and is atomic, because the manager reads it without that lock.
class CSurfaceTexture {
public:
    CSurfaceTexture() = default;
    virtual ~CSurfaceTexture(); // releases the device texture
    CSurfaceTexture(const CSurfaceTexture&) = delete;
    CSurfaceTexture& operator=(const CSurfaceTexture&) = delete;

    void AddReference();
    std::int32_t GetReferenceCount() const { return referenceCount_.load(std::memory_order_acquire); }
    ITexture* GetTexture() const { return texture_; }
    bool HasTexture() const { return texture_ != nullptr; }

private:
    friend std::int32_t ReleaseReference(CSurfaceTexture* object);
    friend class CSurfaceTextureManager;

    std::atomic<std::int32_t> referenceCount_{1};
    thread::CCriticalSection lock_;
    ITexture* texture_ = nullptr; // one reference owned
};

// Drops one reference; deletes the object at 0. Answers the new count; a
// null object answers 0.
std::int32_t ReleaseReference(CSurfaceTexture* object);

// One shared surface texture per image surface. Get may run on any thread
// and never touches the device; device textures are made on the main thread
// by CreateTextures.
class CSurfaceTextureManager {
public:
    CSurfaceTextureManager() = default;
    virtual ~CSurfaceTextureManager() { Clear(); }
    CSurfaceTextureManager(const CSurfaceTextureManager&) = delete;
    CSurfaceTextureManager& operator=(const CSurfaceTextureManager&) = delete;

    // The texture of the surface with one reference for the caller; null for
    // a null surface.
    CSurfaceTexture* Get(ISurface* surface);
    // Makes the missing device textures in key order; with oneAtATime stops
    // after the first one made. False when the engine gives no texture or one
    // cannot be filled from its surface.
    bool CreateTextures(IGraphEngine* engine, bool oneAtATime);
    bool IsAllCreated();
    // Drops the entries only the manager still holds.
    void ReleaseUnused();
    void Clear();
    std::size_t GetEntryCount();

private:
    std::map<ISurface*, CSurfaceTexture*> entries_;
    thread::CCriticalSection lock_;
};

} // namespace sealengine
