/*
 * Runs words through the readers of textnumbers and floats through FloatText and back. One table
 * serves two integer readers, a decimal one and one that takes any 32-bit pattern, since they
 * disagree on the same words. Outputs are filled with a known value beforehand, so a refused word
 * that still wrote something is caught.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tools/common/text_numbers.h"

namespace {

// Differs from every result in the table, so finding it after a call proves that nothing was
// written.
constexpr std::int32_t kUntouched = 12345;

// A number counts only where its flag is true; the zeros of refused rows are never compared.
struct IntCase {
    const char* word;
    bool decimalOk;
    std::int32_t decimal;
    bool bitsOk;
    std::int32_t bits;
};

} // namespace

// Whole words only, in range; a refused word leaves the value as it was.
TEST(TextNumbers, IntegerWords)
{
    // The readers part at 2147483648, too large for the decimal one but wrapped to INT32_MIN by
    // the other, and at "010", which is 10 in decimal and 8 as octal.
    const IntCase cases[] = {
        {"0", true, 0, true, 0},
        {"-2147483648", true, INT32_MIN, true, INT32_MIN},
        {"2147483647", true, INT32_MAX, true, INT32_MAX},
        {"2147483648", false, 0, true, INT32_MIN},
        {"4294967295", false, 0, true, -1},
        {"4294967296", false, 0, false, 0},
        {"-2147483649", false, 0, false, 0},
        {"0x10", false, 0, true, 16},
        {"010", true, 10, true, 8},
        {"99999999999999999999", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"12x", false, 0, false, 0},
        {"1.5", false, 0, false, 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.word);
        std::int32_t v = kUntouched;
        EXPECT_EQ(textnumbers::ToInt(c.word, v), c.decimalOk);
        EXPECT_EQ(v, c.decimalOk ? c.decimal : kUntouched);
        v = kUntouched;
        EXPECT_EQ(textnumbers::ToInt32Bits(c.word, v), c.bitsOk);
        EXPECT_EQ(v, c.bitsOk ? c.bits : kUntouched);
    }
    std::int64_t wide = 0;
    EXPECT_TRUE(textnumbers::ToInt64("0x100000000", wide));
    EXPECT_EQ(wide, std::int64_t(1) << 32);
    EXPECT_FALSE(textnumbers::ToInt64("0x10000000000000000", wide));
    std::int32_t v = kUntouched;
    EXPECT_TRUE(textnumbers::ToIntWithin("64", 0, 64, v));
    EXPECT_FALSE(textnumbers::ToIntWithin("65", 0, 64, v));
    EXPECT_FALSE(textnumbers::ToIntWithin("-1", 0, 64, v));
    // Both bounds are inside the range, and the refusals of 65 and -1 left the earlier 64 in
    // place.
    EXPECT_EQ(v, 64);
}

// Every float's text reads back to the same bits, the extremes and inf too.
TEST(TextNumbers, FloatTextReadsBackExactly)
{
    const float values[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            16777217.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity()};
    for (float f : values) {
        const std::string text = textnumbers::FloatText(f);
        SCOPED_TRACE(text);
        float back = 0;
        ASSERT_TRUE(textnumbers::ToFloat(text, back));
        // Compared as bytes because == takes -0.0f and 0.0f as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
    }
    EXPECT_EQ(textnumbers::FloatText(0.5f), "0.5");
    // The float nearest to 1e30 needs nine significant digits to read back to the same bits, while
    // 0.5 stays short.
    EXPECT_EQ(textnumbers::FloatText(1e30f), "1.00000002e+30");
    float v = 2;
    EXPECT_TRUE(textnumbers::ToFloat("nan", v));
    EXPECT_TRUE(std::isnan(v));
    for (const char* bad : {"", "1.5f", "1,5", " "}) {
        v = 2;
        EXPECT_FALSE(textnumbers::ToFloat(bad, v)) << bad;
        EXPECT_EQ(v, 2);
    }
}
