// Decodes arbitrary bytes as a QJP picture: a JPEG part and a mask of any
// other type, each with its first bytes scrambled.
#include <cstring>

#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The header's size is the JPEG part's size; huge claims are skipped.
    if (size >= 20) {
        std::int32_t width = 0, height = 0;
        std::memcpy(&width, data + 12, 4);
        std::memcpy(&height, data + 16, 4);
        if (std::int64_t{width} * height > picturefuzz::kMaxFuzzPixels)
            return 0;
    }
    if (!GetDecodeCGComponent()) {
        if (!GetSurfaceFactoryComponent())
            kSurfaceFactoryComponent.create(ComponentContext{});
        kDecodeCGComponent.create(ComponentContext{});
    }
    return picturefuzz::Run(
        data, size, [](const std::uint8_t* d, std::size_t n, decodecg::CCGSurface& picture, ISurfaceFactory* factory) {
            return decodecg::CDecodeQJP::Decode(d, n, picture, factory, *GetDecodeCGComponent());
        });
}
