#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/bytes/byte_order.h"

namespace bytes {

// The one little-endian writer: appends fields to a growing byte array.
// Each write answers the writer, so fields chain.
class CByteWriter {
public:
    CByteWriter& WriteU8(std::uint8_t value)
    {
        buffer_.push_back(value);
        return *this;
    }
    CByteWriter& WriteU16(std::uint16_t value) { return Put<2>(value, StoreU16); }
    CByteWriter& WriteU32(std::uint32_t value) { return Put<4>(value, StoreU32); }
    CByteWriter& WriteU64(std::uint64_t value) { return Put<8>(value, StoreU64); }
    CByteWriter& WriteInt(std::int32_t value) { return Put<4>(value, StoreI32); }
    CByteWriter& WriteFloat(float value) { return Put<4>(value, StoreF32); }
    // The bytes must lie outside this writer's buffer: growing it moves it.
    CByteWriter& WriteBytes(const void* data, std::size_t n)
    {
        if (n > 0) {
            const std::size_t at = buffer_.size();
            buffer_.resize(at + n);
            std::memcpy(buffer_.data() + at, data, n);
        }
        return *this;
    }
    // The text's bytes and a NUL; a null text writes the NUL only.
    CByteWriter& WriteString(const char* text)
    {
        WriteRawString(text);
        return WriteU8(0);
    }
    // The text's bytes only.
    CByteWriter& WriteRawString(const char* text) { return text ? WriteRawString(std::string_view(text)) : *this; }
    CByteWriter& WriteRawString(std::string_view text) { return WriteBytes(text.data(), text.size()); }
    // Overwrites 4 bytes already written (a size filled in once known); false when they are not there.
    bool PatchInt(std::size_t position, std::int32_t value)
    {
        if (position > buffer_.size() || buffer_.size() - position < 4)
            return false;
        StoreI32(buffer_.data() + position, value);
        return true;
    }

    // The image itself, also for appending raw bytes.
    std::vector<unsigned char>& GetBuffer() { return buffer_; }
    const std::vector<unsigned char>& GetBuffer() const { return buffer_; }
    std::size_t GetSize() const { return buffer_.size(); }

private:
    template <std::size_t N, class T, class F>
    CByteWriter& Put(T value, F store)
    {
        const std::size_t at = buffer_.size();
        buffer_.resize(at + N);
        store(buffer_.data() + at, value);
        return *this;
    }

    std::vector<unsigned char> buffer_;
};

} // namespace bytes
