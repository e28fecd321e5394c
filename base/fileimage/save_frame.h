#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/zlib.h"

// The framing every component's settings and save files share: a three-letter
// tag with its NUL, an int32 version, then the payload, which may be packed as
// unpacked size, packed size and a zlib stream.
namespace fileimage {

// Largest unpacked payload a reader accepts.
inline constexpr std::size_t kMaxUnpackedPayload = 256u * 1024u * 1024u;

void WriteFrameHeader(CFileImageMaker& image, const char* tag, int version);
// False when the payload cannot be packed; the image is then unchanged.
bool WritePackedPayload(CFileImageMaker& image, ICompressor& compressor, const void* payload, std::size_t size);

// True when the tag is exactly tag and the version is one of known.
bool ReadFrameHeader(CFileImageAnalyser& reader, const char* tag, std::initializer_list<int> known, int& version);
// Checks both sizes against the bytes left and the caps before allocating, then unpacks exactly the
// unpacked size; payload is changed only on success.
bool ReadPackedPayload(CFileImageAnalyser& reader, IDecompressor& decompressor, std::vector<unsigned char>& payload);

} // namespace fileimage
