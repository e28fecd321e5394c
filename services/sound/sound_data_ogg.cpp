/*
 * Decodes Ogg Vorbis held in memory into 16-bit PCM. COggFileStream owns the encoded bytes and
 * serves them to vorbisfile through callbacks, while CSoundDataOgg offers the result as a byte
 * stream of fixed length. Its Read collects decoded pieces in pending_ and hands out exactly what
 * was asked, so callers need not care how much the decoder yields per call. Opening, closing and
 * seeking all discard pending_, which must match the decoder's position.
 */
#include "services/sound/sound_data_ogg.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/debug/debug_print.h"
#include "base/filesystem/file.h"

namespace decodeogg {

struct COggFileStream::Decoder {
    OggVorbis_File file{};
};

namespace {

std::size_t ReadCallback(void* destination, std::size_t size, std::size_t count, void* source)
{
    return static_cast<COggFileStream*>(source)->ReadBytes(destination, size, count);
}
int SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    return static_cast<COggFileStream*>(source)->SeekBytes(offset, origin);
}
// Nothing to close: the bytes belong to the stream object, which frees them in Close.
int CloseCallback(void*) { return 0; }
long TellCallback(void* source) { return static_cast<COggFileStream*>(source)->TellBytes(); }

} // namespace

COggFileStream::COggFileStream() = default;
COggFileStream::~COggFileStream() { Close(); }

// The decoder keeps this object's address for its callbacks, so the object must stay where it is
// while open.
bool COggFileStream::Open(std::vector<unsigned char> bytes)
{
    Close();
    bytes_ = std::move(bytes);
    cursor_ = 0;
    decoder_ = std::make_unique<Decoder>();
    const ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(this, &decoder_->file, nullptr, 0, callbacks) != 0) {
        // A failed open leaves nothing to clear.
        decoder_.reset();
        Close();
        return false;
    }
    const vorbis_info* info = ov_info(&decoder_->file, -1);
    totalFrames_ = ov_pcm_total(&decoder_->file, -1);
    if (!info || info->channels <= 0 || info->rate <= 0 || info->rate > INT_MAX || totalFrames_ < 0) {
        Close();
        return false;
    }
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate);
    open_ = true;
    return true;
}

// Also serves half-finished opens and objects that were never opened. The decoder is cleared while
// the bytes it reads from still exist.
void COggFileStream::Close()
{
    if (decoder_)
        ov_clear(&decoder_->file);
    decoder_.reset();
    bytes_.clear();
    bytes_.shrink_to_fit();
    cursor_ = 0;
    open_ = false;
    channels_ = rate_ = 0;
    totalFrames_ = 0;
}

// Asks for little-endian, two-byte, signed samples. The result is the number of bytes, 0 at the
// end or when closed, and negative for errors other than a hole.
long COggFileStream::Decode(char* destination, int size)
{
    if (!open_)
        return 0;
    int stream = 0;
    // A hole is a damaged page the decoder has stepped past: go on with what follows.
    long got = 0;
    do
        got = ov_read(&decoder_->file, destination, size, 0, 2, 1, &stream);
    while (got == OV_HOLE);
    return got;
}

bool COggFileStream::SeekFrame(long long frame) { return open_ && ov_pcm_seek(&decoder_->file, frame) == 0; }

// Follows fread: the result counts whole items, not bytes. With size 4, count 10 and 30 bytes
// left, it copies 30 and returns 7.
std::size_t COggFileStream::ReadBytes(void* destination, std::size_t size, std::size_t count)
{
    if (size == 0 || cursor_ >= bytes_.size())
        return 0;
    // Caps the product instead of letting it wrap to a small number.
    const std::size_t wanted = count > (SIZE_MAX / size) ? SIZE_MAX : size * count;
    const std::size_t n = std::min(wanted, bytes_.size() - cursor_);
    std::memcpy(destination, bytes_.data() + cursor_, n);
    cursor_ += n;
    return n / size;
}

int COggFileStream::SeekBytes(long long offset, int origin)
{
    // Only the low 32 bits of the offset count, as the decoder's callers expect of this reader.
    const long long low = static_cast<std::int32_t>(offset);
    long long target;
    switch (origin) {
    case SEEK_SET: target = low; break;
    case SEEK_CUR: target = static_cast<long long>(cursor_) + low; break;
    case SEEK_END: target = static_cast<long long>(bytes_.size()) + low; break;
    default: return -1;
    }
    // A target outside the data is moved to the nearest end and still reported as success: from 90
    // in 100 bytes, a step of 20 lands on 100.
    cursor_ = static_cast<std::size_t>(std::clamp<long long>(target, 0, static_cast<long long>(bytes_.size())));
    return 0;
}

// Here start and length select a slice of the encoded file, so a sound can lie inside a larger
// one. From a 1000-byte file, start 900 and length 500 read the last 100 bytes.
bool CSoundDataOgg::Open(const char* path, int start, int length)
{
    Close();
    filesystem::CFile file;
    if (!path || !file.OpenRead(path))
        return false;
    if (length == -1)
        length = file.GetSize();
    if (length <= 0 || start < 0 || start >= file.GetSize() || !file.Seek(start))
        return false;
    length = std::min(length, file.GetSize() - start);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    if (!file.Read(bytes.data(), length))
        return false;
    return OpenMemory(bytes.data(), length);
}

bool CSoundDataOgg::OpenMemory(const void* data, int size)
{
    Close();
    if (!data || size <= 0)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    if (!stream_.Open(std::vector<unsigned char>(p, p + size)))
        return false;
    // Two bytes per sample and channel, computed in 64 bits. The longest stereo stream that still
    // fits an int has 536870911 frames.
    const long long total = stream_.GetTotalFrames() * stream_.GetChannels() * 2;
    // Sizes are ints to every caller: a longer stream is not playable here.
    if (stream_.GetChannels() > 0xFFFF || total > INT_MAX) {
        Close();
        return false;
    }
    const int blockAlign = stream_.GetChannels() * 2;
    format_.SetFormatTag(1);
    format_.SetChannels(stream_.GetChannels());
    format_.SetSamplesPerSec(stream_.GetRate());
    format_.SetBitsPerSample(16);
    format_.SetBlockAlign(blockAlign);
    format_.SetAvgBytesPerSec(static_cast<int>(std::min<long long>(1LL * stream_.GetRate() * blockAlign, INT_MAX)));
    totalBytes_ = static_cast<int>(total);
    position_ = 0;
    return true;
}

bool CSoundDataOgg::Close()
{
    stream_.Close();
    totalBytes_ = position_ = 0;
    damageReported_ = false;
    pending_.clear();
    pendingStart_ = 0;
    return true;
}

// While data remains, delivers min(n, bytes left) bytes and returns true, even if the decoder
// gives out early; only *read shows the difference.
bool CSoundDataOgg::Read(void* destination, int n, int* read)
{
    if (read)
        *read = 0;
    if (!IsOpen() || n < 0 || position_ >= totalBytes_)
        return false;
    const int count = std::min(n, totalBytes_ - position_);
    if (count > 0 && !destination)
        return false;
    char piece[4096];
    // One decoder call may give less or more than is missing. If two calls yield 4096 bytes each
    // for a request of 6000, the other 2192 wait for the next Read.
    while (pending_.size() - pendingStart_ < std::size_t(count)) {
        const long got = stream_.Decode(piece, sizeof piece);
        if (got <= 0)
            break;
        pending_.insert(pending_.end(), piece, piece + got);
    }
    const std::size_t have = std::min(pending_.size() - pendingStart_, std::size_t(count));
    auto* out = static_cast<unsigned char*>(destination);
    if (have > 0)
        std::memcpy(out, pending_.data() + pendingStart_, have);
    // A stream that ends before its stated length plays silence for the rest.
    if (have < std::size_t(count)) {
        std::memset(out + have, 0, std::size_t(count) - have);
        if (!damageReported_)
            DebugPrint("Ogg Vorbis: the stream ended %d bytes early\n", count - int(have));
        damageReported_ = true;
    }
    // Moves an index rather than erasing from the front, which would shift the remaining bytes on
    // each read.
    pendingStart_ += have;
    if (pendingStart_ == pending_.size()) {
        pending_.clear();
        pendingStart_ = 0;
    }
    // Advances by the silence too, so a damaged stream still reaches its stated end and Read
    // finally returns false.
    position_ += count;
    if (read)
        *read = static_cast<int>(have);
    return true;
}

bool CSoundDataOgg::SeekBytes(int offset)
{
    // Past the end the next read would count backwards.
    if (!IsOpen() || offset < 0 || offset > totalBytes_)
        return false;
    // Turns a byte offset into a frame number: for 16-bit stereo, 8820 * 8 / 32 is frame 2205. The
    // fallback of 32 avoids a division by zero.
    const int bitsTimesChannels = format_.GetBitsPerSample() * format_.GetChannels();
    stream_.SeekFrame(static_cast<long long>(offset) * 8 / (bitsTimesChannels ? bitsTimesChannels : 32));
    pending_.clear();
    pendingStart_ = 0;
    position_ = offset;
    return true;
}

bool CSoundDataOgg::GetFormat(IWaveFormat* format)
{
    if (!format)
        return false;
    kiwi::CopyWaveFormat(format_, *format);
    return true;
}

// The cast comes before the conversion to void*, because the caller casts straight back to
// ISoundData and needs that base's address.
void* QueryInterface(const GUID& id)
{
    if (id == guids::DecodeOGG)
        return static_cast<ISoundData*>(new CSoundDataOgg);
    return nullptr;
}

} // namespace decodeogg

const ComponentDescriptor kDecodeOGGComponent{"DecodeOGG", nullptr, nullptr, nullptr};
