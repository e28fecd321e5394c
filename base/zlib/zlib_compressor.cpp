/*
 * Deflates into a new memory object, which is first sized generously and then cut to the length
 * produced. RefPtr holds it until the final Release hands it to the caller.
 */
#include "base/zlib/zlib_compressor.h"

#include <climits>
#include <cstdint>

#include "base/common/imemory.h"
#include "base/component/ref_ptr.h"
#include "base/zlib/deflate.h"

namespace nutria {

IMemory* CZlibCompressor::Compress(const void* data, int length)
{
    if (length < 0 || (length > 0 && !data))
        return nullptr;
    // Computed in 64 bits because doubling a large int would overflow.
    const std::int64_t room = 2 * std::int64_t(length) + 1024;
    if (room > INT_MAX)
        return nullptr;

    auto out = RefPtr<IMemory>::Adopt(new common::CIMemory);
    std::size_t produced = 0;
    if (!out->Resize(int(room)) ||
        !DeflateStream(data, static_cast<std::size_t>(length), level_, out->GetData(), static_cast<std::size_t>(room),
                       produced) ||
        !out->Resize(static_cast<int>(produced)))
        return nullptr;
    return out.Release();
}

} // namespace nutria
