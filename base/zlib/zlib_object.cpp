/*
 * Makes zlib objects by GUID: the decompressor is tried first, then a table pairing each
 * compressor GUID with its deflate level. An id found in neither gives null, and each match gives
 * a new object.
 */
#include "base/zlib/zlib_object.h"

#include "base/zlib/zlib_compressor.h"
#include "base/zlib/zlib_decompressor.h"

IInterface* CreateZlibObject(const GUID& id)
{
    if (id == guids::ZlibDecompressor)
        return new nutria::CZlibDecompressor;
    static constexpr struct {
        GUID id;
        int level;
    } kCompressors[] = {
        {guids::ZlibCompressorDefault, -1},
        {guids::ZlibCompressorFast, 1},
        {guids::ZlibCompressorBest, 9},
        {guids::ZlibCompressorStore, 0},
    };
    for (const auto& c : kCompressors)
        if (id == c.id)
            return new nutria::CZlibCompressor(c.level);
    return nullptr;
}

IDecompressor* CreateZlibDecompressor() { return new nutria::CZlibDecompressor; }
