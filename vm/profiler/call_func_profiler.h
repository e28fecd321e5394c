#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vm/profiler/high_resolution_timer.h"

namespace kelp3vm {

class CJabFile;

// Calls and time of one script or native function while profiling is on.
class CCallFuncCount {
public:
    explicit CCallFuncCount(std::string name = std::string()) : name_(std::move(name)) {}
    virtual ~CCallFuncCount() = default;

    void Enter();
    // Ignored without a pending call.
    void Leave();
    void Reset();

    const std::string& GetName() const { return name_; }
    std::int32_t GetCallCount() const { return callCount_; }
    std::int64_t GetTotal() const { return total_; }
    // Counts and ticks as given (tests of the report).
    void Set(std::int32_t callCount, std::int64_t total)
    {
        callCount_ = callCount;
        total_ = total;
    }

private:
    std::string name_;
    std::int32_t callCount_ = 0;
    std::vector<CHighResolutionTimer> starts_; // one per running call; recursion nests
    std::int64_t total_ = 0;
};

// One counter per image function and per native library function.
class CCallFuncProfiler {
public:
    // Sizes and names the tables after the image.
    void Prepare(const CJabFile& image);
    // Zero counts and times, start the clock.
    void Start();
    void Stop();

    // Null outside the tables.
    CCallFuncCount* Function(int function);
    CCallFuncCount* Native(int library, int function);

    // The time report (Shift-JIS lines), largest total first.
    std::string MakeReport(std::int64_t frequency = CHighResolutionTimer::Frequency()) const;
    // Counter readings of the profiled span (tests of the report).
    void SetSpan(CHighResolutionTimer start, CHighResolutionTimer end)
    {
        start_ = start;
        end_ = end;
    }

private:
    std::vector<CCallFuncCount> functions_;
    std::vector<std::vector<CCallFuncCount>> natives_;
    CHighResolutionTimer start_;
    CHighResolutionTimer end_;
};

} // namespace kelp3vm
