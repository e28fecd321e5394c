/*
 * Checks number parsing that accepts leading blanks and trailing text, and printf-style formatting
 * with a length limit.
 */
#include "base/fileimage/text_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextUtils, ParseIntAndFloat)
{
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // Parsing stops at the first character that does not fit, so "12abc" gives 12; with no leading
    // number, or a null pointer, it fails.
    const IntCase ints[] = {
        {"42", true, 42},    {"  -7", true, -7}, {"12abc", true, 12},
        {"abc12", false, 0}, {"", false, 0},     {nullptr, false, 0},
    };
    for (const IntCase& c : ints) {
        int v = 0;
        EXPECT_EQ(ParseInt(c.text, v), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(v, c.value) << (c.text ? c.text : "(null)");
    }
    float f = 0;
    EXPECT_TRUE(ParseFloat("2.5x", f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_FALSE(ParseFloat("x2.5", f));
}

TEST(TextUtils, FormatStringCutsAt16383Bytes)
{
    EXPECT_EQ(FormatString("%s=%d", "a", 5), "a=5");
    const std::string longText(20000, 'x');
    // The "!" would be byte 20001, so it is lost in the cut.
    const std::string cut = FormatString("%s!", longText.c_str());
    EXPECT_EQ(cut, std::string(16383, 'x'));
    // Exactly at the limit nothing is lost.
    EXPECT_EQ(FormatString("%s", std::string(16383, 'y').c_str()).size(), 16383u);
}

} // namespace
