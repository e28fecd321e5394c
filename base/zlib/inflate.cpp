#include "base/zlib/inflate.h"

#include <zlib.h>

#include <climits>

#include "base/interfaces/zlib.h"

namespace nutria {

bool InflateStream(const void* packed, std::size_t packedSize, void* destination, std::size_t size,
                   std::size_t& produced)
{
    produced = 0;
    // One pass takes 32-bit counts; no stream we read comes near 4 GiB.
    if (packedSize > UINT_MAX || size > UINT_MAX || (packedSize > 0 && !packed) || (size > 0 && !destination))
        return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    // zlib refuses null buffers even when nothing is due.
    unsigned char spare = 0;
    zs.next_in = packedSize > 0 ? static_cast<Bytef*>(const_cast<void*>(packed)) : &spare;
    zs.avail_in = static_cast<uInt>(packedSize);
    zs.next_out = size > 0 ? static_cast<Bytef*>(destination) : &spare;
    zs.avail_out = static_cast<uInt>(size);
    const int result = inflate(&zs, Z_FINISH);
    produced = static_cast<std::size_t>(zs.total_out);
    const bool ended = inflateEnd(&zs) == Z_OK;
    return (result == Z_STREAM_END || result == Z_OK) && ended;
}

bool InflateExactly(const void* packed, std::size_t packedSize, void* destination, std::size_t size)
{
    std::size_t produced = 0;
    return IsPlausibleInflatedSize(size, packedSize, SIZE_MAX) &&
        InflateStream(packed, packedSize, destination, size, produced) && produced == size;
}

bool InflateExactly(const void* packed, std::size_t packedSize, std::size_t size, std::size_t limit,
                    std::vector<unsigned char>& out, IDecompressor* decompressor)
{
    if (!IsPlausibleInflatedSize(size, packedSize, limit))
        return false;
    std::vector<unsigned char> result(size);
    if (decompressor) {
        if (size > INT_MAX || packedSize > INT_MAX)
            return false;
        int produced = 0;
        unsigned char spare = 0;
        if (!decompressor->DecompressWithSize(size > 0 ? result.data() : &spare, static_cast<int>(size), packed,
                                              static_cast<int>(packedSize), produced) ||
            static_cast<std::size_t>(produced) != size)
            return false;
    } else if (!InflateExactly(packed, packedSize, result.data(), size)) {
        return false;
    }
    out.swap(result);
    return true;
}

} // namespace nutria
