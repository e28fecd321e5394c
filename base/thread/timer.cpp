#include "base/thread/timer.h"

#include "base/thread/monotonic_clock.h"
#include "platform/clock/clock.h"

namespace {

// Linux timers already run at millisecond resolution, so raising the period always succeeds.
bool g_periodRaised = false;

thread::CMonotonicClock& Clock()
{
    static thread::CMonotonicClock clock(&platform::clock::MonotonicMilliseconds, thread::GetClockSection());
    return clock;
}

} // namespace

bool InitTimerResolution()
{
    EndTimerResolution();
    g_periodRaised = true;
    return true;
}

void EndTimerResolution() { g_periodRaised = false; }

bool IsTimerResolutionRaised() { return g_periodRaised; }

std::uint32_t GetTickCountMonotonic() { return Clock().Now32(); }

std::uint64_t GetTickCountMonotonic64() { return Clock().Now64(); }

namespace thread {

CCriticalSection& GetClockSection()
{
    // Never destroyed, so threads still running at exit can read the clock.
    static CCriticalSection* section = new CCriticalSection;
    return *section;
}

} // namespace thread
