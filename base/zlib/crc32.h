#pragma once
#include <cstddef>
#include <cstdint>

namespace nutria {

// The CRC-32 of zlib and PNG over the bytes; 0 for none.
std::uint32_t Crc32(const void* data, std::size_t size);

} // namespace nutria
