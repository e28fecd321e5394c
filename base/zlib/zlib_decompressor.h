/*
 * Declares a zlib decompressor that adds no fields of its own, so each call works from its
 * arguments alone.
 */
#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/zlib.h"

namespace nutria {

class CZlibDecompressor : public CRefCounted<IDecompressor> {
public:
    bool Decompress(void* destination, int destinationSize, const void* source, int sourceSize) override;
    bool DecompressWithSize(void* destination, int destinationSize, const void* source, int sourceSize,
                            int& produced) override;
};

} // namespace nutria
