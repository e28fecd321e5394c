#pragma once
#include <functional>
#include <map>
#include <memory>

#include "base/component/ref_ptr.h"
#include "base/thread/critical_section.h"
#include "platform/audio/audio_device.h"

class ITimer;

namespace kiwi {

class CDirectSoundBuffer;
class CDirectMusicBuffer;

// Playback buffers of one kind by channel number. Every buffer of the pool
// shares its errorShown byte, so a pool shows its device message at most once.
template <class Buffer>
class CDirectSoundBufferList {
public:
    CDirectSoundBufferList() = default;
    CDirectSoundBufferList(const CDirectSoundBufferList&) = delete;
    CDirectSoundBufferList& operator=(const CDirectSoundBufferList&) = delete;
    ~CDirectSoundBufferList() { Clear(); }

    // The number's buffer, made on first use; null below 1.
    Buffer* Get(int number, ITimer* clock, platform::audio::CAudioDevice* device)
    {
        if (number < 1)
            return nullptr;
        thread::CCriticalLock lock(lock_);
        RefPtr<Buffer>& buffer = buffers_[number];
        if (!buffer)
            buffer.Reset(new Buffer(&errorShown_, clock, device));
        return buffer.Get();
    }
    void Release(int number)
    {
        thread::CCriticalLock lock(lock_);
        const auto it = buffers_.find(number);
        if (it == buffers_.end())
            return;
        buffers_.erase(it);
    }
    void Clear()
    {
        thread::CCriticalLock lock(lock_);
        for (auto& entry : buffers_)
            entry.second.Reset(); // in number order
        buffers_.clear();
    }

private:
    std::map<int, RefPtr<Buffer>> buffers_;
    thread::CCriticalSection lock_;
    bool errorShown_ = false;
};

// The device holder: the output device (or none: silent mode), the clock, a
// silent looping buffer and the two buffer pools.
class CDirectSound {
public:
    CDirectSound();
    ~CDirectSound();
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    int AddRef() { return ++refs_; }
    int Release();

    // Drops every buffer and the device, then makes the device anew; always true.
    bool Setup(ITimer* clock);
    platform::audio::CAudioDevice* GetDevice() const { return device_.get(); }
    ITimer* GetClock() const { return clock_; }

    CDirectSoundBufferList<CDirectSoundBuffer>& EffectPool() { return *effectPool_; }
    CDirectSoundBufferList<CDirectMusicBuffer>& MusicPool() { return *musicPool_; }

private:
    bool CreateDevice();

    int refs_ = 1;
    bool errorShown_ = false;
    std::unique_ptr<platform::audio::CAudioDevice> device_;
    ITimer* clock_ = nullptr;
    std::unique_ptr<platform::audio::CSoundBuffer> noiseStep_;
    std::unique_ptr<CDirectSoundBufferList<CDirectSoundBuffer>> effectPool_;
    std::unique_ptr<CDirectSoundBufferList<CDirectMusicBuffer>> musicPool_;
};

// How the holder makes its output device; tests put a null device on a fake
// clock here. Without a factory the device is SDL's, or the null device when headless.
using AudioDeviceFactory = std::function<std::unique_ptr<platform::audio::CAudioDevice>()>;
void SetAudioDeviceFactory(AudioDeviceFactory factory);

} // namespace kiwi
