#include <string>

#include "tests/vm/heap/heap_fixture.h"

using heaptest::HeapTest;

namespace {

// Four characters: 'a', two-byte 0x82 0xA0, 'b', two-byte 0x82 0xA2.
const char* const kMixed = "a\x82\xA0"
                           "b\x82\xA2";

} // namespace

TEST_F(HeapTest, SubstringCharacterRanges)
{
    const int s = StringPage(kMixed);
    struct Case {
        int start, length;
        std::string expected;
    } cases[] = {
        {2, 3, "b\x82\xA2"},
        {0, 2, "a\x82\xA0"},
        {1, 1, "\x82\xA0"},
        {4, 1, ""},
        {9, 1, ""},
        {-1, 2, ""},
        {1, 0, ""},
        {2, -1, ""}, // end before start
        {1, -2,
         "\x82\xA0"
         "b\x82\xA2"}, // end never reached: runs to the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(Page(s)->Substring(c.start, c.length), c.expected) << c.start << "," << c.length;
    EXPECT_EQ(Page(manager.NewStringPage())->Substring(0, 3), "");
}

TEST_F(HeapTest, CharacterReadsAndLengths)
{
    const int s = StringPage(kMixed);
    EXPECT_EQ(Page(s)->CharLength(), 4);
    EXPECT_EQ(Page(s)->GetTextLength(), 6);
    EXPECT_EQ(Page(s)->GetChar(0), 'a');
    EXPECT_EQ(Page(s)->GetChar(1), 0x82 + 256 * 0xA0);
    EXPECT_EQ(Page(s)->GetChar(4), 0);
    EXPECT_EQ(Page(s)->GetChar(-1), 0);
    // A lead byte cut off by the NUL counts as one character and never reads past it.
    EXPECT_EQ(Page(StringPage("a\x82"))->CharLength(), 2);
    EXPECT_EQ(Page(StringPage("a\x82"))->GetChar(1), 0x82);
}

TEST_F(HeapTest, SetAndEraseCharacters)
{
    struct Case {
        int index, code;
        std::string expected;
    } setCases[] = {
        {1, 'x', "axb\x82\xA2"}, // two-byte → one-byte shortens
        {0, 0xA082,
         "\x82\xA0\x82\xA0"
         "b\x82\xA2"}, // one-byte → two-byte lengthens
        {3, 0xA482,
         "a\x82\xA0"
         "b\x82\xA4"},
        {2, 'c',
         "a\x82\xA0"
         "c\x82\xA2"},
        {4, 'z', kMixed},
    };
    for (const Case& c : setCases) {
        const int s = StringPage(kMixed);
        EXPECT_TRUE(Page(s)->SetChar(c.index, c.code));
        EXPECT_EQ(Text(s), c.expected) << c.index;
    }
    struct Erase {
        int index;
        std::string expected;
    } eraseCases[] = {{1, "ab\x82\xA2"},
                      {3,
                       "a\x82\xA0"
                       "b"},
                      {0,
                       "\x82\xA0"
                       "b\x82\xA2"},
                      {4, kMixed},
                      {-1, kMixed}};
    for (const Erase& c : eraseCases) {
        const int s = StringPage(kMixed);
        EXPECT_TRUE(Page(s)->EraseChar(c.index));
        EXPECT_EQ(Text(s), c.expected) << c.index;
        EXPECT_EQ(Page(s)->GetSize(), 7);
    }
}

TEST_F(HeapTest, TextAssignmentAppendAndComparison)
{
    const int s = StringPage("abcdef");
    ASSERT_TRUE(Page(s)->SetText("x"));
    EXPECT_EQ(Text(s), "x");
    EXPECT_EQ(Page(s)->GetSize(), 7); // a larger page keeps its size

    const int t = StringPage("yz");
    ASSERT_TRUE(Page(s)->AppendString(Page(t)));
    EXPECT_EQ(Text(s), "xyz");
    EXPECT_EQ(Page(s)->GetSize(), 4);
    ASSERT_TRUE(Page(s)->AppendString(Page(s)));
    EXPECT_EQ(Text(s), "xyzxyz");

    ASSERT_TRUE(Page(t)->CopyString(Page(s)));
    EXPECT_EQ(Text(t), "xyzxyz");
    EXPECT_FALSE(Page(t)->DiffersFrom(Page(s)));
    EXPECT_TRUE(Page(t)->EqualsText("xyzxyz"));
    EXPECT_FALSE(Page(t)->EqualsText("xyz"));
    ASSERT_TRUE(Page(t)->SetText("xyzxyZ"));
    EXPECT_TRUE(Page(t)->DiffersFrom(Page(s)));

    // Growth beyond the page cap fails and keeps the text.
    EXPECT_FALSE(Page(s)->ReallocMemory(kelp3vm::CPage::kMaxBytes + 1));
    EXPECT_EQ(Text(s), "xyzxyz");

    const int copy = manager.NewStringPageCopy(s);
    EXPECT_EQ(Text(copy), "xyzxyz");
    EXPECT_EQ(manager.NewStringPageCopy(999), -1);
}

// A text grown by thousands of appends (one- and two-byte characters, a tail
// ending in a lone lead byte that the next tail pairs with, the page's own
// text) keeps the length in bytes and characters a fresh page measures.
TEST_F(HeapTest, TextsGrownByManyAppendsKeepTheirLengths)
{
    const int s = StringPage("");
    std::string expected;
    const char* const tails[] = {"7", "\x82\xA0", "ab\x82", "\xA2x", ""};
    auto expectMatches = [&](int round) {
        const int fresh = StringPage(expected.c_str());
        ASSERT_EQ(Text(s), expected) << round;
        ASSERT_EQ(Page(s)->GetTextLength(), static_cast<int>(expected.size())) << round;
        ASSERT_EQ(Page(s)->CharLength(), Page(fresh)->CharLength()) << round;
        ASSERT_EQ(Page(s)->GetSize(), static_cast<int>(expected.size()) + 1) << round;
        manager.ReleasePage(fresh);
    };
    ASSERT_EQ(Page(s)->CharLength(), 0); // counted from here on
    for (int round = 0; round < 3000; ++round) {
        const char* tail = tails[round % std::size(tails)];
        const int t = StringPage(tail);
        ASSERT_TRUE(Page(s)->AppendString(Page(t)));
        manager.ReleasePage(t);
        expected += tail;
        if (round % 97 == 0)
            expectMatches(round);
    }
    expectMatches(-1);
    // Characters appended one at a time, as S_PUSHBACK2 does.
    for (int round = 0; round < 2000; ++round) {
        const std::string character = round % 2 ? "\x82\xA4" : "q";
        ASSERT_TRUE(Page(s)->AppendText(character.data(), static_cast<int>(character.size())));
        expected += character;
    }
    expectMatches(-2);
    // Its own text appended to itself, across a growth of the block.
    ASSERT_TRUE(Page(s)->AppendString(Page(s)));
    expected += expected;
    expectMatches(-3);
}

// A page whose block is longer than its text: the bytes after the NUL stay,
// lengths count only the text, an in-place append keeps the used size (as a
// store of the longer text would) while AppendString sets it to the length +
// 1, and bytes written through the block are measured again.
TEST_F(HeapTest, BlockLongerThanItsText)
{
    const int s = StringPage("abcdef");
    ASSERT_TRUE(Page(s)->SetText("a\x82\xA0"));
    auto block = [&] {
        const auto* bytes = reinterpret_cast<const char*>(Page(s)->GetData());
        return std::string(bytes, static_cast<std::size_t>(Page(s)->GetSize()));
    };
    EXPECT_EQ(block(), std::string("a\x82\xA0\0ef\0", 7));
    EXPECT_EQ(Page(s)->GetTextLength(), 3);
    EXPECT_EQ(Page(s)->CharLength(), 2);

    ASSERT_TRUE(Page(s)->AppendText("Z", 1));
    EXPECT_EQ(block(), std::string("a\x82\xA0Z\0f\0", 7));
    EXPECT_EQ(Page(s)->CharLength(), 3);
    ASSERT_TRUE(Page(s)->AppendText("xyz", 3)); // past the block: it grows to the text
    EXPECT_EQ(block(), std::string("a\x82\xA0Zxyz\0", 8));

    ASSERT_TRUE(Page(s)->SetText("q"));
    const int t = StringPage("r");
    ASSERT_TRUE(Page(s)->AppendString(Page(t)));
    EXPECT_EQ(block(), std::string("qr\0", 3));

    // Bytes changed through the block are what the page then holds.
    Page(s)->GetData()[1] = 0;
    EXPECT_EQ(Page(s)->GetTextLength(), 1);
    EXPECT_EQ(Page(s)->CharLength(), 1);
    ASSERT_TRUE(Page(s)->AppendString(Page(t)));
    EXPECT_EQ(Text(s), "qr");
}
