#include "tools/qinasm/image_writer.h"
#include <zlib.h>
#include <cstring>
#include <stdexcept>

namespace qinasm {

CImageWriter& CImageWriter::Tag(const char* tag)
{
    for (int i = 0; i < 4; ++i)
        data_.push_back(static_cast<unsigned char>(tag[i]));
    return *this;
}

CImageWriter& CImageWriter::Int(std::int32_t value)
{
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        data_.push_back(static_cast<unsigned char>(u >> (8 * i)));
    return *this;
}

CImageWriter& CImageWriter::Float(float value)
{
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Int(bits);
}

CImageWriter& CImageWriter::String(const std::string& text)
{
    Bytes(text);
    data_.push_back(0);
    return *this;
}

CImageWriter& CImageWriter::Bytes(const std::string& bytes)
{
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

CImageWriter& CImageWriter::Byte(unsigned char value)
{
    data_.push_back(value);
    return *this;
}

CImageWriter& CImageWriter::Append(const CImageWriter& other)
{
    data_.insert(data_.end(), other.data_.begin(), other.data_.end());
    return *this;
}

static std::vector<unsigned char> Deflate(const std::vector<unsigned char>& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<unsigned char> packed(size);
    if (compress(packed.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
        throw std::bad_alloc();
    packed.resize(size);
    return packed;
}

std::vector<unsigned char> PackImage(const std::vector<unsigned char>& body, const PackOptions& options)
{
    std::vector<unsigned char> packed = Deflate(body);
    CImageWriter header;
    std::string magic = options.magic;
    magic.resize(3, '\0');
    header.Bytes(magic).Byte(options.byte3).Int(options.word4);
    header.Int(options.overrideUnpackedSize ? options.unpackedSize : static_cast<std::int32_t>(body.size()));
    header.Int(static_cast<std::int32_t>(packed.size()));
    std::vector<unsigned char> image = header.Data();
    image.insert(image.end(), packed.begin(), packed.end());
    return image;
}

std::vector<unsigned char> MakeDebugFile(std::int32_t key, std::int32_t version)
{
    // The debug data itself is read by the debugger only; an empty record list stands in.
    std::vector<unsigned char> data(4, 0);
    std::vector<unsigned char> packed = Deflate(data);
    CImageWriter file;
    file.Tag("JDBG").Int(version).Tag("KEYC").Int(key);
    file.Int(static_cast<std::int32_t>(packed.size())).Int(static_cast<std::int32_t>(data.size()));
    std::vector<unsigned char> bytes = file.Data();
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
}

} // namespace qinasm
