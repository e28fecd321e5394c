#pragma once
#include <cstdint>

#include "base/thread/critical_section.h"

// Raises the timer period to its minimum (1 ms here), ending an earlier raise first.
bool InitTimerResolution();
// Ends the raised period, when it was raised.
void EndTimerResolution();
bool IsTimerResolutionRaised();

// The program's millisecond clock: never smaller than the value before, except
// that the 32-bit form wraps to 0 after 2^32 ms and carries on from there.
std::uint32_t GetTickCountMonotonic();
std::uint64_t GetTickCountMonotonic64();

namespace thread {
// The section guarding the clock; other short program-wide guards share it.
CCriticalSection& GetClockSection();
} // namespace thread
