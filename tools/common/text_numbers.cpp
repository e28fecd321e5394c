/*
 * Reads and writes single numbers as text. The integer readers all go through WholeInt64, which
 * parses 64 bits wide, and then narrow the result by their own range test; ToFloat and FloatText
 * do the same job for floats. Each reader sets its output only after the last check.
 */
#include "tools/common/text_numbers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace textnumbers {

namespace {

bool WholeInt64(const std::string& word, int base, std::int64_t& value)
{
    // strtoll would leave end on the closing zero of an empty word, which would then pass as 0.
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error must be
    // wiped first.
    errno = 0;
    const long long v = std::strtoll(word.c_str(), &end, base);
    if (*end != 0 || errno != 0)
        return false;
    value = v;
    return true;
}

} // namespace

bool ToInt(const std::string& word, std::int32_t& value)
{
    std::int64_t v = 0;
    if (!WholeInt64(word, 10, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool ToIntWithin(const std::string& word, std::int32_t lo, std::int32_t hi, std::int32_t& value)
{
    std::int32_t v = 0;
    if (!ToInt(word, v) || v < lo || v > hi)
        return false;
    value = v;
    return true;
}

bool ToInt64(const std::string& word, std::int64_t& value) { return WholeInt64(word, 0, value); }

bool ToInt32Bits(const std::string& word, std::int32_t& value)
{
    std::int64_t v = 0;
    if (!WholeInt64(word, 0, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::uint32_t>::max())
        return false;
    // 0xFFFFFFFF parses as 4294967295 and becomes -1; 0x100000000 has already failed the range
    // test.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

bool ToFloat(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    // errno is not tested: a number too large for a float is taken as inf.
    if (*end != 0)
        return false;
    value = v;
    return true;
}

std::string FloatText(float value)
{
    char text[32];
    // 0.1f comes out as 0.100000001. The longest results, such as -1.17549435e-38, fit the buffer
    // easily.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

} // namespace textnumbers
