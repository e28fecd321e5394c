/*
 * Keeps one sound's PCM bytes and the cursor, gain and flags the mix works from. Methods whose
 * answer or effect depends on elapsed time first run the device's CatchUp, which moves a null
 * device's cursors up to its clock and returns at once when there is no clock. The device's lock
 * is a plain mutex, so code running under it must not lock it again.
 */
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_device_state.h"

// A buffer of the device: its bytes, its cursor and its playing state, each
// read or changed under the device's lock.
namespace platform::audio {

void CSoundBuffer::ZeroBlock::operator()(unsigned char* block) const
{
    // munmap needs the mapping's length, so mapped keeps it; zero marks a heap block.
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

// Only whole frames count: 10 bytes at a block align of 4 give frames_ 2. The block align must not
// be 0.
CSoundBuffer::CSoundBuffer(std::shared_ptr<DeviceState> device, const PcmFormat& format, std::uint32_t size)
    : device_(std::move(device)),
      format_(format),
      size_(size),
      frames_(size / std::uint32_t(format.BlockAlign())),
      data_(AllocateZeroed(size))
{
    // Unsigned 8-bit samples rest at 0x80, while zeroed bytes are already silence for signed
    // 16-bit ones.
    if (format.bitsPerSample == 8)
        std::memset(data_.get(), 0x80, size);
}

CSoundBuffer::~CSoundBuffer()
{
    // SDL's callback mixes under this lock, so the buffer cannot leave the list in the middle of a
    // mix.
    std::lock_guard lock(device_->mutex);
    auto& list = device_->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The caller holds the device's lock and notify_ runs under it, so the notification must not call
// a method that takes it. A buffer already stopped returns early and notifies nobody.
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
    // A write past the end wraps: with size_ 100, offset 80 and size 30, 20 bytes go to the end
    // and 10 to the start.
    const std::uint32_t first = std::min(size, size_ - offset);
    std::memcpy(data_.get() + offset, data, first);
    std::memcpy(data_.get(), static_cast<const unsigned char*>(data) + first, size - first);
    return true;
}

bool CSoundBuffer::Play(bool looping)
{
    std::lock_guard lock(device_->mutex);
    // Settles the time already passed under the old state before the flags change.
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
    return !device_->lost;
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
    // The low 16 bits of position_ are a fraction of a frame: 0x28000 is frame 2, byte 8 at a
    // block align of 4. The clamp keeps the result inside the data.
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

} // namespace platform::audio
