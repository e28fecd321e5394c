#pragma once

class ITimer;

namespace sealengine {

// A scene's frame clock: the milliseconds since its last frame, kept between
// 1 and 100 so that a stall or a clock going back moves nothing far.
class CTimer {
public:
    virtual ~CTimer() = default;

    void SetTimer(ITimer* timer) { timer_ = timer; }
    ITimer* GetTimer() const { return timer_; }
    // Reads the clock and answers the new frame time.
    int Advance();
    // The next frame counts as the first again (1 ms).
    void Restart() { last_ = 0; }
    int FrameTime() const { return frameTime_; }

    // Multiplies the frame time of the objects that ask for it.
    int speed = 1;

private:
    ITimer* timer_ = nullptr;
    unsigned last_ = 0;
    int frameTime_ = 0;
};

} // namespace sealengine
