#pragma once
#include <cstdint>

#include "base/thread/critical_section.h"

namespace thread {

// Millisecond clock over a 64-bit source that never runs backwards.
class CMonotonicClock {
public:
    using Source = std::uint64_t (*)();

    CMonotonicClock(Source source, CCriticalSection& guard) : source_(source), guard_(guard) {}

    std::uint64_t Now64();
    // Low 32 bits: wraps like a tick count but keeps advancing across the wrap.
    std::uint32_t Now32() { return static_cast<std::uint32_t>(Now64()); }

private:
    Source source_;
    CCriticalSection& guard_;
    std::uint64_t last_ = 0;
};

} // namespace thread
