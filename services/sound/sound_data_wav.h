/*
 * Declares a sound-data object that keeps a whole WAVE file in memory, finds its format and
 * samples once while opening, and then serves reads by moving an offset.
 */
#pragma once
#include <vector>

#include "base/component/ref_counted.h"
#include "services/sound/sound_data.h"

namespace kiwi {

// RIFF/WAVE files with PCM data, read from a private copy by offset.
class CSoundDataWav final : public CRefCounted<ISoundData> {
public:
    bool Open(const char* path, int start, int length) override;
    bool OpenMemory(const void* data, int size) override;
    bool Close() override;
    bool Read(void* destination, int n, int* read) override;
    bool SeekBytes(int offset) override;
    bool IsOpen() override { return !copy_.empty(); }
    bool GetFormat(IWaveFormat* format) override;
    int GetReadPosition() override { return IsOpen() ? readOffset_ - dataOffset_ : -1; }
    int GetDataSize() override { return dataSize_; }

private:
    bool Parse();

    std::vector<unsigned char> copy_;
    CWaveFormat format_;
    int dataSize_ = 0;
    int dataOffset_ = 0;
    // Counts from the start of copy_, not of the samples; it stays between dataOffset_ and
    // dataOffset_ + dataSize_.
    int readOffset_ = 0;
};

} // namespace kiwi
