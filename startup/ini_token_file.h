#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace startup {

// The small scanner of the start-up file: names, numbers, quoted strings and
// the punctuation , = [ ] { }, with ';' and "//" line comments.
class CTokenFile {
public:
    static constexpr std::size_t TokenBufferSize = 16384; // one byte of it is the terminator

    void setData(std::vector<unsigned char> data);

    // False when no token was found; state() then tells the end (0) from an error (1).
    bool scanToken(std::string& token);
    // Consumes the next token only when it is exactly the symbol.
    bool expect(std::string_view symbol);
    // Scans one token and reads it as "%d" would.
    bool readInt(int& value);

    int state() const { return state_; }

private:
    bool fail(std::size_t start);
    void skipLine();

    std::vector<unsigned char> data_;
    std::size_t pos_ = 0;
    int state_ = -1; // -1 before the first scan, 0 at a clean end, 1 after an error
};

} // namespace startup
