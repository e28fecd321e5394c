/*
 * Clamps each source reading to the highest returned so far, under guard_.
 */
#include "base/thread/monotonic_clock.h"

namespace thread {

std::uint64_t CMonotonicClock::Now64()
{
    const std::uint64_t now = source_();
    CCriticalLock lock(guard_);
    if (now > last_)
        last_ = now;
    return last_;
}

} // namespace thread
