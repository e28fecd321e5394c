/*
 * Inflates a complete zlib stream from one memory block into another in a single call.
 */
#include "render/zlib/zlib_decompressor.h"

#include <zlib.h>

namespace nutria {

bool CZlibDecompressor::Decompress(void* destination, int destinationSize, const void* source, int sourceSize)
{
    if (destinationSize < 0 || sourceSize < 0 || (destinationSize > 0 && !destination) || (sourceSize > 0 && !source))
        return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    zs.avail_in = uInt(sourceSize);
    zs.next_out = static_cast<Bytef*>(destination);
    zs.avail_out = uInt(destinationSize);
    // Z_FINISH asks for the whole stream at once, so a cut-off source or a destination that is too
    // small fails with Z_BUF_ERROR.
    const int result = inflate(&zs, Z_FINISH);
    const bool ended = inflateEnd(&zs) == Z_OK;
    return (result == Z_STREAM_END || result == Z_OK) && ended;
}

} // namespace nutria
