#include "platform/text/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace platform::text;

TEST(SjisTest, JapaneseRoundTrip)
{
    // "ソ" ends in 0x5C, which must survive as a trail byte, not a backslash.
    const std::string utf8 = "日本語ソ\\a";
    const std::string cp932 = UTF8ToCP932(utf8);
    EXPECT_EQ(cp932, "\x93\xFA\x96\x7B\x8C\xEA\x83\x5C\\a");
    EXPECT_EQ(CP932ToUTF8(cp932), utf8);
}

TEST(SjisTest, BadInputIsReplaced)
{
    struct Case {
        std::string in, out;
        bool toUtf8;
    } cases[] = {
        {"a\x85\x40"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         true}, // unassigned pair is one character
        {"a\xA0"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         true},                             // undefined single byte
        {"ab\x81", "ab\xEF\xBF\xBD", true}, // lead byte cut off at the end
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b", false}, // no CP932 form
        {"a\xFF"
         "b",
         "a?b", false},             // not UTF-8
        {"a\xE6\x97", "a?", false}, // truncated sequence
        {"\xE6\x97"
         "x",
         "?x", false}, // broken sequence: one replacement, next byte kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.toUtf8 ? CP932ToUTF8(c.in) : UTF8ToCP932(c.in), c.out) << c.in;
}

TEST(SjisTest, LiteralsAreConvertedOnceAndShared)
{
    static const char* const literal = "データ";
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = Sjis(literal); });
    for (auto& t : threads)
        t.join();
    for (const char* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_STREQ(seen[0], "\x83\x66\x81\x5B\x83\x5E");
    EXPECT_STREQ(Sjis(nullptr), "");
}
