#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelp0 {

// The player's window options and last placement, kept in "WindowSetting.sav"
// in the settings folder between a clean close and the next start.
class CWindowSetting {
public:
    static constexpr std::int32_t FileVersion = 4;

    virtual ~CWindowSetting() = default;

    // Missing file (or a folder of that name) → true with the fields unchanged.
    // Read failure shows a message; a bad tag, version or short file fails silently,
    // leaving the fields read before the failure with their new values.
    bool Load(const std::string& folder);
    // Writes the current version; failure shows a message and answers false.
    bool Save(const std::string& folder) const;
    void DeleteFile(const std::string& folder) const;

    std::vector<unsigned char> BuildImage() const;
    bool ParseImage(const std::vector<unsigned char>& bytes);
    // Empty when the folder is empty.
    std::string GetFilePath(const std::string& folder) const;

    bool keepDesktopResolution = true;
    std::int32_t scalingFilter = 0;
    bool presenterAlways = false;
    bool restorePlacement = false;
    bool minimiseWhenInactive = true;
    bool confirmReturnToTitle = true;
    bool confirmQuit = true;
    bool wasFullScreen = false;
    std::int32_t windowLeft = -1;
    std::int32_t windowTop = -1;
    std::int32_t lastClientWidth = 0;
    std::int32_t lastClientHeight = 0;
    std::string fileName = "WindowSetting.sav";
};

} // namespace kelp0
