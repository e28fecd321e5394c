#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace dpparts {

// The int right-aligned in that many characters, as "%*d" writes it (with
// zeros, "%0*d": after the sign), and a text as "%*s" does: the list's and
// the tree's visible lines are written anew at every reading, without the
// cost of a format string per cell.
inline void AppendInt(std::string& line, int width, std::int32_t v, bool zeros = false)
{
    char digits[12];
    int n = 0;
    std::uint32_t u = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    const int pad = width - n - (v < 0 ? 1 : 0);
    if (pad > 0 && !zeros)
        line.append(std::size_t(pad), ' ');
    if (v < 0)
        line += '-';
    if (pad > 0 && zeros)
        line.append(std::size_t(pad), '0');
    while (n > 0)
        line += digits[--n];
}

inline void AppendText(std::string& line, std::size_t width, const char* text)
{
    const std::size_t n = std::strlen(text);
    if (n < width)
        line.append(width - n, ' ');
    line.append(text, n);
}

} // namespace dpparts
