/*
 * Runs CEXFile against real files in a temporary folder. The fixture writes the sample file and
 * loads it before each test; queries then go from a name to a handle, and from the handle to
 * values, list elements, table cells or tree nodes. Names and text results travel through
 * CStringWrapper pointers. The tests also pin down what a query answers when nothing fits, and
 * what remains after a failed or repeated load.
 */
#include <gtest/gtest.h>

#include "base/common/string_wrapper.h"
#include "data/ex/ex_file.h"
#include "tests/data/ex/ex_test_files.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

using common::CStringWrapper;

namespace {

class EXFileTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so tests may overwrite game.ex or load other
    // files without affecting one another.
    void SetUp() override
    {
        const std::vector<unsigned char> bytes = extest::SampleFile();
        folder_.Write("game.ex", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(file_->LoadBinary(Path().c_str()));
    }
    // The object is reference counted and is given up through Release, not delete. Tests must not
    // release it themselves.
    void TearDown() override { file_->Release(); }

    std::string Path() const { return folder_.Join("game.ex"); }
    // Gives 0 when the name is unknown, so a test can use it to check that a definition is gone.
    int Handle(const char* name)
    {
        CStringWrapper text(name);
        return file_->GetHandle(&text);
    }

    testsupport::TempFolder folder_;
    exfile::CEXFile* file_ = new exfile::CEXFile;
};

} // namespace

TEST_F(EXFileTest, AnswersEveryQueryFamily)
{
    // The starting text "unset" differs from the expected results, so a query that writes nothing
    // is noticed.
    CStringWrapper out("unset"), id("id"), name("name"), pos("pos"), bob("Bob"), menu("Menu"), file("Menu.File");
    const int count = Handle("Count"), rate = Handle("Rate"), title = Handle("Title");
    const int items = Handle("Items"), chars = Handle("Chars");

    EXPECT_EQ(file_->GetInt(count), 42);
    EXPECT_EQ(file_->GetFloat(rate), 1.5f);
    file_->GetString(title, &out);
    EXPECT_STREQ(out.Get(), "Hello");
    EXPECT_EQ(file_->GetType(items), exfile::kEXList);

    // For a list, the column count is the number of elements.
    EXPECT_EQ(file_->GetNumofColumn(items), 3);
    EXPECT_EQ(file_->GetListElementType(items, 1), exfile::kEXFloat);
    EXPECT_EQ(file_->GetListInt(items, 0), 10);
    EXPECT_EQ(file_->GetListFloat(items, 1), 2.5f);
    file_->GetListString(items, 2, &out);
    EXPECT_STREQ(out.Get(), "x");
    EXPECT_TRUE(file_->ExistListElement(items, 2));
    EXPECT_FALSE(file_->ExistListElement(items, 3));
    // An element's handle works with the plain queries, just like that of a named definition.
    EXPECT_EQ(file_->GetInt(file_->GetListElementHandle(items, 0)), 10);

    EXPECT_EQ(file_->GetNumofRow(chars), 2);
    EXPECT_EQ(file_->GetNumofColumn(chars), 3);
    EXPECT_EQ(file_->GetCellInt(chars, 1, 0), 2);
    file_->GetCellString(chars, 0, 1, &out);
    EXPECT_STREQ(out.Get(), "Alice");
    EXPECT_EQ(file_->FindRowByIntKey(chars, 2), 1);
    EXPECT_EQ(file_->FindRowByStringKey(chars, &bob), -1); // the key column is an int
    // Key 2 selects row 1, the name selects the column, and that cell holds "Bob".
    file_->GetStringByIntKey(chars, 2, &name, &out);
    EXPECT_STREQ(out.Get(), "Bob");
    EXPECT_EQ(file_->GetCellTypeByIntKey(chars, 1, &pos), exfile::kEXTable);
    EXPECT_EQ(file_->GetIntByColumnName(chars, 1, &id), 2);
    EXPECT_TRUE(file_->ExistCellByColumnName(chars, 1, &pos));
    EXPECT_FALSE(file_->ExistCellByColumnName(chars, 2, &pos));
    EXPECT_TRUE(file_->ExistCellByIntKey(chars, 1, &id));
    EXPECT_FALSE(file_->ExistCellByIntKey(chars, 3, &id));
    // The cell holds a table, so its handle can be passed back into the table queries.
    const int nested = file_->GetCellHandleByIntKey(chars, 2, &pos);
    EXPECT_EQ(file_->GetNumofRow(nested), 2);
    EXPECT_EQ(file_->GetCellInt(nested, 1, 1), 6);

    EXPECT_EQ(file_->GetNumofTreeBranch(&menu), 1);
    EXPECT_EQ(file_->GetNumofTreeLeaf(&menu), 1);
    EXPECT_EQ(file_->GetNumofTreeLeaf(&file), 1);
    ASSERT_TRUE(file_->GetTreeBranchName(&menu, 0, &out));
    EXPECT_STREQ(out.Get(), "File");
    ASSERT_TRUE(file_->GetTreeLeafName(&file, 0, &out));
    EXPECT_STREQ(out.Get(), "Open");
    EXPECT_EQ(file_->GetInt(Handle("Menu.File.Open")), 1);
}

TEST_F(EXFileTest, QueriesAnswerNeutralValues)
{
    CStringWrapper out("keep"), menu("Menu"), id("id");
    const int count = Handle("Count"), chars = Handle("Chars");
    file_->GetString(count, &out); // an int has no text
    EXPECT_STREQ(out.Get(), "keep");
    // There is no conversion between number types: the int 42 reads as 0.0 when asked for as a
    // float.
    EXPECT_EQ(file_->GetFloat(count), 0.0f);
    EXPECT_EQ(file_->GetInt(Handle("Title")), 0);
    EXPECT_EQ(file_->GetNumofRow(count), 0);
    EXPECT_EQ(file_->FindRowByIntKey(count, 1), -1);
    // The table has columns 0 to 2, so 3 is one past the end. Handle 0 stands for no cell.
    EXPECT_EQ(file_->GetCellHandle(chars, 0, 3), 0);
    EXPECT_EQ(file_->GetCellHandle(chars, -1, 0), 0);
    EXPECT_EQ(file_->GetCellInt(chars, 0, 1), 0);         // a string cell
    EXPECT_FALSE(file_->GetTreeLeafName(&menu, 1, &out)); // index == leaf count
    EXPECT_STREQ(out.Get(), "keep");
    // Handles start at 1, so 0 and negative values are never valid, and 1000 is beyond those in
    // the sample.
    for (int bad : {0, -1, 1000})
        EXPECT_FALSE(file_->Exist(bad));
    // Null names are accepted and answered like names that are not found.
    EXPECT_EQ(file_->GetHandle(nullptr), 0);
    EXPECT_EQ(file_->GetCellHandleByIntKey(chars, 1, nullptr), 0);
    EXPECT_FALSE(file_->ExistCellByStringKey(chars, nullptr, &id));
    EXPECT_EQ(file_->GetNumofTreeLeaf(nullptr), 0);
}

TEST_F(EXFileTest, ShortRowsHaveNoCellsPastTheirEnd)
{
    exfile::CDefineDataList list;
    exfile::CDefineData* t = extest::Add(list, exfile::kEXTable, "T");
    t->formats = {extest::Column(exfile::kEXInt, "a"), extest::Column(exfile::kEXInt, "b")};
    exc::CEXRecordBuilder body; // two rows written by hand: the writer keeps rows even
    // After the formats of "a" and "b" come 1 cell per row and 1 row, then the cell itself: type
    // 1, value 5. The row therefore ends before column "b".
    body.Text("T").Int(2).Int(1).Text("a").Int(0).Int(0).Int(1).Text("b").Int(0).Int(0).Int(1).Int(1).Int(1).Int(5);
    const std::vector<unsigned char> bytes = exc::PackEXFile(extest::Record(4, body), 1);
    folder_.Write("short.ex", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(file_->LoadBinary(folder_.Join("short.ex").c_str()));
    CStringWrapper b("b");
    const int h = Handle("T");
    EXPECT_EQ(file_->GetCellInt(h, 0, 0), 5);
    EXPECT_EQ(file_->GetCellHandle(h, 0, 1), 0);
    EXPECT_EQ(file_->GetCellHandleByColumnName(h, 0, &b), 0);
    // A true answer here does not promise a usable handle, so callers still have to allow for 0.
    EXPECT_TRUE(file_->ExistCellByColumnName(h, 0, &b)); // the row and the column exist, not the cell
}

TEST_F(EXFileTest, LoadsReplaceAndReloadRepeats)
{
    // A missing file counts as a successful load of nothing. It replaces what SetUp loaded, so
    // handle 1 is gone as well.
    ASSERT_TRUE(file_->LoadBinary(folder_.Join("missing.ex").c_str()));
    EXPECT_EQ(Handle("Count"), 0);
    EXPECT_FALSE(file_->Exist(1));
    ASSERT_TRUE(file_->LoadBinary(folder_.Path().c_str())); // a folder loads as empty
    EXPECT_EQ(Handle("Count"), 0);

    ASSERT_TRUE(file_->LoadBinary(Path().c_str()));
    folder_.Write("game.ex", "junk");
    {
        testsupport::MessageCapture capture;
        EXPECT_FALSE(file_->Reload());
        // Four bytes are too short for a header, so the parser reports first and CEXFile then adds
        // a second message with the path.
        ASSERT_EQ(capture.texts.size(), 2u);
        EXPECT_EQ(capture.texts[1], "外部定義ファイル【" + Path() + "】の解析に失敗しました。");
    }
    // The contents from before the failed reload are not kept.
    EXPECT_EQ(Handle("Count"), 0);
    const std::vector<unsigned char> bytes = extest::SampleFile();
    folder_.Write("game.ex", std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(file_->Reload()); // the failed load kept its path
    EXPECT_EQ(file_->GetInt(Handle("Count")), 42);
}
