#pragma once
#include <cstddef>
#include <vector>

// The framing of the small store files: a three-letter tag with its NUL, the
// version 0, the unpacked and packed sizes of the payload and its zlib stream
// (deflate level 9).
namespace storefile {

// False when the payload cannot be packed.
bool Pack(const char* tag, const std::vector<unsigned char>& payload, std::vector<unsigned char>& file);

enum class Unpacked {
    Refused, // wrong tag or version, short sizes, a stream that does not fit or inflate exactly
    Empty,   // either size 0: nothing to read
    Payload,
};

// The unpacked size is checked against the stream and a cap before anything
// is allocated, and must be exactly what the stream inflates to.
Unpacked Unpack(const char* tag, const unsigned char* data, std::size_t size, std::vector<unsigned char>& payload);

} // namespace storefile
