#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/surface.h"

// Picture file bytes to a decoded picture.
class IDecodeCG : public IInterface {
public:
    // A new picture (one reference, the caller's), or null for bytes it cannot decode.
    virtual ICGSurface* Decode(const void* data, int size) = 0;
    // The picture type number of the bytes, -1 when unknown.
    virtual int GetType(const void* data, int size) = 0;
    virtual ~IDecodeCG() = default;
};

class IDecodeCG2 : public IDecodeCG {
public:
    virtual ~IDecodeCG2() = default;
};

// A surface to the bytes of a QNT file.
class IEncodeCG : public IInterface {
public:
    // A new buffer (the caller's) holding the whole file, or null.
    virtual IMemory* Encode(ISurface* surface, int unused) = 0;
    virtual ~IEncodeCG() = default;
};

namespace guids {
inline constexpr GUID DecodeCG = MakeGUID("49DFC85D-8828-4A86-958C-4A6B37DF1FE9");
inline constexpr GUID DecodeCG2 = MakeGUID("B69DA3CA-91BD-42F2-95FD-775D66B5CBAF");
inline constexpr GUID EncodeCG = MakeGUID("0BB1D361-659C-4025-A696-8E9AEBEADE3A");
} // namespace guids
