#include "base/zlib/zlib_compressor.h"

#include <zlib.h>

#include <climits>
#include <cstdint>

#include "base/common/imemory.h"

namespace nutria {

IMemory* CZlibCompressor::Compress(const void* data, int length)
{
    if (length < 0 || (length > 0 && !data))
        return nullptr;
    const std::int64_t room = 2 * std::int64_t(length) + 1024;
    if (room > INT_MAX)
        return nullptr;

    z_stream zs{};
    if (deflateInit2(&zs, level_, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    IMemory* out = new common::CIMemory;
    if (!out->Resize(int(room))) {
        deflateEnd(&zs);
        out->Release();
        return nullptr;
    }
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    zs.avail_in = uInt(length);
    zs.next_out = out->GetData();
    zs.avail_out = uInt(room);
    const int result = deflate(&zs, Z_FINISH);
    // Anything short of the stream's end leaves an incomplete stream.
    if (result != Z_STREAM_END) {
        deflateEnd(&zs);
        out->Release();
        return nullptr;
    }
    const bool resized = out->Resize(int(zs.total_out));
    if (deflateEnd(&zs) != Z_OK || !resized) {
        out->Release();
        return nullptr;
    }
    return out;
}

} // namespace nutria
