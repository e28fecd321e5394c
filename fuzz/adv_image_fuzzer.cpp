// Loads arbitrary int arrays as message-log and scene images; what loads must save and load back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/script/adv_log_list.h"
#include "services/script/adv_scene_keeper.h"

namespace {

// The first byte picks the image and whether its header is supplied, so the
// fuzzer spends its inputs past the header; the rest are little-endian elements.
std::vector<std::int32_t> Elements(const std::uint8_t* data, std::size_t size, bool scene)
{
    std::vector<std::int32_t> elements;
    if (data[0] & 2) {
        const std::int32_t header[5] = {65, 68, scene ? 83 : 76, 0, scene ? 3 : 0};
        elements.assign(header, header + 5);
    }
    for (std::size_t i = 1; i + 4 <= size; i += 4) {
        std::int32_t value;
        std::memcpy(&value, data + i, 4);
        // Small values keep counts within reach of the elements that follow.
        elements.push_back(data[0] & 4 ? value : static_cast<std::int8_t>(value & 0xFF));
    }
    elements.shrink_to_fit();
    return elements;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool scene = data[0] & 1;
    const std::vector<std::int32_t> elements = Elements(data, size, scene);
    if (scene) {
        anteater::CADVSceneKeeper keeper;
        if (keeper.LoadImage(elements.data(), elements.size())) {
            const std::vector<std::int32_t> image = keeper.MakeImage();
            anteater::CADVSceneKeeper again;
            if (!again.LoadImage(image.data(), image.size()) || again.MakeImage() != image)
                std::abort();
        }
    } else {
        anteater::CADVLogList log;
        if (log.LoadImage(elements.data(), elements.size())) {
            const std::vector<std::int32_t> image = log.MakeImage();
            anteater::CADVLogList again;
            // A reload puts one more empty entry first.
            if (!again.LoadImage(image.data(), image.size()) || again.GetEntryCount() != log.GetEntryCount() + 1)
                std::abort();
        }
    }
    return 0;
}
