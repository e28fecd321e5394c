#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes/byte_writer.h"

namespace qinasm {

// Little-endian byte builder for image bodies and chunks.
class CImageWriter {
public:
    CImageWriter& Tag(const char* tag); // exactly 4 bytes
    CImageWriter& Short(std::uint16_t value);
    CImageWriter& Int(std::int32_t value);
    CImageWriter& Float(float value);
    CImageWriter& String(const std::string& text); // with its NUL
    CImageWriter& Bytes(const std::string& bytes); // as they stand
    CImageWriter& Byte(unsigned char value);
    CImageWriter& Append(const CImageWriter& other);

    const std::vector<unsigned char>& Data() const { return writer_.GetBuffer(); }
    std::size_t Size() const { return writer_.GetSize(); }

private:
    bytes::CByteWriter writer_;
};

// Header fields the packer writes; the defaults make a valid image.
struct PackOptions {
    std::string magic = "QI2";
    unsigned char byte3 = 0;
    std::int32_t word4 = 0;
    bool overrideUnpackedSize = false;
    std::int32_t unpackedSize = 0;
};

// Header plus the body deflated as one zlib stream.
std::vector<unsigned char> PackImage(const std::vector<unsigned char>& body,
                                     const PackOptions& options = PackOptions());

// A debug-information file with the key and an empty debug block (no sources).
std::vector<unsigned char> MakeDebugFile(std::int32_t key, std::int32_t version = 3);

} // namespace qinasm
