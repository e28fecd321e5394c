/*
 * Carries a window's place between the live window and the registry. RestoredGeometry takes it
 * from the window, SaveGeometry writes it and LoadGeometry reads it back over the caller's
 * defaults. Saving and loading meet only when given the same names and key.
 */
#include "devtools/kit/window_geometry.h"

#include <string>
#include <utility>

#include "base/win32only/registry.h"
#include "platform/registry/registry_store.h"

namespace devkit {

namespace {

// A negative coordinate survives the unsigned storage: -8 is kept as 0xFFFFFFF8 and cast back to
// -8.
void Read(win32only::CRegistry& key, const char* name, std::int32_t& value)
{
    std::uint32_t stored = 0;
    if (key.ReadDWORD(name, &stored))
        value = static_cast<std::int32_t>(stored);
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

void SaveGeometry(const GeometryNames& names, const WindowGeometry& geometry, const char* keyName)
{
    // WriteDWORD takes the root key's name within the path, whereas CRegistry takes the root as an
    // argument of its own.
    const std::string key = std::string("HKEY_CURRENT_USER\\") + keyName;
    for (const auto& [name, value] : {std::pair{names.x, geometry.x}, std::pair{names.y, geometry.y},
                                      std::pair{names.width, geometry.width}, std::pair{names.height, geometry.height}})
        platform::registry::WriteDWORD(key, name, static_cast<std::uint32_t>(value));
}

bool RestoredGeometry(platform::window::Handle window, WindowGeometry& geometry)
{
    platform::window::Placement placement;
    if (!platform::window::GetWindowPlacement(window, placement))
        return false;
    geometry = {placement.normal.left, placement.normal.top, placement.normalClientWidth, placement.normalClientHeight};
    return true;
}

} // namespace devkit
