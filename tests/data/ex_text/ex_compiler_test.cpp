/*
 * Compiles text sources from folders, single files and memory, and checks the resulting
 * definitions, their order and the log. The fixture writes sources to a temporary folder, runs one
 * compiler on one list and keeps the log as UTF-8 after each folder or file compile. Two outputs
 * are told apart throughout: the compiler's log and the debug output, which can hold details the
 * log lacks. The last tests load the same data through CEXFile, as binary and as text, and check
 * the message shown for a failed load.
 */
#include <gtest/gtest.h>

#include "base/common/string_wrapper.h"
#include "data/ex/analyse_ex.h"
#include "data/ex/ex_file.h"
#include "data/ex_text/ex_compiler.h"
#include "tests/data/ex_text/ex_text_test_util.h"
#include "tests/support/message_capture.h"
#include "tools/exc/ex_binary_writer.h"

using namespace exfile;
using extexttest::Sjis;
using extexttest::Utf8;

namespace {

// GoogleTest builds a new fixture for each test, so the list starts empty there. Within one test
// it keeps its definitions between compiles, and a name compiled twice then counts as a duplicate.
class EXCompilerTest : public ::testing::Test {
protected:
    bool CompileFolder(const std::string& relative = "")
    {
        const bool ok = compiler_.CompileFolder(folder_.GamePath(relative), list_);
        log_ = Utf8(compiler_.GetLog());
        return ok;
    }
    bool CompileFile(const std::string& relative)
    {
        const bool ok = compiler_.CompileFile(list_, folder_.GamePath(relative));
        log_ = Utf8(compiler_.GetLog());
        return ok;
    }
    // Top-level names in handle order.
    std::string Names() const
    {
        std::string out;
        // Handles start at 1, hence the inclusive upper bound. List elements, cells and tree
        // leaves also take handles, so they are filtered out by topLevel.
        for (std::int32_t h = 1; h <= list_.GetCount(); ++h) {
            const CDefineData* d = list_.Get(h);
            if (d && d->topLevel)
                out += (out.empty() ? "" : " ") + d->GetName();
        }
        return out;
    }

    extexttest::SourceFolder folder_;
    extexttest::DebugCapture debug_;
    CEXCompiler compiler_;
    CDefineDataList list_;
    std::string log_;
};

} // namespace

TEST_F(EXCompilerTest, FolderCompilesSubfoldersFirstThenFilesOfTextExtensions)
{
    folder_.Write("a.txtex", "A = 1");
    folder_.Write("b.txt", "B = 2");
    folder_.Write("c.bin", "this is no source");
    folder_.Write("D.TXTEX", "D = 4");
    folder_.Write("z/z.txtex", "Z = 26");
    folder_.Write("z/y/y.txt", "Y = 25");
    folder_.Write(".hidden.txt", "H = 0");
    ASSERT_TRUE(CompileFolder()) << log_;
    // The deepest folder comes first: Y from z/y, Z from z, then the files of the root. D.TXTEX
    // precedes a.txtex, as uppercase letters have smaller byte values, and its extension matches
    // despite the case. The dot file is skipped although it ends in .txt.
    EXPECT_EQ(Names(), "Y Z D A B");
    EXPECT_EQ(log_, "");
}

TEST_F(EXCompilerTest, FolderWithoutFilesAndUnreadableFileSucceed)
{
    folder_.MakeFolder("empty");
    EXPECT_TRUE(CompileFolder("empty"));
    // A missing folder or file gives the same answer as an empty one: success and no definitions.
    // The return value alone cannot tell these cases apart.
    EXPECT_TRUE(CompileFolder("missing"));
    EXPECT_TRUE(CompileFile("missing.txtex"));
    EXPECT_EQ(list_.GetCount(), 0);
}

TEST_F(EXCompilerTest, DuplicateAcrossFilesFailsTheLaterFile)
{
    folder_.Write("a.txtex", "Same = 1");
    folder_.Write("b.txtex", "Other = 2 Same = 3");
    EXPECT_FALSE(CompileFolder());
    // The log names just the file; the duplicated name itself appears in the debug output.
    EXPECT_EQ(log_, "外部定義ファイルに重複がありました\n外部定義ファイル【b.txtex】の解析に失敗しました\n");
    EXPECT_NE(debug_.Text().find("外部定義に重複がありました【Same】"), std::string::npos);
}

TEST_F(EXCompilerTest, FailingFileInFolderAddsItsName)
{
    // In Shift-JIS the second byte of this file name's character is 0x5C, the same as the '\' of
    // game paths. The log must still show the whole name, not a part cut at that byte.
    folder_.Write("sub/表.txtex", "A = 5;");
    EXPECT_FALSE(CompileFolder());
    // The sub-folder's failure ends the compile with no further line.
    EXPECT_EQ(log_,
              "定義データは 必ず定義名から記述してください　【Line：1】【Name：;】【Type：TOKEN_SEMICOLON】\n"
              "外部定義ファイル【表.txtex】の解析に失敗しました\n");
}

TEST_F(EXCompilerTest, FilePassesRunInOrder)
{
    folder_.Write("main.txtex", "#include \"defs.txt\"\nSize = (BASE * 2)\nBig = 1e5\n");
    folder_.Write("defs.txt", "#define BASE = 21");
    EXPECT_FALSE(CompileFile("main.txtex"));
    EXPECT_EQ(log_, "　【Line：3】【Name：1e5】【Type：TOKEN_NUMERAL】\n");

    folder_.Write("main.txtex", "#include \"defs.txt\"\nSize = (BASE * 2)\n");
    // Without this, definitions left by an earlier compile could clash with the new ones.
    list_.Clear();
    ASSERT_TRUE(CompileFile("main.txtex")) << log_;
    // 42 is 21 * 2: BASE comes from the included file, so includes must be expanded before defines
    // are applied, and both before the expression is evaluated.
    EXPECT_EQ(list_.Get(list_.FindHandle("Size"))->GetInt(), 42);

    folder_.Write("twice.txtex", "#include \"defs.txt\" #include \"defs.txt\"");
    EXPECT_FALSE(CompileFile("twice.txtex"));
    EXPECT_NE(debug_.Text().find("#includの再帰宣言が検出されました"), std::string::npos);
}

TEST_F(EXCompilerTest, MemoryIgnoresIncludesAndFailsSilentlyOnDuplicates)
{
    EXPECT_TRUE(compiler_.CompileMemory(list_, "#include \"nothing.txt\" A = 1"));
    // The list still holds A from the call above, so this source clashes with it although it is
    // correct by itself.
    EXPECT_FALSE(compiler_.CompileMemory(list_, "A = 2"));
    EXPECT_EQ(compiler_.GetLog(), "");
    EXPECT_NE(debug_.Text().find("外部定義に重複がありました【A】"), std::string::npos);
}

// Text compiled and written by the binary writer reads back with the same answers.
TEST_F(EXCompilerTest, CompiledTextRoundTripsThroughTheBinaryWriter)
{
    folder_.Write("data/game.txtex", R"(
        #define HP = 30
        Count = (HP + 12) Rate = 1.5 Title = "こんにちは" Items = [10, 2.5, "x"]
        Chars(key int id, string name = "nobody", pos(int x, int y)) {
            1, "Alice", { 1, 2; };
            2, , { 3, 4; 5, 6; };
        }
        Menu * File ** Open = 1 * Help = "h"
    )");
    ASSERT_TRUE(CompileFolder("data")) << log_;
    std::vector<unsigned char> bytes;
    std::string error;
    ASSERT_TRUE(exc::WriteEXBinary(list_, bytes, error)) << error;
    folder_.WriteBytes("game.ex", bytes);

    // Both loaders must give the same answers, so one set of expectations runs first on the binary
    // file and then on the text folder.
    for (bool binary : {true, false}) {
        // CEXFile is given up through Release, and the custom deleter does so even when an ASSERT
        // leaves the test early.
        std::unique_ptr<CEXFile, void (*)(CEXFile*)> file(new CEXFile, [](CEXFile* f) { f->Release(); });
        const std::string path = folder_.GamePath(binary ? "game.ex" : "data");
        ASSERT_TRUE(binary ? file->LoadBinary(path.c_str()) : file->LoadTextFolder(path.c_str()));
        auto handle = [&](const char* name) {
            common::CStringWrapper text(Sjis(name).c_str());
            return file->GetHandle(&text);
        };
        // The start value "unset" exposes a getter that writes nothing.
        common::CStringWrapper out("unset"), name("name"), y("y");
        EXPECT_EQ(file->GetInt(handle("Count")), 42);
        EXPECT_EQ(file->GetFloat(handle("Rate")), 1.5f);
        file->GetString(handle("Title"), &out);
        EXPECT_EQ(Utf8(out.Get()), "こんにちは");
        EXPECT_EQ(file->GetListFloat(handle("Items"), 1), 2.5f);
        const int chars = handle("Chars");
        file->GetStringByIntKey(chars, 2, &name, &out);
        // The name cell of the row with key 2 is empty in the source, so the column default fills
        // it.
        EXPECT_STREQ(out.Get(), "nobody");
        const int pos = file->GetCellHandle(chars, 1, 2);
        // Row and column indexes count from 0: cell (1, 2) is the nested table {3, 4}, {5, 6},
        // whose row 1 holds y = 6.
        EXPECT_EQ(file->GetIntByColumnName(pos, 1, &y), 6);
        EXPECT_EQ(file->GetInt(handle("Menu.File.Open")), 1);
        common::CStringWrapper path2("Menu");
        EXPECT_EQ(file->GetNumofTreeBranch(&path2), 1);
        EXPECT_EQ(file->GetNumofTreeLeaf(&path2), 1);
    }
}

TEST_F(EXCompilerTest, EXFileShowsTheLogOfAFailedTextLoad)
{
    testsupport::MessageCapture messages;
    CEXFile* file = new CEXFile;
    const std::string source = Sjis("A = 5;");
    // Text from memory has no file name, so the message puts a fixed label in its place and
    // appends the compiler's log.
    EXPECT_FALSE(file->LoadTextFromMemory(source.data(), static_cast<int>(source.size())));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0],
              "外部定義ファイル【バイナリ】の解析に失敗しました。\n========== ログ ==========\n"
              "定義データは 必ず定義名から記述してください　【Line：1】【Name：;】【Type：TOKEN_SEMICOLON】\n");
    file->Release();
}
