#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_device_state.h"

// The device without output: a clock says how far the mix has gone, and
// buffers catch up whenever they are asked.
namespace platform::audio {

std::unique_ptr<CAudioDevice> CAudioDevice::OpenNull(std::function<std::uint64_t()> clockMs)
{
    auto state = std::make_shared<DeviceState>();
    state->clock = std::move(clockMs);
    state->framesDone = state->clock() * kOutputRate / 1000;
    return std::unique_ptr<CAudioDevice>(new CAudioDevice(std::move(state)));
}

void DeviceState::CatchUp()
{
    if (!clock)
        return;
    const std::uint64_t due = clock() * CAudioDevice::kOutputRate / 1000;
    if (due <= framesDone)
        return;
    // Nothing is heard, so cursors only move; a long pause costs no mixing.
    std::uint64_t left = due - framesDone;
    framesDone = due;
    while (left > 0) {
        const int frames = int(std::min<std::uint64_t>(left, 1u << 30));
        for (CSoundBuffer* buffer : buffers)
            Advance(*buffer, nullptr, frames);
        left -= std::uint64_t(frames);
    }
}

bool CAudioDevice::IsNull() const { return state_->clock != nullptr; }

void CAudioDevice::SetLost(bool lost)
{
    std::lock_guard lock(state_->mutex);
    state_->lost = lost && IsNull();
}

} // namespace platform::audio
