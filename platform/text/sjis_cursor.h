#pragma once
#include <cstddef>
#include <string_view>

#include "platform/text/sjis.h"

namespace platform::text {

// Steps through Shift-JIS text one character (one or two bytes) at a time,
// over a byte range or up to a NUL. A lead byte whose second byte would be the
// end of the range (or the NUL) is a character of one byte, so no scan reads
// past the end and a cut pair is never joined to what follows it.
//
//   for (CSjisCursor c(text); !c.AtEnd(); c.Next())
//       if (!c.IsDoubleByte() && c.Byte() == '\\') ...
class CSjisCursor {
public:
    // Over the bytes of `text`, starting `pos` bytes in.
    constexpr explicit CSjisCursor(std::string_view text, std::size_t pos = 0)
        : begin_(text.data()),
          end_(text.data() + text.size()),
          p_(text.data() + (pos < text.size() ? pos : text.size())),
          untilNul_(false)
    {}

    // Over a NUL-terminated text.
    static constexpr CSjisCursor UntilNul(const char* text) { return CSjisCursor(text, NulEnded{}); }

    // Bytes of the character at `pos` of `text` (1 or 2; 0 at or past the end).
    static constexpr std::size_t LengthAt(std::string_view text, std::size_t pos)
    {
        return CSjisCursor(text, pos).Length();
    }

    constexpr bool AtEnd() const { return untilNul_ ? *p_ == '\0' : p_ >= end_; }
    constexpr std::size_t Length() const
    {
        if (AtEnd())
            return 0;
        if (!IsSjisLeadByte(static_cast<unsigned char>(*p_)))
            return 1;
        const bool second = untilNul_ ? p_[1] != '\0' : p_ + 1 < end_;
        return second ? 2 : 1;
    }
    constexpr bool IsDoubleByte() const { return Length() == 2; }
    // A lead byte cut off by the end: a character of one byte.
    constexpr bool IsLoneLead() const { return Length() == 1 && IsSjisLeadByte(static_cast<unsigned char>(*p_)); }

    constexpr char Byte() const { return *p_; }     // the first byte
    constexpr char Second() const { return p_[1]; } // only for a two-byte character
    constexpr std::string_view Char() const { return {p_, Length()}; }
    constexpr const char* Pointer() const { return p_; }
    constexpr std::size_t Offset() const { return static_cast<std::size_t>(p_ - begin_); }

    constexpr void Next() { p_ += Length(); }

private:
    struct NulEnded {};
    constexpr CSjisCursor(const char* text, NulEnded) : begin_(text), end_(nullptr), p_(text), untilNul_(true) {}

    const char* begin_;
    const char* end_; // unused when the text ends at its NUL
    const char* p_;
    bool untilNul_;
};

} // namespace platform::text
