/*
 * Turns encoded picture bytes into a reference-counted surface that carries its cache key and
 * owner.
 */
#include "engine3d/foundation/resource_surface.h"

#include "base/interfaces/i_decode_cg.h"

namespace sealengine {

CResourceSurface::CResourceSurface(ISurface* surface, const std::string& key, Cache* owner)
    : CCachedResource(key, owner),
      surface_(RefPtr<ISurface>::Share(surface))
{}

CResourceSurface* CResourceSurface::Decode(IDecodeCG& decoder, const void* data, int size, const std::string& key,
                                           Cache* owner)
{
    if (size < 0 || (!data && size > 0))
        return nullptr;
    auto decoded = RefPtr<ICGSurface>::Adopt(decoder.Decode(data, size));
    if (!decoded)
        return nullptr;
    // The constructor takes its own reference, so the surface outlives decoded, which drops the
    // decoder's on return.
    return new CResourceSurface(decoded.Get(), key, owner);
}

} // namespace sealengine
