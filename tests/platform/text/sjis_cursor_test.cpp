#include "platform/text/sjis_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::text::CSjisCursor;

namespace {

// The characters a cursor steps over, each as its bytes.
std::vector<std::string> Steps(CSjisCursor c)
{
    std::vector<std::string> chars;
    for (; !c.AtEnd(); c.Next())
        chars.emplace_back(c.Char());
    return chars;
}

} // namespace

TEST(SjisCursorTest, StepsOverOneCharacterAtATime)
{
    using Chars = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string bytes; // the text; the NUL-terminated form stops at its first NUL
        Chars range;       // over the bytes
        Chars untilNul;    // over the NUL-terminated text
    } cases[] = {
        {"ascii", "a\\b", {"a", "\\", "b"}, {"a", "\\", "b"}},
        {"half-width kana are one byte", "\xB1\xDD", {"\xB1", "\xDD"}, {"\xB1", "\xDD"}},
        {"0xA0 and 0xF0 are not lead bytes",
         "\xA0\x5C\xF0\x5C",
         {"\xA0", "\\", "\xF0", "\\"},
         {"\xA0", "\\", "\xF0", "\\"}},
        // "ソ" ends in 0x5C: its second byte is never a backslash of its own.
        {"two-byte with a 0x5C second byte", "\x83\x5C\\", {"\x83\x5C", "\\"}, {"\x83\x5C", "\\"}},
        {"both lead ranges",
         "\x9F\x40\xE0\x40\xEF\xFC",
         {"\x9F\x40", "\xE0\x40", "\xEF\xFC"},
         {"\x9F\x40", "\xE0\x40", "\xEF\xFC"}},
        {"lone lead at the end", "a\x82", {"a", "\x82"}, {"a", "\x82"}},
        {"lead before a NUL", std::string("\x82\0b", 3), {std::string("\x82\0", 2), "b"}, {"\x82"}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Steps(CSjisCursor(c.bytes)), c.range) << c.name;
        EXPECT_EQ(Steps(CSjisCursor::UntilNul(c.bytes.c_str())), c.untilNul) << c.name;
    }
}

TEST(SjisCursorTest, ReportsWhereItStandsAndWhatItHolds)
{
    const std::string text = "\x93\xFA"
                             "a\x81";
    CSjisCursor c(text);
    EXPECT_TRUE(c.IsDoubleByte());
    EXPECT_EQ(c.Second(), '\xFA');
    c.Next();
    EXPECT_EQ(c.Offset(), 2u);
    EXPECT_FALSE(c.IsDoubleByte());
    EXPECT_FALSE(c.IsLoneLead());
    c.Next();
    EXPECT_TRUE(c.IsLoneLead());
    EXPECT_EQ(c.Length(), 1u);
    c.Next();
    EXPECT_TRUE(c.AtEnd());
    EXPECT_EQ(c.Length(), 0u);
    c.Next(); // stays at the end
    EXPECT_EQ(c.Offset(), text.size());

    // Starting inside a text, and asking about a single position.
    EXPECT_EQ(Steps(CSjisCursor(text, 2)), (std::vector<std::string>{"a", "\x81"}));
    EXPECT_EQ(CSjisCursor::LengthAt(text, 0), 2u);
    EXPECT_EQ(CSjisCursor::LengthAt(text, 3), 1u);
    EXPECT_EQ(CSjisCursor::LengthAt(text, 4), 0u);
    EXPECT_EQ(CSjisCursor::LengthAt(text, 99), 0u);
}
