#include "startup/sound_volume_manager.h"

namespace kelp0 {

void CSoundVolumeManager::InitVolumes(const std::vector<std::pair<std::string, int>>& entries, int defaultRate)
{
    groups_.clear();
    for (const auto& [name, value] : entries)
        groups_.push_back({name, value >= 0 ? value : defaultRate});
}

} // namespace kelp0
