#pragma once
#include <cstdint>
#include <string_view>

// Numbers of EX source text: the literal forms, their conversion, and the
// value constant expressions compute with.
namespace exfile {

// An optional sign, then digits only.
bool IsIntegerText(std::string_view text);
// An optional sign, then digits and exactly one '.'.
bool IsDecimalText(std::string_view text);
// False also for an integer text outside the 32-bit range.
bool TextToInt(std::string_view text, std::int32_t& value);
bool TextToFloat(std::string_view text, float& value);
// Truncation toward zero; NaN and values outside the 32-bit range give INT32_MIN.
std::int32_t TruncateToInt(float value);

// A number of an expression. Both values are always set: an integer also as
// a float, a real also truncated toward zero.
class CNumeral {
public:
    enum Kind : std::int32_t { kNone = 0, kInteger = 1, kReal = 2 };

    static CNumeral FromText(std::string_view text);
    static CNumeral Integer(std::int32_t value);
    static CNumeral Real(float value);

    static CNumeral Add(const CNumeral& l, const CNumeral& r);
    static CNumeral Subtract(const CNumeral& l, const CNumeral& r);
    static CNumeral Multiply(const CNumeral& l, const CNumeral& r);
    // Callers refuse a zero divisor (both values 0) first.
    static CNumeral Divide(const CNumeral& l, const CNumeral& r);
    // Callers refuse a zero integer divisor first.
    static CNumeral Modulo(const CNumeral& l, const CNumeral& r);
    static CNumeral And(const CNumeral& l, const CNumeral& r);
    static CNumeral Or(const CNumeral& l, const CNumeral& r);
    static CNumeral Xor(const CNumeral& l, const CNumeral& r);
    static CNumeral ShiftLeft(const CNumeral& l, const CNumeral& r);
    static CNumeral ShiftRight(const CNumeral& l, const CNumeral& r);
    CNumeral Negate() const;

    std::int32_t kind = kNone;
    std::int32_t integer = 0;
    float real = 0.0f;
};

} // namespace exfile
