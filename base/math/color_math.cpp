#include "base/math/color_math.h"

namespace math {

bool ColorNotEqual(const Color& a, const Color& b) { return a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a; }

namespace {

std::uint32_t Channel(float c)
{
    const float v = c * 255.0f;
    // Held before the conversion: a float outside the int range (or NaN) has no integer part.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<std::uint32_t>(v);
}

} // namespace

std::uint32_t ColorToARGB(const Color& color)
{
    return Channel(color.a) << 24 | Channel(color.r) << 16 | Channel(color.g) << 8 | Channel(color.b);
}

} // namespace math
