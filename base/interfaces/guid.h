/*
 * Builds GUIDs from text at compile time and compares them, for equality and as keys of ordered
 * containers. MakeGUID cuts the text into fields and reads each with Hex; operator== and GUIDLess
 * hand over to EqualGUID and LessGUID.
 */
#pragma once
#include <cstdint>
#include <cstring>

// A 16-byte interface identifier in the Windows GUID layout.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

namespace guid_detail {
// Reads n digits, the highest first: "1A" gives 1 * 16 + 10 = 26. Eight digits fill the 32-bit
// result, so n must not exceed 8.
constexpr std::uint32_t Hex(const char* s, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = s[i];
        // A constant expression may not reach a throw, so a bad digit in a constexpr GUID stops
        // the build.
        const std::uint32_t d = (c >= '0' && c <= '9') ? std::uint32_t(c - '0')
            : (c >= 'a' && c <= 'f')                   ? std::uint32_t(c - 'a' + 10)
            : (c >= 'A' && c <= 'F')                   ? std::uint32_t(c - 'A' + 10)
                                                       : throw "bad hex digit in GUID";
        v = v * 16 + d;
    }
    return v;
}
} // namespace guid_detail

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (registry form without braces) at compile time.
constexpr GUID MakeGUID(const char (&s)[37])
{
    using guid_detail::Hex;
    // The offsets 9, 14, 19 and 24 step over the hyphens at 8, 13, 18 and 23.
    GUID g{Hex(s, 8), std::uint16_t(Hex(s + 9, 4)), std::uint16_t(Hex(s + 14, 4)), {}};
    g.Data4[0] = std::uint8_t(Hex(s + 19, 2));
    g.Data4[1] = std::uint8_t(Hex(s + 21, 2));
    // The last round, i = 5, reads characters 34 and 35, just before the terminator.
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = std::uint8_t(Hex(s + 24 + 2 * i, 2));
    return g;
}

constexpr bool EqualGUID(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// Compares field values, not memory: on a little-endian machine memcmp would order Data1 by its
// lowest byte first.
constexpr bool LessGUID(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return a.Data4[i] < b.Data4[i];
    // Equal GUIDs must answer false, or std::map and std::set would break their ordering rule.
    return false;
}

constexpr bool operator==(const GUID& a, const GUID& b) { return EqualGUID(a, b); }

struct GUIDLess {
    constexpr bool operator()(const GUID& a, const GUID& b) const { return LessGUID(a, b); }
};
