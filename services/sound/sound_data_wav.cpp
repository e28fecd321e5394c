/*
 * Opens RIFF/WAVE sounds by copying all their bytes, walking the chunks once to find the format
 * and the samples, and then serving reads from the copy. Open loads a file and hands it to
 * OpenMemory, which runs Parse and undoes everything when the walk fails. Read, SeekBytes and the
 * read position share readOffset_, which counts from the start of the copy and not of the samples.
 */
#include "services/sound/sound_data_wav.h"

#include <algorithm>
#include <cstring>

#include "base/bytes/byte_order.h"
#include "base/filesystem/file.h"

namespace kiwi {
namespace {

bool HasTag(const std::vector<unsigned char>& bytes, std::size_t at, const char* tag)
{
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

} // namespace

bool CSoundDataWav::Open(const char* path, int, int)
{
    // Read through the same walk as memory: the start and length are kept by no caller.
    Close();
    filesystem::CFile file;
    if (!path || !file.OpenRead(path) || file.GetSize() <= 0)
        return false;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(file.GetSize()));
    if (!file.Read(bytes.data(), file.GetSize()))
        return false;
    return OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
}

bool CSoundDataWav::OpenMemory(const void* data, int size)
{
    Close();
    if (!data || size <= 0)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    copy_.assign(p, p + size);
    if (Parse())
        return true;
    // IsOpen looks only at whether copy_ holds bytes, so a failed walk must empty it or the object
    // would pass for open.
    Close();
    return false;
}

bool CSoundDataWav::Parse()
{
    const std::size_t size = copy_.size();
    if (!HasTag(copy_, 0, "RIFF") || size <= 11 || !HasTag(copy_, 8, "WAVE") || size <= 15)
        return false;
    bool haveFormat = false;
    std::size_t at = 12;
    // at never passes size, so the unsigned subtraction cannot wrap. With a 16-byte format chunk
    // at 12 the next chunk starts at 36; a data chunk there has its samples at 44.
    while (size - at >= 4) {
        if (size - at < 8)
            return false;
        const std::uint32_t chunkSize = bytes::LoadU32(copy_.data() + at + 4);
        const std::size_t body = at + 8;
        if (HasTag(copy_, at, "fmt ")) {
            // Only a format body of exactly 16 bytes is taken; 24 is that body plus the 8-byte
            // chunk header.
            if (chunkSize != 16 || size - at < 24)
                return false;
            const unsigned char* f = copy_.data() + body;
            format_.SetFormatTag(bytes::LoadU16(f));
            format_.SetChannels(bytes::LoadU16(f + 2));
            format_.SetSamplesPerSec(static_cast<int>(bytes::LoadU32(f + 4)));
            format_.SetAvgBytesPerSec(static_cast<int>(bytes::LoadU32(f + 8)));
            format_.SetBlockAlign(bytes::LoadU16(f + 12));
            format_.SetBitsPerSample(bytes::LoadU16(f + 14));
            // Every length is divided by the byte rate; a rate of 0 (or beyond int) describes no sound.
            if (format_.GetAvgBytesPerSec() <= 0 || format_.GetSamplesPerSec() <= 0)
                return false;
            haveFormat = true;
            at += 24;
            continue;
        }
        if (HasTag(copy_, at, "data")) {
            // Samples before any format cannot be read as anything.
            if (!haveFormat)
                return false;
            // Samples the file does not hold would make every whole read come up short.
            if (std::uint64_t(chunkSize) > size - body)
                return false;
            // The chunk was checked to lie within the copy, whose size came from an int, so these
            // casts lose nothing.
            dataSize_ = static_cast<int>(chunkSize);
            dataOffset_ = static_cast<int>(body);
            readOffset_ = dataOffset_;
            return true;
        }
        // A chunk that runs past the file ends the walk; 64-bit sums cannot wrap.
        if (std::uint64_t(chunkSize) > size - body)
            return false;
        at = body + chunkSize;
    }
    return false;
}

bool CSoundDataWav::Close()
{
    copy_.clear();
    copy_.shrink_to_fit();
    format_.SetFormatTag(0);
    format_.SetChannels(0);
    format_.SetSamplesPerSec(0);
    format_.SetAvgBytesPerSec(0);
    format_.SetBlockAlign(0);
    format_.SetBitsPerSample(0);
    dataSize_ = dataOffset_ = readOffset_ = 0;
    return true;
}

// A short read succeeds: with 100 bytes left, asking for 4096 delivers 100, and the next call
// answers false with *read at 0.
bool CSoundDataWav::Read(void* destination, int n, int* read)
{
    if (read)
        *read = 0;
    if (!IsOpen() || n < 0)
        return false;
    const int position = readOffset_ - dataOffset_;
    if (position >= dataSize_)
        return false;
    const int count = std::min(n, dataSize_ - position);
    if (count > 0) {
        if (!destination || copy_.size() < std::size_t(readOffset_) + std::size_t(count))
            return false;
        std::memcpy(destination, copy_.data() + readOffset_, std::size_t(count));
    }
    readOffset_ += count;
    if (read)
        *read = count;
    return true;
}

// An offset equal to dataSize_ is refused: 1000 bytes of samples allow 0 to 999, and a sound
// without samples allows none.
bool CSoundDataWav::SeekBytes(int offset)
{
    if (!IsOpen() || offset < 0 || offset >= dataSize_)
        return false;
    readOffset_ = dataOffset_ + offset;
    return true;
}

bool CSoundDataWav::GetFormat(IWaveFormat* format)
{
    if (!IsOpen() || !format)
        return false;
    kiwi::CopyWaveFormat(format_, *format);
    return true;
}

} // namespace kiwi
