// Feeds arbitrary int arrays to the parts engine's whole-state and single-part loads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/interfaces/parts_input.h"
#include "parts/engine/gui_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the load; the rest are the array's elements.
    const bool wholeState = (data[0] & 1) == 0;
    std::vector<std::int32_t> elements((size - 1) / 4);
    if (!elements.empty())
        std::memcpy(elements.data(), data + 1, elements.size() * 4);
    // Also the raw bytes packed into a valid container, so the readers behind the inflate see them.
    std::vector<std::int32_t> packed;
    partsengine::PackImageToIntArray(std::vector<unsigned char>(data + 1, data + size), packed);

    partsengine::CGUIEngine engine;
    engine.Stack().EnsureRoot();
    for (const auto* array : {&elements, &packed}) {
        if (wholeState) {
            engine.LoadAll(*array);
        } else {
            engine.LoadPart(5, *array);
            engine.LoadPart(6, *array);
        }
        engine.Update(16, false, true);
        std::vector<std::int32_t> saved;
        engine.SaveAll(partsengine::SaveMode::All, saved);
    }
    return 0;
}
