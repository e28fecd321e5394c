#pragma once
#include <cstdint>
#include <vector>

namespace fileimage {

// Builds a little-endian byte image in memory, to be written to a file in one piece.
class CFileImageMaker {
public:
    void WriteInt(std::int32_t value);
    // The text's bytes and a NUL.
    void WriteString(const char* text);
    // The text's bytes only.
    void WriteRawString(const char* text);
    // The image itself, also for appending raw bytes.
    std::vector<unsigned char>& GetBuffer() { return buffer_; }
    const std::vector<unsigned char>& GetBuffer() const { return buffer_; }

private:
    std::vector<unsigned char> buffer_;
};

} // namespace fileimage
