#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes/byte_order.h"

namespace bytes {

// The one bounded little-endian reader: a cursor over bytes the caller keeps
// alive. A read that needs more bytes than remain answers false and leaves the
// cursor alone, except ReadString, which then leaves it at the end.
class CByteReader {
public:
    CByteReader(const void* data, std::size_t size)
        : begin_(static_cast<const unsigned char*>(data)),
          cursor_(begin_),
          end_(data ? begin_ + size : begin_)
    {}

    bool ReadU8(std::uint8_t& value)
    {
        return Load<1>(value, [](const unsigned char* p) { return *p; });
    }
    bool ReadU16(std::uint16_t& value) { return Load<2>(value, LoadU16); }
    bool ReadU32(std::uint32_t& value) { return Load<4>(value, LoadU32); }
    bool ReadChar(char& value)
    {
        return Load<1>(value, [](const unsigned char* p) { return char(*p); });
    }
    // True in value exactly for the byte 1.
    bool ReadBool(bool& value)
    {
        return Load<1>(value, [](const unsigned char* p) { return *p == 1; });
    }
    bool ReadShort(std::int16_t& value) { return Load<2>(value, LoadI16); }
    bool ReadInt(std::int32_t& value) { return Load<4>(value, LoadI32); }
    bool ReadFloat(float& value) { return Load<4>(value, LoadF32); }

    // The bytes up to the next NUL; the cursor moves past the NUL.
    bool ReadString(std::string& text);
    // As ReadString, the text left where it lies: valid while the bytes are.
    bool ReadStringView(std::string_view& text)
    {
        // Most texts are short: their end is looked for here before the
        // library is asked.
        const std::size_t near = GetRemaining() < 32 ? GetRemaining() : 32;
        for (std::size_t i = 0; i < near; ++i)
            if (cursor_[i] == 0) {
                text = std::string_view(reinterpret_cast<const char*>(cursor_), i);
                cursor_ += i + 1;
                return true;
            }
        return ReadLongStringView(near, text);
    }
    // n bytes, cut at the first NUL among them; the cursor moves n bytes.
    bool ReadFixedString(std::size_t n, std::string& text);
    // Exactly n bytes, NULs included.
    bool ReadBytesAsString(std::size_t n, std::string& text);
    bool ReadBytes(void* destination, std::size_t n);
    // The next n bytes in place (null when fewer remain); the cursor moves past them.
    const unsigned char* Take(std::size_t n)
    {
        if (n > GetRemaining())
            return nullptr;
        const unsigned char* at = cursor_;
        cursor_ += n;
        return at;
    }
    bool Skip(std::size_t n) { return Take(n) != nullptr; }
    // Moves the cursor to an offset from the start, at most the size.
    bool Seek(std::size_t position)
    {
        if (position > GetSize())
            return false;
        cursor_ = begin_ + position;
        return true;
    }

    bool AtEnd() const { return cursor_ == end_; }
    std::size_t GetPosition() const { return static_cast<std::size_t>(cursor_ - begin_); }
    std::size_t GetRemaining() const { return static_cast<std::size_t>(end_ - cursor_); }
    std::size_t GetSize() const { return static_cast<std::size_t>(end_ - begin_); }

private:
    // ReadStringView past the first near bytes, which hold no NUL.
    bool ReadLongStringView(std::size_t near, std::string_view& text);

    template <std::size_t N, class T, class F>
    bool Load(T& value, F load)
    {
        if (GetRemaining() < N)
            return false;
        value = static_cast<T>(load(cursor_));
        cursor_ += N;
        return true;
    }

    const unsigned char* begin_;
    const unsigned char* cursor_;
    const unsigned char* end_;
};

// Reads from bytes known to hold what is read, with the calls of CByteReader:
// a record's fixed fields checked once for their whole size (Take) are read
// by the same code as a short record's, field by field.
struct CSpanReader {
    const unsigned char* at;
    bool ReadInt(std::int32_t& v) { return v = LoadI32(at), at += 4, true; }
    bool ReadFloat(float& v) { return v = LoadF32(at), at += 4, true; }
    bool ReadBool(bool& v) { return v = *at == 1, at += 1, true; }
};

} // namespace bytes
