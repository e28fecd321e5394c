/*
 * Sums the playing buffers into 32-bit stereo at the output rate, then clamps the total to 16
 * bits. Mix takes the state's mutex and MixLocked hands each registered buffer to Advance, which
 * cuts the request into runs that stop at the buffer's end; MixRun adds a run's scaled samples.
 * Cursors count source frames in fixed point, so rate conversion repeats frames without
 * interpolating. Buffers share the state with the device, and mixing or registering a buffer needs
 * its mutex held.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_device_state.h"
#include "platform/clock/clock.h"
#include "platform/window/headless.h"

// The device's mixer, and the one place that chooses between SDL output
// (sdl_audio_device.cpp) and the null device (null_audio_device.cpp).
namespace platform::audio {

namespace {

// Source frames per output frame, with 16 fraction bits: 22,050 Hz gives 32768, so each source
// frame is used twice; 44,100 Hz gives 65536.
constexpr std::uint64_t StepOf(int rate) { return (std::uint64_t(rate) << 16) / CAudioDevice::kOutputRate; }

template <int Bits, int Channels>
void MixRun(const unsigned char* data, std::uint64_t position, std::uint64_t step, std::int32_t gain, std::int32_t* out,
            std::uint64_t run)
{
    constexpr int kBlock = Bits / 8 * Channels;
    for (std::uint64_t i = 0; i < run; ++i, position += step) {
        const unsigned char* frame = data + (position >> 16) * kBlock;
        std::int32_t left, right;
        if constexpr (Bits == 16) {
            left = std::int16_t(frame[0] | frame[1] << 8);
            right = Channels == 2 ? std::int16_t(frame[2] | frame[3] << 8) : left;
        } else {
            // Unsigned 8-bit silence is 128; once centred and scaled, 0 becomes -32768 and 255
            // becomes 32512.
            left = (std::int32_t(frame[0]) - 128) << 8;
            right = Channels == 2 ? (std::int32_t(frame[1]) - 128) << 8 : left;
        }
        out[2 * i] += (left * gain) >> 15;
        out[2 * i + 1] += (right * gain) >> 15;
    }
}

} // namespace

std::int32_t GainOf(int hundredthsOfDb)
{
    if (hundredthsOfDb <= kVolumeMin)
        return 0;
    if (hundredthsOfDb >= kVolumeMax)
        return 1 << 15;
    // For example, -2000 is a factor of 0.1 and gives 3277.
    return std::int32_t(std::lround(32768.0 * std::pow(10.0, hundredthsOfDb / 2000.0)));
}

// Mixes (or, without an accumulator, only advances) one buffer over frames of output.
void DeviceState::Advance(CSoundBuffer& b, std::int32_t* accumulator, int frames)
{
    const std::uint64_t total = std::uint64_t(b.frames_) << 16;
    const std::uint64_t step = StepOf(b.format_.samplesPerSec);
    int done = 0;
    while (done < frames && b.playing_) {
        if (b.position_ >= total) {
            if (b.looping_) {
                b.position_ %= total;
                continue;
            }
            b.position_ = 0;
            b.StopLocked();
            break;
        }
        // Rounded up so the run covers the whole tail while its last read still starts before the
        // end: 3 frames at step 32768 fill 6 output frames.
        const std::uint64_t run = std::min<std::uint64_t>(frames - done, (total - b.position_ + step - 1) / step);
        if (accumulator && b.gain_ > 0) {
            std::int32_t* out = accumulator + 2 * done;
            const unsigned char* data = b.data_.get();
            if (b.format_.bitsPerSample == 16)
                (b.format_.channels == 2 ? MixRun<16, 2> : MixRun<16, 1>)(data, b.position_, step, b.gain_, out, run);
            else
                (b.format_.channels == 2 ? MixRun<8, 2> : MixRun<8, 1>)(data, b.position_, step, b.gain_, out, run);
        }
        b.position_ += run * step;
        done += int(run);
    }
    // A pass that has just played its last frame has ended (or wrapped), not only at the next mix.
    if (b.playing_ && b.position_ >= total) {
        if (b.looping_) {
            b.position_ %= total;
        } else {
            b.position_ = 0;
            b.StopLocked();
        }
    }
}

void DeviceState::MixLocked(std::int16_t* out, int frames)
{
    accumulator.assign(std::size_t(frames) * 2, 0);
    for (CSoundBuffer* buffer : buffers)
        Advance(*buffer, accumulator.data(), frames);
    if (!out)
        return;
    // Clamping waits for the full sum so that opposite signals can cancel: 30000 + 10000 - 15000
    // gives 25000, where clamping at each step would give 17767.
    for (std::size_t i = 0; i < accumulator.size(); ++i)
        out[i] = std::int16_t(std::clamp(accumulator[i], -32768, 32767));
}

std::unique_ptr<CAudioDevice> CAudioDevice::OpenDefault()
{
    if (!platform::window::IsHeadless())
        if (auto device = OpenSdl())
            return device;
    return OpenNull(platform::clock::MonotonicMilliseconds);
}

CAudioDevice::~CAudioDevice()
{
    // Buffers may keep the shared state alive after the device, so SDL is closed here and not left
    // to the state's release.
    if (state_->sdl)
        state_->CloseSdl();
}

std::unique_ptr<CSoundBuffer> CAudioDevice::CreateBuffer(const PcmFormat& format, std::uint32_t bytes)
{
    if (!format.IsPlayable() || bytes < std::uint32_t(format.BlockAlign()))
        return nullptr;
    // Declared before the lock, so when the device is lost the mutex is released before this
    // buffer is destroyed.
    std::unique_ptr<CSoundBuffer> buffer(new CSoundBuffer(state_, format, bytes));
    std::lock_guard lock(state_->mutex);
    if (state_->lost)
        return nullptr;
    state_->CatchUp();
    // The list holds a plain pointer; the caller owns the buffer.
    state_->buffers.push_back(buffer.get());
    return buffer;
}

void CAudioDevice::Mix(std::int16_t* out, int frames)
{
    std::lock_guard lock(state_->mutex);
    state_->MixLocked(out, frames);
}

} // namespace platform::audio
