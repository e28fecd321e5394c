// The variable watch's document over a heap set up by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devtools/debugger/variable/var_document.h"
#include "platform/text/sjis.h"
#include "tests/devtools/debugger/variable/fake_heap.h"
#include "tests/support/test_support.h"
#include "tools/debuginfo/group_file_writer.h"

namespace {

using dpvariable::CVarDocument;
using platform::text::Sjis;
using platform::text::UTF8ToCP932;
using varwatchtest::FakeHeap;
using varwatchtest::FakePage;

// The bits of 1.0f, since a heap word holds a float as its bit pattern.
constexpr std::int32_t kOneF = 0x3F800000;

// Functions 0 "main" and 1 "Foo@Bar@1"; struct 0 "Pos" (x, name); page 0 the globals.
class VarDocumentTest : public testing::Test {
protected:
    // Entries are assigned and not appended, so a test may call this again to put these symbols
    // back.
    void SetUp() override
    {
        heap.functions[0] = {"main", {{10, "i"}, {12, "s"}}};
        heap.functions[1] = {"Foo@Bar@1", {{47, "flag"}}};
        heap.structs[0] = {"Pos", {{10, "x"}, {12, "name"}}};
        heap.Kind(0, 0);
        ASSERT_TRUE(doc.Attach(&heap));
    }

    // Declared before doc, so the document goes first and never outlives the heap it is attached
    // to.
    FakeHeap heap;
    CVarDocument doc;
};

TEST_F(VarDocumentTest, AttachNeedsAllThreeViews)
{
    FakeHeap silent;
    // QueryInterface now answers nullptr for every view.
    silent.answers = false;
    CVarDocument other;
    EXPECT_FALSE(other.Attach(&silent));
    EXPECT_FALSE(other.Attach(nullptr));
    std::string report = "x";
    EXPECT_FALSE(other.CheckPageReferences(report));
    // The old text is cleared even though the check could not run.
    EXPECT_EQ(report, "");
}

TEST_F(VarDocumentTest, TypeNamesWithStructNamesAndRanks)
{
    // A slot of type 13 holding 1 leads to this page, whose struct type gives the name "Pos".
    heap.Kind(1, 4).structType = 0;
    heap.Kind(2, 4).structType = 7; // a struct type the image does not name
    FakePage& two = heap.Kind(3, 3);
    // dimension counts the array levels below this one, so 1 means two ranks and shows as "@2",
    // while 0 adds no suffix. This page must be finished before the next Kind call, which can move
    // the table.
    two.arrayType = 14, two.dimension = 1;
    FakePage& one = heap.Kind(4, 3);
    one.arrayType = 17, one.dimension = 0, one.elementStruct = 0;
    struct Case {
        int type;
        // The slot's value. For struct and array types it is a page number, and -1 names no page,
        // which leaves the struct unnamed and the rank as "?".
        std::int32_t word;
        const char* name;
    } cases[] = {
        {0, 0, "void"},
        {10, 0, "int"},
        {11, 0, "float"},
        {12, 0, "string"},
        {13, 1, "Pos"},
        {13, 2, "struct"},
        {21, 1, "ref Pos"},
        {21, -1, "ref struct"},
        {14, 4, "array@int"},
        {14, 3, "array@int@2"},
        {14, -1, "array@int@?"},
        {15, 3, "array@float@2"},
        {17, 4, "array@Pos"},
        {25, -1, "ref array@struct@?"},
        {22, 4, "ref array@int"},
        {27, 0, "functype"},
        {30, 4, "array@functype"},
        {32, 3, "ref array@functype@2"},
        {47, 0, "bool"},
        {50, 4, "array@bool"},
        {52, -1, "ref array@bool@?"},
        {63, 0, "delegate"},
        {26, 0, "???"},
        {99, 0, "???"},
    };
    // For arrays of plain values the type code alone gives the element name and the page only the
    // rank: type 15 with page 3 is "array@float@2" although that page says 14. An array of structs
    // also takes its struct name from the page.
    for (const Case& c : cases)
        EXPECT_EQ(doc.GetTypeName(c.type, c.word), c.name) << c.type << " " << c.word;
}

TEST_F(VarDocumentTest, ValueTextsByType)
{
    // The "zz" after the NUL must not appear in the shown text.
    heap.Kind(1, 2).Bytes(std::string("abc\0zz", 6));
    heap.Kind(2, 2).Bytes("no end"); // a string page without its NUL is read to the page's end
    heap.Kind(3, 2);                 // without memory
    // Page 3 has no memory and -1 names no page, and both read as an empty string. Function 0
    // shows as NULL although a function 0 exists, and 9 names none. Page numbers are padded to
    // seven characters, so 3 and -1 give texts of equal length. 0x7F7FFFFF is the largest finite
    // float and needs 39 digits before the point.
    struct Case {
        int type;
        std::int32_t word;
        std::string text;
    } cases[] = {
        {10, -5, "-5"},       {11, kOneF, "1.00000"}, {11, 0x7F7FFFFF, "340282346638528859811704183484516925440.00000"},
        {12, 1, "\"abc\""},   {12, 2, "\"no end\""},  {12, 3, "\"\""},
        {12, -1, "\"\""},     {27, 0, "NULL"},        {27, 1, "&Foo@Bar@1"},
        {27, 9, "???"},       {47, 2, "true"},        {47, 0, "false"},
        {21, 3, "<      3>"}, {14, -1, "<     -1>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.FormatValue(c.type, c.word), c.text) << c.type << " " << c.word;
}

TEST_F(VarDocumentTest, PageTextsByKind)
{
    heap.Local(1, 0);
    // No function 5 exists, so the page falls back to the general word for a function.
    heap.Local(2, 5);
    heap.Kind(3, 2).Bytes(std::string("hi\0", 3));
    FakePage& ints = heap.Kind(4, 3);
    ints.arrayType = 14, ints.dimension = 1;
    // 22 is the code of a reference to an array and not one an array page is named by, so the text
    // stays empty.
    heap.Kind(5, 3).arrayType = 22;
    heap.Kind(6, 4).structType = 0;
    heap.Kind(7, 4).structType = 3;
    heap.Kind(8, 5);
    heap.Page(9); // free
    // A kind the document does not know.
    heap.Kind(10, 9);
    const std::vector<std::string> texts = {Sjis("ｸﾞﾛｰﾊﾞﾙﾍﾟｰｼﾞ"), "main()",  Sjis("関数"), "\"hi\"",
                                            "array@int@2",        "",        "Pos",        Sjis("構造体"),
                                            "delegate",           "(empty)", "???"};
    ASSERT_EQ(doc.GetPageCount(), 11);
    for (int p = 0; p < 11; ++p)
        EXPECT_EQ(doc.GetPageText(p), texts[static_cast<std::size_t>(p)]) << p;
    // A number outside the table reads like a free page.
    EXPECT_EQ(doc.GetPageText(-3), "(empty)");
    // Widths count bytes. Half-width katakana take one byte each in CP932, so the first text has
    // 12 and just beats the 11 of "array@int@2".
    EXPECT_EQ(doc.GetPageTextWidth(), static_cast<int>(texts[0].size()));
}

TEST_F(VarDocumentTest, DetailRowsOfArraysStructsAndDelegates)
{
    // With dimension 0 the elements are plain floats, type 11.
    FakePage& floats = heap.Kind(1, 3).Words({kOneF, 0});
    floats.arrayType = 15, floats.dimension = 0;
    // With dimension 1 each word is the number of another array page; this one names page 1.
    FakePage& nested = heap.Kind(2, 3).Words({1});
    nested.arrayType = 15, nested.dimension = 1;
    // Code 66 gives no element type, so the page yields no element rows although it holds a word.
    FakePage& delegates = heap.Kind(3, 3).Words({5});
    delegates.arrayType = 66, delegates.dimension = 0;
    // x is 42, and name points to the string on page 5.
    heap.Kind(4, 4).Words({42, 5}).structType = 0;
    heap.Kind(5, 2).Bytes(std::string("pos\0", 4));
    heap.Kind(6, 5).Words({4, 1, 9, 4, 0}); // one whole entry and a cut one

    EXPECT_EQ(doc.GetElementType(1), 11);
    EXPECT_EQ(doc.GetElementType(2), 15); // elements are arrays again
    EXPECT_EQ(doc.GetElementType(3), std::nullopt);
    ASSERT_EQ(doc.GetDetailRowCount(1), 2);
    const auto element = doc.GetElementRow(1, 0);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->name, "[     0]");
    EXPECT_EQ(element->value, "1.00000");
    EXPECT_FALSE(doc.GetElementRow(1, 2));
    EXPECT_FALSE(doc.GetElementRow(3, 0));
    EXPECT_EQ(doc.GetElementRow(2, 0)->typeName, "array@float"); // the rank of the page it names

    ASSERT_EQ(doc.GetDetailRowCount(4), 2);
    const auto member = doc.GetMemberRow(4, 1);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->name, "name");
    EXPECT_EQ(member->value, "\"pos\"");
    // Each width is the longest text in its column, in bytes; the value's quotes count, so "pos"
    // takes 5.
    const auto widths = doc.GetMemberWidths(4);
    EXPECT_EQ(widths.type, 6); // "string"
    EXPECT_EQ(widths.name, 4);
    EXPECT_EQ(widths.value, 5);
    // The member-name width is kept per struct type once measured.
    heap.structs[0].members[0].name = "a much longer name";
    EXPECT_EQ(doc.GetMemberNameWidth(0), 4);

    EXPECT_EQ(doc.GetDetailRowCount(6), 1);
    // The first word is padded to six characters, the second is shown as the name of function 1,
    // and the third stands in brackets.
    EXPECT_EQ(doc.GetDelegateEntryText(6, 0), "     4 <Foo@Bar@1> (9)");
    EXPECT_EQ(doc.GetDelegateEntryText(6, 1), std::nullopt);
    EXPECT_EQ(doc.GetDelegateEntryText(6, -1), std::nullopt);
    // Three times this row does not fit in 32 bits, so the range must be checked without letting
    // the product wrap.
    EXPECT_EQ(doc.GetDelegateEntryText(6, 0x7fffffff), std::nullopt);
}

TEST_F(VarDocumentTest, LocalsAndCallStack)
{
    heap.Kind(1, 2).Bytes(std::string("t\0", 2));
    // The words follow the locals of function 0: i is 7 and s names the string page 1.
    heap.Local(2, 0).Words({7, 1});
    heap.Local(3, 1).Words({1}).thisPage = 4;
    // The top comes first: frame 3 is current and was called from frame 2.
    heap.callStack = {3, 2, -1};
    EXPECT_EQ(doc.GetCurrentLocalPage(), 3);
    ASSERT_EQ(doc.GetLocalCount(2), 2);
    EXPECT_EQ(doc.GetLocalRow(2, 1)->value, "\"t\"");
    EXPECT_EQ(doc.GetLocalRow(3, 0)->value, "true");
    EXPECT_FALSE(doc.GetLocalRow(1, 0)); // not a local frame
    // Row 0 is the outermost call; the bottom entry is not listed.
    ASSERT_EQ(doc.GetCallStackRowCount(), 2);
    EXPECT_EQ(doc.GetCallStackPage(0), 2);
    EXPECT_EQ(doc.GetStackFunctionName(0), "main");
    EXPECT_EQ(doc.GetStackFunctionName(1), "Foo::Bar::~Foo@Bar"); // the machine's display form
    EXPECT_EQ(doc.GetStackFunctionName(2), std::nullopt);
    EXPECT_EQ(doc.GetThisPage(doc.GetCallStackPage(1)), 4);
    // "Foo::Bar::~Foo@Bar" has 18 characters; the width is taken from the display form and not
    // from the stored name.
    EXPECT_EQ(doc.GetCallStackNameWidth(), 18);

    // With only the bottom entry left there is no call to list.
    heap.callStack = {-1};
    EXPECT_EQ(doc.GetCallStackRowCount(), 0);
}

TEST_F(VarDocumentTest, WordsOutsideTheirPageReadNothing)
{
    heap.globals = {{10, "a"}, {10, "b"}};
    heap.Page(0).Words({5}); // b has no word
    heap.Local(1, 0).Words({1, 2});
    EXPECT_EQ(doc.ReadWord(0, 0), 5);
    // In the last pair the byte offset is 4 times 2^30, which is 2^32. Computed in 32 bits it
    // would wrap to 0 and wrongly read the first word of page 1.
    for (auto [page, index] : std::vector<std::pair<int, int>>{{0, 1}, {0, -1}, {-2, 0}, {99, 0}, {1, 1 << 30}})
        EXPECT_EQ(doc.ReadWord(page, index), std::nullopt) << page << " " << index;
    heap.Kind(2, 4).Bytes("abcdef").structType = 0; // 6 bytes: one whole word
    EXPECT_EQ(doc.GetMemberRow(2, 0)->word.has_value(), true);
    // Word 1 would need bytes 4 to 7, but the page ends after byte 5. The row is still listed,
    // with its name and an empty value.
    const auto cut = doc.GetMemberRow(2, 1);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->word);
    EXPECT_EQ(cut->value, "");
}

TEST_F(VarDocumentTest, WritesStayInsideThePage)
{
    heap.globals = {{10, "a"}, {12, "s"}};
    heap.Page(0).Words({1, 2});
    heap.Local(1, 0).Words({0, 2});
    // WriteLocal takes no page number; it writes to the current frame, which this makes page 1.
    heap.callStack = {1, -1};
    heap.Kind(2, 2).Bytes(std::string("old\0", 4));
    heap.Kind(3, 4).Words({1, 2});

    EXPECT_TRUE(doc.WriteGlobal(0, 42));
    EXPECT_EQ(heap.pages[0].Word(0), 42);
    EXPECT_FALSE(doc.WriteGlobal(2, 1));
    EXPECT_FALSE(doc.WriteGlobal(-1, 1));
    EXPECT_TRUE(doc.WriteLocal(1, -3));
    EXPECT_EQ(heap.pages[1].Word(1), -3);
    // Function 0 has two locals, so index 2 is past the end.
    EXPECT_FALSE(doc.WriteLocal(2, 1));
    EXPECT_FALSE(doc.WritePageWord(99, 0, 1));

    EXPECT_TRUE(doc.WriteString(2, "longer text"));
    // Writing a string allocates the page anew at the text's length plus a NUL, here 11 + 1 bytes,
    // so the new text may be longer than the old.
    EXPECT_EQ(heap.Text(2), std::string("longer text\0", 12));
    // A text is never written over a page of words.
    EXPECT_FALSE(doc.WriteString(3, "xx"));
    EXPECT_EQ(heap.pages[3].Word(0), 1);
    // The memory now refuses Alloc, and the write has to report that instead of claiming success.
    heap.pages[2].memory->failAlloc = true;
    EXPECT_FALSE(doc.WriteString(2, "x"));

    // Pages 0 to 3 in order. Page 2 still counts 12 bytes because the refused allocation left its
    // text in place.
    EXPECT_EQ(doc.GetMemoryUse(), 8 + 8 + 12 + 8);
}

TEST(FormatBuffer, LongTextsAreCutAtACharacterEnd)
{
    const std::string two = UTF8ToCP932("あ"); // two bytes
    // One single byte and then 600 two-byte characters, 1201 bytes in all, so that characters
    // start at odd offsets.
    const std::string odd = "x" + [&] {
        std::string s;
        for (int i = 0; i < 600; ++i)
            s += two;
        return s;
    }();
    const std::string cut = dpvariable::FitFormatBuffer(odd);
    EXPECT_EQ(cut.size(), 1023u); // "x" and 511 whole characters
    EXPECT_EQ(cut, odd.substr(0, 1023));
    const std::string even = odd.substr(1);
    // Without the leading byte, 1023 would fall inside a character, so the cut moves back to 511
    // whole ones, 1022 bytes.
    EXPECT_EQ(dpvariable::FitFormatBuffer(even).size(), 1022u);
    EXPECT_EQ(dpvariable::FitFormatBuffer("short"), "short");
}

TEST_F(VarDocumentTest, LongNamesAndStringsInRowsFitTheFormatBuffer)
{
    heap.structs[1] = {"S", {{10, std::string(3000, 'n')}}};
    heap.Kind(1, 4).Words({1}).structType = 1;
    // Longer than the buffer even before its quotes are added.
    heap.Kind(2, 2).Bytes(std::string(5000, 'v') + '\0');
    const auto row = doc.GetMemberRow(1, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, std::string(1023, 'n'));
    // The measured width has to agree with the cut text, or the column would be laid out for all
    // 3000 characters.
    EXPECT_EQ(doc.GetMemberNameWidth(1), 1023);
    // The root pane measures its page texts as cut.
    EXPECT_EQ(doc.GetPageTextWidth(), 1023);
}

// ---------------------------------------------------------------------------
// Group file, globals list and filter

class GroupsTest : public VarDocumentTest {
protected:
    // Writes over the same file each time, so a test can replace it between two Build calls.
    void WriteGroups(const std::vector<debuginfo::GroupRecord>& records, const debuginfo::GroupDamage& damage = {})
    {
        folder.Write("Game.DebugV", debuginfo::MakeGroupFile(records, damage));
    }
    // Names in the order the list shows them, which depends on the filter.
    std::vector<std::string> Visible()
    {
        std::vector<std::string> names;
        for (int g : doc.GetVisibleGlobals())
            names.push_back(heap.globals[static_cast<std::size_t>(g)].name);
        return names;
    }
    std::string Path() const { return folder.Join("Game.DebugV"); }

    testsupport::TempFolder folder;
};

TEST(GroupFile, GroupOfAPath)
{
    // The group is the second part of the path, but only when another part follows it; otherwise
    // the file belongs to the root group.
    EXPECT_EQ(dpvariable::GroupOfPath("first\\second\\file.jaf"), "second");
    EXPECT_EQ(dpvariable::GroupOfPath("first\\second"), Sjis("ルート"));
    EXPECT_EQ(dpvariable::GroupOfPath("file.jaf"), Sjis("ルート"));
    // Both leading parts are empty here, so the group is an empty name and not the root group.
    EXPECT_EQ(dpvariable::GroupOfPath("\\\\x"), "");
    // The second byte of ソ is a backslash; it splits nothing.
    const std::string so = UTF8ToCP932("ソ");
    // Makes sure the character really has the awkward byte; without it the checks below would
    // prove nothing.
    ASSERT_EQ(so[1], '\\');
    EXPECT_EQ(dpvariable::GroupOfPath("a\\" + so + "\\b"), so);
    EXPECT_EQ(dpvariable::GroupOfPath(so + "\\x"), Sjis("ルート"));
    // A lead byte at the end stands alone.
    EXPECT_EQ(dpvariable::GroupOfPath("a\\b\\\x83"), "b");
}

TEST(GroupFile, DamagedFilesAreRefused)
{
    const std::vector<debuginfo::GroupRecord> two = {{"a", "x\\g\\f"}, {"b", "f"}};
    // A record is a name and a path, each ended by a NUL, followed by 16 bytes. The cuts below are
    // lengths to keep, counted from this size.
    const std::size_t whole = debuginfo::MakeGroupFile(two).size();
    struct Case {
        const char* what;
        // The header takes 12 bytes, so keeping 13 leaves the first name's "a" without its NUL,
        // and keeping all but 17 loses the last path's NUL along with the 16 bytes.
        debuginfo::GroupDamage damage;
    } cases[] = {
        {"another magic", {.magic = "JDG2"}},
        {"another version", {.version = 2}},
        {"shorter than the header", {.cut = 11}},
        {"count past the data", {.count = 3}},
        {"a huge count", {.count = 0x7fffffff}},
        {"a negative count", {.count = -1}},
        {"a record without its 16 bytes", {.cut = whole - 1}},
        {"a path without its NUL", {.cut = whole - 17}},
        {"a name without its NUL", {.cut = 13}},
    };
    std::vector<dpvariable::GroupRecord> records;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(dpvariable::ParseGroupFile(debuginfo::MakeGroupFile(two, c.damage), records));
    }
    // The undamaged file must load into the same vector that the refused attempts were given.
    ASSERT_TRUE(dpvariable::ParseGroupFile(debuginfo::MakeGroupFile(two), records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].path, "f");
    // A count below the records present reads those it names.
    ASSERT_TRUE(dpvariable::ParseGroupFile(debuginfo::MakeGroupFile(two, {.count = 1}), records));
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(GroupsTest, BuildListsTheGlobalsOfShownGroupsInIndexOrder)
{
    // "unlisted" gets no record in the group file and must stay out of the list. The two names
    // that differ only in case must stay apart.
    heap.globals = {{10, "zeta"}, {12, "Count"}, {10, "count"}, {10, "unlisted"}, {14, "alpha"}};
    heap.Page(0).Words({1, -1, 3, 4, -1});
    WriteGroups({{"zeta", "src\\Sys\\a.jaf"},
                 {"Count", "main.jaf"},
                 {"count", "src\\Game\\b.jaf"},
                 {"alpha", "src\\Sys\\c.jaf"},
                 {"zeta", "src\\Game\\a.jaf"}}); // the last record wins
    ASSERT_TRUE(doc.Build(Path()));
    // System and the root group come first, then Sys and Game in the order the records bring them
    // up.
    ASSERT_EQ(doc.GetGroupCount(), 4);
    EXPECT_EQ(doc.GetGroupName(0), "System");
    EXPECT_EQ(doc.GetGroupName(1), Sjis("ルート"));
    EXPECT_EQ(doc.GetGroupName(2), "Sys");
    EXPECT_EQ(doc.GetGroupName(3), "Game");
    // An index past the last group reads as the root group.
    EXPECT_EQ(doc.GetGroupName(4), Sjis("ルート"));
    EXPECT_EQ(Visible(), (std::vector<std::string>{"zeta", "Count", "count", "alpha"}));
    // The column widths cover all globals, including "unlisted", which is not shown.
    EXPECT_EQ(doc.GetGlobalTypeWidth(), 11); // "array@int@?"
    EXPECT_EQ(doc.GetGlobalNameWidth(), 8);  // "unlisted"
    EXPECT_EQ(doc.GetGlobalValueWidth(), 9); // "<     -1>"

    // Group 3 is Game. Its last record moved zeta there, so zeta leaves the list together with
    // count.
    doc.SetGroupShown(3, false);
    doc.SetFilter(nullptr);
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Count", "alpha"}));
    doc.SetGroupShown(3, true);

    // A filter lists matching names in name order, byte-exact.
    doc.SetFilter("ount");
    // Name order compares bytes, so the capital C sorts before the small one.
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Count", "count"}));
    doc.SetFilter("C");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Count"}));
    doc.SetFilter("a");
    // alpha has the higher index but comes first, since a filtered list is sorted by name.
    EXPECT_EQ(Visible(), (std::vector<std::string>{"alpha", "zeta"}));
    doc.SetFilter(nullptr); // keeps the text
    EXPECT_EQ(doc.GetFilterText(), "a");
    doc.SetFilter("");
    EXPECT_EQ(Visible().size(), 4u);

    const auto row = doc.GetGlobalRow(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "Count");
    EXPECT_EQ(row->value, "\"\"");
    // The argument is a row of the visible list and not a global's index: four rows are shown, so
    // row 4 is empty although global 4 exists.
    EXPECT_FALSE(doc.GetGlobalRow(4));
}

TEST_F(GroupsTest, FilterMatchesAtCharacterBoundaries)
{
    const std::string so = UTF8ToCP932("ソ"); // second byte '\'
    const std::string ka = UTF8ToCP932("カ");
    // The first name contains the bytes of "\x" too, but its backslash is the second half of a
    // character, so the filter must pass it over.
    heap.globals = {{10, so + "x"}, {10, "a\\x"}, {10, ka + "b"}};
    heap.Page(0).Words({0, 0, 0});
    WriteGroups({{so + "x", "f"}, {"a\\x", "f"}, {ka + "b", "f"}});
    ASSERT_TRUE(doc.Build(Path()));
    doc.SetFilter("\\x");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"a\\x"}));
    doc.SetFilter((ka + "b").c_str());
    EXPECT_EQ(Visible(), (std::vector<std::string>{ka + "b"}));
    // The comparison must stop at the end of each name and not read beyond it.
    doc.SetFilter((ka + "bc").c_str()); // longer than every name it could fit
    EXPECT_TRUE(Visible().empty());
}

TEST_F(GroupsTest, TheGroupFileIsReadUntilItLoadsAndThenKept)
{
    heap.globals = {{10, "a"}};
    heap.Page(0).Words({1});
    // A failed load is not remembered, so a later call tries the file again.
    EXPECT_FALSE(doc.Build(Path())); // missing
    EXPECT_FALSE(doc.GroupsLoaded());
    WriteGroups({{"a", "x\\G\\f"}});
    ASSERT_TRUE(doc.Build(Path()));
    // Group 2 is G, the only named group; hiding it leaves a mark that a second load would wipe
    // out.
    doc.SetGroupShown(2, false);
    // Were this file read, the next Build would fail on its magic.
    WriteGroups({}, {.magic = "XXXX"});
    EXPECT_TRUE(doc.Build(Path())); // not read again
    EXPECT_EQ(doc.GetGroupCount(), 3);
    EXPECT_FALSE(doc.IsGroupShown(2));
    EXPECT_TRUE(doc.GetVisibleGlobals().empty());
}

// ---------------------------------------------------------------------------
// Page-reference check

class PageCheckTest : public VarDocumentTest {
protected:
    // Sets up a heap whose stored counts match the references that can be reached from the globals
    // and the call stack. The tests below each disturb one part of it.
    void SetUp() override
    {
        VarDocumentTest::SetUp();
        // Globals: a struct, a string and an int; page 3 an array of strings.
        heap.globals = {{13, "p"}, {12, "s"}, {10, "i"}, {16, "list"}};
        heap.Page(0).Words({1, 2, 5, 3});
        // x holds 3 but is an int, so it must not count as a reference to page 3.
        heap.Kind(1, 4).Words({3, 2}).structType = 0; // x (int 3), name -> page 2
        heap.pages[1].refs = 1;
        heap.Kind(2, 2).Bytes(std::string("s\0", 2)).refs = 3; // global, member, element
        FakePage& list = heap.Kind(3, 3).Words({2});
        list.arrayType = 16, list.dimension = 0;
        // Its count is left at the default of 1 though nothing refers to it; free pages are not
        // compared.
        heap.Page(4);                   // free
        heap.Local(5, 0).Words({0, 2}); // i, s -> page 2
        // The frame's string adds a fourth reference to the three above.
        heap.pages[2].refs = 4;
        heap.callStack = {5, -1};
    }
};

TEST_F(PageCheckTest, AgreeingCountsReportNothing)
{
    std::string report = "stale";
    // Pages 0 and 5 carry a count of 1 each, which they owe to being the global page and a frame
    // on the call stack.
    EXPECT_TRUE(doc.CheckPageReferences(report));
    EXPECT_EQ(report, "");
}

TEST_F(PageCheckTest, DifferencesAreReportedPerPage)
{
    // Page 7 counted 3 by the machine, reached twice.
    heap.globals.push_back({21, "r1"});
    heap.globals.push_back({21, "r2"});
    heap.Page(0).Words({1, 2, 5, 3, 7, 7});
    // A string member of -1 names no page and is passed over here, unlike an array element of -1,
    // which makes the count fail.
    heap.Kind(7, 4).Words({0, -1}).structType = 0;
    heap.pages[7].refs = 3;
    heap.Kind(6, 5).refs = 2; // a delegate nothing reaches
    std::string report;
    EXPECT_FALSE(doc.CheckPageReferences(report));
    // Differences are listed by rising page number, the machine's count before the one worked out,
    // with each line ended by CR LF.
    EXPECT_EQ(report, "Page 6 : Ref 2 != 0\r\nPage 7 : Ref 3 != 2\r\n");
}

TEST_F(PageCheckTest, FailuresNameTheirRoot)
{
    struct Case {
        // Each case breaks one thing. The expected text tells which root the walk started from:
        // the globals, the function stack or the struct page stack.
        const char* what;
        std::function<void(FakeHeap&)> damage;
        const char* report;
    } cases[] = {
        {"a global page of the wrong size",
         [](FakeHeap& h) {
             h.Page(0).Words({1, 2, 5});
         },
         "ページカウントに失敗しました"},
        {"a reference past the table",
         [](FakeHeap& h) {
             h.Page(0).Words({1, 99, 5, 3});
         },
         "ページカウントに失敗しました"},
        {"a free page referenced",
         [](FakeHeap& h) {
             h.Page(0).Words({1, 4, 5, 3});
         },
         "ページカウントに失敗しました"},
        {"an unknown slot type", [](FakeHeap& h) { h.globals[2].type = 99; }, "ページカウントに失敗しました"},
        {"an array type that holds nothing known", [](FakeHeap& h) { h.pages[3].arrayType = 22; },
         "ページカウントに失敗しました"},
        {"an element that names no page", [](FakeHeap& h) { h.pages[3].Words({-1}); }, "ページカウントに失敗しました"},
        {"no global page", [](FakeHeap& h) { h.globalPage = -1; }, "ページカウントに失敗しました"},
        {"a frame past the table",
         [](FakeHeap& h) {
             h.callStack = {50, -1};
         },
         "関数スタックのカウントに失敗しました"},
        {"a frame of the wrong size", [](FakeHeap& h) { h.pages[5].Words({0}); },
         "関数スタックのカウントに失敗しました"},
        {"a struct stack entry past the table", [](FakeHeap& h) { h.structStack = {-7}; },
         "構造体ページスタックのカウントに失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage(heap);
        std::string report;
        // A walk that breaks off reports only its message and no page differences.
        EXPECT_FALSE(doc.CheckPageReferences(report));
        EXPECT_EQ(report, Sjis(c.report));
        // Puts back the globals, pages and call stack the case damaged, so that the next one
        // starts from agreeing counts.
        SetUp();
        // SetUp does not touch these two, so they are restored by hand.
        heap.globalPage = 0;
        heap.structStack.clear();
    }
}

TEST_F(PageCheckTest, ALongChainOfPagesIsWalkedWithoutRecursion)
{
    // Each array level holds the next: deeper than a recursive walk's stack would bear.
    constexpr int kDepth = 300000;
    heap.globals = {{14, "deep"}};
    heap.Page(0).Words({1});
    for (int p = 1; p <= kDepth; ++p) {
        // Page p holds the number of page p + 1. Words replaces what SetUp stored in the first few
        // pages.
        FakePage& level = heap.Kind(p, 3).Words({p + 1});
        level.arrayType = 14;
        // Falls by one per level to reach 0 on page 300000. The word there, 300001, is thus an int
        // and not a reference past the table.
        level.dimension = kDepth - p; // the last level holds ints
        // Page 2 had 4 from SetUp; in the chain each page is named exactly once.
        level.refs = 1;
    }
    // Page 5 is now an array and no longer a frame, so it must leave the call stack.
    heap.callStack = {};
    std::string report;
    // A report can hold a line for every page, so only its start is printed on failure.
    EXPECT_TRUE(doc.CheckPageReferences(report)) << report.substr(0, 200);
}

} // namespace
