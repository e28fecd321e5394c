/*
 * Fits InflateStream to the decompressor interface, which counts in int. Decompress shares the
 * path of DecompressWithSize and drops the count.
 */
#include "base/zlib/zlib_decompressor.h"

#include "base/zlib/inflate.h"

namespace nutria {

bool CZlibDecompressor::Decompress(void* destination, int destinationSize, const void* source, int sourceSize)
{
    int produced = 0;
    return DecompressWithSize(destination, destinationSize, source, sourceSize, produced);
}

bool CZlibDecompressor::DecompressWithSize(void* destination, int destinationSize, const void* source, int sourceSize,
                                           int& produced)
{
    produced = 0;
    // Checked before the casts, which would turn -1 into a huge size.
    if (destinationSize < 0 || sourceSize < 0)
        return false;
    std::size_t written = 0;
    const bool ended = InflateStream(source, static_cast<std::size_t>(sourceSize), destination,
                                     static_cast<std::size_t>(destinationSize), written);
    // Fits, since written cannot exceed destinationSize.
    produced = static_cast<int>(written);
    return ended;
}

} // namespace nutria
