#pragma once
#include <cstddef>
#include <cstdint>

// The byte transform of stored XXI text tables: the reader and every writer
// of such files go through these two functions and nothing else.
namespace xxi {

inline constexpr std::uint8_t kTextMask = 0x6B;

// Stored byte: the plain byte rotated left by 3, then XORed with the mask.
constexpr std::uint8_t EncodeTextByte(std::uint8_t plain)
{
    return static_cast<std::uint8_t>(((plain << 3) | (plain >> 5)) ^ kTextMask);
}

constexpr std::uint8_t DecodeTextByte(std::uint8_t stored)
{
    const std::uint8_t x = stored ^ kTextMask;
    return static_cast<std::uint8_t>((x >> 3) | (x << 5));
}

inline void EncodeText(unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = EncodeTextByte(bytes[i]);
}

inline void DecodeText(unsigned char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = DecodeTextByte(bytes[i]);
}

} // namespace xxi
