/*
 * Appends integers and strings to the end of a growing byte buffer, with the lowest byte of an
 * integer first on every host.
 */
#include "base/fileimage/file_image_maker.h"

#include <cstring>

namespace fileimage {

void CFileImageMaker::WriteInt(std::int32_t value)
{
    // Unsigned, so that a negative value splits into its two's complement bytes: -2 becomes FE FF
    // FF FF.
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    buffer_.insert(buffer_.end(), bytes, bytes + 4);
}

void CFileImageMaker::WriteString(const char* text)
{
    // Null text adds nothing here, so it is stored as an empty string, a lone NUL.
    WriteRawString(text);
    buffer_.push_back(0);
}

void CFileImageMaker::WriteRawString(const char* text)
{
    if (!text)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    buffer_.insert(buffer_.end(), p, p + std::strlen(text));
}

} // namespace fileimage
