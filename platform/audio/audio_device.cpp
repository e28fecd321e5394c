#include "platform/audio/audio_device.h"

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/ui/display_mode.h"
#include "platform/window/sdl_library.h"

namespace platform::audio {

struct DeviceState {
    std::mutex mutex;
    std::vector<CSoundBuffer*> buffers;
    std::vector<std::int32_t> accumulator;
    SDL_AudioDeviceID sdl = 0;
    // The null device: its clock and the output frames accounted for so far.
    std::function<std::uint64_t()> clock;
    std::uint64_t framesDone = 0;
    bool statusFails = false;

    void CatchUp();
    void MixLocked(std::int16_t* out, int frames);
    static void Advance(CSoundBuffer& buffer, std::int32_t* accumulator, int frames);
};

namespace {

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
            left = (std::int32_t(frame[0]) - 128) << 8;
            right = Channels == 2 ? (std::int32_t(frame[1]) - 128) << 8 : left;
        }
        out[2 * i] += (left * gain) >> 15;
        out[2 * i + 1] += (right * gain) >> 15;
    }
}

void SdlCallback(void* user, Uint8* stream, int length)
{
    auto* state = static_cast<DeviceState*>(user);
    std::lock_guard lock(state->mutex);
    state->MixLocked(reinterpret_cast<std::int16_t*>(stream), length / 4);
}

} // namespace

std::int32_t GainOf(int hundredthsOfDb)
{
    if (hundredthsOfDb <= kVolumeMin)
        return 0;
    if (hundredthsOfDb >= kVolumeMax)
        return 1 << 15;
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
    for (std::size_t i = 0; i < accumulator.size(); ++i)
        out[i] = std::int16_t(std::clamp(accumulator[i], -32768, 32767));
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

void CSoundBuffer::ZeroBlock::operator()(unsigned char* block) const
{
    if (mapped)
        munmap(block, mapped);
    else
        std::free(block);
}

std::unique_ptr<unsigned char[], CSoundBuffer::ZeroBlock> CSoundBuffer::AllocateZeroed(std::size_t size)
{
    constexpr std::size_t kMapFrom = 64 * 1024;
    if (size >= kMapFrom) {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return {static_cast<unsigned char*>(block), ZeroBlock{size}};
    }
    auto* block = static_cast<unsigned char*>(std::calloc(size > 0 ? size : 1, 1));
    if (!block)
        throw std::bad_alloc();
    return {block, ZeroBlock{}};
}

CSoundBuffer::CSoundBuffer(std::shared_ptr<DeviceState> device, const PcmFormat& format, std::uint32_t size)
    : device_(std::move(device)),
      format_(format),
      size_(size),
      frames_(size / std::uint32_t(format.BlockAlign())),
      data_(AllocateZeroed(size))
{
    if (format.bitsPerSample == 8)
        std::memset(data_.get(), 0x80, size);
}

CSoundBuffer::~CSoundBuffer()
{
    std::lock_guard lock(device_->mutex);
    auto& list = device_->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void CSoundBuffer::StopLocked()
{
    if (!playing_)
        return;
    playing_ = false;
    if (notify_)
        notify_();
}

bool CSoundBuffer::Write(std::uint32_t offset, const void* data, std::uint32_t size)
{
    if (offset >= size_ || size > size_ || (size && !data))
        return false;
    std::lock_guard lock(device_->mutex);
    const std::uint32_t first = std::min(size, size_ - offset);
    std::memcpy(data_.get() + offset, data, first);
    std::memcpy(data_.get(), static_cast<const unsigned char*>(data) + first, size - first);
    return true;
}

bool CSoundBuffer::Play(bool looping)
{
    std::lock_guard lock(device_->mutex);
    device_->CatchUp();
    looping_ = looping;
    playing_ = true;
    return true;
}

bool CSoundBuffer::Stop()
{
    std::lock_guard lock(device_->mutex);
    device_->CatchUp();
    StopLocked();
    return true;
}

bool CSoundBuffer::IsPlaying() const
{
    std::lock_guard lock(device_->mutex);
    device_->CatchUp();
    return playing_;
}

bool CSoundBuffer::ReadStatus() const
{
    std::lock_guard lock(device_->mutex);
    device_->CatchUp();
    return !device_->statusFails;
}

bool CSoundBuffer::IsLooping() const
{
    std::lock_guard lock(device_->mutex);
    return looping_;
}

std::uint32_t CSoundBuffer::GetCurrentPosition() const
{
    std::lock_guard lock(device_->mutex);
    device_->CatchUp();
    const std::uint64_t frame = std::min<std::uint64_t>(position_ >> 16, frames_ ? frames_ - 1 : 0);
    return std::uint32_t(frame * std::uint32_t(format_.BlockAlign()));
}

bool CSoundBuffer::SetCurrentPosition(std::uint32_t bytes)
{
    if (bytes >= size_)
        return false;
    std::lock_guard lock(device_->mutex);
    device_->CatchUp();
    position_ = std::uint64_t(bytes / std::uint32_t(format_.BlockAlign())) << 16;
    return true;
}

bool CSoundBuffer::SetVolume(int hundredthsOfDb)
{
    if (hundredthsOfDb < kVolumeMin || hundredthsOfDb > kVolumeMax)
        return false;
    std::lock_guard lock(device_->mutex);
    volume_ = hundredthsOfDb;
    gain_ = GainOf(hundredthsOfDb);
    return true;
}

int CSoundBuffer::GetVolume() const
{
    std::lock_guard lock(device_->mutex);
    return volume_;
}

void CSoundBuffer::SetStopNotification(std::function<void()> notify)
{
    std::lock_guard lock(device_->mutex);
    notify_ = std::move(notify);
}

std::unique_ptr<CAudioDevice> CAudioDevice::OpenSdl()
{
    if (!platform::window::LoadSdlLibrary() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    auto state = std::make_shared<DeviceState>();
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    want.userdata = state.get();
    SDL_AudioSpec have{};
    state->sdl = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (state->sdl == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(state->sdl, 0);
    return std::unique_ptr<CAudioDevice>(new CAudioDevice(std::move(state)));
}

std::unique_ptr<CAudioDevice> CAudioDevice::OpenNull(std::function<std::uint64_t()> clockMs)
{
    auto state = std::make_shared<DeviceState>();
    state->clock = std::move(clockMs);
    state->framesDone = state->clock() * kOutputRate / 1000;
    return std::unique_ptr<CAudioDevice>(new CAudioDevice(std::move(state)));
}

std::unique_ptr<CAudioDevice> CAudioDevice::OpenDefault()
{
    if (!platform::ui::IsHeadless())
        if (auto device = OpenSdl())
            return device;
    return OpenNull(platform::clock::MonotonicMilliseconds);
}

CAudioDevice::~CAudioDevice()
{
    if (state_->sdl) {
        // Closing waits for a running callback, after which the state is no longer touched.
        SDL_CloseAudioDevice(state_->sdl);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::unique_ptr<CSoundBuffer> CAudioDevice::CreateBuffer(const PcmFormat& format, std::uint32_t bytes)
{
    if (!format.IsPlayable() || bytes < std::uint32_t(format.BlockAlign()))
        return nullptr;
    std::unique_ptr<CSoundBuffer> buffer(new CSoundBuffer(state_, format, bytes));
    std::lock_guard lock(state_->mutex);
    state_->CatchUp();
    state_->buffers.push_back(buffer.get());
    return buffer;
}

void CAudioDevice::Mix(std::int16_t* out, int frames)
{
    std::lock_guard lock(state_->mutex);
    state_->MixLocked(out, frames);
}

bool CAudioDevice::IsNull() const { return state_->clock != nullptr; }

void CAudioDevice::SetStatusFails(bool fails)
{
    std::lock_guard lock(state_->mutex);
    state_->statusFails = fails && IsNull();
}

} // namespace platform::audio
