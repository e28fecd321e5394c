#include "platform/process/large_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace platform::process {

unsigned char* AllocateLargePages(std::size_t bytes, std::size_t& length)
{
    length = (bytes + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
    // One large page more than needed, so that the kept part can start on a
    // large-page boundary; the rest goes back at once.
    void* p = mmap(nullptr, length + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* base = static_cast<unsigned char*>(p);
    const std::size_t head =
        (kLargePageSize - reinterpret_cast<std::uintptr_t>(base) % kLargePageSize) % kLargePageSize;
    if (head)
        munmap(base, head);
    if (kLargePageSize - head)
        munmap(base + head + length, kLargePageSize - head);
    madvise(base + head, length, MADV_HUGEPAGE); // a hint only
    return base + head;
}

void FreeLargePages(void* memory, std::size_t length)
{
    if (memory)
        munmap(memory, length);
}

} // namespace platform::process
