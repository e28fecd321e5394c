#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

// The PCM format of a sound: six 32-bit fields in the order of a wave format header.
class IWaveFormat : public IInterface {
public:
    virtual int GetFormatTag() = 0;
    virtual int GetChannels() = 0;
    virtual int GetSamplesPerSec() = 0;
    virtual int GetAvgBytesPerSec() = 0;
    virtual int GetBlockAlign() = 0;
    virtual int GetBitsPerSample() = 0;
    virtual void SetFormatTag(int value) = 0;
    virtual void SetChannels(int value) = 0;
    virtual void SetSamplesPerSec(int value) = 0;
    virtual void SetAvgBytesPerSec(int value) = 0;
    virtual void SetBlockAlign(int value) = 0;
    virtual void SetBitsPerSample(int value) = 0;

protected:
    ~IWaveFormat() override = default;
};

namespace kiwi {

// Held inside the buffers and filled from sound data; all fields start at 0.
class CWaveFormat final : public CRefCounted<IWaveFormat> {
public:
    // Public so that a buffer can hold one by value.
    ~CWaveFormat() override = default;

    int GetFormatTag() override { return formatTag_; }
    int GetChannels() override { return channels_; }
    int GetSamplesPerSec() override { return samplesPerSec_; }
    int GetAvgBytesPerSec() override { return avgBytesPerSec_; }
    int GetBlockAlign() override { return blockAlign_; }
    int GetBitsPerSample() override { return bitsPerSample_; }
    void SetFormatTag(int value) override { formatTag_ = value; }
    void SetChannels(int value) override { channels_ = value; }
    void SetSamplesPerSec(int value) override { samplesPerSec_ = value; }
    void SetAvgBytesPerSec(int value) override { avgBytesPerSec_ = value; }
    void SetBlockAlign(int value) override { blockAlign_ = value; }
    void SetBitsPerSample(int value) override { bitsPerSample_ = value; }

    // Copies the six fields of another format.
    void CopyFrom(IWaveFormat& other);
    // 1 or 2 channels, 8 or 16 bits, 22,050 or 44,100 samples per second.
    bool IsPlayable();

private:
    int formatTag_ = 0;
    int channels_ = 0;
    int samplesPerSec_ = 0;
    int avgBytesPerSec_ = 0;
    int blockAlign_ = 0;
    int bitsPerSample_ = 0;
};

// Copies the six fields from one format object to another.
inline void CopyWaveFormat(IWaveFormat& from, IWaveFormat& to)
{
    to.SetFormatTag(from.GetFormatTag());
    to.SetChannels(from.GetChannels());
    to.SetSamplesPerSec(from.GetSamplesPerSec());
    to.SetAvgBytesPerSec(from.GetAvgBytesPerSec());
    to.SetBlockAlign(from.GetBlockAlign());
    to.SetBitsPerSample(from.GetBitsPerSample());
}

inline void CWaveFormat::CopyFrom(IWaveFormat& other) { CopyWaveFormat(other, *this); }

inline bool CWaveFormat::IsPlayable()
{
    return (channels_ == 1 || channels_ == 2) && (bitsPerSample_ == 8 || bitsPerSample_ == 16) &&
        (samplesPerSec_ == 22050 || samplesPerSec_ == 44100);
}

} // namespace kiwi
