#pragma once
#include <cstdint>

#include "devtools/monitors/sound/sound_table.h"
#include "platform/window/window.h"

// The sound inspector's settings: REG_DWORD values under one key of the
// current user. A missing key or value leaves the default; failures to write
// are silent.
namespace dpsound {

inline constexpr const char* kRegistryKey = "Software\\Marrowind\\DPSound";

struct WindowGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The value names of one window's geometry.
struct GeometryNames {
    const char* x;
    const char* y;
    const char* width;
    const char* height;
};

inline constexpr GeometryNames kMainWindowGeometry = {"CMainWindowWindowPosX", "CMainWindowWindowPosY",
                                                      "CMainWindowWindowWidth", "CMainWindowWindowHeight"};
// The width's name has its "ww" as stored files have it.
inline constexpr GeometryNames kListWindowGeometry = {"CSoundListWindowWindowPosX", "CSoundListWindowWindowPosY",
                                                      "CSoundListWindowwWindowWidth", "CSoundListWindowWindowHeight"};
// The group switches' value names, in switch order.
inline constexpr const char* kShowsNames[kGroupSwitches] = {"ShowsMaster",  "ShowsBGM",       "ShowsSE", "ShowsVoice",
                                                            "ShowsGimicSE", "ShowsBackVoice", "ShowsEtc"};

// Overwrites each field whose value is stored; the others keep the caller's
// default. The parts inspector keeps its window under its own key.
void LoadGeometry(const GeometryNames& names, WindowGeometry& geometry, const char* key = kRegistryKey);
void SaveGeometry(const GeometryNames& names, const WindowGeometry& geometry, const char* key = kRegistryKey);
// A window's place as the inspectors keep it: the top-left of its restored
// rectangle and the client size there, also while it is maximised or
// minimised; false for a window that is gone.
bool RestoredGeometry(platform::window::Handle window, WindowGeometry& geometry);
// A switch is on when its value is missing or reads 1; any other value turns it off.
GroupFilter LoadShows();
void SaveShows(const GroupFilter& shows);

} // namespace dpsound
