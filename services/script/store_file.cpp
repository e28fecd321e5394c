/*
 * Wraps a payload in a tagged, compressed file image and takes it out again; Unpack reads the
 * fields in the order Pack wrote them.
 */
#include "services/script/store_file.h"

#include "base/component/ref_ptr.h"
#include "base/fileimage/save_frame.h"
#include "base/zlib/zlib_object.h"

namespace storefile {

bool Pack(const char* tag, const std::vector<unsigned char>& payload, std::vector<unsigned char>& file)
{
    // Adopt takes over the reference that the creation returned, so the RefPtr releases it on each
    // way out.
    auto compressor =
        RefPtr<ICompressor>::Adopt(static_cast<ICompressor*>(CreateZlibObject(guids::ZlibCompressorBest)));
    if (!compressor)
        return false;
    fileimage::CFileImageMaker image;
    fileimage::WriteFrameHeader(image, tag, 0);
    const bool packed = fileimage::WritePackedPayload(image, *compressor.Get(), payload.data(), payload.size());
    compressor.Reset();
    // On failure the caller's file keeps its old content.
    if (packed)
        file = std::move(image.GetBuffer());
    return packed;
}

Unpacked Unpack(const char* tag, const unsigned char* data, std::size_t size, std::vector<unsigned char>& payload)
{
    fileimage::CFileImageAnalyser reader(data, size);
    int version = 0;
    std::int32_t unpacked = 0, packed = 0;
    if (!fileimage::ReadFrameHeader(reader, tag, {0}, version))
        return Unpacked::Refused;
    // The sizes are read here only to tell an empty payload from a damaged one. ReadPackedPayload
    // reads them itself, hence the Seek back to this position. For Empty, payload is left as it
    // was.
    const std::size_t sizes = reader.GetPosition();
    if (!reader.ReadInt(unpacked) || !reader.ReadInt(packed))
        return Unpacked::Refused;
    if (unpacked == 0 || packed == 0)
        return Unpacked::Empty;
    reader.Seek(sizes);
    auto decompressor = RefPtr<IDecompressor>::Adopt(CreateZlibDecompressor());
    if (!decompressor)
        return Unpacked::Refused;
    return fileimage::ReadPackedPayload(reader, *decompressor.Get(), payload) ? Unpacked::Payload : Unpacked::Refused;
}

} // namespace storefile
