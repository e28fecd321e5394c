#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The lines of a log window, as both log windows grow them.
namespace logtext {

struct CLogLines {
    std::vector<std::string> lines; // Shift-JIS, without line ends
    std::size_t widest = 0;         // the greatest length any line reached

    // Appends a NUL-terminated text: its bytes go to the last line (the first
    // one made when there is none) and every line feed starts a new empty
    // line. A two-byte character is kept whole, its second byte a line feed
    // included; a lead byte at the end of the text stands alone.
    void Append(const char* text);
    void Clear()
    {
        lines.clear();
        widest = 0;
    }
};

} // namespace logtext
