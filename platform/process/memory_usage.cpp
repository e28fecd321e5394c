#include "platform/process/memory_usage.h"

#include <cstdio>
#include <cstring>

#include <malloc.h>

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

void KeepFreedMemory()
{
    // Blocks up to 64 MiB come from the heap, and the heap gives back only what
    // lies free past 512 MiB at its top.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

} // namespace platform::process
