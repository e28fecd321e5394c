#pragma once
#include <cstdint>
#include <string>

// Numbers in the tools' text forms. A reader takes a whole word or fails,
// leaving the value as it was; a float is written so that it reads back exact.
namespace textnumbers {

// Decimal only: texts whose numbers are plain counts and ids.
bool ToInt(const std::string& word, std::int32_t& value);

// A decimal int32 from lo to hi.
bool ToIntWithin(const std::string& word, std::int32_t lo, std::int32_t hi, std::int32_t& value);

// C notation: decimal, 0x hex or 0 octal.
bool ToInt64(const std::string& word, std::int64_t& value);

// C notation within 32 bits; 0x80000000 to 0xFFFFFFFF give the negative
// int32 of the same bits, as hex constants and flags are written.
bool ToInt32Bits(const std::string& word, std::int32_t& value);

// Also inf and nan, so that any float's text reads back.
bool ToFloat(const std::string& word, float& value);

// Nine significant digits, which give every float back exactly.
std::string FloatText(float value);

} // namespace textnumbers
