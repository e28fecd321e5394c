/*
 * Builds EX files in memory, passes them to CAnalyseEX::Read and inspects the resulting
 * CDefineDataList. CEXRecordBuilder writes a record body, Record puts a type and size in front of
 * it, and PackEXFile compresses the joined records behind the file header. Well-formed files are
 * checked value by value. Damaged ones must make Read return false, with MessageCapture collecting
 * the error texts so that both the wording and deliberate silence can be compared.
 */
#include <gtest/gtest.h>

#include "data/ex/analyse_ex.h"
#include "data/ex/ex_scramble.h"
#include "tests/data/ex/ex_test_files.h"
#include "tests/support/message_capture.h"

using namespace exfile;
using exc::CEXRecordBuilder;
using extest::Record;

namespace {

bool Read(const std::vector<unsigned char>& file, CDefineDataList& list)
{
    return CAnalyseEX::Read(file.data(), file.size(), list);
}

// Callers dereference the result without a check, so use this for names the file is known to
// define.
CDefineData* Named(CDefineDataList& list, const std::string& name) { return list.Get(list.FindHandle(name)); }

} // namespace

TEST(AnalyseEX, ReadsEveryKindTheWriterWrites)
{
    CDefineDataList list;
    ASSERT_TRUE(Read(extest::SampleFile(), list));

    EXPECT_EQ(Named(list, "Count")->GetInt(), 42);
    EXPECT_EQ(Named(list, "Rate")->GetFloat(), 1.5f);
    EXPECT_EQ(Named(list, "Title")->GetString(), "Hello");
    EXPECT_EQ(list.FindHandle("Count"), 1); // records get handles in file order

    const CDefineData* items = Named(list, "Items");
    ASSERT_EQ(items->type, kEXList);
    ASSERT_EQ(items->elements.size(), 3u);
    EXPECT_EQ(items->elements[0]->GetInt(), 10);
    EXPECT_EQ(items->elements[1]->GetFloat(), 2.5f);
    EXPECT_EQ(items->elements[2]->GetString(), "x");
    // List elements are definitions with handles of their own, and the first one directly follows
    // its list.
    EXPECT_EQ(items->elements[0]->GetHandle(), items->GetHandle() + 1);

    const CDefineData* chars = Named(list, "Chars");
    ASSERT_EQ(chars->type, kEXTable);
    ASSERT_EQ(chars->formats.size(), 3u);
    EXPECT_TRUE(chars->formats[0].key);
    EXPECT_EQ(chars->formats[1].GetDefaultString(), "nobody");
    ASSERT_EQ(chars->rows.size(), 2u);
    // Indexes are row first, then column: the second row's third cell, which is itself a table.
    const CDefineData* bobPos = chars->rows[1][2];
    ASSERT_EQ(bobPos->type, kEXTable);
    ASSERT_EQ(bobPos->formats.size(), 2u); // the nested check hands the column's formats to the cell
    EXPECT_EQ(bobPos->formats[1].GetName(), "y");
    ASSERT_EQ(bobPos->rows.size(), 2u);
    EXPECT_EQ(bobPos->rows[1][1]->GetInt(), 6);
    // The result is a row index, not the key: key 2 sits in row 1.
    EXPECT_EQ(list.FindRowByIntKey(*chars, 2), 1);

    // A tree leaf can also be reached as a plain definition under its full dotted path.
    EXPECT_EQ(Named(list, "Menu.File.Open")->GetInt(), 1);
    EXPECT_EQ(Named(list, "Menu.Help")->GetString(), "h");
    std::vector<std::string> names;
    ASSERT_TRUE(list.GetTreeLeafNames("Menu", names));
    EXPECT_EQ(names, std::vector<std::string>{"Help"});
    // The vector still holds "Help" from the call before; the expected result shows that the names
    // are replaced, not appended.
    ASSERT_TRUE(list.GetTreeBranchNames("Menu", names));
    EXPECT_EQ(names, std::vector<std::string>{"File"});
}

TEST(AnalyseEX, AcceptsTheLayoutsTheFormatAllows)
{
    // Header longer than 12 bytes, a zero record count, and bodies with the odd cases.
    CDefineDataList list;
    EXPECT_TRUE(Read(exc::PackEXFile({}, 0, 20), list));
    EXPECT_EQ(list.GetCount(), 0);

    CEXRecordBuilder negRows; // formats, then a negative row count
    // After the column formats come the cells per row (1) and then the row count (-3), which is
    // read as no rows rather than as an error.
    negRows.Text("T").Int(1).Int(extest::kEXInt).Text("id").Int(0).Int(0).Int(1).Int(-3);
    CEXRecordBuilder oddList; // an element of unknown type holds nothing
    // The first element is just its type 9 and one more word. The reader must take no value for
    // it, or it would lose its place and miss the 77 of the second element.
    oddList.Text("L").Int(2).Int(9).Int(0).Int(1).Int(0).Int(77);
    CEXRecordBuilder nulText;
    // Both texts are stored with their full length but end at the first null when read, giving
    // "ab" and "v". The reader must still step over all the stored bytes to find the next field.
    nulText.Text(std::string("ab\0cd", 5)).Text(std::string("v\0w", 3)).Int(0x12345678); // trailing bytes ignored
    CEXRecordBuilder tree; // has-value word 2: no value, the child count follows
    // The first "Tr" names the record and the second names the root node.
    tree.Text("Tr").Text("Tr").Int(2).Int(1).Text("Kid").Int(0).Int(0);

    std::vector<unsigned char> records;
    for (const auto& r : {Record(4, negRows), Record(5, oddList), Record(3, nulText), Record(6, tree)})
        records.insert(records.end(), r.begin(), r.end());
    ASSERT_TRUE(Read(exc::PackEXFile(records, 4, 7), list));

    const CDefineData* t = Named(list, "T");
    EXPECT_EQ(t->formats.size(), 1u);
    EXPECT_TRUE(t->rows.empty());
    const CDefineData* l = Named(list, "L");
    ASSERT_EQ(l->elements.size(), 2u);
    EXPECT_EQ(l->elements[0]->type, 9);
    EXPECT_EQ(l->elements[1]->GetInt(), 77);
    EXPECT_EQ(Named(list, "ab")->GetString(), "v");
    std::vector<std::string> names;
    ASSERT_TRUE(list.GetTreeBranchNames("Tr", names));
    EXPECT_EQ(names, std::vector<std::string>{"Kid"});
}

TEST(AnalyseEX, BadFilesFailWithTheirMessage)
{
    const std::string header = "外部定義ファイル\nヘッダの読み込みに失敗しました。";
    const std::string data = "外部定義ファイル\nデータの読み込みに失敗しました。";
    const std::vector<unsigned char> good = extest::SampleFile();

    auto truncated = [&](std::size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + n); };
    // Overwrites four bytes in little-endian order, so 1000 becomes E8 03 00 00. The offsets used
    // below are 4 for the header size, 8 for the magic, 12 for the version, 16 for the record
    // count, 24 for the packed size and 28 for the unpacked size.
    auto patched = [&](std::size_t at, int value) {
        std::vector<unsigned char> f = good;
        for (int i = 0; i < 4; ++i)
            f[at + i] = static_cast<unsigned char>(static_cast<unsigned>(value) >> (8 * i));
        return f;
    };
    // The stream inflates, but not to the declared size; records are never read from a part-filled buffer.
    std::vector<unsigned char> records = Record(1, CEXRecordBuilder().Text("A").Int(1));
    std::vector<unsigned char> shortStream = exc::PackEXFile(records, 1);
    // Just the low byte of the size is written, which is enough while the records plus 10 stay
    // below 256 bytes.
    shortStream[28] = static_cast<unsigned char>(records.size() + 10);
    std::vector<unsigned char> cutStream = exc::PackEXFile(records, 1);
    cutStream.erase(cutStream.end() - 3, cutStream.end());
    // The stored packed size shrinks along with the stream. Otherwise the file would fail the
    // bounds check, as in "packed size past the end", and inflating a cut stream would go
    // untested.
    cutStream[24] = static_cast<unsigned char>(cutStream[24] - 3);

    struct Case {
        const char* what;
        std::vector<unsigned char> file;
        std::string message; // empty: fails silently
    } cases[] = {
        {"short header", truncated(6), header},
        {"header size past the end", patched(4, 1000), header},
        {"negative header size", patched(4, -1), header},
        {"wrong magic", patched(8, 0x46545845 + 1), ""},
        {"wrong version", patched(12, 2), ""},
        {"no data block", truncated(20), data},
        {"packed size past the end", patched(24, 100000), data},
        {"unpacked size beyond any zlib ratio", patched(28, 0x7FFFFFF0), data},
        {"stream shorter than declared", shortStream, data},
        {"stream cut off", cutStream, data},
        {"record count beyond the records", patched(16, 99), data},
    };
    for (Case& c : cases) {
        // The capture has to exist before Read runs, and a new one per case keeps messages from
        // carrying over.
        testsupport::MessageCapture capture;
        CDefineDataList list;
        EXPECT_FALSE(Read(c.file, list)) << c.what;
        if (c.message.empty())
            EXPECT_TRUE(capture.texts.empty()) << c.what;
        else
            EXPECT_EQ(capture.texts, std::vector<std::string>{c.message}) << c.what;
    }
    CDefineDataList list;
    EXPECT_FALSE(CAnalyseEX::Read(nullptr, 0, list));
}

// Each file holds a good record "A", which takes handle 1, followed by a bad one. Read fails as a
// whole, yet "A" stays usable, and the definition begun for the bad record is removed so that its
// handle 2 gives null. The error code in the message is the type of the failing record. Type 7 is
// unknown and fails without a message, and its deleted value of 0 skips the handle check.
TEST(AnalyseEX, ABadRecordKeepsWhatCameBeforeAndLeavesItsPlaceEmpty)
{
    const std::vector<unsigned char> first = Record(1, CEXRecordBuilder().Text("A").Int(5));
    CEXRecordBuilder list; // two elements declared, one present
    list.Text("L").Int(2).Int(1).Int(0).Int(3);
    CEXRecordBuilder mismatch; // a nested-table column holding an int cell
    // The column is declared as type 4 but its single cell is stored as type 1 with value 9.
    mismatch.Text("T").Int(1).Int(4).Text("n").Int(0).Int(0).Int(0).Int(1).Int(1).Int(1).Int(9);
    CEXRecordBuilder badLeaf; // a tree leaf of type 4
    badLeaf.Text("R").Text("R").Int(1).Int(4).Int(8).Text("x");

    struct Case {
        int type;
        CEXRecordBuilder body;
        std::vector<std::string> messages;
        std::int32_t deleted; // the handle left empty
    } cases[] = {
        {5, list, {"外部定義ファイル\nデータの読み込みに失敗しました。【エラーコード：5】"}, 2},
        {4, mismatch, {"外部定義ファイル\nデータの読み込みに失敗しました。【エラーコード：4】"}, 2},
        {6, badLeaf, {"外部定義ファイル\nデータの読み込みに失敗しました。【エラーコード：6】"}, 2},
        {7, CEXRecordBuilder().Text("Z"), {}, 0},
    };
    for (Case& c : cases) {
        std::vector<unsigned char> records = first;
        const std::vector<unsigned char> bad = Record(c.type, c.body);
        records.insert(records.end(), bad.begin(), bad.end());
        testsupport::MessageCapture capture;
        CDefineDataList defs;
        EXPECT_FALSE(Read(exc::PackEXFile(records, 2), defs)) << c.type;
        EXPECT_EQ(capture.texts, c.messages) << c.type;
        EXPECT_EQ(defs.FindHandle("A"), 1) << c.type;
        if (c.deleted) {
            EXPECT_EQ(defs.Get(c.deleted), nullptr) << c.type;
        }
    }

    // A zero record size fails silently.
    std::vector<unsigned char> zero = first;
    // The record header is written by hand, type 1 and size 0, because Record derives the size
    // from a body.
    const std::vector<unsigned char> empty = CEXRecordBuilder().Int(1).Int(0).Get();
    zero.insert(zero.end(), empty.begin(), empty.end());
    testsupport::MessageCapture capture;
    CDefineDataList defs;
    EXPECT_FALSE(Read(exc::PackEXFile(zero, 2), defs));
    EXPECT_TRUE(capture.texts.empty());
}

TEST(AnalyseEX, NestingIsBoundedAndHugeCountsAllocateNothing)
{
    // A chain of trees deeper than any reader accepts, and a table claiming two billion empty rows.
    CEXRecordBuilder deep;
    deep.Text("D");
    // Ten levels past the limit, so the reader has to stop on its own depth count before it
    // reaches the leaf.
    const int depth = kMaxEXNesting + 10;
    for (int i = 0; i < depth; ++i)
        deep.Text("n").Int(0).Int(1);
    deep.Text("leaf").Int(0).Int(0);
    CEXRecordBuilder rows;
    // No formats, no cells per row and 0x7FFFFFFF rows. Such rows take up no bytes, so running out
    // of data would never end the loop; the count itself has to be refused.
    rows.Text("T").Int(0).Int(0).Int(0x7FFFFFFF);
    for (const auto& [type, body] : {std::pair{6, deep}, std::pair{4, rows}}) {
        testsupport::MessageCapture capture;
        CDefineDataList list;
        EXPECT_FALSE(Read(exc::PackEXFile(Record(type, body), 1), list)) << type;
    }
}

TEST(AnalyseEX, ScramblerRoundTripsEveryByte)
{
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> scrambled = bytes;
    ScrambleEXBlock(scrambled.data(), scrambled.size());
    // Without this check a scrambler that changed nothing would pass the round trip.
    EXPECT_NE(scrambled, bytes);
    DescrambleEXBlock(scrambled.data(), scrambled.size());
    EXPECT_EQ(scrambled, bytes);
}
