// Feeds arbitrary bytes to the ".mot" motion reader; a motion it takes must
// hold a frame count of 0 or more, exactly that many keys in every track, and
// read the same again.
#include <cstddef>
#include <cstdint>

#include "engine3d/model/mot_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sealengine::CMOTData motion;
    motion.unitScale = 0.0254f;
    if (!motion.Read(data, size))
        return 0;
    if (motion.version != 0 || motion.frameCount < 0)
        __builtin_trap();
    for (const sealengine::MOTTrack& track : motion.tracks) {
        if (track.keys.size() != static_cast<std::size_t>(motion.frameCount))
            __builtin_trap();
    }
    sealengine::CMOTData again;
    again.unitScale = 0.0254f;
    if (!again.Read(data, size) || again.tracks.size() != motion.tracks.size())
        __builtin_trap();
    return 0;
}
