#pragma once
#include "base/bytes/byte_reader.h"

namespace fileimage {

// Reads settings and save images: the engine's bounded little-endian reader
// (ReadChar, ReadBool, ReadShort, ReadInt, ReadFloat, ReadString,
// ReadFixedString, ReadBytes) over bytes the caller keeps alive.
class CFileImageAnalyser : public bytes::CByteReader {
public:
    using CByteReader::CByteReader;
};

} // namespace fileimage
