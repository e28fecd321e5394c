// Reads arbitrary bytes as the script log window's placement file.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "devtools/debugger/crayfish/log_viewer_window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    crayfish::CPlacement placement;
    if (crayfish::ParsePlacementFile(data, size, placement)) {
        // What was accepted is written back to the same bytes.
        const std::vector<unsigned char> again = crayfish::MakePlacementFile(placement);
        if (size < again.size() || !std::equal(again.begin(), again.end(), data))
            __builtin_trap();
    }
    return 0;
}
