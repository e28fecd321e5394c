/*
 * Converts text to numbers and builds formatted text with the C library's scanf and printf
 * formats.
 */
#include "base/fileimage/text_utils.h"

#include <cstdarg>
#include <cstdio>

#include "base/common/format.h"

// Characters after the number are ignored, so "12abc" gives 12; null or unmatched text leaves
// value unchanged.
bool ParseInt(const char* text, int& value) { return text && std::sscanf(text, "%d", &value) == 1; }

bool ParseFloat(const char* text, float& value) { return text && std::sscanf(text, "%f", &value) == 1; }

std::string FormatString(const char* format, ...)
{
    char buffer[16384];
    va_list args;
    va_start(args, format);
    const std::size_t n = common::VFormatBounded(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, n);
}
