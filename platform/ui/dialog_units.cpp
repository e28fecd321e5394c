/*
 * Converts dialog units to pixels by scaling with a font's base units, rounding to the nearest
 * pixel.
 */
#include "platform/ui/dialog_units.h"

#include <algorithm>
#include <cstdint>

namespace platform::ui {

namespace {
int MulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits, so two ints cannot overflow it; the result is clamped back
    // to int.
    const std::int64_t product = std::int64_t(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t result = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return int(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}
} // namespace

DialogBaseUnits BaseUnitsFor(int fontPoints)
{
    // Scaled from 9 pt; capped so a damaged template cannot ask for a huge window.
    const int points = fontPoints <= 0 ? 9 : std::min(fontPoints, 72);
    // At 12 points: 72 / 9 = 8 across and 156 / 9 = 17.3, so 17 down.
    return DialogBaseUnits{MulDiv(6, points, 9), MulDiv(13, points, 9)};
}

// With a base of 6, 7 units are 10.5 pixels and give 11; -7 units give -11.
int DialogUnitsToPixelsX(const DialogBaseUnits& base, int units) { return MulDiv(units, base.x, 4); }
int DialogUnitsToPixelsY(const DialogBaseUnits& base, int units) { return MulDiv(units, base.y, 8); }

PixelRect DialogRectToPixels(const DialogBaseUnits& base, int x, int y, int width, int height)
{
    return PixelRect{DialogUnitsToPixelsX(base, x), DialogUnitsToPixelsY(base, y), DialogUnitsToPixelsX(base, width),
                     DialogUnitsToPixelsY(base, height)};
}

} // namespace platform::ui
