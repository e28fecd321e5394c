/*
 * Moves the channel list's group switches between a GroupFilter and one DWORD per switch in the
 * registry; loading and saving both walk kShowsNames by index, so the order of that array decides
 * which switch a stored value belongs to.
 */
#include "devtools/monitors/sound/sound_settings.h"

#include <string>

#include "base/win32only/registry.h"
#include "platform/registry/registry_store.h"

namespace dpsound {

namespace {

void Write(const char* key, const char* name, std::int32_t value)
{
    platform::registry::WriteDWORD(std::string("HKEY_CURRENT_USER\\") + key, name, static_cast<std::uint32_t>(value));
}

} // namespace

GroupFilter LoadShows()
{
    GroupFilter shows = {true, true, true, true, true, true, true};
    win32only::CRegistry key;
    if (!key.Open(win32only::HKEY_CURRENT_USER, kRegistryKey))
        return shows;
    for (int i = 0; i < kGroupSwitches; ++i) {
        std::uint32_t value = 0;
        // A failed read keeps the true set above, so each switch falls back by itself.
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
