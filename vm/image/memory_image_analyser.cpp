/*
 * Reads typed values from a bounded byte buffer through one shared cursor, position_. Each read
 * checks that enough bytes remain before it touches anything, so a false return leaves both the
 * cursor and the caller's output as they were.
 */
#include "vm/image/memory_image_analyser.h"
#include <cstring>

namespace kelp3vm {

bool CMemoryImageAnalyser::ReadInt(std::int32_t& value)
{
    if (GetRemaining() < 4)
        return false;
    const unsigned char* p = data_ + position_;
    // Assembling the value byte by byte keeps the result independent of host byte order: 10 27 00
    // 00 gives 0x2710, or 10000.
    value =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                  (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
    position_ += 4;
    return true;
}

bool CMemoryImageAnalyser::ReadFloat(float& value)
{
    std::int32_t bits = 0;
    if (!ReadInt(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool CMemoryImageAnalyser::ReadString(std::string& text)
{
    const void* end = std::memchr(data_ + position_, 0, GetRemaining());
    if (!end)
        return false;
    std::size_t length = static_cast<const unsigned char*>(end) - (data_ + position_);
    text.assign(reinterpret_cast<const char*>(data_ + position_), length);
    // The cursor also steps over the terminator, which length leaves out: "AB" advances it by 3.
    position_ += length + 1;
    return true;
}

bool CMemoryImageAnalyser::ReadBytesAsString(std::size_t n, std::string& text)
{
    if (GetRemaining() < n)
        return false;
    // Zero bytes inside the n bytes are kept.
    text.assign(reinterpret_cast<const char*>(data_ + position_), n);
    position_ += n;
    return true;
}

bool CMemoryImageAnalyser::Skip(std::size_t n)
{
    if (GetRemaining() < n)
        return false;
    position_ += n;
    return true;
}

} // namespace kelp3vm
