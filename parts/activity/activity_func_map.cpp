/*
 * Looks up a function map's entries by name or by position.
 */
#include "parts/activity/activity_func_map.h"

#include <iterator>

namespace partsengine {

const std::string& CActivityFuncMap::Get(const std::string& name) const
{
    // Static, so the reference returned for an absent name outlives the call.
    static const std::string kNone;
    const auto it = entries.find(name);
    return it == entries.end() ? kNone : it->second;
}

bool CActivityFuncMap::GetAt(int index, std::string& name, std::string& value) const
{
    if (index < 0 || std::size_t(index) >= entries.size())
        return false;
    const auto it = std::next(entries.begin(), index);
    name = it->first;
    value = it->second;
    return true;
}

} // namespace partsengine
