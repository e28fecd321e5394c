#pragma once
#include <cstddef>
#include <cstdint>

#include "base/interfaces/i_decode_cg.h"
#include "render/picture/cg_surface.h"

namespace decodecg {

// Largest side and pixel count a decoder accepts from a file header; checked
// before any surface or buffer is made for it.
inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;
inline bool PictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxPicturePixels;
}

// Each decoder fills picture with a new surface and answers true, or answers
// false and leaves the picture for the caller to release. None reads outside
// [data, data + size).
struct CDecodePMS {
    static bool Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory);
};
struct CDecodeQNT {
    static bool Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory);
};
struct CDecodeBMP {
    static bool Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory);
};
struct CDecodeTGA {
    static bool Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory);
};
struct CDecodePNG {
    static bool Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory);
};
struct CDecodeJPG {
    static bool Decode(const unsigned char* data, std::size_t size, CCGSurface& picture);
};
// The alpha part may be any picture the dispatch knows except another QJP.
struct CDecodeQJP {
    static bool Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory,
                       IDecodeCG& dispatch);
};

// A JPEG stream to a new surface (pixels only, alpha 255) from the global
// factory, or null. Width and height above 0 are the size the caller expects:
// a stream of another size fails.
ISurface* DecodeJPEGWithIJL(const void* data, int size, int width, int height);

} // namespace decodecg
