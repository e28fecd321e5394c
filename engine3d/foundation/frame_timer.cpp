#include "engine3d/foundation/frame_timer.h"

#include "base/interfaces/i_main_system_tools.h"

namespace sealengine {

int CTimer::Advance()
{
    const unsigned now = timer_ ? timer_->GetTime() : 0;
    if (last_ == 0) {
        frameTime_ = 1;
    } else {
        // Unsigned: a clock that went back gives a huge difference, hence 100.
        const unsigned elapsed = now - last_;
        frameTime_ = elapsed == 0 ? 1 : elapsed > 100 ? 100 : int(elapsed);
    }
    last_ = now;
    return frameTime_;
}

} // namespace sealengine
