#pragma once
#include <cstddef>

#include "base/bytes/byte_reader.h"

namespace kelp3vm {

// The bounded little-endian reader over an inflated image body (ReadInt,
// ReadFloat, ReadString, ReadBytesAsString, Skip): the engine's one reader.
class CMemoryImageAnalyser : public bytes::CByteReader {
public:
    CMemoryImageAnalyser(const unsigned char* data, std::size_t size) : CByteReader(data, size) {}
};

} // namespace kelp3vm
