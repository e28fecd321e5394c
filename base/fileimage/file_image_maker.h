#pragma once
#include "base/bytes/byte_writer.h"

namespace fileimage {

// Builds a little-endian byte image in memory (WriteInt, WriteString,
// WriteRawString, and the buffer itself for raw bytes), to be written to a
// file in one piece.
class CFileImageMaker : public bytes::CByteWriter {};

} // namespace fileimage
