#include "platform/ui/dialog_units.h"

#include <gtest/gtest.h>

namespace ui = platform::ui;

TEST(DialogUnits, ConvertsWithTheFontsBaseUnits)
{
    const ui::DialogBaseUnits base = ui::BaseUnitsFor(9);
    EXPECT_EQ(base.x, 6);
    EXPECT_EQ(base.y, 13);
    // The error dialog: 263 x 165 units; its "停止" button at 217, 144, 40 x 14.
    EXPECT_EQ(ui::DialogUnitsToPixelsX(base, 263), 395); // 394.5 rounds up
    EXPECT_EQ(ui::DialogUnitsToPixelsY(base, 165), 268);
    const ui::PixelRect button = ui::DialogRectToPixels(base, 217, 144, 40, 14);
    EXPECT_EQ(button.x, 326);
    EXPECT_EQ(button.y, 234);
    EXPECT_EQ(button.width, 60);
    EXPECT_EQ(button.height, 23);
    EXPECT_EQ(ui::DialogUnitsToPixelsX(base, -3), -5); // halves round away from zero

    const ui::DialogBaseUnits fallback = ui::BaseUnitsFor(0);
    EXPECT_EQ(fallback.x, 6);
    EXPECT_EQ(fallback.y, 13);
    EXPECT_EQ(ui::BaseUnitsFor(18).y, 26);
    // A damaged size neither overflows nor asks for an absurd font.
    EXPECT_EQ(ui::BaseUnitsFor(100000).y, ui::BaseUnitsFor(72).y);
    EXPECT_GT(ui::DialogUnitsToPixelsX(ui::BaseUnitsFor(72), 2000000000), 0);
}
