/*
 * Checks cutting a command line and joining one against each other. One test cuts lines and
 * compares the pairs kept; the other joins an argument array, compares the text and cuts it again.
 * A pair holds a switch's name without its dash or slash, or an empty name for a plain argument.
 */
#include "startup/cmd_line_cutter.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<kelp0::CCmdLineCutter::Pair>;

TEST(CmdLineCutter, CutsSwitchesAndArguments)
{
    struct Case {
        std::string line;
        bool ok;
        Pairs pairs;
    } cases[] = {
        {"", true, {}},
        {"-D=abc /H=1F", true, {{"D", "abc"}, {"H", "1F"}}},
        {"-D=\"a b\" x", true, {{"D", "a b"}, {"", "x"}}},
        {"-D=a b", true, {{"D", "a"}, {"", "b"}}},
        {"  \"q r\"  plain", true, {{"", "q r"}, {"", "plain"}}},
        {"-D=", true, {{"D", ""}}},
        {"-D=\"\"", true, {{"D", ""}}},
        {"-d=1 -P=42", true, {{"d", "1"}, {"P", "42"}}},
        // Two-byte characters are copied whole: a second byte of 0x20 or 0x22 ends nothing.
        {"-D=\x83\x20x y", true, {{"D", "\x83\x20x"}, {"", "y"}}},
        {"\"\x81\x22\"", true, {{"", "\x81\x22"}}},
        // Malformed lines count as empty, including the switches before the fault.
        {"-D=x -H 12", false, {}},
        {"-D=x /P", false, {}},
        {"-", false, {}},
        {"-D=\"abc", false, {}},
        {"x \"abc", false, {}},
    };
    for (const auto& c : cases) {
        // A new cutter for each row keeps one line's pairs out of the next row's comparison.
        kelp0::CCmdLineCutter cutter;
        EXPECT_EQ(cutter.Cut(c.line), c.ok) << c.line;
        EXPECT_EQ(cutter.GetPairs(), c.pairs) << c.line;
    }
}

TEST(CmdLineCutter, JoinedArgumentsCutBackIntoTheSameValues)
{
    const char* argv[] = {"TobinRun", "-D=a b", "/H=1f", "two words", "日本"};
    const std::string line = kelp0::JoinCommandLine(5, argv);
    // The program name is dropped, the quotes enclose only the value after the equals sign, and
    // the last argument comes out as four Shift-JIS bytes.
    EXPECT_EQ(line, "-D=\"a b\" /H=1f \"two words\" \x93\xFA\x96\x7B");
    kelp0::CCmdLineCutter cutter;
    ASSERT_TRUE(cutter.Cut(line));
    EXPECT_EQ(cutter.GetPairs(), (Pairs{{"D", "a b"}, {"H", "1f"}, {"", "two words"}, {"", "\x93\xFA\x96\x7B"}}));
    EXPECT_EQ(kelp0::JoinCommandLine(1, argv), "");
}

} // namespace
