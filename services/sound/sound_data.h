#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"
#include "services/sound/wave_format.h"

// An encoded sound read as PCM bytes. Offsets and sizes count bytes of the
// decoded PCM data from its first sample.
class ISoundData : public IInterface {
public:
    // length -1: to the end of the file.
    virtual bool Open(const char* path, int start, int length) = 0;
    virtual bool OpenMemory(const void* data, int size) = 0;
    virtual bool Close() = 0;
    // Delivers min(n, bytes left) bytes; false at the end of the data. *read
    // counts the bytes that really came from the sound: a damaged stream
    // delivers silence for the rest and answers fewer.
    virtual bool Read(void* destination, int n, int* read) = 0;
    virtual bool SeekBytes(int offset) = 0;
    virtual bool IsOpen() = 0;
    virtual bool GetFormat(IWaveFormat* format) = 0;
    virtual int GetReadPosition() = 0;
    virtual int GetDataSize() = 0;

protected:
    ~ISoundData() override = default;
};

namespace guids {
// The Ogg Vorbis reader's sound-data interface.
inline constexpr GUID DecodeOGG = MakeGUID("6BC3FF54-B427-4DFE-803F-51FE20E6EE5B");
} // namespace guids

// Opens an Ogg Vorbis or WAV sound held in memory (the data is copied) and
// fills format; null for anything else or when the data does not open.
ISoundData* OpenSoundData(const void* data, int size, IWaveFormat* format);
