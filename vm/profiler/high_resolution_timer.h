#pragma once
#include <chrono>
#include <cstdint>

namespace kelp3vm {

// One reading of the performance counter.
class CHighResolutionTimer {
public:
    // Counter ticks per second, the same for the whole process.
    static std::int64_t Frequency()
    {
        return std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
    }
    static CHighResolutionTimer Now()
    {
        return CHighResolutionTimer(std::chrono::steady_clock::now().time_since_epoch().count());
    }

    CHighResolutionTimer() = default;
    explicit CHighResolutionTimer(std::int64_t ticks) : ticks_(ticks) {}
    std::int64_t Ticks() const { return ticks_; }

private:
    std::int64_t ticks_ = 0;
};

} // namespace kelp3vm
