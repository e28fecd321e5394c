#pragma once
#include <cstdint>
#include <map>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/thread/critical_section.h"

class ISurface;
class ITexture;
class IGraphEngine;

namespace sealengine {

// The device texture made from one CPU image. Reference counted: it starts
// at 1 and ReleaseReference deletes it at 0; the count is atomic, as holders
// on the worker thread take and drop it.
class CSurfaceTexture : public CSharedRefCounted<IInterface> {
public:
    CSurfaceTexture() = default;
    ~CSurfaceTexture() override; // releases the device texture
    CSurfaceTexture(const CSurfaceTexture&) = delete;
    CSurfaceTexture& operator=(const CSurfaceTexture&) = delete;

    void AddReference() { AddRef(); }
    std::int32_t GetReferenceCount() const { return GetRefCount(); }
    ITexture* GetTexture() const { return texture_.Get(); }
    bool HasTexture() const { return texture_.Get() != nullptr; }

private:
    friend class CSurfaceTextureManager;

    RefPtr<ITexture> texture_;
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

    // The texture of the surface with a reference of the caller's; null for
    // a null surface.
    RefPtr<CSurfaceTexture> Get(ISurface* surface);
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
    // The surface's reference and its texture, let go in that order.
    struct Entry {
        RefPtr<ISurface> surface;
        RefPtr<CSurfaceTexture> texture;
    };
    std::map<ISurface*, Entry> entries_;
    thread::CCriticalSection lock_;
};

} // namespace sealengine
