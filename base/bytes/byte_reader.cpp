/*
 * Holds the reads that copy text or bytes out, and the slow half of the NUL search. ReadString
 * relies on the inline ReadStringView, which scans up to 32 bytes itself and passes longer texts
 * on to ReadLongStringView.
 */
#include "base/bytes/byte_reader.h"

#include <cstring>

namespace bytes {

bool CByteReader::ReadString(std::string& text)
{
    std::string_view view;
    // On failure text keeps its old value, although the cursor has moved to the end.
    if (!ReadStringView(view))
        return false;
    text.assign(view);
    return true;
}

bool CByteReader::ReadLongStringView(std::size_t near, std::string_view& text)
{
    // When near covers all that remains, everything has been searched already and memchr is not
    // called.
    const void* nul = near == GetRemaining() ? nullptr : std::memchr(cursor_ + near, 0, GetRemaining() - near);
    if (!nul) {
        cursor_ = end_;
        return false;
    }
    const auto* stop = static_cast<const unsigned char*>(nul);
    text = std::string_view(reinterpret_cast<const char*>(cursor_), std::size_t(stop - cursor_));
    cursor_ = stop + 1;
    return true;
}

bool CByteReader::ReadFixedString(std::size_t n, std::string& text)
{
    if (n > GetRemaining())
        return false;
    const void* nul = n == 0 ? nullptr : std::memchr(cursor_, 0, n);
    const auto* stop = nul ? static_cast<const unsigned char*>(nul) : cursor_ + n;
    text.assign(reinterpret_cast<const char*>(cursor_), reinterpret_cast<const char*>(stop));
    // Moves the full n even after an early NUL: "ab" in an 8-byte field yields 2 characters and
    // moves 8.
    cursor_ += n;
    return true;
}

bool CByteReader::ReadBytesAsString(std::size_t n, std::string& text)
{
    const unsigned char* at = Take(n);
    if (!at)
        return false;
    text.assign(reinterpret_cast<const char*>(at), n);
    return true;
}

bool CByteReader::ReadBytes(void* destination, std::size_t n)
{
    const unsigned char* at = Take(n);
    if (!at)
        return false;
    if (n > 0)
        std::memcpy(destination, at, n);
    return true;
}

} // namespace bytes
