/*
 * Cuts the bytes of the start-up file into tokens for CIniFile. setData loads the bytes and
 * rewinds, then scanToken skips blanks and comments and returns one name, number, quoted string or
 * punctuation mark. expect and readInt are built on scanToken and share its cursor pos_, so each
 * call goes on where the last successful one stopped. state_ is meaningful only right after
 * scanToken has returned false, as a successful scan leaves it alone.
 */
#include "startup/ini_token_file.h"

#include <climits>

#include "platform/text/sjis_cursor.h"

namespace startup {
namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsPunctuation(unsigned char c) { return c == ',' || c == '=' || c == '[' || c == ']' || c == '{' || c == '}'; }

// "%d": leading white space, an optional sign, at least one digit; the rest is ignored.
// Out-of-range values saturate instead of overflowing.
bool ReadDecimal(const std::string& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(static_cast<unsigned char>(text[i])))
        return false;
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The cap is one above INT_MAX, so "-2147483648" is still read exactly while a long run of
        // digits cannot overflow. A positive value at the cap is lowered to 2147483647 below.
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            magnitude = static_cast<long long>(INT_MAX) + 1;
    }
    const long long v = negative ? -magnitude : magnitude;
    value = static_cast<int>(v > INT_MAX ? INT_MAX : v);
    return true;
}

std::string_view AsText(const std::vector<unsigned char>& data)
{
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

} // namespace

void CTokenFile::setData(std::vector<unsigned char> data)
{
    data_ = std::move(data);
    pos_ = 0;
    state_ = -1;
}

void CTokenFile::skipLine()
{
    while (pos_ < data_.size()) {
        const unsigned char c = data_[pos_];
        if (c == '\n') {
            ++pos_;
            return;
        }
        pos_ += platform::text::CSjisCursor::LengthAt(AsText(data_), pos_);
    }
    // A two-byte step at a cut-off last character may pass the end, so the cursor is set back to
    // it.
    pos_ = data_.size();
}

// The cursor goes back to the bad token so that every later scan reports it too.
bool CTokenFile::fail(std::size_t start)
{
    pos_ = start;
    state_ = 1;
    return false;
}

bool CTokenFile::scanToken(std::string& token)
{
    token.clear();
    const std::size_t size = data_.size();
    for (;;) {
        while (pos_ < size && (data_[pos_] <= 0x20 || data_[pos_] == 0x7F))
            ++pos_;
        if (pos_ >= size) {
            pos_ = size;
            state_ = 0;
            return false;
        }
        const unsigned char c = data_[pos_];
        // A single "/" is no comment and ends up as an error below.
        if (c == ';' || (c == '/' && pos_ + 1 < size && data_[pos_ + 1] == '/')) {
            skipLine();
            continue;
        }
        break;
    }

    const std::size_t start = pos_;
    const unsigned char c = data_[start];
    std::size_t textBegin = start;
    std::size_t textEnd = start + 1;
    std::size_t next;
    if (IsLetter(c)) {
        while (textEnd < size && (IsLetter(data_[textEnd]) || IsDigit(data_[textEnd])))
            ++textEnd;
        next = textEnd;
    } else if (IsDigit(c) || c == '-') {
        if (c == '-' && !(textEnd < size && IsDigit(data_[textEnd]))) {
            next = textEnd; // a lone "-"
        } else {
            // One dot at most: "1.2.3" gives the token "1.2", and the next scan fails at ".3".
            bool dot = false;
            while (textEnd < size) {
                const unsigned char d = data_[textEnd];
                if (IsDigit(d)) {
                    ++textEnd;
                } else if (d == '.' && !dot) {
                    dot = true;
                    ++textEnd;
                } else {
                    break;
                }
            }
            next = textEnd;
        }
    } else if (c == '"') {
        textBegin = start + 1;
        std::size_t i = textBegin;
        // Goes by whole characters and knows no escapes, so a string cannot contain a quote. It
        // may span lines, and comment signs inside it are plain text.
        while (i < size && data_[i] != '"')
            i += platform::text::CSjisCursor::LengthAt(AsText(data_), i);
        if (i >= size)
            return fail(start); // the string runs to the end of the data
        textEnd = i;
        next = i + 1;
    } else if (IsPunctuation(c)) {
        next = textEnd;
    } else {
        return fail(start);
    }

    // Longer than the token buffer holds: a scan error, never a cut or an overflow.
    if (textEnd - textBegin >= TokenBufferSize)
        return fail(start);
    token.assign(reinterpret_cast<const char*>(data_.data()) + textBegin, textEnd - textBegin);
    pos_ = next;
    return true;
}

// Restores the cursor after a mismatch or a failed scan, which lets callers test for optional
// symbols. The quotes are gone from the token by then, so a quoted "=" matches as well.
bool CTokenFile::expect(std::string_view symbol)
{
    const std::size_t saved = pos_;
    std::string token;
    if (scanToken(token) && token == symbol)
        return true;
    pos_ = saved;
    return false;
}

// Unlike expect, this does not go back: a token that is no number is consumed and value stays
// unchanged. "12.7" reads as 12, because the conversion stops at the dot.
bool CTokenFile::readInt(int& value)
{
    std::string token;
    return scanToken(token) && ReadDecimal(token, value);
}

} // namespace startup
