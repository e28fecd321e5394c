/*
 * Reads little-endian values and strings out of a block of bytes by moving a cursor from its start
 * to its end. The numbers go through ReadBytes, which checks the bytes left before copying, so a
 * short read returns false and leaves both the cursor and the caller's value alone. The block is
 * not copied, so it must outlive the reader.
 */
#include "base/fileimage/file_image_analyser.h"

#include <cstring>

namespace fileimage {

// Null data makes an empty reader whatever size says, because begin and end are then equal.
CFileImageAnalyser::CFileImageAnalyser(const void* data, std::size_t size)
    : begin_(static_cast<const unsigned char*>(data)),
      cursor_(begin_),
      end_(data ? begin_ + size : begin_)
{}

bool CFileImageAnalyser::ReadChar(char& value) { return ReadBytes(&value, 1); }

bool CFileImageAnalyser::ReadBool(bool& value)
{
    unsigned char b;
    if (!ReadBytes(&b, 1))
        return false;
    // Only the byte 1 is true; 2 or 255 reads as false.
    value = b == 1;
    return true;
}

bool CFileImageAnalyser::ReadShort(std::int16_t& value)
{
    unsigned char b[2];
    if (!ReadBytes(b, 2))
        return false;
    value = static_cast<std::int16_t>(std::uint16_t(b[0] | (b[1] << 8)));
    return true;
}

bool CFileImageAnalyser::ReadInt(std::int32_t& value)
{
    unsigned char b[4];
    if (!ReadBytes(b, 4))
        return false;
    // Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by
    // 24 would not fit an int.
    value = static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                      std::uint32_t(b[3]) << 24);
    return true;
}

bool CFileImageAnalyser::ReadFloat(float& value)
{
    std::int32_t bits;
    if (!ReadInt(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool CFileImageAnalyser::ReadString(std::string& text)
{
    const void* nul = cursor_ == end_ ? nullptr : std::memchr(cursor_, 0, GetRemaining());
    if (!nul) {
        // Unlike the other reads, a missing NUL uses up the rest of the block, so a following read
        // of a value fails too.
        cursor_ = end_;
        return false;
    }
    const auto* stop = static_cast<const unsigned char*>(nul);
    text.assign(reinterpret_cast<const char*>(cursor_), reinterpret_cast<const char*>(stop));
    cursor_ = stop + 1;
    return true;
}

bool CFileImageAnalyser::ReadFixedString(std::size_t n, std::string& text)
{
    if (n > GetRemaining())
        return false;
    // The field takes n bytes whatever the text's length: with n = 4, the bytes "ab", NUL, "x"
    // give "ab" and move the cursor by 4.
    const void* nul = n == 0 ? nullptr : std::memchr(cursor_, 0, n);
    const auto* stop = nul ? static_cast<const unsigned char*>(nul) : cursor_ + n;
    text.assign(reinterpret_cast<const char*>(cursor_), reinterpret_cast<const char*>(stop));
    cursor_ += n;
    return true;
}

bool CFileImageAnalyser::ReadBytes(void* destination, std::size_t n)
{
    if (n > GetRemaining())
        return false;
    if (n > 0)
        std::memcpy(destination, cursor_, n);
    cursor_ += n;
    return true;
}

} // namespace fileimage
