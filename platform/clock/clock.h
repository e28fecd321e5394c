#pragma once
#include <cstdint>

namespace platform::clock {

// Milliseconds of the system's monotonic clock since an arbitrary start; never wraps.
std::uint64_t MonotonicMilliseconds();
void SleepMilliseconds(std::uint32_t ms);

// A calendar time in the local time zone: full year, month 1-12, day 1-31,
// weekday 0-6 with 0 = Sunday.
struct LocalTime {
    int year = 0, month = 0, day = 0, weekday = 0;
    int hour = 0, minute = 0, second = 0;
};
// The given seconds since the epoch as local time; false when they cannot be converted.
bool LocalTimeAt(std::int64_t secondsSinceEpoch, LocalTime& out);
// The current local time.
bool LocalTimeNow(LocalTime& out);

} // namespace platform::clock
