#pragma once
#include <cstdint>

// The QNT picture file: a header, then a zlib stream of the colour planes and
// one of the alpha plane. Shared by the decoder and the encoder.
namespace qnt {

inline constexpr char kMagic[4] = {'Q', 'N', 'T', '\0'};
inline constexpr std::int32_t kWrittenVersion = 2;
inline constexpr std::int32_t kWrittenHeaderSize = 68;
inline constexpr std::int32_t kVersion0HeaderSize = 48;
inline constexpr std::int32_t kBitsPerPixel = 24;
inline constexpr std::int32_t kWrittenReserved = 1;
// Bytes from the start of the fields (offset x) to the end of the last one.
inline constexpr std::int32_t kFieldsSize = 32;

// Planes are stored in 2 × 2 blocks: for each pair of rows, for each pair of
// columns, (x, y), (x, y + 1), (x + 1, y), (x + 1, y + 1). Index of (x, y)
// in a plane of even width w.
inline std::size_t BlockIndex(int x, int y, int w)
{
    return (std::size_t(y >> 1) * std::size_t(w >> 1) + std::size_t(x >> 1)) * 4 + std::size_t((x & 1) * 2 + (y & 1));
}

inline int RoundUpEven(int n) { return n + (n & 1); }

} // namespace qnt
