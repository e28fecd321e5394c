#pragma once
#include <cstdint>

class ITimer;

namespace chipmunk {

// Frames per second, sampled once a second or more.
class CFPS {
public:
    void Start(ITimer* timer);
    void Count();
    float Get() const { return fps_; }

private:
    std::uint32_t Now() const;

    int frames_ = 0;
    std::uint32_t lastSample_ = 0;
    float fps_ = 0.0f;
    ITimer* timer_ = nullptr;
};

} // namespace chipmunk
