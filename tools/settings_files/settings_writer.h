#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writers of the run-time's small settings files, for fixtures and for hand use.
// They lay the bytes out on their own, independent of the engine's readers.
namespace settingsfiles {

struct VolumeGroup {
    int volume = 100;
    bool muted = false;
};

// "Volume.sav": byte 0, the group count, then volume, mute and 0 per group.
// A declared count other than -1 is written in place of the real one.
std::vector<unsigned char> MakeVolumeSav(const std::vector<VolumeGroup>& groups, int declaredCount = -1);

struct WindowSettingFields {
    std::int32_t keepDesktopResolution = 1;
    std::int32_t scalingFilter = 0;
    std::int32_t presenterAlways = 0;
    std::int32_t restorePlacement = 0;
    std::int32_t minimiseWhenInactive = 1;
    std::uint8_t confirmReturnToTitle = 1;
    std::uint8_t confirmQuit = 1;
    std::int32_t wasFullScreen = 0;
    std::int32_t windowLeft = -1;
    std::int32_t windowTop = -1;
    std::int32_t lastClientWidth = 0;
    std::int32_t lastClientHeight = 0;
};

// "WindowSetting.sav" as the given version lays it out (fields newer than it left out).
std::vector<unsigned char> MakeWindowSettingSav(std::int32_t version, const WindowSettingFields& fields);

// Size of "WindowSetting.sav" for a version (0-4 and above as 4).
std::size_t WindowSettingSavSize(std::int32_t version);

// "ScreenshotFolderPath.sav": tag and NUL, version, the folder and its NUL.
std::vector<unsigned char> MakeScreenshotFolderSav(const std::string& folder, const std::string& tag = "SSF",
                                                   std::int32_t version = 0);

// "ScreenshotSaveType.sav": tag and NUL, version, the type.
std::vector<unsigned char> MakeScreenshotTypeSav(std::int32_t type, const std::string& tag = "SST",
                                                 std::int32_t version = 0);

// "LogViewerWindowPos.sav", the script log window's placement: tag and NUL,
// version, then left, top, width and height. A cut above 0 keeps only that
// many bytes (a short file).
struct LogViewerPlacement {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 640;
    std::int32_t height = 480;
};
std::vector<unsigned char> MakeLogViewerWindowPosSav(const LogViewerPlacement& placement,
                                                     const std::string& tag = "CFL", std::int32_t version = 0,
                                                     std::size_t cut = 0);

} // namespace settingsfiles
