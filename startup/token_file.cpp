/*
 * Splits a buffer of Shift_JIS text into words, numbers, quoted strings and single punctuation
 * marks. setData comes first and rewinds the cursor; scanToken then moves it token by token, and
 * expect and readInt are built on top of that. When a scan returns false, m_state tells why: 0 for
 * the end of the data, 1 for a bad token, while -1 means neither has been met since setData.
 */
#include "startup/token_file.h"

#include <climits>

#include "platform/text/sjis.h"

namespace startup {
namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsPunctuation(unsigned char c)
{
    return c == ',' || c == '=' || c == '[' || c == ']' || c == '{' || c == '}';
}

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
        // The cap is one above INT_MAX so that a negative number can still reach INT_MIN, and
        // capping on each digit keeps the product within long long. "9999999999" ends as
        // 2147483647 and "-9999999999" as -2147483648.
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            magnitude = static_cast<long long>(INT_MAX) + 1;
    }
    const long long v = negative ? -magnitude : magnitude;
    value = static_cast<int>(v > INT_MAX ? INT_MAX : v);
    return true;
}

} // namespace

void CTokenFile::setData(std::vector<unsigned char> data)
{
    m_data = std::move(data);
    m_pos = 0;
    m_state = -1;
}

void CTokenFile::skipLine()
{
    while (m_pos < m_data.size()) {
        const unsigned char c = m_data[m_pos];
        if (c == '\n') {
            ++m_pos;
            return;
        }
        m_pos += platform::text::IsSjisLeadByte(c) ? 2 : 1;
    }
    // A lead byte at the very end moves the cursor one past the data, so it is pulled back here.
    m_pos = m_data.size();
}

// The cursor goes back to the bad token so that every later scan reports it too.
bool CTokenFile::fail(std::size_t start)
{
    m_pos = start;
    m_state = 1;
    return false;
}

bool CTokenFile::scanToken(std::string& token)
{
    token.clear();
    const std::size_t size = m_data.size();
    for (;;) {
        while (m_pos < size && (m_data[m_pos] <= 0x20 || m_data[m_pos] == 0x7F))
            ++m_pos;
        if (m_pos >= size) {
            m_pos = size;
            m_state = 0;
            return false;
        }
        const unsigned char c = m_data[m_pos];
        // Comments run to the end of the line, and the loop then skips white space again. A single
        // "/" is no token and ends in fail below.
        if (c == ';' || (c == '/' && m_pos + 1 < size && m_data[m_pos + 1] == '/')) {
            skipLine();
            continue;
        }
        break;
    }

    const std::size_t start = m_pos;
    const unsigned char c = m_data[start];
    std::size_t textBegin = start;
    std::size_t textEnd = start + 1;
    std::size_t next;
    if (IsLetter(c)) {
        while (textEnd < size && (IsLetter(m_data[textEnd]) || IsDigit(m_data[textEnd])))
            ++textEnd;
        next = textEnd;
    } else if (IsDigit(c) || c == '-') {
        // A minus sign joins the number only when a digit follows directly. One dot is allowed:
        // "1.2.3" gives "1.2", and the next scan fails on the second dot because no token starts
        // with one.
        if (c == '-' && !(textEnd < size && IsDigit(m_data[textEnd]))) {
            next = textEnd;  // a lone "-"
        } else {
            bool dot = false;
            while (textEnd < size) {
                const unsigned char d = m_data[textEnd];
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
        // The quotes are left out of the token but the cursor moves past the closing one. An empty
        // pair of quotes gives an empty token and true, so callers must test the result, not the
        // text.
        textBegin = start + 1;
        std::size_t i = textBegin;
        while (i < size && m_data[i] != '"')
            i += platform::text::IsSjisLeadByte(m_data[i]) ? 2 : 1;
        if (i >= size)
            return fail(start);  // the string runs to the end of the data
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
    token.assign(reinterpret_cast<const char*>(m_data.data()) + textBegin, textEnd - textBegin);
    m_pos = next;
    return true;
}

bool CTokenFile::expect(std::string_view symbol)
{
    const std::size_t saved = m_pos;
    std::string token;
    if (scanToken(token) && token == symbol)
        return true;
    // Going back lets the caller try another symbol at the same place. Only the cursor is
    // restored; m_state keeps what the scan set.
    m_pos = saved;
    return false;
}

bool CTokenFile::readInt(int& value)
{
    std::string token;
    // Unlike expect, this does not go back: a token that is no number has been consumed.
    return scanToken(token) && ReadDecimal(token, value);
}

} // namespace startup
