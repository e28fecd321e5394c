/*
 * Parses DCF difference pictures and converts the stored form of their base names. ParseDCF moves
 * one reader over three chunks in fixed order, the header, the packed block flags and the new
 * picture, and stops at the first that does not fit. The picture is not copied, so the parsed
 * bytes must outlive the DCFFile. After a failure the structure may be partly filled and must not
 * be used.
 */
#include "render/cgmanager/dcf_file.h"

#include <cstring>

#include "base/bytes/byte_reader.h"
#include "base/zlib/inflate.h"

namespace cgmanager {
namespace {

// A block list of one flag per 16 x 16 block of the largest picture the
// decoders accept, with room to spare.
constexpr std::size_t kMaxBlockList = std::size_t{1} << 20;

// From 1 to 7, so neither n nor 8 - n is ever 0 or 8. A name of 10 bytes gives 10 % 7 + 1 = 4.
int NameRotation(std::size_t length) { return int(length % 7) + 1; }

// The shift works on an int, and the cast cuts off what passes bit 7: 0x81 by 1 gives 0x102 | 0x01
// = 0x103, stored as 0x03.
unsigned char RotateLeft(unsigned char b, int n) { return static_cast<unsigned char>((b << n) | (b >> (8 - n))); }

// The chunk at the reader's cursor: the exact tag, a size of at least 1 and
// the whole payload, which the reader moves past.
bool ReadChunk(bytes::CByteReader& reader, const char* tag, const unsigned char*& payload, std::size_t& payloadSize)
{
    const unsigned char* found = reader.Take(4);
    std::int32_t declared = 0;
    if (!found || std::memcmp(found, tag, 4) != 0 || !reader.ReadInt(declared) || declared < 1)
        return false;
    // The sign was tested first, because a negative size would become a huge one here.
    payloadSize = std::size_t(declared);
    payload = reader.Take(payloadSize);
    return payload != nullptr;
}

bool ReadHeader(const unsigned char* payload, std::size_t size, DCFFile& file)
{
    bytes::CByteReader reader(payload, size);
    std::int32_t version = 0, length = 0;
    std::string stored;
    // The name's length is at byte 16 and the name at byte 20, after the version and 12 skipped
    // bytes. Whatever follows the name is ignored.
    if (!reader.ReadInt(version) || version != kDCFVersion || !reader.Skip(12) || !reader.ReadInt(length) ||
        length < 1 || !reader.ReadBytesAsString(std::size_t(length), stored))
        return false;
    file.baseName = DecodeDCFName(stored);
    return true;
}

bool ReadBlockFlags(const unsigned char* payload, std::size_t size, IDecompressor* decompressor, DCFFile& file)
{
    bytes::CByteReader reader(payload, size);
    std::int32_t unpacked = 0;
    if (!decompressor || !reader.ReadInt(unpacked) || unpacked <= 0)
        return false;
    std::vector<unsigned char> list;
    // The first four bytes give the unpacked size; the rest of the payload is the packed stream.
    if (!nutria::InflateExactly(payload + reader.GetPosition(), reader.GetRemaining(), std::size_t(unpacked),
                                kMaxBlockList, list, decompressor))
        return false;
    bytes::CByteReader blocks(list.data(), list.size());
    std::int32_t count = 0;
    // For 1200 flags the list must hold at least 1204 bytes, the count included. Whether the count
    // suits the picture is tested later, when the blocks are merged.
    if (!blocks.ReadInt(count) || count <= 0 || std::size_t(count) > blocks.GetRemaining())
        return false;
    file.blockFlags.resize(std::size_t(count));
    return blocks.ReadBytes(file.blockFlags.data(), file.blockFlags.size());
}

} // namespace

std::string EncodeDCFName(const std::string& name)
{
    std::string stored = name;
    const int n = NameRotation(name.size());
    for (char& c : stored)
        c = char(RotateLeft(static_cast<unsigned char>(c), n));
    return stored;
}

std::string DecodeDCFName(const std::string& stored)
{
    std::string name = stored;
    const int n = NameRotation(stored.size());
    // Turning left by n and then by 8 - n is a full turn. With n = 3, 0x41 is stored as 0x0A, and
    // 5 more steps bring back 0x41. The length does not change, so both directions find the same
    // n.
    for (char& c : name)
        c = char(RotateLeft(static_cast<unsigned char>(c), 8 - n));
    return name;
}

bool IsDCF(const unsigned char* data, std::size_t size)
{
    return data && size >= 4 && std::memcmp(data, kDCFTag, 4) == 0;
}

bool ParseDCF(const unsigned char* data, std::size_t size, IDecompressor* decompressor, DCFFile& file)
{
    bytes::CByteReader reader(data, size);
    const unsigned char* payload = nullptr;
    std::size_t payloadSize = 0;
    // payload is reused by the second chunk, so each one must be read before the next is taken.
    return ReadChunk(reader, "dcf ", payload, payloadSize) && ReadHeader(payload, payloadSize, file) &&
        ReadChunk(reader, "dfdl", payload, payloadSize) && ReadBlockFlags(payload, payloadSize, decompressor, file) &&
        ReadChunk(reader, "dcgd", file.picture, file.pictureSize);
}

} // namespace cgmanager
