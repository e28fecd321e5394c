#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "services/sound/sound_data.h"

namespace decodeogg {

// The encoded bytes and the decoder over them.
class COggFileStream {
public:
    COggFileStream();
    ~COggFileStream();
    COggFileStream(const COggFileStream&) = delete;
    COggFileStream& operator=(const COggFileStream&) = delete;

    bool Open(std::vector<unsigned char> bytes);
    void Close();
    bool IsOpen() const { return open_; }
    int GetChannels() const { return channels_; }
    int GetRate() const { return rate_; }
    long long GetTotalFrames() const { return totalFrames_; }
    // Decodes up to size bytes of 16-bit little-endian samples; 0 or less at the end or on damage.
    long Decode(char* destination, int size);
    bool SeekFrame(long long frame);

    // The decoder's callbacks over the copy.
    std::size_t ReadBytes(void* destination, std::size_t size, std::size_t count);
    int SeekBytes(long long offset, int origin);
    long TellBytes() const { return static_cast<long>(cursor_); }

private:
    struct Decoder;
    std::vector<unsigned char> bytes_;
    std::size_t cursor_ = 0;
    std::unique_ptr<Decoder> decoder_;
    bool open_ = false;
    int channels_ = 0;
    int rate_ = 0;
    long long totalFrames_ = 0;
};

// Ogg Vorbis decoded on demand in pieces of up to 4096 bytes.
class CSoundDataOgg final : public CRefCounted<ISoundData> {
public:
    bool Open(const char* path, int start, int length) override;
    bool OpenMemory(const void* data, int size) override;
    bool Close() override;
    bool Read(void* destination, int n, int* read) override;
    bool SeekBytes(int offset) override;
    bool IsOpen() override { return stream_.IsOpen(); }
    bool GetFormat(IWaveFormat* format) override;
    int GetReadPosition() override { return position_; }
    int GetDataSize() override { return totalBytes_; }

private:
    COggFileStream stream_;
    kiwi::CWaveFormat format_;
    int totalBytes_ = 0;
    int position_ = 0;
    bool damageReported_ = false;
    // Decoded bytes not yet delivered, from pendingStart_ on.
    std::vector<unsigned char> pending_;
    std::size_t pendingStart_ = 0;
};

// The component's entry point: a new Ogg Vorbis sound-data object (reference
// count 1, owned by the caller) for guids::DecodeOGG, null for any other id.
void* QueryInterface(const GUID& id);

} // namespace decodeogg

// The DecodeOGG component. It keeps no state and serves no script functions,
// so the main system creates nothing for it; the sound engine asks it by GUID.
extern const ComponentDescriptor kDecodeOGGComponent;
