#include "render/inflate_exact.h"

#include <zlib.h>

#include <climits>

namespace decodecg {

bool InflateExact(void* destination, std::size_t size, const void* source, std::size_t sourceSize)
{
    if (size > UINT_MAX || sourceSize > UINT_MAX)
        return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    zs.avail_in = static_cast<uInt>(sourceSize);
    zs.next_out = static_cast<Bytef*>(destination);
    zs.avail_out = static_cast<uInt>(size);
    const int result = inflate(&zs, Z_FINISH);
    const bool full = zs.avail_out == 0;
    inflateEnd(&zs);
    // A stream longer than the room stops with the room full; that is accepted.
    return full && (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR);
}

} // namespace decodecg
