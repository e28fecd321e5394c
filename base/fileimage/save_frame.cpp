/*
 * Writes and reads the frame around saved data: a tag and version, then a compressed payload
 * behind its two sizes. Each reader takes the fields in the order its writer puts them, so the two
 * must change together. A reader that returns false may already have moved the cursor, so the
 * caller cannot simply try another layout from there.
 */
#include "base/fileimage/save_frame.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "base/component/ref_ptr.h"
#include "base/zlib/inflate.h"

namespace fileimage {

void WriteFrameHeader(CFileImageMaker& image, const char* tag, int version)
{
    image.WriteString(tag);
    image.WriteInt(version);
}

bool WritePackedPayload(CFileImageMaker& image, ICompressor& compressor, const void* payload, std::size_t size)
{
    // The compressor and the stored size field both take an int, so a larger size is refused
    // before the casts below.
    if (size > static_cast<std::size_t>(INT_MAX))
        return false;
    // Compression comes before the first write to the image, which is what keeps the image
    // unchanged on failure. Adopt takes over the returned reference, so every return drops it.
    auto packed = RefPtr<IMemory>::Adopt(compressor.Compress(payload, static_cast<int>(size)));
    if (!packed)
        return false;
    image.WriteInt(static_cast<int>(size));
    image.WriteInt(packed->GetSize());
    if (packed->GetSize() > 0) {
        auto& buffer = image.GetBuffer();
        buffer.insert(buffer.end(), packed->GetData(), packed->GetData() + packed->GetSize());
    }
    return true;
}

bool ReadFrameHeader(CFileImageAnalyser& reader, const char* tag, std::initializer_list<int> known, int& version)
{
    std::string found;
    std::int32_t v;
    if (!reader.ReadString(found) || found != tag || !reader.ReadInt(v))
        return false;
    // With known {1, 2}, a stored 3 fails and version keeps its old value.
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
    // The signs are tested first, because a negative size cast to unsigned would look huge. A
    // packed size of 100 with 60 bytes left stops here, before the stream is allocated.
    if (unpacked < 0 || packed <= 0 || static_cast<std::size_t>(packed) > reader.GetRemaining() ||
        !nutria::IsPlausibleInflatedSize(std::uint64_t(unpacked), std::uint64_t(packed), kMaxUnpackedPayload))
        return false;
    std::vector<unsigned char> stream(static_cast<std::size_t>(packed));
    if (!reader.ReadBytes(stream.data(), stream.size()))
        return false;
    // A stream that ends short of the declared size is as broken as a damaged one.
    return nutria::InflateExactly(stream.data(), stream.size(), static_cast<std::size_t>(unpacked), kMaxUnpackedPayload,
                                  payload, &decompressor);
}

} // namespace fileimage
