/*
 * Packs bytes into one zlib stream in a single pass. Deflate allocates zlib's worst-case size,
 * lets DeflateStream fill it and trims it to the length produced; the swap comes last, so the
 * caller's vector changes only on success.
 */
#include "base/zlib/deflate.h"

#include <zlib.h>

#include <climits>

namespace nutria {

bool DeflateStream(const void* data, std::size_t size, int level, void* destination, std::size_t room,
                   std::size_t& produced)
{
    produced = 0;
    if (size > UINT_MAX || room > UINT_MAX || (size > 0 && !data) || !destination)
        return false;
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // Empty input may come with a null pointer; this byte stands in for it and is not read, as
    // avail_in is 0.
    unsigned char none = 0;
    zs.next_in = size > 0 ? static_cast<Bytef*>(const_cast<void*>(data)) : &none;
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = static_cast<Bytef*>(destination);
    zs.avail_out = static_cast<uInt>(room);
    // Anything short of the stream's end leaves an incomplete stream.
    const bool finished = deflate(&zs, Z_FINISH) == Z_STREAM_END;
    produced = static_cast<std::size_t>(zs.total_out);
    // deflateEnd stands first so that zlib's state is freed for an unfinished stream too.
    return deflateEnd(&zs) == Z_OK && finished;
}

bool Deflate(const void* data, std::size_t size, int level, std::vector<unsigned char>& stream)
{
    if (size > UINT_MAX)
        return false;
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(size)));
    std::size_t produced = 0;
    if (!DeflateStream(data, size, level, out.data(), out.size(), produced))
        return false;
    out.resize(produced);
    stream.swap(out);
    return true;
}

} // namespace nutria
