/*
 * Checks that font creation refuses a size of 0 or a weight of 1001, and shortens an overlong
 * Shift-JIS face name at a character boundary.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/win32only/font.h"
#include "platform/text/sjis.h"

using win32only::CFont;

namespace {

TEST(FontTest, CreateChecksParametersAndBoundsTheFaceName)
{
    CFont font;
    font.size = 16;
    font.faceName = platform::text::Sjis("ＭＳ ゴシック");
    font.weight = 700;
    EXPECT_TRUE(font.Create());

    font.size = 0;
    EXPECT_FALSE(font.Create());
    // The failed Create also gives up the font made before it.
    EXPECT_FALSE(font.IsCreated());
    font.size = 16;
    font.weight = 1001;
    EXPECT_FALSE(font.Create());

    // 16 two-byte characters (32 bytes) keep 15: never half a character.
    font.weight = 400;
    std::string face;
    for (int i = 0; i < 16; ++i)
        face += platform::text::Sjis("あ");
    font.faceName = face;
    EXPECT_TRUE(font.Create());
    // Create writes the shortened name back into the member: 15 * 2 = 30 bytes.
    EXPECT_EQ(font.faceName, face.substr(0, 30));
}

} // namespace
