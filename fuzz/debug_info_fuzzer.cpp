// Reads arbitrary bytes as a debug-information file, then asks every lookup.
// Few inputs inflate to a block; debug_tables_fuzzer reads blocks directly.
#include <cstddef>
#include <cstdint>

#include "fuzz/debug_image_lookups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dpanalysis::CDebugImage image;
    dpanalysis::CSourceFileTable files;
    image.Load(data, size, files);
    AskEveryLookup(image, files, size);
    return 0;
}
