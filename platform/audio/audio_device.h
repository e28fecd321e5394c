#pragma once
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::audio {

// PCM as the buffers take it: 1 or 2 channels, 8-bit unsigned or 16-bit
// signed little-endian samples, 22,050 or 44,100 frames per second.
struct PcmFormat {
    int channels = 2;
    int samplesPerSec = 44100;
    int bitsPerSample = 16;

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    bool IsPlayable() const
    {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
            (samplesPerSec == 22050 || samplesPerSec == 44100);
    }
};

// Attenuation limits in hundredths of a decibel.
inline constexpr int kVolumeMin = -10000;
inline constexpr int kVolumeMax = 0;

struct DeviceState;

// A software secondary buffer: PCM bytes, a play cursor that the device's
// mixer advances, looping or one pass, a volume and a stop notification.
// Every operation is safe from any thread; a released buffer simply leaves the mix.
class CSoundBuffer {
public:
    ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    const PcmFormat& GetFormat() const { return format_; }
    std::uint32_t GetSize() const { return size_; }

    // Copies bytes in at an offset, wrapping past the end to the start; false
    // when the size exceeds the buffer or the offset lies outside it.
    bool Write(std::uint32_t offset, const void* data, std::uint32_t size);
    // Starts from the current cursor; a playing buffer only changes its looping.
    bool Play(bool looping);
    bool Stop();
    bool IsPlaying() const;
    bool IsLooping() const;
    // Asks the device for the buffer's status: false while it cannot give one
    // (the device is lost).
    bool ReadStatus() const;
    // The play cursor in bytes.
    std::uint32_t GetCurrentPosition() const;
    // Rounded down to a whole frame; false beyond the end.
    bool SetCurrentPosition(std::uint32_t bytes);
    // Hundredths of a decibel, -10000 to 0; anything else is refused.
    bool SetVolume(int hundredthsOfDb);
    int GetVolume() const;
    // Called whenever the buffer stops playing (Stop or the end of a single
    // pass), under the device's lock: the callback may only signal.
    void SetStopNotification(std::function<void()> notify);

private:
    friend class CAudioDevice;
    friend struct DeviceState;
    CSoundBuffer(std::shared_ptr<DeviceState> device, const PcmFormat& format, std::uint32_t size);
    void StopLocked();

    std::shared_ptr<DeviceState> device_;
    PcmFormat format_;
    std::uint32_t size_;
    std::uint32_t frames_;
    // Large blocks are mapped pages, zero until written: a silent buffer (the
    // device's keep-alive one) costs no page until it is filled.
    struct ZeroBlock {
        std::size_t mapped = 0; // 0: from calloc
        void operator()(unsigned char* block) const;
    };
    static std::unique_ptr<unsigned char[], ZeroBlock> AllocateZeroed(std::size_t size);
    std::unique_ptr<unsigned char[], ZeroBlock> data_;
    // Fixed point: frame index << 16 | fraction.
    std::uint64_t position_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    int volume_ = 0;
    std::int32_t gain_ = 1 << 15; // Q15
    std::function<void()> notify_;
};

// One output stream (44,100 Hz, stereo, 16-bit) into which every playing
// buffer is mixed. The SDL device plays it; the null device discards it and
// mixes as many frames as its clock says have passed, so cursors, ends and
// notifications behave as with sound.
class CAudioDevice {
public:
    static constexpr int kOutputRate = 44100;

    // Null when SDL opens no audio device.
    static std::unique_ptr<CAudioDevice> OpenSdl();
    // Driven by a millisecond clock, which tests inject.
    static std::unique_ptr<CAudioDevice> OpenNull(std::function<std::uint64_t()> clockMs);
    // SDL output, or the null device on the monotonic clock when headless or SDL fails.
    static std::unique_ptr<CAudioDevice> OpenDefault();
    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;
    ~CAudioDevice();

    // Null for an unplayable format or a size of 0.
    std::unique_ptr<CSoundBuffer> CreateBuffer(const PcmFormat& format, std::uint32_t bytes);
    // Mixes frames of interleaved stereo output, advancing every playing buffer.
    void Mix(std::int16_t* out, int frames);
    bool IsNull() const;
    // Test switch of the null device: as on a lost device, every buffer's
    // status fails and no buffer can be made, until it is switched off. No
    // effect on a real device.
    void SetLost(bool lost);

private:
    explicit CAudioDevice(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {}
    std::shared_ptr<DeviceState> state_;
};

// Hundredths of a decibel as a Q15 linear gain.
std::int32_t GainOf(int hundredthsOfDb);

} // namespace platform::audio
