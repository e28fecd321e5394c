#pragma once
#include <cstdint>
#include <string>

namespace kelp3vm {

// The script's formatting operator: replaces the first directive of a CP932
// format text with one value and copies the rest unchanged, so that applying
// it again fills the next directive. Stateless; made on the stack per use.
class COutputConversion {
public:
    COutputConversion() = default;
    virtual ~COutputConversion() = default;

    // Int and bool values: d, D (full-width), x, X, c (character code), b ("true"/"false");
    // a "*" right after the "%" (or one character later) is replaced by the value.
    bool FormatInt(const char* format, std::int32_t value, std::string& out) const;
    // Float values: f, F (full-width); the value is widened to double.
    bool FormatFloat(const char* format, float value, std::string& out) const;
    // String values: s.
    bool FormatString(std::string& out, const char* format, const char* value) const;

    // " ", "-", "." and the digits become their full-width CP932 characters;
    // two-byte characters are kept as pairs, other bytes unchanged.
    static std::string ToFullWidth(const std::string& text);
};

// The number-to-text conversions of the string instructions, bounded for any precision.
// Decimal text of an int.
std::string FormatDecimal(std::int32_t value);
// A float widened to double with `precision` decimals; -1 gives the default six.
std::string FormatFixed(float value, std::int32_t precision);

} // namespace kelp3vm
