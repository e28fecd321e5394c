#include "platform/clock/clock.h"

#include <cerrno>
#include <ctime>

namespace platform::clock {

std::uint64_t MonotonicMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
}

void SleepMilliseconds(std::uint32_t ms)
{
    timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

} // namespace platform::clock
