#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "vm/format/value_format.h"

namespace kelp3vm {
namespace {

using platform::text::CP932ToUTF8;
using platform::text::UTF8ToCP932;

std::string Int(const std::string& format, std::int32_t value)
{
    std::string out = "untouched";
    EXPECT_TRUE(COutputConversion().FormatInt(UTF8ToCP932(format).c_str(), value, out));
    return CP932ToUTF8(out);
}

std::string Float(const std::string& format, float value)
{
    std::string out;
    EXPECT_TRUE(COutputConversion().FormatFloat(UTF8ToCP932(format).c_str(), value, out));
    return CP932ToUTF8(out);
}

std::string Text(const std::string& format, const std::string& value)
{
    std::string out;
    EXPECT_TRUE(COutputConversion().FormatString(out, UTF8ToCP932(format).c_str(), UTF8ToCP932(value).c_str()));
    return CP932ToUTF8(out);
}

struct IntCase {
    const char* format;
    std::int32_t value;
    const char* expected;
};

TEST(ValueFormat, IntAndBoolDirectives)
{
    const std::vector<IntCase> cases = {
        {"値%dです", 12, "値12です"},
        {"%05d|%d", 42, "00042|%d"},
        {"00042|%d", 7, "00042|7"},
        {"%+d", 3, "+3"},
        {"%d", INT_MIN, "-2147483648"},
        {"%D", -305, "－３０５"},
        {"%5D", 7, "　　　　７"},
        {"%x", 255, "ff"},
        {"%X", 255, "FF"},
        {"%#x", -1, "0xffffffff"},
        {"%c", 0xA082, "あ"},
        {"%c", 65, "A"},
        {"%c", 0, ""},
        {"[%c]", 0x4100, "[]"}, // the low byte comes first and ends the text
        {"%b", 1, "true"},
        {"%5b", 0, "false"},
        {"%*d", 5, "%5d"},
        {"%.*f", 2, "%.2f"},
        {"[%-*s]", 8, "[%-8s]"},
        {"%%*d %d", 5, "%*d 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Int(c.format, c.value), c.expected) << c.format;
}

TEST(ValueFormat, InvalidDirectivesKeepTheirPercent)
{
    const std::vector<IntCase> cases = {
        {"%y%d", 3, "%y3"},
        {"%d%", 3, "3%"},
        {"100%", 3, "100%"},
        {"100%% of %d, then %%", 3, "100% of 3, then %%"},
        {"no directive %% here", 3, "no directive % here"},
        {"%s", 3, "%s"},
        {"%ld", 3, "%ld"}, // length letters are not directive letters
        {"%n", 3, "%n"},
        {"%あ%d", 3, "%あ3"},
        {"表%d", 9, "表9"}, // 0x95 0x5C: the second byte is never text of its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(Int(c.format, c.value), c.expected) << c.format;
}

// The script's directive never reaches the C formatter as it stands: only
// flags, width and precision pass, bounded, so nothing reads a missing
// argument or writes past the working buffer.
TEST(ValueFormat, ScriptDirectivesAreReducedBeforeFormatting)
{
    const std::vector<IntCase> cases = {
        {"%1$d", 3, "3"},
        {"%2$d", 3, " 3"},  // "$" is dropped: what remains is a width
        {"%2$*d", 3, " 3"}, // the star lies too far from the "%": dropped, not read
        {"%'d", 1234567, "1234567"},
        {"%-05d|", 7, "7    |"},
        {"%5-d|", 7, "    7|"}, // out of order: the stray flag is dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(Int(c.format, c.value), c.expected) << c.format;

    EXPECT_EQ(Float("%*f", 1.5f), "1.500000");
    EXPECT_EQ(Text("%*s", "ab"), "ab");

    const std::string wide = Int("%99999999999d", 1);
    EXPECT_EQ(wide.size(), 16383u);
    EXPECT_EQ(wide.back(), '1');
    EXPECT_LE(Float("%.99999999f", 1.0f).size(), 16383u);
    EXPECT_EQ(Text("%99999999s", "ab").size(), 16383u);
}

TEST(ValueFormat, FloatDirectives)
{
    EXPECT_EQ(Float("%.2f", 1.5f), "1.50");
    EXPECT_EQ(Float("%F", 2.5f), "２．５０００００");
    EXPECT_EQ(Float("%6.1F", -2.5f), "　　－２．５");
    EXPECT_EQ(Float("x=%f", 0.25f), "x=0.250000");
    EXPECT_EQ(Float("%d %f", 1.5f), "%d 1.500000"); // d is no float letter
    EXPECT_EQ(Float("%s", 1.5f), "%s");
}

TEST(ValueFormat, StringDirectives)
{
    EXPECT_EQ(Text("<%s>", "abc"), "<abc>");
    EXPECT_EQ(Text("%10s", "ab"), "        ab");
    EXPECT_EQ(Text("%-4s|", "ab"), "ab  |");
    EXPECT_EQ(Text("%.2s", "あい"), "あ");
    EXPECT_EQ(Text("%s and %s", "一"), "一 and %s");
    EXPECT_EQ(Text("%d", "x"), "%d");
    // A value longer than the working buffer is kept whole.
    const std::string longText(20000, 'a');
    EXPECT_EQ(Text("[%s]", longText), "[" + longText + "]");
}

TEST(ValueFormat, ALeadByteCutByTheEndIsCopiedAlone)
{
    std::string out;
    COutputConversion().FormatInt("%d\x82", 1, out);
    EXPECT_EQ(out, "1\x82");
    COutputConversion().FormatInt("a\x82", 1, out);
    EXPECT_EQ(out, "a\x82");
    COutputConversion().FormatInt("%\x82", 1, out);
    EXPECT_EQ(out, "%\x82");
}

TEST(ValueFormat, FullWidthConversion)
{
    EXPECT_EQ(CP932ToUTF8(COutputConversion::ToFullWidth(UTF8ToCP932("- 1.5e+3あ"))), "－　１．５e+３あ");
}

TEST(ValueFormat, NumberTexts)
{
    EXPECT_EQ(FormatDecimal(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatFixed(1.5f, -1), "1.500000");
    EXPECT_EQ(FormatFixed(2.5f, 1), "2.5");
    EXPECT_EQ(FormatFixed(2.0f, 0), "2");
    EXPECT_EQ(FormatFixed(2.0f, -7), "2.000000"); // no precision below -1: the default six
    const std::string cut = FormatFixed(1.0f, 100000);
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(0, 5), "1.000");
    EXPECT_EQ(FormatFixed(3.0e38f, 2).size(), 42u);
}

} // namespace
} // namespace kelp3vm
