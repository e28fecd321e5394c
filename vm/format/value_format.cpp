#include "vm/format/value_format.h"

#include <cstdio>
#include <cstring>

#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace kelp3vm {

namespace {

// Each formatted piece is produced in a buffer of this size.
constexpr int kPieceBuffer = 16384;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class ValueKind { Int, Float, String };

bool ValidLetter(ValueKind kind, char letter)
{
    switch (kind) {
    case ValueKind::Int: return std::strchr("dDxXcb", letter) != nullptr;
    case ValueKind::Float: return letter == 'f' || letter == 'F';
    case ValueKind::String: return letter == 's';
    }
    return false;
}

// Flags, width and precision read from the script's directive. Only the
// flags, digits and "." reach the C formatter, in canonical order and with
// bounded numbers, so no directive can read a missing argument or run past
// the buffer.
struct Directive {
    std::string flags;
    int width = -1;     // -1: none
    int precision = -1; // -1: none

    // The C formatter's directive for `conversion`, keeping the flags that conversion defines.
    std::string Build(char conversion, const char* allowedFlags) const
    {
        std::string text = "%";
        for (char f : flags) {
            if (std::strchr(allowedFlags, f) && text.find(f) == std::string::npos)
                text += f;
        }
        if (width >= 0)
            text += std::to_string(width);
        if (precision >= 0)
            text += "." + std::to_string(precision);
        text += conversion;
        return text;
    }
};

// Reads digits at text[pos] into a number capped at the buffer size.
int ReadNumber(const std::string& text, std::size_t& pos)
{
    int value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        if (value > kPieceBuffer - 1)
            value = kPieceBuffer - 1;
        ++pos;
    }
    return value;
}

// Parses "flags width .precision" out of the characters between "%" and the
// letter; characters that are not flags, digits or "." and any out of that
// order are dropped.
Directive ParseDirective(const std::string& chars)
{
    std::string kept;
    for (char c : chars) {
        if (std::strchr("-+ #0123456789.", c) && c != '\0')
            kept += c;
    }
    Directive d;
    std::size_t pos = 0;
    while (pos < kept.size() && std::strchr("-+ #0", kept[pos]))
        d.flags += kept[pos++];
    if (pos < kept.size() && IsDigit(kept[pos]))
        d.width = ReadNumber(kept, pos);
    if (pos < kept.size() && kept[pos] == '.') {
        ++pos;
        d.precision = ReadNumber(kept, pos);
    }
    return d;
}

// One value through the C formatter into the piece buffer; an error gives "".
template <typename T>
std::string Piece(const std::string& directive, T value)
{
    char buffer[kPieceBuffer];
    const int written = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (written < 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(written < kPieceBuffer ? written : kPieceBuffer - 1));
}

std::string CharacterText(std::int32_t code)
{
    char bytes[3] = {};
    if (code > 255) {
        bytes[0] = static_cast<char>(code & 0xFF);
        bytes[1] = static_cast<char>((code >> 8) & 0xFF);
    } else {
        bytes[0] = static_cast<char>(code & 0xFF);
    }
    return std::string(bytes); // a zero byte ends the character
}

// The string value padded and cut by hand: the value's text is kept whole
// even when it is longer than the piece buffer.
std::string StringPiece(const Directive& d, const char* value)
{
    std::size_t length = std::strlen(value);
    if (d.precision >= 0 && static_cast<std::size_t>(d.precision) < length)
        length = static_cast<std::size_t>(d.precision);
    std::string text(value, length);
    if (d.width > 0 && static_cast<std::size_t>(d.width) > length) {
        const std::string pad(static_cast<std::size_t>(d.width) - length, ' ');
        text = d.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

// The output of a complete directive.
struct ValueSource {
    ValueKind kind;
    std::int32_t intValue = 0;
    float floatValue = 0;
    const char* textValue = "";

    std::string Render(const std::string& chars, char letter) const
    {
        const Directive d = ParseDirective(chars);
        switch (letter) {
        case 'd': return Piece(d.Build('d', "-+ 0"), intValue);
        case 'D': return COutputConversion::ToFullWidth(Piece(d.Build('d', "-+ 0"), intValue));
        case 'x':
        case 'X': return Piece(d.Build(letter, "-#0"), static_cast<unsigned>(intValue));
        case 'c': return CharacterText(intValue);
        case 'b': return intValue != 0 ? "true" : "false";
        case 'f': return Piece(d.Build('f', "-+ #0"), static_cast<double>(floatValue));
        case 'F': return COutputConversion::ToFullWidth(Piece(d.Build('f', "-+ #0"), static_cast<double>(floatValue)));
        case 's': return StringPiece(d, textValue);
        default: return {};
        }
    }
};

// Replaces the first valid directive of `format` with the value; the rest is copied unchanged.
std::string Convert(const char* format, const ValueSource& source)
{
    std::string out;
    if (!format)
        return out;
    std::size_t i = 0;
    while (format[i] != '\0') {
        const char c = format[i];
        if (const auto ch = platform::text::CSjisCursor::UntilNul(format + i); ch.IsDoubleByte()) {
            out += ch.Char();
            i += 2;
            continue;
        }
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        if (source.kind == ValueKind::Int &&
            (format[i + 1] == '*' || (format[i + 1] != '\0' && format[i + 2] == '*'))) {
            // The star takes the value and the directive waits for the next application.
            out += '%';
            std::size_t next = i + 1;
            if (format[next] != '*')
                out += format[next++];
            out += FormatDecimal(source.intValue);
            out += format + next + 1;
            return out;
        }
        std::string chars;
        std::size_t j = i + 1;
        while (format[j] != '\0' && !IsLetter(format[j]) &&
               !platform::text::IsSjisLeadByte(static_cast<unsigned char>(format[j])))
            chars += format[j++];
        if (format[j] != '\0' && IsLetter(format[j]) && ValidLetter(source.kind, format[j])) {
            out += source.Render(chars, format[j]);
            out += format + j + 1;
            return out;
        }
        // Not a directive for this value: the "%" stays and what followed is ordinary text.
        out += '%';
        ++i;
    }
    return out;
}

} // namespace

bool COutputConversion::FormatInt(const char* format, std::int32_t value, std::string& out) const
{
    ValueSource source{ValueKind::Int};
    source.intValue = value;
    out = Convert(format, source);
    return true;
}

bool COutputConversion::FormatFloat(const char* format, float value, std::string& out) const
{
    ValueSource source{ValueKind::Float};
    source.floatValue = value;
    out = Convert(format, source);
    return true;
}

bool COutputConversion::FormatString(std::string& out, const char* format, const char* value) const
{
    ValueSource source{ValueKind::String};
    source.textValue = value ? value : "";
    out = Convert(format, source);
    return true;
}

std::string COutputConversion::ToFullWidth(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (platform::text::CSjisCursor ch(text); !ch.AtEnd(); ch.Next()) {
        const char c = ch.Byte();
        if (ch.IsDoubleByte()) {
            out += ch.Char();
        } else if (c == ' ') {
            out += "\x81\x40";
        } else if (c == '-') {
            out += "\x81\x7C";
        } else if (c == '.') {
            out += "\x81\x44";
        } else if (IsDigit(c)) {
            out += '\x82';
            out += static_cast<char>(0x4F + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormatDecimal(std::int32_t value) { return std::to_string(value); }

std::string FormatFixed(float value, std::int32_t precision)
{
    // Results are cut to the 255 characters of the working buffer; a longer
    // precision would only produce digits past that cut.
    char buffer[256];
    std::string directive = "%f";
    if (precision >= 0)
        directive = "%." + std::to_string(precision < 255 ? precision : 255) + "f";
    const int written = std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<double>(value));
    if (written < 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(written < 256 ? written : 255));
}

} // namespace kelp3vm
