/*
 * Declares a reference-counted music player that callers drive through ISoundBuffer. A decoder, a
 * device buffer and a stream thread carry the sound, while a separate fade object changes the
 * volume over time. State that the inline getters hand out without a lock is atomic, and the other
 * shared state has critical sections declared for it. The device, the clock and the error flag are
 * borrowed pointers, so they must outlive the buffer.
 */
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/thread.h"
#include "platform/audio/audio_device.h"
#include "services/sound/sound_buffer.h"
#include "services/sound/volume_fade.h"
#include "services/sound/wave_format.h"

class ITimer;
class ISoundData;

namespace kiwi {

// Music: the sound stays encoded and a stream thread refills the halves of a
// one-second looping buffer from it, wrapping around a loop region and
// counting passes; a fade thread ramps the volume.
class CDirectMusicBuffer final : public ISoundBuffer {
public:
    CDirectMusicBuffer(bool* errorShown, ITimer* clock, platform::audio::CAudioDevice* device);
    ~CDirectMusicBuffer() override;
    // Copying is ruled out because the stream thread is handed a raw pointer to this object, and a
    // copy could not share its threads, events and locks.
    CDirectMusicBuffer(const CDirectMusicBuffer&) = delete;
    CDirectMusicBuffer& operator=(const CDirectMusicBuffer&) = delete;

    int AddRef() override { return ++refCount_; }
    int Release() override;

    bool Load(const void* data, int size) override;
    bool Unload() override;
    bool Play() override;
    bool Stop() override;
    bool IsPlaying() override;
    int GetVolume() override { return volume_; }
    int GetPosition() override;
    int GetLength() override;
    void SetLoopCount(int count) override;
    int GetLoopCount() override { return loopCount_; }
    void SetLoopPoints(int start, int end) override;
    bool Pause() override;
    bool Resume() override;
    bool IsPaused() override { return paused_; }
    bool Seek(int ms) override;
    bool Fade(int ms, int volume, bool stop) override;
    bool IsFading() override { return fade_.IsRunning(); }
    bool StopFade() override;

    // Turns the stream and fade threads have taken; tests that move a clock wait on them.
    unsigned GetStreamTurns() const { return turns_; }
    unsigned GetFadeTurns() const { return fade_.Turns(); }

private:
    // Static because a thread entry takes a plain function and one void pointer, which carries the
    // object.
    static unsigned StreamThreadMain(void* self);
    int Stream();
    bool CreateStreamBuffer();
    bool FillRegion(int offset, int length, int loopStartBytes, int loopEndBytes);
    bool FillPart(unsigned char* out, int length, int loopStartBytes, int loopEndBytes);
    bool ApplyVolume(double fraction);
    bool IsStreaming();
    int BlockAlign();
    int Rate();
    int BytesToMs(long long bytes);
    unsigned Now() const;

    // Starts at 1, so whoever creates the object already holds a reference. It is a plain int, so
    // AddRef and Release must not run on two threads at once.
    int refCount_ = 1;
    std::atomic<int> volume_ = 100;
    bool* errorShown_;
    int bufferBytes_ = 1;
    // Not owned. CDirectSound empties its music pool before it resets the device, so pooled
    // buffers are released while this pointer is still valid.
    platform::audio::CAudioDevice* device_;
    std::unique_ptr<platform::audio::CSoundBuffer> buffer_;
    RefPtr<ISoundData> decoder_;
    ITimer* clock_;
    std::atomic<int> loopCount_ = 0;
    int passes_ = 0;
    std::atomic<int> loopStart_ = 0;
    std::atomic<int> loopEnd_ = 0;
    int position_ = 0;
    int seekTarget_ = 0;
    unsigned startTime_ = 0;
    unsigned pauseStart_ = 0;
    unsigned pausedFor_ = 0;
    double current_ = 1.0;
    CWaveFormat format_;
    std::atomic<bool> paused_ = false;
    bool seekPending_ = false;
    int lengthMs_ = 0;
    // Members are destroyed in reverse order, so the events, the fade and the locks below go
    // before this thread object. The thread has to be finished before member destruction begins.
    thread::CThread streamThread_;
    thread::CEvent stopEvent_;
    thread::CEvent pauseEvent_;
    thread::CEvent seekEvent_;
    CVolumeFade<double> fade_;
    thread::CCriticalSection bufferLock_;
    thread::CCriticalSection positionLock_;
    thread::CCriticalSection decoderLock_;
    thread::CCriticalSection stopLock_;
    bool shortReadReported_ = false;
    std::atomic<unsigned> turns_ = 0;
};

} // namespace kiwi
