#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelp3vm {

// Bounded little-endian reader over an inflated image body. A failed read
// does not move the position.
class CMemoryImageAnalyser {
public:
    CMemoryImageAnalyser(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool ReadInt(std::int32_t& value);
    bool ReadFloat(float& value);
    bool ReadString(std::string& text);                       // up to and past the NUL
    bool ReadBytesAsString(std::size_t n, std::string& text); // exactly n bytes
    bool Skip(std::size_t n);

    bool AtEnd() const { return position_ >= size_; }
    std::size_t GetPosition() const { return position_; }
    std::size_t GetRemaining() const { return size_ - position_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

} // namespace kelp3vm
