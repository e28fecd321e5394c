#include "devtools/monitors/sound/sound_settings.h"

#include <string>

#include "base/win32only/registry.h"
#include "platform/registry/registry_store.h"

namespace dpsound {

namespace {

void Read(win32only::CRegistry& key, const char* name, std::int32_t& value)
{
    std::uint32_t stored = 0;
    if (key.ReadDWORD(name, &stored))
        value = static_cast<std::int32_t>(stored);
}

void Write(const char* key, const char* name, std::int32_t value)
{
    platform::registry::WriteDWORD(std::string("HKEY_CURRENT_USER\\") + key, name, static_cast<std::uint32_t>(value));
}

} // namespace

void LoadGeometry(const GeometryNames& names, WindowGeometry& geometry, const char* keyName)
{
    win32only::CRegistry key;
    if (!key.Open(win32only::HKEY_CURRENT_USER, keyName))
        return;
    Read(key, names.x, geometry.x);
    Read(key, names.y, geometry.y);
    Read(key, names.width, geometry.width);
    Read(key, names.height, geometry.height);
}

void SaveGeometry(const GeometryNames& names, const WindowGeometry& geometry, const char* key)
{
    Write(key, names.x, geometry.x);
    Write(key, names.y, geometry.y);
    Write(key, names.width, geometry.width);
    Write(key, names.height, geometry.height);
}

bool RestoredGeometry(platform::window::Handle window, WindowGeometry& geometry)
{
    platform::window::Placement placement;
    if (!platform::window::GetWindowPlacement(window, placement))
        return false;
    geometry = {placement.normal.left, placement.normal.top, placement.normalClientWidth, placement.normalClientHeight};
    return true;
}

GroupFilter LoadShows()
{
    GroupFilter shows = {true, true, true, true, true, true, true};
    win32only::CRegistry key;
    if (!key.Open(win32only::HKEY_CURRENT_USER, kRegistryKey))
        return shows;
    for (int i = 0; i < kGroupSwitches; ++i) {
        std::uint32_t value = 0;
        if (key.ReadDWORD(kShowsNames[i], &value))
            shows[i] = value == 1;
    }
    return shows;
}

void SaveShows(const GroupFilter& shows)
{
    for (int i = 0; i < kGroupSwitches; ++i)
        Write(kRegistryKey, kShowsNames[i], shows[i] ? 1 : 0);
}

} // namespace dpsound
