/*
 * Counts frames and turns them into a rate about once a second; Start sets the clock and must
 * precede Count.
 */
#include "render/fps.h"

#include "base/interfaces/i_main_system_tools.h"
#include "base/thread/timer.h"
#include "platform/clock/clock.h"

namespace chipmunk {

void CFPS::Start(ITimer* timer)
{
    frames_ = 0;
    fps_ = 0.0f;
    timer_ = timer;
    lastSample_ = Now();
}

std::uint32_t CFPS::Now() const { return timer_ ? timer_->GetTime() : GetTickCountMonotonic(); }

void CFPS::Count()
{
    ++frames_;
    const std::uint32_t now = Now();
    // Unsigned subtraction survives clock wrap-around: from 0xFFFFFFF0 to 5 is 21.
    const std::uint32_t elapsed = now - lastSample_;
    if (elapsed >= 1000) {
        fps_ = static_cast<float>(frames_) * 1000.0f / static_cast<float>(elapsed);
        frames_ = 0;
        lastSample_ = now;
    }
}

} // namespace chipmunk
