// Decodes arbitrary bytes as a JPEG picture (through the global surface
// factory, as the JPEG core does); huge claimed sizes are skipped.
#include <turbojpeg.h>

#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsampling, &colourspace) ==
            0 &&
        std::int64_t{width} * height > picturefuzz::kMaxFuzzPixels)
        return 0;
    // The decoder takes its surfaces from the global factory and fails without one.
    if (!GetSurfaceFactoryComponent())
        kSurfaceFactoryComponent.create(ComponentContext{});
    return picturefuzz::Run(data, size,
                            [](const std::uint8_t* d, std::size_t n, decodecg::CCGSurface& picture, ISurfaceFactory*) {
                                return decodecg::CDecodeJPG::Decode(d, n, picture);
                            });
}
