#pragma once
#include <cstdint>
#include <vector>

#include "devtools/monitors/sound/sound_data.h"

namespace dpsound {

// Reads the sound engine's music and effects channel sets into rows.
class CSoundEngine {
public:
    virtual ~CSoundEngine() = default;

    // The channel numbers of each set, ascending; a missing set (or engine) gives none. True.
    bool ReadChannels();
    // One row per channel number of the last read, music and effects apart,
    // each with its group chain.
    void BuildTable(std::vector<CSoundData>& music, std::vector<CSoundData>& effects) const;

private:
    std::vector<std::int32_t> music_;
    std::vector<std::int32_t> effects_;
};

} // namespace dpsound
