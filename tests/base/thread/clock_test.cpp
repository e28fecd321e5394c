/*
 * Checks that the millisecond clock never runs backwards, first over a source set by hand and then
 * over the program's own, and that the timer resolution can be raised and ended.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/thread/monotonic_clock.h"
#include "base/thread/timer.h"
#include "platform/clock/clock.h"

namespace {

// FakeSource takes no argument, so the test hands it the next value through this global.
std::uint64_t g_fake = 0;
std::uint64_t FakeSource() { return g_fake; }

TEST(MonotonicClock, NeverGoesBackAndCarriesOnAcrossThe32BitWrap)
{
    struct Case {
        std::uint64_t source;
        std::uint64_t now64;
        std::uint32_t now32;
    };
    // One clock runs through all rows, so their order matters: the last source value lies below
    // the one before it, and the clock must hold 0x100000009.
    const Case cases[] = {
        {1000, 1000, 1000},
        {999, 1000, 1000}, // source stepped back: hold the last value
        {0xFFFFFFF0ull, 0xFFFFFFF0ull, 0xFFFFFFF0u},
        {0x100000005ull, 0x100000005ull, 5u}, // wraps like a tick count and keeps advancing
        {0x100000009ull, 0x100000009ull, 9u},
        {0xFFFFFFFFull, 0x100000009ull, 9u},
    };
    thread::CCriticalSection guard;
    thread::CMonotonicClock clock(&FakeSource, guard);
    for (const Case& c : cases) {
        g_fake = c.source;
        EXPECT_EQ(clock.Now64(), c.now64) << c.source;
        EXPECT_EQ(clock.Now32(), c.now32) << c.source;
    }
}

TEST(MonotonicClock, ProgramClockAdvances)
{
    const std::uint64_t first = GetTickCountMonotonic64();
    std::uint64_t last = first;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = GetTickCountMonotonic64();
        ASSERT_GE(now, last);
        last = now;
    }
    platform::clock::SleepMilliseconds(5);
    EXPECT_GE(GetTickCountMonotonic64(), first + 5);
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFFE to 3 it gives 5.
    EXPECT_GE(static_cast<std::uint32_t>(GetTickCountMonotonic() - static_cast<std::uint32_t>(first)), 5u);
}

TEST(TimerResolution, RaisedUntilEnded)
{
    EXPECT_TRUE(InitTimerResolution());
    EXPECT_TRUE(IsTimerResolutionRaised());
    // Raising is not counted: one end undoes both calls.
    EXPECT_TRUE(InitTimerResolution());
    EndTimerResolution();
    EXPECT_FALSE(IsTimerResolutionRaised());
}

} // namespace
