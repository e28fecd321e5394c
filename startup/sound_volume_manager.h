#pragma once
#include <string>
#include <vector>

namespace kelp0 {

// The sound-volume groups named by the start-up key VolumeValancer. This form
// keeps the groups and their listeners; the settings file comes with the window.
class CSoundVolumeManager {
public:
    struct Group {
        std::string name;
        int volume = 100;
    };

    void InitVolumes(const std::vector<std::pair<std::string, int>>& entries, int defaultRate);
    bool Load(const std::string& settingsFolder) { settingsFolder_ = settingsFolder; return true; }
    void SetGroupCount(int count) { groupCount_ = count; }
    // The components that registered listeners are gone after a reset; forget them without calling.
    void ForgetListeners() { listeners_.clear(); }

    const std::vector<Group>& GetGroups() const { return groups_; }
    int GetGroupCount() const { return groupCount_; }

private:
    std::vector<Group> groups_;
    std::vector<void*> listeners_;
    std::string settingsFolder_;
    int groupCount_ = 0;
};

} // namespace kelp0
