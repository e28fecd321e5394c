#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xxi {

// Token reader of the XXI text form over plain (already decoded) bytes.
// Blanks and "//" comments are skipped before every token; the line counter
// counts the line feeds skipped. A failed match leaves the cursor where the
// token began.
class CTokenFile {
public:
    // Longest token text (identifier, integer, string contents) the reader takes.
    static constexpr std::size_t kMaxToken = 1023;

    enum class Kind { Identifier, Integer, String, Punctuation };

    void Assign(std::vector<unsigned char> bytes);
    void Clear();

    // Any token where a keyword is expected; there "-" is punctuation.
    bool ReadToken(std::string& text, Kind& kind);
    // A keyword or punctuation equal to text.
    bool Match(const char* text);
    // A signed decimal; "-" followed by a digit starts one here. Values
    // beyond 32 bits saturate.
    bool ReadInteger(std::int32_t& value);
    bool ReadQuotedString(std::string& text);

    int GetLine() const { return line_; }
    bool AtEnd() const { return cursor_ >= bytes_.size(); }
    // A character that starts no token was met.
    bool HasTokenError() const { return tokenError_; }
    // A token too long, or a string not closed before the end.
    bool HasLimitError() const { return limitError_; }

private:
    void SkipBlanks();
    // Reads a token at the cursor (blanks skipped); integerMode lets "-" start an integer.
    bool Scan(std::string& text, Kind& kind, bool integerMode);

    std::vector<unsigned char> bytes_;
    std::size_t cursor_ = 0;
    int line_ = 1;
    bool tokenError_ = false;
    bool limitError_ = false;
};

} // namespace xxi
