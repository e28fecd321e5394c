#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sealengine {

// The tokenizer of the 3D engine's text definition files (model and motion
// property texts, particle-effect files). It reads a Shift-JIS byte range that
// the caller owns and keeps alive, one token at a time, and shows no message:
// the readers report syntax errors in their own words.
class CTokenFile {
public:
    enum Kind : int {
        kError = 0,       // unexpected character, unterminated string or ";" comment, token too long
        kEnd = 1,         // the data ended (after blanks and "//" comments)
        kInteger = 2,     // digits, maybe after "-"
        kReal = 3,        // the same with one "."
        kIdentifier = 4,  // letters, digits and two-byte characters, starting with no digit
        kString = 5,      // the bytes between double quotes, quotes removed
        kPunctuation = 6, // one of ( ) * + , / = [ ] { }
    };
    // A token's text, NUL included, fits this buffer; a longer one is an error.
    static constexpr std::size_t kTokenBufferSize = 16384;
    static constexpr std::size_t kMaxTokenLength = kTokenBufferSize - 1;

    // Over size bytes at data (null with size 0 is an empty text).
    CTokenFile(const char* data, std::size_t size);
    virtual ~CTokenFile() = default;
    CTokenFile(const CTokenFile&) = delete;
    CTokenFile& operator=(const CTokenFile&) = delete;

    // True for kinds 2 to 6; false with kind 0 or 1. On an error the text is
    // empty and the position rests on the byte that could not start or end a
    // token (the first byte of a token that is too long).
    bool ReadToken(std::string& text, int& kind);
    // Reads a token; true when its text is exactly text, whatever its kind.
    // Otherwise the position goes back to where the read began, so the next
    // read sees the same token again.
    bool MatchToken(std::string_view text);
    // An integer token within int32; the position is not moved back on failure.
    bool ReadInt(int& value);
    // An integer token within int32 (made a float) or a real token ("%f");
    // the position is not moved back on failure.
    bool ReadFloat(float& value);

    // Offsets from the first byte, for tests and the fuzzer.
    std::size_t Position() const { return static_cast<std::size_t>(position_ - begin_); }
    std::size_t TokenStart() const { return static_cast<std::size_t>(tokenStart_ - begin_); }

private:
    // Steps over blanks and "//" comments.
    void SkipBlanks();
    // Steps past the next line feed, two-byte characters whole; false when
    // the data ends first.
    bool SkipLine();
    // One byte, or a lead byte with the byte after it (never past the end).
    std::size_t CharLength(const unsigned char* at) const;

    const unsigned char* begin_;
    const unsigned char* position_;
    const unsigned char* tokenStart_;
    const unsigned char* end_;
};

} // namespace sealengine
