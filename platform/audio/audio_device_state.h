#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/audio/audio_device.h"

// The state a device shares with its buffers, for the device's sources only.
namespace platform::audio {

struct DeviceState {
    std::mutex mutex;
    std::vector<CSoundBuffer*> buffers;
    std::vector<std::int32_t> accumulator;
    SDL_AudioDeviceID sdl = 0;
    // The null device: its clock and the output frames accounted for so far.
    std::function<std::uint64_t()> clock;
    std::uint64_t framesDone = 0;
    bool lost = false;

    void CatchUp();
    void MixLocked(std::int16_t* out, int frames);
    void CloseSdl();
    static void Advance(CSoundBuffer& buffer, std::int32_t* accumulator, int frames);
};

} // namespace platform::audio
