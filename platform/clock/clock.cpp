/*
 * Wraps the POSIX clocks, sleep and local time conversion in plain integers and a small struct.
 */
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
    // 2500 ms becomes 2 s and 500000000 ns. A signal ends nanosleep early with the remainder in
    // left, so the loop sleeps only what is still owed.
    timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

bool LocalTimeAt(std::int64_t secondsSinceEpoch, LocalTime& out)
{
    const time_t seconds = static_cast<time_t>(secondsSinceEpoch);
    tm local{};
    if (!localtime_r(&seconds, &local))
        return false;
    // The C library counts years from 1900 and months from 0.
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.weekday = local.tm_wday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second shows as 59
    return true;
}

bool LocalTimeNow(LocalTime& out) { return LocalTimeAt(static_cast<std::int64_t>(std::time(nullptr)), out); }

} // namespace platform::clock
