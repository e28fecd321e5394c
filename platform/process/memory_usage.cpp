#include "platform/process/memory_usage.h"

#include <cstdio>
#include <cstring>

namespace platform::process {

std::uint64_t GetResidentBytes()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            found = std::sscanf(line + 6, "%llu", &kb) == 1;
    std::fclose(f);
    return found ? kb * 1024ull : 0;
}

} // namespace platform::process
