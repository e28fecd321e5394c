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
