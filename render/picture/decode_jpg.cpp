#include <turbojpeg.h>

#include <climits>
#include <memory>

#include "base/component/ref_ptr.h"
#include "render/picture/picture_decoders.h"
#include "render/surface_factory.h"

namespace decodecg {
namespace {

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// One decompressor per thread, made on first use.
tjhandle Decompressor()
{
    thread_local std::unique_ptr<void, HandleDeleter> handle(tjInitDecompress());
    return handle.get();
}

} // namespace

ISurface* DecodeJPEGWithIJL(const void* data, int size, int width, int height)
{
    tjhandle tj = Decompressor();
    if (!tj || !data || size <= 0)
        return nullptr;
    auto* bytes = static_cast<const unsigned char*>(data);
    int streamWidth = 0, streamHeight = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj, bytes, static_cast<unsigned long>(size), &streamWidth, &streamHeight, &subsampling,
                            &colourspace) != 0)
        return nullptr;
    // The caller's size is what it will read back: another size would be read out of bounds.
    if ((width > 0 && height > 0) && (width != streamWidth || height != streamHeight))
        return nullptr;
    if (!PictureSizeAllowed(streamWidth, streamHeight))
        return nullptr;
    // Surfaces come with the factory's component, as from every decoder.
    if (!GetSurfaceFactoryComponent())
        return nullptr;
    // Decoded straight into the surface, which is not zeroed first: every
    // pixel is written, the fourth byte of each 255.
    auto surface =
        RefPtr<ISurface>::Adopt(surfacefactory::CSurface::CreateForOverwrite(streamWidth, streamHeight, true, false));
    if (!surface)
        return nullptr;
    // A warning (such as a stream that ends early) still leaves every pixel written.
    if (tjDecompress2(tj, bytes, static_cast<unsigned long>(size), surface->GetPixelAddress(0, 0), streamWidth,
                      surface->GetPitch(), streamHeight, TJPF_BGRA, 0) != 0 &&
        tjGetErrorCode(tj) != TJERR_WARNING)
        return nullptr;
    return surface.Release();
}

bool CDecodeJPG::Decode(const unsigned char* data, std::size_t size, CCGSurface& picture)
{
    if (size > INT_MAX)
        return false;
    ISurface* surface = DecodeJPEGWithIJL(data, int(size), 0, 0);
    if (!surface)
        return false;
    picture.SetSurface(surface);
    return true;
}

} // namespace decodecg
