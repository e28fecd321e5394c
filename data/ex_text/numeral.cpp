/*
 * Reads number text and does the arithmetic on integer and real values. The text checks come
 * before the C library conversions, so those see only a sign, digits and at most one dot. A
 * CNumeral made by Integer or Real fills both its fields, which lets the operators mix kinds
 * without converting first.
 */
#include "data/ex_text/numeral.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace exfile {

namespace {

// Takes off one sign only, so "+-5" still has a "-" and fails the digit checks.
std::string_view Unsigned(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 32-bit arithmetic wraps, as the engine's integers do.
std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

bool EitherReal(const CNumeral& l, const CNumeral& r) { return l.kind == CNumeral::kReal || r.kind == CNumeral::kReal; }

} // namespace

bool IsIntegerText(std::string_view text)
{
    const std::string_view digits = Unsigned(text);
    if (digits.empty())
        return false;
    for (char c : digits) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

bool IsDecimalText(std::string_view text)
{
    int dots = 0;
    for (char c : Unsigned(text)) {
        if (c == '.')
            ++dots;
        else if (!IsDigit(c))
            return false;
    }
    // "5." and ".5" both count; "5" has no dot and doesn't.
    return dots == 1;
}

bool TextToInt(std::string_view text, std::int32_t& value)
{
    if (!IsIntegerText(text))
        return false;
    // The view need not end in a null, which strtoll relies on.
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(copy.c_str(), &end, 10);
    // Out of range would be a silently wrong number: refused instead.
    if (errno == ERANGE || parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

bool TextToFloat(std::string_view text, float& value)
{
    if (!IsDecimalText(text))
        return false;
    // "." alone has no digit to scan.
    bool digit = false;
    for (char c : text)
        digit = digit || IsDigit(c);
    if (!digit)
        return false;
    const std::string copy(text);
    value = std::strtof(copy.c_str(), nullptr);
    return true;
}

std::int32_t TruncateToInt(float value)
{
    // Written as a negated range so that NaN, which fails both comparisons, also gives the
    // minimum. The lower bound is the next float below -2147483648, so that value itself still
    // converts.
    if (!(value > -2147483904.0f && value < 2147483648.0f))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

CNumeral CNumeral::Integer(std::int32_t value)
{
    CNumeral n;
    n.kind = kInteger;
    n.integer = value;
    // Large integers lose precision here: 16777217 becomes 16777216.0.
    n.real = static_cast<float>(value);
    return n;
}

CNumeral CNumeral::Real(float value)
{
    CNumeral n;
    n.kind = kReal;
    n.real = value;
    n.integer = TruncateToInt(value);
    return n;
}

CNumeral CNumeral::FromText(std::string_view text)
{
    std::int32_t i = 0;
    if (TextToInt(text, i))
        return Integer(i);
    float f = 0.0f;
    if (TextToFloat(text, f))
        return Real(f);
    // Also reached by integer text out of range: "3000000000" has no dot, so it isn't taken as a
    // float either.
    return CNumeral();
}

CNumeral CNumeral::Add(const CNumeral& l, const CNumeral& r)
{
    // One real operand makes the result real: 1 + 2.5 is 3.5. Two integers wrap, so 2147483647 + 1
    // gives -2147483648.
    return EitherReal(l, r) ? Real(l.real + r.real) : Integer(Wrap(Bits(l.integer) + Bits(r.integer)));
}

CNumeral CNumeral::Subtract(const CNumeral& l, const CNumeral& r)
{
    return EitherReal(l, r) ? Real(l.real - r.real) : Integer(Wrap(Bits(l.integer) - Bits(r.integer)));
}

CNumeral CNumeral::Multiply(const CNumeral& l, const CNumeral& r)
{
    return EitherReal(l, r) ? Real(l.real * r.real) : Integer(Wrap(Bits(l.integer) * Bits(r.integer)));
}

CNumeral CNumeral::Divide(const CNumeral& l, const CNumeral& r)
{
    if (EitherReal(l, r))
        return Real(l.real / r.real);
    if (r.integer == 0)
        return Integer(0);
    // The one quotient that does not fit wraps instead of trapping.
    if (l.integer == std::numeric_limits<std::int32_t>::min() && r.integer == -1)
        return Integer(l.integer);
    // Rounds toward zero: -7 / 2 is -3.
    return Integer(l.integer / r.integer);
}

CNumeral CNumeral::Modulo(const CNumeral& l, const CNumeral& r)
{
    // The remainder by -1 is 0 for every integer, and computing it for the smallest one would
    // overflow. Reals take part with their truncated value, so 7.9 modulo 4 is 3.
    if (r.integer == 0 || r.integer == -1)
        return Integer(0);
    return Integer(l.integer % r.integer);
}

CNumeral CNumeral::And(const CNumeral& l, const CNumeral& r) { return Integer(l.integer & r.integer); }
CNumeral CNumeral::Or(const CNumeral& l, const CNumeral& r) { return Integer(l.integer | r.integer); }
CNumeral CNumeral::Xor(const CNumeral& l, const CNumeral& r) { return Integer(l.integer ^ r.integer); }

CNumeral CNumeral::ShiftLeft(const CNumeral& l, const CNumeral& r)
{
    // Only the low five bits of the count are used: 33 shifts by 1 and -1 by 31.
    return Integer(Wrap(Bits(l.integer) << (Bits(r.integer) & 31u)));
}

CNumeral CNumeral::ShiftRight(const CNumeral& l, const CNumeral& r)
{
    return Integer(l.integer >> (Bits(r.integer) & 31u));
}

CNumeral CNumeral::Negate() const
{
    if (kind == kReal)
        return Real(real * -1.0f);
    // The smallest integer has no positive counterpart and stays as it is.
    return Integer(Wrap(0u - Bits(integer)));
}

} // namespace exfile
