/*
 * Builds script images byte by byte through a chainable writer, then packs them. PackImage
 * deflates a finished body and puts a 16-byte header in front of it. The body has to be complete
 * by then, because the header states its size and the packed size.
 */
#include "tools/qinasm/image_writer.h"

#include <new>

#include "base/zlib/deflate.h"
#include "tools/debuginfo/debug_info_writer.h"

namespace qinasm {

CImageWriter& CImageWriter::Tag(const char* tag)
{
    // Copies four bytes without looking for a NUL, so the pointer must have at least four readable
    // bytes.
    writer_.WriteBytes(tag, 4);
    return *this;
}

CImageWriter& CImageWriter::Short(std::uint16_t value)
{
    writer_.WriteU16(value);
    return *this;
}

CImageWriter& CImageWriter::Int(std::int32_t value)
{
    writer_.WriteInt(value);
    return *this;
}

CImageWriter& CImageWriter::Float(float value)
{
    writer_.WriteFloat(value);
    return *this;
}

CImageWriter& CImageWriter::String(const std::string& text)
{
    writer_.WriteRawString(text).WriteU8(0);
    return *this;
}

CImageWriter& CImageWriter::Bytes(const std::string& bytes)
{
    writer_.WriteRawString(bytes);
    return *this;
}

CImageWriter& CImageWriter::Byte(unsigned char value)
{
    writer_.WriteU8(value);
    return *this;
}

CImageWriter& CImageWriter::Append(const CImageWriter& other)
{
    writer_.WriteBytes(other.Data().data(), other.Size());
    return *this;
}

static std::vector<unsigned char> Deflate(const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> packed;
    if (!nutria::Deflate(data.data(), data.size(), -1, packed))
        throw std::bad_alloc();
    return packed;
}

std::vector<unsigned char> PackImage(const std::vector<unsigned char>& body, const PackOptions& options)
{
    std::vector<unsigned char> packed = Deflate(body);
    CImageWriter header;
    std::string magic = options.magic;
    // Pads a short magic with zeros and cuts a long one, so byte3 stays at offset 3: "Q" gives
    // 'Q', 0, 0.
    magic.resize(3, '\0');
    header.Bytes(magic).Byte(options.byte3).Int(options.word4);
    // The override lets the header state a size that differs from the body; the packed size below
    // stays the real one.
    header.Int(options.overrideUnpackedSize ? options.unpackedSize : static_cast<std::int32_t>(body.size()));
    header.Int(static_cast<std::int32_t>(packed.size()));
    std::vector<unsigned char> image = header.Data();
    image.insert(image.end(), packed.begin(), packed.end());
    return image;
}

std::vector<unsigned char> MakeDebugFile(std::int32_t key, std::int32_t version)
{
    debuginfo::Damage header;
    header.version = version;
    return debuginfo::MakeFile(key, debuginfo::DebugInfo(), header);
}

} // namespace qinasm
