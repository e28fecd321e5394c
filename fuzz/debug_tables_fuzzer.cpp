// Reads arbitrary bytes as the inflated block of a debug-information file
// (the tables after the header and its zlib stream), then asks every lookup.
#include <cstddef>
#include <cstdint>

#include "fuzz/debug_image_lookups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dpanalysis::CDebugImage image;
    dpanalysis::CSourceFileTable files;
    image.LoadTables(data, size, files);
    AskEveryLookup(image, files, size);
    return 0;
}
