#pragma once
#include <cstdint>

namespace platform::clock {

// Milliseconds of the system's monotonic clock since an arbitrary start; never wraps.
std::uint64_t MonotonicMilliseconds();
void SleepMilliseconds(std::uint32_t ms);

} // namespace platform::clock
