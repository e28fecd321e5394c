#pragma once
#include <string>

#include "base/component/ref_ptr.h"
#include "base/interfaces/surface.h"
#include "engine3d/foundation/resource_cache.h"

class IDecodeCG;

namespace sealengine {

// A decoded picture as the picture cache holds it: the wrapped surface's
// operations, with a release that tells the cache when only it still holds
// the picture.
class CResourceSurface final : public ISurface, public CCachedResource<CResourceSurface> {
public:
    using Cache = CCachedResource<CResourceSurface>::Cache;

    // Takes a reference of the surface (which must not be null).
    CResourceSurface(ISurface* surface, const std::string& key, Cache* owner);
    CResourceSurface(const CResourceSurface&) = delete;
    CResourceSurface& operator=(const CResourceSurface&) = delete;

    // Decodes the picture bytes and wraps the decoder's surface (whose own
    // reference is dropped): one reference, the caller's. Null for bytes the
    // decoder refuses, a negative size or null bytes with a size.
    static CResourceSurface* Decode(IDecodeCG& decoder, const void* data, int size, const std::string& key,
                                    Cache* owner);

    int AddRef() override { return CCachedResource::AddRef(); }
    int Release() override { return CCachedResource::Release(); }

    unsigned char* GetPixelAddress(int x, int y) override { return surface_->GetPixelAddress(x, y); }
    unsigned char* GetAlphaAddress(int x, int y) override { return surface_->GetAlphaAddress(x, y); }
    int GetWidth() override { return surface_->GetWidth(); }
    int GetHeight() override { return surface_->GetHeight(); }
    int GetBitsPerPixel() override { return surface_->GetBitsPerPixel(); }
    int GetPitch() override { return surface_->GetPitch(); }
    int GetAlphaPitch() override { return surface_->GetAlphaPitch(); }
    bool HasPixel() override { return surface_->HasPixel(); }
    bool HasAlpha() override { return surface_->HasAlpha(); }

    const std::string& GetKey() const { return GetName(); }
    ISurface* GetSurface() const { return surface_.Get(); }

private:
    ~CResourceSurface() override = default;

    RefPtr<ISurface> surface_;
};

} // namespace sealengine
