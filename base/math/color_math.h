#pragma once
#include <cstdint>

// Colours as four floats from 0 to 1.
namespace math {

struct Color {
    float r, g, b, a;
};

// True when any component differs (exact comparison).
bool ColorNotEqual(const Color& a, const Color& b);
// alpha << 24 | red << 16 | green << 8 | blue, each the integer part of
// c * 255 held to 0..255 (NaN gives 0).
std::uint32_t ColorToARGB(const Color& color);

} // namespace math
