#pragma once

// Dialog units to pixels: a horizontal unit is a quarter of the font's average
// character width, a vertical one an eighth of its height.
namespace platform::ui {

struct DialogBaseUnits {
    int x = 6; // "ＭＳ Ｐゴシック" 9 pt
    int y = 13;
};

// The base units of a dialog font of the given size (9 pt when not positive).
DialogBaseUnits BaseUnitsFor(int fontPoints);

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Rounds halves away from zero, as the system's unit conversion does.
int DialogUnitsToPixelsX(const DialogBaseUnits& base, int units);
int DialogUnitsToPixelsY(const DialogBaseUnits& base, int units);
PixelRect DialogRectToPixels(const DialogBaseUnits& base, int x, int y, int width, int height);

} // namespace platform::ui
