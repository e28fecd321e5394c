#include "engine3d/foundation/resource_surface.h"

#include "base/interfaces/i_decode_cg.h"

namespace sealengine {

CResourceSurface::CResourceSurface(ISurface* surface, const std::string& key, Cache* owner)
    : surface_(surface),
      key_(key),
      owner_(owner)
{
    surface_->AddRef();
}

CResourceSurface::~CResourceSurface() { surface_->Release(); }

int CResourceSurface::Release()
{
    const int left = CachedRelease(references_, owner_, key_);
    if (left > 0)
        return left;
    delete this;
    return 0;
}

CResourceSurface* CResourceSurface::Decode(IDecodeCG& decoder, const void* data, int size, const std::string& key,
                                           Cache* owner)
{
    if (size < 0 || (!data && size > 0))
        return nullptr;
    ICGSurface* decoded = decoder.Decode(data, size);
    if (!decoded)
        return nullptr;
    auto* surface = new CResourceSurface(decoded, key, owner);
    decoded->Release();
    return surface;
}

} // namespace sealengine
