#pragma once
#include <cstdint>

#include "devtools/kit/window_geometry.h"
#include "devtools/monitors/sound/sound_table.h"

// The sound inspector's settings: REG_DWORD values under one key of the
// current user (the windows' geometry through devkit's store). A missing key
// or value leaves the default; failures to write are silent.
namespace dpsound {

inline constexpr const char* kRegistryKey = "Software\\Marrowind\\DPSound";

// The list window's geometry; the width's name has its "ww" as stored files have it.
inline constexpr devkit::GeometryNames kListWindowGeometry = {
    "CSoundListWindowWindowPosX", "CSoundListWindowWindowPosY", "CSoundListWindowwWindowWidth",
    "CSoundListWindowWindowHeight"};
// The group switches' value names, in switch order.
inline constexpr const char* kShowsNames[kGroupSwitches] = {"ShowsMaster",  "ShowsBGM",       "ShowsSE", "ShowsVoice",
                                                            "ShowsGimicSE", "ShowsBackVoice", "ShowsEtc"};

// A switch is on when its value is missing or reads 1; any other value turns it off.
GroupFilter LoadShows();
void SaveShows(const GroupFilter& shows);

} // namespace dpsound
