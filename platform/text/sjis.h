#pragma once
#include <string>
#include <string_view>

namespace platform::text {

// First byte of a two-byte Shift-JIS character.
constexpr bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// Conversions at the edge of the operating system (code page 932 <-> UTF-8).
// Bytes that do not convert are replaced, never dropped silently into a crash.
std::string CP932ToUTF8(std::string_view cp932);
// replacement stands for each character without a Shift-JIS form.
std::string UTF8ToCP932(std::string_view utf8, std::string_view replacement = "?");

// A literal text of the system, written in UTF-8 in the source, as Shift-JIS.
// Converted once per literal; the result lives as long as the program.
const char* Sjis(const char* utf8Literal);

} // namespace platform::text
