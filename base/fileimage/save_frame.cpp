#include "base/fileimage/save_frame.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

namespace fileimage {

void WriteFrameHeader(CFileImageMaker& image, const char* tag, int version)
{
    image.WriteString(tag);
    image.WriteInt(version);
}

bool WritePackedPayload(CFileImageMaker& image, ICompressor& compressor, const void* payload, std::size_t size)
{
    if (size > static_cast<std::size_t>(INT_MAX))
        return false;
    IMemory* packed = compressor.Compress(payload, static_cast<int>(size));
    if (!packed)
        return false;
    image.WriteInt(static_cast<int>(size));
    image.WriteInt(packed->GetSize());
    if (packed->GetSize() > 0) {
        auto& buffer = image.GetBuffer();
        buffer.insert(buffer.end(), packed->GetData(), packed->GetData() + packed->GetSize());
    }
    packed->Release();
    return true;
}

bool ReadFrameHeader(CFileImageAnalyser& reader, const char* tag, std::initializer_list<int> known, int& version)
{
    std::string found;
    std::int32_t v;
    if (!reader.ReadString(found) || found != tag || !reader.ReadInt(v))
        return false;
    for (int k : known) {
        if (k == v) {
            version = v;
            return true;
        }
    }
    return false;
}

bool ReadPackedPayload(CFileImageAnalyser& reader, IDecompressor& decompressor, std::vector<unsigned char>& payload)
{
    std::int32_t unpacked, packed;
    if (!reader.ReadInt(unpacked) || !reader.ReadInt(packed))
        return false;
    if (unpacked < 0 || packed <= 0 || static_cast<std::size_t>(packed) > reader.GetRemaining())
        return false;
    const std::size_t out = static_cast<std::size_t>(unpacked);
    if (out > kMaxUnpackedPayload || out > kMaxInflateRatio * static_cast<std::size_t>(packed))
        return false;
    std::vector<unsigned char> stream(static_cast<std::size_t>(packed));
    if (!reader.ReadBytes(stream.data(), stream.size()))
        return false;
    std::vector<unsigned char> result(out);
    // A zero-size destination still gets a valid pointer, so an empty stream checks out.
    unsigned char empty = 0;
    if (!decompressor.Decompress(out ? result.data() : &empty, unpacked, stream.data(), packed))
        return false;
    payload.swap(result);
    return true;
}

} // namespace fileimage
