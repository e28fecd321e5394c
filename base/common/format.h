#pragma once
#include <cstdarg>
#include <cstddef>
#include <string_view>

namespace common {

// printf-style formatting into buf of size bytes; the result is always
// NUL-terminated and cut (never written past) when it does not fit.
// Returns the number of bytes written, without the terminator.
std::size_t VFormatBounded(char* buf, std::size_t size, const char* format, va_list args);
std::size_t FormatBounded(char* buf, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Bytes of the longest start of text that is at most limit bytes long and
// ends on a whole Shift-JIS character, for cutting a text to a buffer.
std::size_t SjisCutLength(std::string_view text, std::size_t limit);

} // namespace common
