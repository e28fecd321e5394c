#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/thread.h"
#include "platform/audio/audio_device.h"
#include "services/sound/sound_buffer.h"
#include "services/sound/volume_fade.h"

class ITimer;

namespace kiwi {

// An effect: the whole sound decoded into one buffer at Load, played a given
// number of times on a play thread, with a fade thread for volume ramps.
// Without a device it keeps its format and length and times itself by the clock.
class CDirectSoundBuffer final : public ISoundBuffer {
public:
    CDirectSoundBuffer(bool* errorShown, ITimer* clock, platform::audio::CAudioDevice* device);
    ~CDirectSoundBuffer() override;
    CDirectSoundBuffer(const CDirectSoundBuffer&) = delete;
    CDirectSoundBuffer& operator=(const CDirectSoundBuffer&) = delete;

    int AddRef() override { return ++refCount_; }
    int Release() override;

    bool Load(const void* data, int size) override;
    bool Unload() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    int GetVolume() override { return volume_; }
    int GetPosition() override;
    int GetLength() override { return lengthMs_; }
    void SetLoopCount(int count) override { loopCount_ = count; }
    int GetLoopCount() override { return loopCount_; }
    void SetLoopPoints(int, int) override {}
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool IsPaused() override { return false; }
    bool Seek(int ms) override;
    bool Fade(int ms, int volume, bool stop) override;
    bool IsFading() override { return fade_.IsRunning(); }
    bool StopFade() override;

    // Turns the play and fade threads have taken; tests that move a clock wait on them.
    unsigned GetPlayTurns() const { return turns_; }
    unsigned GetFadeTurns() const { return fade_.Turns(); }

private:
    static unsigned PlayThreadMain(void* self);
    void PlayEndless();
    void PlayCounted(int passesWanted);
    bool CreateFromData(const void* data, int size);
    void ReleaseBuffer();
    void ApplyVolume(int volume);
    void StopBufferAtStart();
    // True when the buffer's status cannot be read; the time it cannot is not counted as played.
    bool StatusFailed();
    unsigned Now() const;
    int Elapsed() const;

    int refCount_ = 1;
    std::atomic<int> volume_ = 100;
    bool* errorShown_;
    ITimer* clock_;
    platform::audio::CAudioDevice* device_;
    std::unique_ptr<platform::audio::CSoundBuffer> buffer_;
    std::atomic<int> loopCount_ = 1;
    std::atomic<unsigned> startTime_ = 0;
    // When the status last failed, 0 while it reads; kept by the play thread.
    unsigned lostSince_ = 0;
    int lengthMs_ = 0;
    int dataSize_ = 0;
    thread::CThread playThread_;
    thread::CEvent stopEvent_;
    thread::CEvent endEvent_;
    CVolumeFade<int> fade_;
    thread::CCriticalSection lock_;
    thread::CCriticalSection stopLock_;
    std::string pendingMessage_;
    int sampleRate_ = 0;
    int blockAlign_ = 0;
    int bitsPerSample_ = 0;
    int channels_ = 0;
    std::atomic<unsigned> turns_ = 0;
};

} // namespace kiwi
