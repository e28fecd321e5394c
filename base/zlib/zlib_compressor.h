#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/zlib.h"

namespace nutria {

// Deflates at the level chosen at creation (-1 is zlib's default).
class CZlibCompressor : public CRefCounted<ICompressor> {
public:
    explicit CZlibCompressor(int level) : level_(level) {}
    IMemory* Compress(const void* data, int length) override;

private:
    int level_;
};

} // namespace nutria
