/*
 * Splits a borrowed byte range into tokens with one forward cursor. ReadToken marks where the read
 * began, skips blanks and comments, then picks a branch by the first byte; the cursor passes a
 * token only once its whole length is accepted. The typed reads and MatchToken are built on it. Of
 * these, MatchToken alone returns to the mark, so it can try alternatives before a value is read.
 */
#include "engine3d/foundation/token_file.h"

#include <charconv>
#include <cstring>

#include "base/fileimage/text_utils.h"

namespace sealengine {

namespace {

// Half-width katakana, 0xA1 to 0xDF, are single bytes in Shift-JIS and fall between the two
// ranges, so they start no token.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsBlank(unsigned char c) { return c <= 0x20 || c == 0x7F; }
// strchr also finds the terminating NUL, so without the zero test a NUL byte would count as
// punctuation.
bool IsPunctuation(unsigned char c) { return c != 0 && std::strchr("()*+,/=[]{}", c) != nullptr; }

// An integer token as "%d" reads it, refusing one outside int32 (which
// "%d" would take with an undefined value).
bool ParseInt32(const std::string& token, int& value)
{
    int parsed = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), parsed);
    // A lone "-" is scanned as kInteger and is refused here, as is 2147483648; value keeps its old
    // content.
    if (error != std::errc() || end != token.data() + token.size())
        return false;
    value = parsed;
    return true;
}

} // namespace

CTokenFile::CTokenFile(const char* data, std::size_t size)
    : begin_(reinterpret_cast<const unsigned char*>(data)),
      position_(begin_),
      tokenStart_(begin_),
      end_(data ? begin_ + size : begin_)
{}

// Second bytes can look like ASCII: 0x83 0x5B is one character, and stepping by single bytes would
// end an identifier at its "[".
std::size_t CTokenFile::CharLength(const unsigned char* at) const { return IsLeadByte(*at) && end_ - at >= 2 ? 2 : 1; }

bool CTokenFile::SkipLine()
{
    while (position_ < end_) {
        const unsigned char c = *position_;
        position_ += CharLength(position_);
        if (c == '\n')
            return true;
    }
    return false;
}

void CTokenFile::SkipBlanks()
{
    while (position_ < end_) {
        if (IsBlank(*position_)) {
            ++position_;
        } else if (*position_ == '/' && end_ - position_ >= 2 && position_[1] == '/') {
            position_ += 2;
            SkipLine(); // the end of the data inside "//" is the plain end
        } else {
            return;
        }
    }
}

bool CTokenFile::ReadToken(std::string& text, int& kind)
{
    text.clear();
    for (;;) {
        // Set again after each ";" comment, so a failed MatchToken goes back to just behind that
        // comment, not before it.
        tokenStart_ = position_;
        SkipBlanks();
        if (position_ >= end_) {
            kind = kEnd;
            return false;
        }
        const unsigned char* const first = position_;
        const unsigned char c = *first;
        // A token longer than the buffer is an error resting on its first
        // byte: no text longer than the buffer is ever made.
        auto tooLong = [&](const unsigned char* at) { return static_cast<std::size_t>(at - first) > kMaxTokenLength; };

        if (IsLetter(c) || IsLeadByte(c)) {
            const unsigned char* at = first;
            while (at < end_ && (IsLetter(*at) || IsDigit(*at) || IsLeadByte(*at)))
                at += CharLength(at);
            if (tooLong(at)) {
                kind = kError;
                return false;
            }
            text.assign(first, at);
            position_ = at;
            kind = kIdentifier;
            return true;
        }
        // A minus sign is taken only in front, so "1-2" gives 1 and -2. A second point ends the
        // token: "1.2.3" gives 1.2, and the next read fails on the point.
        if (IsDigit(c) || c == '-') {
            const unsigned char* at = first + 1;
            bool point = false;
            while (at < end_ && (IsDigit(*at) || (*at == '.' && !point))) {
                point = point || *at == '.';
                ++at;
            }
            if (tooLong(at)) {
                kind = kError;
                return false;
            }
            text.assign(first, at);
            position_ = at;
            kind = point ? kReal : kInteger;
            return true;
        }
        if (c == '"') {
            const unsigned char* at = first + 1;
            while (at < end_ && *at != '"')
                at += CharLength(at);
            // Measured from one byte back, so the opening quote is not counted and 16383 bytes
            // between the quotes still fit. There are no escapes, and a line feed is ordinary
            // content.
            if (at >= end_ || tooLong(at - 1)) {
                kind = kError;
                return false;
            }
            text.assign(first + 1, at);
            position_ = at + 1;
            kind = kString;
            return true;
        }
        if (IsPunctuation(c)) {
            text.assign(1, static_cast<char>(c));
            position_ = first + 1;
            kind = kPunctuation;
            return true;
        }
        if (c == ';') {
            ++position_;
            if (!SkipLine()) {
                kind = kError; // unlike "//", the end inside ";" is an error
                return false;
            }
            continue;
        }
        kind = kError;
        return false;
    }
}

bool CTokenFile::MatchToken(std::string_view text)
{
    std::string token;
    int kind = kError;
    if (ReadToken(token, kind) && token == text)
        return true;
    position_ = tokenStart_;
    return false;
}

bool CTokenFile::ReadInt(int& value)
{
    std::string token;
    int kind = kError;
    return ReadToken(token, kind) && kind == kInteger && ParseInt32(token, value);
}

bool CTokenFile::ReadFloat(float& value)
{
    std::string token;
    int kind = kError;
    if (!ReadToken(token, kind))
        return false;
    // Whole numbers keep the int32 limit even here: 3000000000 is refused, while 3000000000.0 is a
    // real token and goes to ParseFloat.
    if (kind == kInteger) {
        int integer = 0;
        if (!ParseInt32(token, integer))
            return false;
        value = static_cast<float>(integer);
        return true;
    }
    return kind == kReal && ParseFloat(token.c_str(), value);
}

} // namespace sealengine
