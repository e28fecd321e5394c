#pragma once
#include <cstddef>

// The first bytes of each part of a QJP file are stored XORed with this key;
// the reader and our writer both use it, and applying it twice restores the bytes.
namespace qjp {

inline constexpr std::size_t kKeySize = 16;
inline constexpr unsigned char kKey[kKeySize] = {0x5A, 0xC3, 0x19, 0x7E, 0xB4, 0x22, 0xE8, 0x4D,
                                                 0x91, 0x36, 0xAF, 0x0B, 0x6C, 0xD5, 0x73, 0xF0};

// XORs the first min(16, size) bytes of a part in place.
inline void ApplyKey(unsigned char* part, std::size_t size)
{
    for (std::size_t i = 0; i < size && i < kKeySize; ++i)
        part[i] ^= kKey[i];
}

inline constexpr std::size_t kHeaderSize = 36;

} // namespace qjp
