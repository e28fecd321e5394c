#include "base/zlib/crc32.h"

#include <zlib.h>

#include <algorithm>

namespace nutria {

std::uint32_t Crc32(const void* data, std::size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes the length as uInt; long inputs go in pieces.
    while (size > 0) {
        const uInt piece = uInt(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return std::uint32_t(crc);
}

} // namespace nutria
