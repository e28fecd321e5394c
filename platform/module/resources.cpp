/*
 * Keeps a process-wide table from type and number to a byte block; lookups copy the pointer and
 * size, not the bytes.
 */
#include "platform/module/resources.h"

#include <map>
#include <string>
#include <utility>

namespace platform::module {

namespace {

// Built on first use, so registrations made by static initialisers in other files find it ready.
std::map<std::pair<std::string, int>, Resource>& Table()
{
    static std::map<std::pair<std::string, int>, Resource> table;
    return table;
}

} // namespace

void RegisterResource(const char* type, int number, const unsigned char* data, std::size_t size)
{
    Table()[{type, number}] = {data, size};
}

void RemoveResource(const char* type, int number) { Table().erase({type, number}); }

bool FindResource(void*, const char* type, int number, Resource& resource)
{
    const auto found = Table().find({type, number});
    if (found == Table().end())
        return false;
    resource = found->second;
    return true;
}

} // namespace platform::module
