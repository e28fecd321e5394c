#pragma once
#include <cstddef>

namespace platform::process {

// Zeroed memory of at least `bytes`, starting on a 2 MiB boundary and backed
// by large pages where the system grants them (small pages serve as well);
// null on failure. `length` receives what FreeLargePages takes back.
unsigned char* AllocateLargePages(std::size_t bytes, std::size_t& length);
void FreeLargePages(void* memory, std::size_t length);

// Below this size a block gains nothing from large pages.
inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;

} // namespace platform::process
