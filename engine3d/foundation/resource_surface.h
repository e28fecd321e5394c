#pragma once
#include <string>

#include "base/interfaces/surface.h"
#include "base/thread/ref_counter.h"
#include "engine3d/foundation/resource_cache.h"

class IDecodeCG;

namespace sealengine {

// A decoded picture as the picture cache holds it: the wrapped surface's
// operations, with a release that tells the cache when only it still holds
// the picture.
class CResourceSurface final : public ISurface {
public:
    using Cache = CResourceCacheManager<CResourceSurface>;

    // Takes a reference of the surface (which must not be null).
    CResourceSurface(ISurface* surface, const std::string& key, Cache* owner);
    CResourceSurface(const CResourceSurface&) = delete;
    CResourceSurface& operator=(const CResourceSurface&) = delete;

    // Decodes the picture bytes and wraps the decoder's surface (whose own
    // reference is dropped): one reference, the caller's. Null for bytes the
    // decoder refuses, a negative size or null bytes with a size.
    static CResourceSurface* Decode(IDecodeCG& decoder, const void* data, int size, const std::string& key,
                                    Cache* owner);

    int AddRef() override { return references_.Increment(); }
    int Release() override;

    unsigned char* GetPixelAddress(int x, int y) override { return surface_->GetPixelAddress(x, y); }
    unsigned char* GetAlphaAddress(int x, int y) override { return surface_->GetAlphaAddress(x, y); }
    int GetWidth() override { return surface_->GetWidth(); }
    int GetHeight() override { return surface_->GetHeight(); }
    int GetBitsPerPixel() override { return surface_->GetBitsPerPixel(); }
    int GetPitch() override { return surface_->GetPitch(); }
    int GetAlphaPitch() override { return surface_->GetAlphaPitch(); }
    bool HasPixel() override { return surface_->HasPixel(); }
    bool HasAlpha() override { return surface_->HasAlpha(); }

    void SetOwner(Cache* owner) { owner_ = owner; }
    const std::string& GetKey() const { return key_; }
    ISurface* GetSurface() const { return surface_; }

private:
    ~CResourceSurface() override;

    thread::CRefCounter references_;
    ISurface* surface_;
    std::string key_;
    CacheOwner<CResourceSurface> owner_;
};

} // namespace sealengine
