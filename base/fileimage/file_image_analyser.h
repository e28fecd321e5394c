#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fileimage {

// A bounded little-endian reader over bytes the caller keeps alive. A read that
// needs more bytes than remain answers false and leaves the cursor alone,
// except ReadString, which then leaves it at the end.
class CFileImageAnalyser {
public:
    CFileImageAnalyser(const void* data, std::size_t size);

    bool ReadChar(char& value);
    // True in value exactly for the byte 1.
    bool ReadBool(bool& value);
    bool ReadShort(std::int16_t& value);
    bool ReadInt(std::int32_t& value);
    bool ReadFloat(float& value);
    // The bytes up to the next NUL; the cursor moves past the NUL.
    bool ReadString(std::string& text);
    // n bytes, cut at the first NUL among them; the cursor moves n bytes.
    bool ReadFixedString(std::size_t n, std::string& text);
    bool ReadBytes(void* destination, std::size_t n);

    std::size_t GetPosition() const { return static_cast<std::size_t>(cursor_ - begin_); }
    std::size_t GetRemaining() const { return static_cast<std::size_t>(end_ - cursor_); }

private:
    const unsigned char* begin_;
    const unsigned char* cursor_;
    const unsigned char* end_;
};

} // namespace fileimage
