/*
 * Packs a DCFParts into a file of three chunks: a header with the encoded name, a deflated list of
 * block flags, and the picture bytes as given. EncodeDCF builds each payload first, because
 * PutChunk writes the payload's size ahead of it.
 */
#include "tools/dcfpack/dcf_writer.h"

#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"
#include "render/cgmanager/dcf_file.h"

namespace dcfpack {
namespace {

// The tag must have at least four characters; the size counts the payload without these 8 leading
// bytes.
void PutChunk(bytes::CByteWriter& out, const char* tag, const std::vector<unsigned char>& payload)
{
    out.WriteBytes(tag, 4).WriteInt(std::int32_t(payload.size())).WriteBytes(payload.data(), payload.size());
}

} // namespace

std::vector<unsigned char> EncodeDCF(const DCFParts& parts)
{
    const std::string stored = cgmanager::EncodeDCFName(parts.baseName);
    bytes::CByteWriter header;
    header.WriteInt(parts.version).WriteInt(0).WriteInt(0).WriteInt(0);
    header.WriteInt(std::int32_t(stored.size())).WriteRawString(stored);

    bytes::CByteWriter list;
    // A negative count means the real one; any other value is written as given, even if it
    // disagrees with the flags.
    list.WriteInt(parts.blockCount < 0 ? std::int32_t(parts.blockFlags.size()) : parts.blockCount);
    list.WriteBytes(parts.blockFlags.data(), parts.blockFlags.size());
    std::vector<unsigned char> packed;
    nutria::Deflate(list.GetBuffer().data(), list.GetSize(), 9, packed);
    bytes::CByteWriter blocks;
    // This is the size before deflating, count included: 6 flags give 4 + 6 = 10.
    blocks.WriteInt(parts.unpackedSize < 0 ? std::int32_t(list.GetSize()) : parts.unpackedSize);
    blocks.WriteBytes(packed.data(), packed.size());

    bytes::CByteWriter out;
    PutChunk(out, cgmanager::kDCFTag, header.GetBuffer());
    PutChunk(out, "dfdl", blocks.GetBuffer());
    PutChunk(out, "dcgd", parts.picture);
    return out.GetBuffer();
}

} // namespace dcfpack
