/*
 * Formats text into fixed buffers and finds where a Shift-JIS text can be cut without splitting a
 * character.
 */
#include "base/common/format.h"

#include <cstdio>

#include "platform/text/sjis_cursor.h"

namespace common {

std::size_t VFormatBounded(char* buf, std::size_t size, const char* format, va_list args)
{
    if (!buf || size == 0)
        return 0;
    if (!format) {
        buf[0] = '\0';
        return 0;
    }
    const int n = std::vsnprintf(buf, size, format, args);
    if (n < 0) {
        buf[0] = '\0';
        return 0;
    }
    // vsnprintf answers the uncut length: 12 characters into a size of 8 leave 7 and the
    // terminator, so 7 is returned.
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

std::size_t FormatBounded(char* buf, std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::size_t n = VFormatBounded(buf, size, format, args);
    va_end(args);
    return n;
}

std::size_t SjisCutLength(std::string_view text, std::size_t limit)
{
    platform::text::CSjisCursor c(text);
    // With two double-byte characters and a limit of 3, the second would end at 4, so the answer
    // is 2.
    while (!c.AtEnd() && c.Offset() + c.Length() <= limit)
        c.Next();
    return c.Offset();
}

} // namespace common
