/*
 * Checks the text and binary forms of the XXI table loader through the IXXILoader interface. A
 * test encodes a table with the xxipack writer, stores it in a game folder, loads it with the
 * loader its GUID selects, and reads cells, strings and named data back. A load that must fail is
 * seen by its false result and, for many cases, by the last debug line, which is compared in
 * Shift-JIS. The fixture keeps one loader for the whole test, so a second load also shows what is
 * left over from the first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "render/xxi/xxi_app.h"
#include "render/xxi/xxi_text_transform.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tools/xxipack/xxi_writer.h"

namespace {

using platform::text::Sjis;

// The range constructor takes the length from the vector, so zero bytes inside an encoded table
// are kept and do not end the string.
std::string Stored(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// Holds one loader, made by the first Load and reused by later ones. A test must therefore stay
// with one form, because the GUID of a later call has no effect.
class XXILoaderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test that never loads leaves the pointer null.
        if (loader_)
            loader_->Release();
    }

    // Loads plain table text through the stored form, as the game ships it.
    bool LoadText(const std::string& plain)
    {
        game_.Write("Table.bgi", Stored(xxipack::EncodeText(plain)));
        return Load(guids::XXITextLoader, "Table.bgi");
    }
    bool LoadBinary(const xxipack::BinaryTable& table)
    {
        // The writer puts the counts, cells and strings down as the table gives them, so a test
        // can build a file whose header and contents disagree.
        game_.Write("Table.wai", Stored(xxipack::EncodeBinary(table)));
        return Load(guids::XXIBinaryLoader, "Table.wai");
    }
    bool Load(const GUID& id, const std::string& name)
    {
        // The id matters only here, on the first load; later loads go through the same object and
        // so must replace its earlier contents.
        if (!loader_)
            loader_ = CreateXXILoader(id);
        // Lines of an earlier load are dropped, so LastDebugLine cannot return an old message when
        // this load logs nothing.
        qvktest::DebugLines().clear();
        return loader_->Load(game_.GamePath(name).c_str());
    }
    std::string LastDebugLine() const
    {
        // Calling back() on an empty vector is undefined, so a load that logged nothing gives an
        // empty string instead.
        return qvktest::DebugLines().empty() ? std::string() : qvktest::DebugLines().back();
    }
    std::vector<std::vector<int>> Cells()
    {
        // A negative count is raised to 0 first, since its conversion to size_t would ask for an
        // enormous vector.
        std::vector<std::vector<int>> rows(std::size_t(std::max(loader_->GetNumofLink(), 0)));
        // Cells are read one by one through GetDWORD, which answers 0 where a cell does not exist.
        // A row without cells therefore looks like a row of zeros here.
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < loader_->GetNumofDWORD(); ++c)
                rows[std::size_t(r)].push_back(loader_->GetDWORD(r, c));
        return rows;
    }

    qvktest::GameFolder game_;
    IXXILoader* loader_ = nullptr;
};

TEST(XXITextTransform, IsOneToOneAndStoredBytesDifferFromPlain)
{
    // Indexed by stored byte. 256 plain bytes giving 256 different stored bytes means that each
    // byte value is used exactly once, so decoding has a single answer.
    std::vector<bool> seen(256);
    for (int b = 0; b < 256; ++b) {
        const auto stored = xxi::EncodeTextByte(std::uint8_t(b));
        EXPECT_FALSE(seen[stored]) << b;
        seen[stored] = true;
        EXPECT_EQ(xxi::DecodeTextByte(stored), b);
    }
    // The loop above would also pass if encoding changed nothing; this line rules that out.
    EXPECT_NE(xxi::EncodeTextByte('N'), 'N');
}

TEST(XXILoaderFactory, HandsOutOneLoaderPerFormGUID)
{
    IXXILoader* text = CreateXXILoader(guids::XXITextLoader);
    IXXILoader* binary = CreateXXILoader(guids::XXIBinaryLoader);
    ASSERT_TRUE(text && binary);
    // The casts check which concrete class stands behind each GUID, which the shared interface
    // does not tell.
    EXPECT_NE(dynamic_cast<xxi::CApp*>(text), nullptr);
    EXPECT_NE(dynamic_cast<xxi::CApp2*>(binary), nullptr);
    // Before any load the version is -1, the same value that a table without a Version entry
    // gives.
    EXPECT_EQ(text->GetVersion(), -1);
    EXPECT_EQ(text->Reserved(7), 0);
    text->Release();
    binary->Release();
    // A GUID of neither form gives null, so there is nothing to release.
    EXPECT_EQ(CreateXXILoader(MakeGUID("614E22EE-F8C1-4389-B3DA-59CB21E62CEE")), nullptr);
}

TEST_F(XXILoaderTest, TextTableWithRowsRangesDefaultsAndData)
{
    // A row begins with its index, or with a range in brackets, and ends at the first value not
    // followed by a comma. Range [1-2] puts 8 in column 0 of rows 1 and 2 and leaves column 1 at 0
    // and column 2 at the default 100. The later row 2 entry replaces only column 0, giving -9, 0,
    // 100. An empty DWORD block is accepted.
    ASSERT_TRUE(LoadText("// sound table \x83\x65\x83\x58\x83\x67\n"
                         "Version = 1\n"
                         "NumofLink = 3  NumofDWORD = 3\n"
                         "NumofString = 2\n"
                         "DefaultDWORD[2] = 100\n"
                         "DWORD {\n"
                         "  0, 5, 6, 7\n"
                         "  [1-2], 8\n"
                         "  2, -9\n"
                         "}\n"
                         "DWORD { }\n"
                         "data DWORD { \"first\" = 1 \"\x81\x22q\" = -2 \"first\" = 3 }\n"));
    EXPECT_EQ(loader_->GetVersion(), 1);
    EXPECT_EQ(loader_->GetNumofLink(), 3);
    EXPECT_EQ(loader_->GetNumofString(), 2);
    EXPECT_EQ(Cells(), (std::vector<std::vector<int>>{{5, 6, 7}, {8, 0, 100}, {-9, 0, 100}}));
    // Column 1 lies within NumofString = 2 but was never given, so it is an empty string; column 2
    // is past the end and gives null.
    EXPECT_STREQ(loader_->GetString(2, 1), "");
    EXPECT_EQ(loader_->GetString(2, 2), nullptr);
    // The key occurs twice, with 1 and then 3, and the later value wins.
    EXPECT_EQ(loader_->GetData("first"), 3);
    EXPECT_EQ(loader_->GetData("\x81\x22q"), -2) << "a trail byte does not close the string";
    EXPECT_EQ(loader_->GetData("missing"), 0);
    // Each pair lies just outside the 3 by 3 table on one side, and the answer is 0, not a
    // failure.
    for (auto [row, column] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 3}, {3, 0}, {0, -1}})
        EXPECT_EQ(loader_->GetDWORD(row, column), 0) << row << "," << column;

    // A second load starts from scratch.
    ASSERT_TRUE(LoadText("NumofLink = 1"));
    // The second text names neither a version nor columns nor data, so the values 1, 3 and 3 of
    // the first load must be gone.
    EXPECT_EQ(loader_->GetVersion(), -1);
    EXPECT_EQ(loader_->GetNumofDWORD(), 0);
    EXPECT_EQ(loader_->GetData("first"), 0);
}

TEST_F(XXILoaderTest, RowsMadeAfterTheCellsWereSizedHaveNoCells)
{
    // NumofDWORD and DefaultDWORD act on the rows that exist when they are read. Here NumofLink
    // comes after NumofDWORD, so its two rows get no cells, and the default of 4 does not appear
    // either.
    EXPECT_TRUE(LoadText("NumofDWORD = 3 NumofLink = 2 DefaultDWORD[1] = 4"));
    EXPECT_EQ(Cells(), (std::vector<std::vector<int>>{{0, 0, 0}, {0, 0, 0}}));
    // With no cells in row 0 the first value is already one too many, and the message speaks of
    // NumofDWORD although that was declared as 3.
    EXPECT_FALSE(LoadText("NumofDWORD = 3 NumofLink = 2 DWORD { 0, 1 }"));
    EXPECT_EQ(LastDebugLine(), Sjis("XXI解析エラー(1)\nデータの個数がNumofDWORDを超えました"));
}

// Each syntax error names its place and the line it was met on.
TEST_F(XXILoaderTest, SyntaxErrorsReportTheirPlaceAndLine)
{
    const std::string rows = "NumofLink = 3 NumofDWORD = 2\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"Version 1", "XXI解析エラー(1)\n【 Version 】の後に【 = 】がありません"},
        {"\n\nVersion = x", "XXI解析エラー(3)\n【 Version = 】の後に数値がありません"},
        {"Version = -", "XXI解析エラー(1)\n【 Version = 】の後に数値がありません"},
        {"data {", "XXI解析エラー(1)\n【 data 】の後に【 unsigned int 】がありません"},
        {"data DWORD =", "XXI解析エラー(1)\n【 data unsigned int 】の後に【 { 】がありません"},
        {"data DWORD { key = 1 }", "XXI解析エラー(1)\n【 data unsigned int 】のキーが文字列ではありません"},
        {"data DWORD { \"k\" 1 }", "XXI解析エラー(1)\n【 data unsigned int 】キーの後に【 = 】がありません"},
        {"data DWORD { \"k\" = }", "XXI解析エラー(1)\n【 data unsigned int { ... キー = 】の後に数値がありません"},
        {"NumofLink 2", "XXI解析エラー(1)\n【 NumofLink 】の後に【 = 】がありません"},
        {"NumofDWORD = =", "XXI解析エラー(1)\n【 NumofDWORD = 】の後に数値がありません"},
        {"NumofString", "XXI解析エラー(1)\n【 NumofString 】の後に【 = 】がありません"},
        {"DefaultDWORD 1", "XXI解析エラー(1)\n【 DefaultDWORD 】の後に【 [ 】がありません"},
        {"DefaultDWORD [ ]", "XXI解析エラー(1)\n【 DefaultDWORD[ 】の後に数値がありません"},
        {"DefaultDWORD [1 =", "XXI解析エラー(1)\n【 DefaultDWORD[nNum 】の後に【 ] 】がありません"},
        {"DefaultDWORD [1] 2", "XXI解析エラー(1)\n【 DefaultDWORD[nNum] 】の後に【 = 】がありません"},
        {"DefaultDWORD [1] = ]", "XXI解析エラー(1)\n【 DefaultDWORD[nNum] = 】の後に数値がありません"},
        {"DWORD 1", "XXI解析エラー(1)\n【 unsigned int 】の後に【 { 】がありません"},
        {rows + "DWORD { [ - ]", "XXI解析エラー(2)\n【 unsigned int { ... [ 】の後に数値がありません"},
        {rows + "DWORD { [0 1]", "XXI解析エラー(2)\n【 unsigned int { ... [nNum1 】の後に【 - 】がありません"},
        {rows + "DWORD { [0 - ]", "XXI解析エラー(2)\n【 unsigned int { ... [nNum1- 】の後に数値がありません"},
        {rows + "DWORD { [0 - 1 ,", "XXI解析エラー(2)\n【 unsigned int { ... [nNum1-nNum2 】の後に【 ] 】がありません"},
        {rows + "DWORD { [0-5], 1 }", "XXI解析エラー(2)\n[0 - 5]の範囲がNumofLinkを超えました"},
        {rows + "DWORD { [-1-0], 1 }", "XXI解析エラー(2)\n[-1 - 0]の範囲がNumofLinkを超えました"},
        {rows + "DWORD { 0, }", "XXI解析エラー(2)\n【 unsigned int { ..., 】の後に数値がありません"},
        {rows + "DWORD { [0-1], 1, }", "XXI解析エラー(2)\n【 unsigned int { ..., 】の後に数値がありません"},
        {rows + "DWORD { 0, 1, 2, 3 }", "XXI解析エラー(2)\nデータの個数がNumofDWORDを超えました"},
        {rows + "DWORD { = }", "XXI解析エラー(2)\n【 unsigned int { ... 】の後に数値がありません"},
        {"Version = 1 Speed = 2", "Table.bgi (1)\n【 Speed 】解析不能なキーワードです"},
        {"\n= 2", "Table.bgi (2)\n【 = 】解析不能なキーワードです"},
        {"Version = 1\n\n@", "XXI解析エラー(3)\nトークン解析エラーです"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(LoadText(c.text)) << c.text;
        const std::string line = LastDebugLine();
        const std::string expected = Sjis(c.message.c_str());
        // The message for an unknown keyword starts with the file's name, and a folder may stand
        // before it, so only the end of the line is compared. The other messages must match in
        // full.
        if (c.message.starts_with("Table.bgi"))
            EXPECT_TRUE(line.ends_with(expected)) << c.text << "\n" << line;
        else
            EXPECT_EQ(line, expected) << c.text;
    }
}

TEST_F(XXILoaderTest, LimitsTheTextReaderNeedsEndTheLoad)
{
    const std::string rows = "NumofLink = 2 NumofDWORD = 2\n";
    // The first three texts hold a keyword, a number and a string of 1024 characters, one more
    // than the reader takes. With two rows and two columns the valid indices are 0 and 1, so 2 and
    // -1 are tried on both sides. In the last group each count may look acceptable alone: 1000000
    // rows of 1000 cells would need a thousand million cells.
    const std::string cases[] = {
        "Version = 1 " + std::string(1024, 'A'),
        "Version = " + std::string(1024, '7'),
        "data DWORD { \"" + std::string(1024, 'k') + "\" = 1 }",
        "data DWORD { \"never closed = 1 }",
        rows + "DefaultDWORD[2] = 1",
        rows + "DefaultDWORD[-1] = 1",
        rows + "DWORD { 2, 1 }",
        rows + "DWORD { -1, 1 }",
        // Counts are bounded before anything is allocated.
        "NumofLink = 2000000000",
        "NumofLink = 1000000 NumofDWORD = 1000",
        "NumofLink = 1000 NumofString = 2000000000",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(LoadText(text)) << text.substr(0, 60);
        // Only the presence of some message is required, not its wording.
        EXPECT_FALSE(qvktest::DebugLines().empty()) << text.substr(0, 60);
    }
    // A token just under the limit is read.
    EXPECT_TRUE(LoadText("data DWORD { \"" + std::string(1023, 'k') + "\" = 5 }"));
    // Looking the value up under all 1023 characters also shows that the key was not cut short.
    EXPECT_EQ(loader_->GetData(std::string(1023, 'k').c_str()), 5);
}

TEST_F(XXILoaderTest, TextFormReadsOnlyTheStoredTransform)
{
    // The text is valid but was stored without encoding. The loader decodes it anyway, which turns
    // it into other bytes that do not parse.
    game_.Write("Plain.bgi", "Version = 1");
    EXPECT_FALSE(Load(guids::XXITextLoader, "Plain.bgi"));
    EXPECT_FALSE(Load(guids::XXITextLoader, "Missing.bgi"));
    EXPECT_EQ(LastDebugLine(),
              Sjis("XXIファイル【 ") + game_.GamePath("Missing.bgi") + Sjis(" 】読み込みに失敗しました\n"));
}

TEST_F(XXILoaderTest, BinaryTableRoundTripsThroughTheWriter)
{
    // Cells lie row after row: with two columns, {1, -2, 3, 4} becomes the rows {1, -2} and {3,
    // 4}. Strings follow the same order, one for each row here.
    xxipack::BinaryTable table;
    table.version = 7;
    table.numofLink = 2;
    table.numofDWORD = 2;
    table.numofString = 1;
    table.cells = {1, -2, 3, 4};
    table.strings = {"se\\click", "\x83\x65"};
    table.data = {{"volume", 80}, {"count", 2}};
    ASSERT_TRUE(LoadBinary(table));
    EXPECT_EQ(loader_->GetVersion(), 7);
    EXPECT_EQ(Cells(), (std::vector<std::vector<int>>{{1, -2}, {3, 4}}));
    EXPECT_STREQ(loader_->GetString(0, 0), "se\\click");
    EXPECT_STREQ(loader_->GetString(1, 0), "\x83\x65");
    EXPECT_EQ(loader_->GetData("volume"), 80);

    // The text writer and the binary writer agree on the same table.
    xxipack::BinaryTable fromText;
    std::string error;
    // The missing comma after -2 ends row 0, so the next 1 is a row index and not a value. Only
    // the cells are compared, since the text gives no strings or data.
    ASSERT_TRUE(xxipack::TextToBinary(
        xxipack::EncodeText("Version = 7 NumofLink = 2 NumofDWORD = 2 DWORD { 0, 1, -2 1, 3, 4 }"), fromText, error));
    EXPECT_EQ(fromText.cells, table.cells);
}

TEST_F(XXILoaderTest, BinaryHeaderAndTruncation)
{
    // A file of no bytes is accepted as a table without rows and does not count as a header error.
    game_.Write("Empty.wai", "");
    EXPECT_TRUE(Load(guids::XXIBinaryLoader, "Empty.wai"));
    EXPECT_EQ(loader_->GetNumofLink(), 0);

    xxipack::BinaryTable table;
    table.tag = "XI3";
    EXPECT_FALSE(LoadBinary(table));
    EXPECT_EQ(LastDebugLine(), game_.GamePath("Table.wai") + Sjis("\nヘッダエラー"));

    // The length is passed because the literal contains zero bytes, which would otherwise end the
    // string after the tag. The file stops after eight bytes, before the header is complete.
    game_.Write("Short.wai", std::string("XI2\0\1\0\0\0", 8));
    EXPECT_FALSE(Load(guids::XXIBinaryLoader, "Short.wai"));

    // Each step supplies what the previous one lacked, so the load gets further before it fails:
    // one cell where two are declared, then no string, then one declared data entry with none
    // written.
    table = {};
    table.numofLink = 1;
    table.numofDWORD = 2;
    table.cells = {9};
    EXPECT_FALSE(LoadBinary(table)) << "cells run out";
    table.cells = {9, 10};
    table.numofString = 1;
    EXPECT_FALSE(LoadBinary(table)) << "strings run out";
    table.strings = {"s"};
    table.dataCount = 1;
    EXPECT_FALSE(LoadBinary(table)) << "data run out";
}

// Declared counts the file cannot hold are refused before the rows are made.
TEST_F(XXILoaderTest, BinaryCountsAreBoundedBeforeAllocation)
{
    // Covers large counts alone and together, and negative ones. Rows without columns take no cell
    // bytes, so 2000000000 links with 0 columns has to be refused on the row count itself. 65536
    // times 65536 is 2 to the power of 32, which becomes 0 in 32-bit arithmetic and would look
    // like a table with no cells.
    const struct {
        std::int32_t links, dwords, strings;
    } cases[] = {{2000000000, 1, 0},          {2000000000, 0, 0}, {1, 2000000000, 0}, {1, 0, 2000000000},
                 {2000000000, 2000000000, 9}, {2, -1, 0},         {2, 0, -5},         {65536, 65536, 0}};
    for (const auto& c : cases) {
        xxipack::BinaryTable table;
        table.numofLink = c.links;
        table.numofDWORD = c.dwords;
        table.numofString = c.strings;
        // The same 16 cells are written whatever the counts say, so the file is not empty but
        // holds far less than the large counts claim.
        table.cells.assign(16, 1);
        EXPECT_FALSE(LoadBinary(table)) << c.links << " " << c.dwords << " " << c.strings;
    }
}

} // namespace
