#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/memory.h"

// Packs a byte buffer into one complete zlib stream.
class ICompressor : public IInterface {
public:
    // A new block holding exactly the stream (the caller releases it), or null.
    virtual IMemory* Compress(const void* data, int length) = 0;
    virtual ~ICompressor() = default;
};

// Unpacks one zlib stream into a buffer whose size the caller knows.
class IDecompressor : public IInterface {
public:
    // True when the stream inflated cleanly in one pass; a shorter output is not detected.
    virtual bool Decompress(void* destination, int destinationSize, const void* source, int sourceSize) = 0;
    virtual ~IDecompressor() = default;
    // The same pass, also giving the number of bytes written (0 when it cannot start), so that a
    // caller can refuse a stream that ends short of the destination.
    virtual bool DecompressWithSize(void* destination, int destinationSize, const void* source, int sourceSize,
                                    int& produced) = 0;
};

namespace guids {
inline constexpr GUID ZlibDecompressor = MakeGUID("EDC55CD4-613C-43B9-A515-EC5472F5690C");
inline constexpr GUID ZlibCompressorDefault = MakeGUID("F5AAE46B-53A2-40DF-B6DE-BAD5E407EA57");
inline constexpr GUID ZlibCompressorFast = MakeGUID("E581A213-2231-48E6-890D-7C536605BE7C");
inline constexpr GUID ZlibCompressorBest = MakeGUID("06B99829-AC15-40B4-BB0A-A5A49846A261");
inline constexpr GUID ZlibCompressorStore = MakeGUID("4365362D-691A-4819-BEEF-09AF1FF7EEC6");
} // namespace guids
