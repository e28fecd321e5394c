#pragma once
#include "base/interfaces/interface.h"

// A playback buffer of a channel: a whole effect or a streamed piece of music.
// Volumes are percentages 0-100; positions and lengths milliseconds.
class ISoundBuffer : public IInterface {
public:
    virtual bool Load(const void* data, int size) = 0;
    virtual bool Unload() = 0;
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual int GetVolume() = 0;
    virtual int GetPosition() = 0;
    virtual int GetLength() = 0;
    // 0 = endless.
    virtual void SetLoopCount(int count) = 0;
    virtual int GetLoopCount() = 0;
    // Sample frames.
    virtual void SetLoopPoints(int start, int end) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool IsPaused() = 0;
    virtual bool Seek(int ms) = 0;
    virtual bool Fade(int ms, int volume, bool stop) = 0;
    virtual bool IsFading() = 0;
    virtual bool StopFade() = 0;

protected:
    ~ISoundBuffer() override = default;
};

namespace kiwi {

// The attenuation in hundredths of a decibel for a volume percentage:
// 2000 x log10(volume / 100) truncated, -10000 for 0 and below, 0 above 100.
int AttenuationOf(int volume);

} // namespace kiwi
