/*
 * Splits decoded XXI text into identifiers, integers, quoted strings and single punctuation
 * characters. The read methods all go through Scan, which skips blanks and comments and takes one
 * token at the shared cursor. Match, ReadInteger and ReadQuotedString put the cursor back when the
 * token is not the wanted one, so a caller can try another form, while ReadToken consumes the
 * token it finds. Assign supplies the bytes and resets the line and both error flags.
 */
#include "render/xxi/xxi_token_file.h"

#include <cstring>

#include "platform/text/sjis_cursor.h"

namespace xxi {
namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// strchr also finds the closing null of its list, so a zero byte has to be ruled out separately.
bool IsPunctuation(unsigned char c) { return std::strchr(",-=[]{}", c) != nullptr && c != 0; }

// The offset of the first single-byte `stop` at or after `from`, stepping
// whole Shift-JIS characters; the size when there is none.
std::size_t FindCharacter(const std::vector<unsigned char>& bytes, std::size_t from, char stop)
{
    platform::text::CSjisCursor c({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, from);
    while (!c.AtEnd() && c.Byte() != stop)
        c.Next();
    return c.Offset();
}

} // namespace

void CTokenFile::Assign(std::vector<unsigned char> bytes)
{
    bytes_ = std::move(bytes);
    cursor_ = 0;
    line_ = 1;
    tokenError_ = false;
    limitError_ = false;
}

void CTokenFile::Clear() { Assign({}); }

void CTokenFile::SkipBlanks()
{
    const std::size_t end = bytes_.size();
    while (cursor_ < end) {
        const unsigned char c = bytes_[cursor_];
        if (c <= 32 || c == 127) {
            if (c == '\n')
                ++line_;
            ++cursor_;
        } else if (c == '/' && cursor_ + 1 < end && bytes_[cursor_ + 1] == '/') {
            // Stops on the line feed rather than past it, so the next round of the loop counts the
            // line.
            cursor_ = FindCharacter(bytes_, cursor_ + 2, '\n');
        } else {
            return;
        }
    }
}

bool CTokenFile::Scan(std::string& text, Kind& kind, bool integerMode)
{
    SkipBlanks();
    text.clear();
    const std::size_t end = bytes_.size();
    if (cursor_ >= end) {
        tokenError_ = false;
        return false;
    }
    const std::size_t start = cursor_;
    const unsigned char c = bytes_[cursor_];
    auto takeWhile = [&](auto accept) {
        while (cursor_ < end && accept(bytes_[cursor_]))
            ++cursor_;
        // The length counts from start, first character included: 1023 bytes pass, 1024 set the
        // limit error and move the cursor back.
        if (cursor_ - start > kMaxToken) {
            limitError_ = true;
            cursor_ = start;
            return false;
        }
        text.assign(bytes_.begin() + std::ptrdiff_t(start), bytes_.begin() + std::ptrdiff_t(cursor_));
        return true;
    };

    if (IsLetter(c)) {
        kind = Kind::Identifier;
        ++cursor_;
        return takeWhile([](unsigned char b) { return IsLetter(b) || IsDigit(b); });
    }
    // With integerMode "-5" is one integer; without it "-" comes out alone as punctuation and 5 is
    // the next token.
    if (IsDigit(c) || (integerMode && c == '-' && cursor_ + 1 < end && IsDigit(bytes_[cursor_ + 1]))) {
        kind = Kind::Integer;
        ++cursor_;
        return takeWhile(IsDigit);
    }
    if (c == '"') {
        kind = Kind::String;
        const std::size_t at = FindCharacter(bytes_, cursor_ + 1, '"');
        // FindCharacter gives the size when there is no closing quote. The cursor has not moved
        // yet, so on failure it still points at the opening quote.
        if (at >= end || at - (cursor_ + 1) > kMaxToken) {
            limitError_ = true;
            return false;
        }
        text.assign(bytes_.begin() + std::ptrdiff_t(cursor_ + 1), bytes_.begin() + std::ptrdiff_t(at));
        cursor_ = at + 1;
        return true;
    }
    if (IsPunctuation(c)) {
        kind = Kind::Punctuation;
        ++cursor_;
        text.assign(1, char(c));
        return true;
    }
    tokenError_ = true;
    return false;
}

bool CTokenFile::ReadToken(std::string& text, Kind& kind) { return Scan(text, kind, false); }

bool CTokenFile::Match(const char* expected)
{
    SkipBlanks();
    // Taken after the blanks, so going back never passes line feeds that were already counted.
    const std::size_t start = cursor_;
    std::string text;
    Kind kind;
    if (Scan(text, kind, false) && (kind == Kind::Identifier || kind == Kind::Punctuation) && text == expected)
        return true;
    cursor_ = start;
    return false;
}

bool CTokenFile::ReadInteger(std::int32_t& value)
{
    SkipBlanks();
    const std::size_t start = cursor_;
    std::string text;
    Kind kind;
    if (!Scan(text, kind, true) || kind != Kind::Integer) {
        cursor_ = start;
        return false;
    }
    const bool negative = text[0] == '-';
    std::int64_t magnitude = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Capping at 2147483648 after each digit keeps the 64-bit sum from overflowing, even on
        // 1023 digits. "-2147483648" comes out exact, while 4294967296 ends as 2147483647.
        if (magnitude > (std::int64_t(1) << 31))
            magnitude = std::int64_t(1) << 31;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    value = static_cast<std::int32_t>(signedValue > INT32_MAX ? INT32_MAX : signedValue);
    return true;
}

// On failure text does not keep its old contents: Scan has cleared it or filled it with another
// token.
bool CTokenFile::ReadQuotedString(std::string& text)
{
    SkipBlanks();
    const std::size_t start = cursor_;
    Kind kind;
    if (!Scan(text, kind, false) || kind != Kind::String) {
        cursor_ = start;
        return false;
    }
    return true;
}

} // namespace xxi
