/*
 * Feeds short sources to the compiler and checks how the parser turns them into values, lists,
 * trees and tables, or which reports it logs. Each source is compiled from memory into a list of
 * its own, so cases cannot disturb one another. The successful cases inspect types, values, names
 * and links between definitions. The failing cases compare the complete log, built from a message,
 * a token description and a closing summary for the kind of definition that failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/ex_text/analyse_file.h"
#include "tests/data/ex_text/ex_text_test_util.h"

using namespace exfile;
using extexttest::Compiled;
using extexttest::CompileText;

namespace {

// The indented description line of a token on line 1.
std::string At(const std::string& name, const std::string& type)
{
    // The line number is fixed, so a source whose log is compared through this helper must have
    // the reported token on its first line. The text starts with a full-width space, which belongs
    // to the expected log.
    return "　【Line：1】【Name：" + name + "】【Type：TOKEN_" + type + "】\n";
}

// A summary points at the token that decides the kind of definition: "=" for a value or list, "("
// for a table, "*" for a tree. These three strings end most of the expected logs below.
const std::string kEqualFailed = "定義の解析に失敗しました" + At("=", "EQUAL");
const std::string kTableFailed = "２次元配列定義の解析に失敗しました" + At("(", "BLOCK_DEFINE_S");
const std::string kTreeFailed = "ツリー定義の解析に失敗しました" + At("*", "ASTERISK");

} // namespace

TEST(EXTextParser, ValuesSignsAndCasts)
{
    // A cast applies to the value after it and drops the fraction toward zero: D turns 3.9 into 3,
    // and F negates the cast result to give -3. J first computes 7 / 2.0 = 3.5 and then becomes 3.
    // A quoted name may contain a space, and #gamename with its string is accepted at the end.
    const Compiled c = CompileText("A = 5 B = -2.5 C = \"文字\" D = int 3.9 E = float 2 F = -int 3.9 G = +7\n"
                                   "H = float (1 + 2) I = -(2 * 3) J = int (7 / 2.0) \"a b\" = 1 #gamename \"g\"");
    ASSERT_TRUE(c.ok) << c.log;
    // C is missing here because the table holds numbers only; it is checked after the loop.
    const struct {
        const char* name;
        int type;
        double value;
    } expected[] = {{"A", kEXInt, 5}, {"B", kEXFloat, -2.5}, {"D", kEXInt, 3},  {"E", kEXFloat, 2}, {"F", kEXInt, -3},
                    {"G", kEXInt, 7}, {"H", kEXFloat, 3},    {"I", kEXInt, -6}, {"J", kEXInt, 3},   {"a b", kEXInt, 1}};
    for (const auto& e : expected) {
        const CDefineData* d = c.Get(e.name);
        ASSERT_NE(d, nullptr) << e.name;
        EXPECT_EQ(d->type, e.type) << e.name;
        EXPECT_EQ(d->topLevel, 1) << e.name;
        // The getter follows the expected type, since a float definition is read through GetFloat
        // and an integer one through GetInt.
        if (e.type == kEXInt)
            EXPECT_EQ(d->GetInt(), static_cast<int>(e.value)) << e.name;
        else
            EXPECT_EQ(d->GetFloat(), static_cast<float>(e.value)) << e.name;
    }
    EXPECT_EQ(c.Get("C")->type, kEXString);
    EXPECT_EQ(extexttest::Utf8(c.Get("C")->GetString()), "文字");
}

TEST(EXTextParser, Lists)
{
    // Elements of one list may differ in type, and each accepts signs, casts and parenthesized
    // expressions. A nested list is not accepted, as the ErrorLog cases show.
    const Compiled c = CompileText("L = [1, 2.5, \"x\", -(1 + 1), float 3] T = [1, 2, ]");
    ASSERT_TRUE(c.ok) << c.log;
    const CDefineData* l = c.Get("L");
    ASSERT_EQ(l->type, kEXList);
    ASSERT_EQ(l->elements.size(), 5u);
    EXPECT_EQ(l->elements[0]->GetInt(), 1);
    EXPECT_EQ(l->elements[1]->GetFloat(), 2.5f);
    EXPECT_EQ(l->elements[2]->GetString(), "x");
    EXPECT_EQ(l->elements[3]->GetInt(), -2);
    EXPECT_EQ(l->elements[4]->type, kEXFloat);
    // Elements share the handle space of the list with named definitions, but they have no name
    // and are not marked as top level.
    for (const CDefineData* e : l->elements) {
        EXPECT_EQ(e->topLevel, 0);
        EXPECT_EQ(e->GetName(), "");
    }
    // The trailing comma leaves one empty definition behind the two elements.
    const CDefineData* t = c.Get("T");
    ASSERT_EQ(t->elements.size(), 2u);
    // The definition behind the last element is reached by the next handle, which shows that it
    // was created right after it without joining the elements.
    const CDefineData* spare = c.list->Get(t->elements[1]->GetHandle() + 1);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->type, 0);
}

TEST(EXTextParser, Trees)
{
    // The number of asterisks gives the level. A tree ends where a name follows without an
    // asterisk, so X and Y start new definitions. Going up may skip levels, as from C at level 3
    // to D at level 1, whereas going down must take one level at a time.
    const Compiled c = CompileText("Menu * File ** Open = 1 ** Close = 2 * Edit ** Copy = 3\n"
                                   "Deep * A ** B *** C * D\n"
                                   "Mixed * A = 1 X = 2 Other * A Y = 3\n"
                                   "Values * Sizes = [1, 2] * Area = (4 * 4) * \"q.x\" = \"s\"\n"
                                   "Last * End");
    // Stops the test on failure, since the lines below dereference the trees without checking
    // them.
    ASSERT_TRUE(c.ok) << c.log;
    const CTree& menu = *c.Get("Menu")->tree;
    EXPECT_EQ(c.Get("Menu")->type, kEXTree);
    EXPECT_EQ(menu.GetName(), "Menu");
    ASSERT_EQ(menu.children.size(), 2u);
    EXPECT_EQ(menu.children[0]->GetName(), "File");
    // A node with children holds no value; its value stays null, as does that of a leaf written
    // without "=".
    EXPECT_EQ(menu.children[0]->value, nullptr);
    ASSERT_EQ(menu.children[0]->children.size(), 2u);
    EXPECT_EQ(menu.children[1]->children[0]->GetName(), "Copy");
    EXPECT_EQ(c.Get("Menu.File.Open")->GetInt(), 1);
    EXPECT_EQ(c.Get("Menu.File.Close")->GetInt(), 2);
    EXPECT_EQ(c.Get("Menu.Edit.Copy")->GetInt(), 3);
    // The tree leaf and the definition found by its dotted name are one object, not two equal
    // copies.
    EXPECT_EQ(c.Get("Menu.File.Open"), menu.children[0]->children[0]->value);
    EXPECT_EQ(c.Get("Menu.File.Open")->topLevel, 0);

    const CTree& deep = *c.Get("Deep")->tree;
    ASSERT_EQ(deep.children.size(), 2u);
    EXPECT_EQ(deep.children[1]->GetName(), "D");
    EXPECT_EQ(deep.children[0]->children[0]->children[0]->GetName(), "C");

    EXPECT_EQ(c.Get("X")->GetInt(), 2);
    EXPECT_EQ(c.Get("Y")->GetInt(), 3);
    EXPECT_EQ(c.Get("Other")->tree->children[0]->value, nullptr);
    EXPECT_EQ(c.Get("Values.Sizes")->elements.size(), 2u);
    EXPECT_EQ(c.Get("Values.Area")->GetInt(), 16);
    // A quoted leaf name may contain a dot, so this name has two dots but just one level below the
    // root. For a top-level name the parser refuses the dot, quoted or not.
    EXPECT_EQ(c.list->Get(c.list->FindByName("Values.q.x"))->GetString(), "s");
    EXPECT_EQ(c.Get("Last")->tree->children[0]->GetName(), "End");

    std::vector<std::string> names;
    // The path names an inner node, and the result gives the bare leaf names in source order,
    // without the "Menu.File" prefix.
    ASSERT_TRUE(c.list->GetTreeLeafNames("Menu.File", names));
    EXPECT_EQ(names, (std::vector<std::string>{"Open", "Close"}));
}

TEST(EXTextParser, Tables)
{
    // Each row ends with ";" and an empty cell takes the default of its column. In T the second
    // row leaves out name and n, so it reads 2, "nobody", 1.0, -2. An expression converts to the
    // column's type, whereas a plain number must already be written in that type: (1) suits a
    // float column, but a bare 1 does not.
    const Compiled c = CompileText(R"(
        T(key int id, string name = "nobody", float w = (1), int n = -(2.7)) {
            1, "Alice", 0.5, 3;
            2, , (1), ;
        }
        E(int a);
        N(int id, S(int v, int w)) { 1, { 10, 11; 12, 13; }; 2, { 5, 6; }; }
        C(int a, int b) { 1, 2; 3, }
        X(int x, float y, string s = (2)) { (1.9), (2), ; }
        K(key string k) { "a"; "A"; }
    )");
    ASSERT_TRUE(c.ok) << c.log;
    const CDefineData* t = c.Get("T");
    ASSERT_EQ(t->type, kEXTable);
    ASSERT_EQ(t->formats.size(), 4u);
    EXPECT_TRUE(t->formats[0].key);
    EXPECT_EQ(t->formats[1].type, kEXString);
    EXPECT_EQ(t->formats[1].GetDefaultString(), "nobody");
    // An expression default converts to its type word: an integer in a float column and the reverse.
    EXPECT_EQ(t->formats[2].type, kEXFloat);
    EXPECT_EQ(t->formats[2].GetDefaultFloat(), 1.0f);
    EXPECT_EQ(t->formats[3].type, kEXInt);
    // The default -(2.7) loses its fraction toward zero and becomes -2, not -3.
    EXPECT_EQ(t->formats[3].GetDefaultInt(), -2);
    ASSERT_EQ(t->rows.size(), 2u);
    EXPECT_EQ(t->rows[1][1]->GetString(), "nobody");
    EXPECT_EQ(t->rows[1][2]->GetFloat(), 1.0f);
    EXPECT_EQ(t->rows[1][3]->GetInt(), -2);
    EXPECT_EQ(t->rows[0][2]->GetFloat(), 0.5f);
    // The result is a row index counted from 0, not the key: key 2 stands in row 1.
    EXPECT_EQ(c.list->FindRowByIntKey(*t, 2), 1);

    EXPECT_EQ(c.Get("E")->type, kEXTable);
    // A table declared without a data block is valid and has no rows. An empty block in braces is
    // an error instead.
    EXPECT_TRUE(c.Get("E")->rows.empty());

    const CDefineData* n = c.Get("N");
    ASSERT_EQ(n->rows.size(), 2u);
    const CDefineData* nested = n->rows[0][1];
    EXPECT_EQ(nested->type, kEXTable);
    // The nested table carries the columns v and w itself, so it can be read without going back to
    // the outer table.
    ASSERT_EQ(nested->formats.size(), 2u);
    EXPECT_EQ(nested->formats[1].GetName(), "w");
    ASSERT_EQ(nested->rows.size(), 2u);
    EXPECT_EQ(nested->rows[1][0]->GetInt(), 12);
    // Nested tables in the same column may differ in length: two rows for the first outer row, one
    // for the second.
    EXPECT_EQ(n->rows[1][1]->rows.size(), 1u);

    // The source of C breaks off after "3," before the closing brace. That incomplete row is
    // dropped without failing the compile, so just {1, 2} remains.
    EXPECT_EQ(c.Get("C")->rows.size(), 1u);

    const CDefineData* x = c.Get("X");
    EXPECT_EQ(x->rows[0][0]->type, kEXInt);
    // The expression (1.9) is cut to 1 for the int column, while a bare 1.9 there would be
    // refused.
    EXPECT_EQ(x->rows[0][0]->GetInt(), 1);
    EXPECT_EQ(x->rows[0][1]->GetFloat(), 2.0f);
    // A string column given an expression default keeps the number.
    EXPECT_EQ(x->formats[2].type, kEXInt);
    EXPECT_EQ(x->rows[0][2]->GetInt(), 2);

    // String keys distinguish case: "a" is row 0 and "A" is row 1.
    EXPECT_EQ(c.list->FindRowByStringKey(*c.Get("K"), "A"), 1);
}

TEST(EXTextParser, EmptyAndDirectiveOnlySourcesSucceed)
{
    for (const char* source : {"", "#define A = 1 #include \"x.txt\" #EX", "// nothing\n"}) {
        // The directives are read over without creating definitions. The named include file need
        // not exist, because a compile from memory does not expand includes.
        const Compiled c = CompileText(source);
        EXPECT_TRUE(c.ok) << source;
        EXPECT_EQ(c.list->GetCount(), 0) << source;
        EXPECT_EQ(c.log, "") << source;
    }
}

// Every report reaches the log with its token line; the top level adds its summary.
TEST(EXTextParser, ErrorLog)
{
    // Reports are logged from the inside out. For M * A = - "x" the bad value is reported first,
    // then the "=" of the leaf, and last the "*" of the tree. A case that stops where a definition
    // name is expected has no summary, as in A = (2 + 3) * 4: the value ends at the closing
    // parenthesis, so "*" is taken for the start of the next definition.
    const struct {
        const char* source;
        // The whole log is compared, so the order of reports and each line break count. Duplicate
        // keys and mismatched nested columns end in a summary of their own at the opening
        // parenthesis, in place of kTableFailed.
        std::string log;
    } cases[] = {
        {"A = 5;", "定義データは 必ず定義名から記述してください" + At(";", "SEMICOLON")},
        {"a.b = 1", "定義データは 必ず定義名から記述してください" + At("a.b", "NONE")},
        {"\"a.b\" = 1", "定義名にはドット【.】を含めないでください" + At("a.b", "STRING")},
        {"A 5", "定義名の後は【=】【(】【*】のみ有効です" + At("5", "NUMERAL")},
        {"A", "定義名の後は【=】【(】【*】のみ有効です" + At("#EOF", "SYSTEM")},
        {"A = string \"x\"", "【string】【key】への明示的型変換は行えません" + At("string", "DATATYPE") + kEqualFailed},
        {"A = key 1", "【string】【key】への明示的型変換は行えません" + At("key", "DATATYPE") + kEqualFailed},
        {"A = - \"x\"", "定義の右辺が不正です" + At("x", "STRING") + kEqualFailed},
        {"A = int [1]", "定義の右辺が不正です" + At("[", "BLOCK_ARRAY_S") + kEqualFailed},
        {"A = (int) 3.9", "式の計算に失敗しました" + At(")", "BLOCK_DEFINE_E") + kEqualFailed},
        {"A = (2 + 3) * 4", "定義データは 必ず定義名から記述してください" + At("*", "ASTERISK")},
        {"A = (1 + 2", "式の構文が正しくありません" + At("(", "BLOCK_DEFINE_S") + kEqualFailed},
        {"A = (a.b)", "式の作成に失敗しました" + At(")", "BLOCK_DEFINE_E") + kEqualFailed},
        {"A = (5 / 0)", "式の計算に失敗しました" + At(")", "BLOCK_DEFINE_E") + kEqualFailed},
        {"L = []", "配列にデータが記入されていません" + At("[", "BLOCK_ARRAY_S") + kEqualFailed},
        {"L = [ , ]", "配列にデータが記入されていません" + At("[", "BLOCK_ARRAY_S") + kEqualFailed},
        {"L = [[1]]", "配列にデータが記入されていません" + At("[", "BLOCK_ARRAY_S") + kEqualFailed},
        {"L = [1 2]", "配列定義の最後は]で終わらせてください" + At("[", "BLOCK_ARRAY_S") + kEqualFailed},
        {"L = [1, string \"a\"]",
         "【string】【key】への明示的型変換は行えません" + At("string", "DATATYPE") + kEqualFailed},
        // Without a token the message runs on into the next report.
        {"L = [1, (2", "式の構文が正しくありません" + kEqualFailed},
        {"M ** F", "ツリー定義は一度に２階層以上深く設定できません" + At("F", "DATANAME") + kTreeFailed},
        {"M * A = 1 ** B",
         "ツリー定義のノードは定義データを宣言することができません" + At("B", "DATANAME") + kTreeFailed},
        {"M * 5", "ツリー定義のノードは 必ず【定義名】【文字列】にしてください" + At("5", "NUMERAL") + kTreeFailed},
        {"M * A = - \"x\"",
         "定義の右辺が不正です" + At("x", "STRING") + "右辺の取得に失敗しました" + At("=", "EQUAL") + kTreeFailed},
        {"T(int a, int b) { 1; }", "２次元配列の構文が正しくありません" + At(";", "SEMICOLON") + kTableFailed},
        {"T(int a, int b) { 1, ; }", "２次元配列のデータがありませんでした" + At(";", "SEMICOLON") + kTableFailed},
        {"T(int a, int b = 1) { , 2; }", "２次元配列のデータがありませんでした" + At(",", "COMMA") + kTableFailed},
        {"T(int a, int b = 1) { 1; }", "２次元配列の構文が正しくありません" + At(";", "SEMICOLON") + kTableFailed},
        {"T(int a) {}", "２次元配列のデータがありませんでした" + At("}", "BLOCK_DATA_E") + kTableFailed},
        {"T(float x) { 1; }", "【int】【float】への型変換が行えませんでした" + At("1", "NUMERAL") + kTableFailed},
        {"T(int x) { 1.9; }", "【int】【float】への型変換が行えませんでした" + At("1.9", "NUMERAL") + kTableFailed},
        {"T(int x) { int 1.9; }", "【int】【float】への型変換が行えませんでした" + At("1.9", "NUMERAL") + kTableFailed},
        {"T(int x) { \"s\"; }", "stringにstring以外の型を代入しようとしています" + At("s", "STRING") + kTableFailed},
        {"T(int a) { {1;}; }", "フォーマットとデータの内容に矛盾があります" + At("{", "BLOCK_DATA_S") + kTableFailed},
        {"T(S(int v)) { { 1, 2; }; }",
         "２次元配列の構文が正しくありません" + At(",", "COMMA") + "２次元配列内の２次元配列取得に失敗しました" +
             At("{", "BLOCK_DATA_S") + kTableFailed},
        {"T(int a) { x; }", "２次元配列のデータとして扱えない型です" + At("x", "DATANAME") + kTableFailed},
        {"T(int a) { - \"x\"; }", "２次元配列のデータとして扱えない型です" + At("x", "STRING") + kTableFailed},
        {"T(int a) { string 1; }",
         "【string】【key】への明示的型変換は行えません" + At("string", "DATATYPE") + kTableFailed},
        {"T(int a) { (1 + a.b); }", "式の作成に失敗しました" + At(")", "BLOCK_DEFINE_E") + kTableFailed},
        {"T(int a) { (1 +; }", "式の構文が正しくありません" + kTableFailed},
        {"T(key int id = 0)", "キーに初期値を与えることはできません" + At("=", "EQUAL") + kTableFailed},
        {"T(int 5)", "フォーマット名がありませんでした" + At("5", "NUMERAL") + kTableFailed},
        {"T(key", "フォーマットに定義名がありませんでした\n" + kTableFailed},
        {"T(int a = 1 int b)",
         "フォーマット定義の構文が正しくありません【,】【)】のみ有効です" + At("int", "DATATYPE") + kTableFailed},
        {"T(int a = \"x\")", "stringにstring以外の型を代入しようとしています" + At("x", "STRING") + kTableFailed},
        {"T(int a = 1.5)", "【int】【float】への型変換が行えませんでした" + At("1.5", "NUMERAL") + kTableFailed},
        {"T(float w = 1)", "【int】【float】への型変換が行えませんでした" + At("1", "NUMERAL") + kTableFailed},
        {"T(int a = b)", "初期値は【数値】【文字列】【式】のみ有効です" + At("b", "DATANAME") + kTableFailed},
        {"T(int a = (1", "式の構文が正しくありません" + kTableFailed},
        {"T(5)", "フォーマットの宣言が不正です" + At("5", "NUMERAL") + kTableFailed},
        {"T(int a b)", "フォーマットの宣言が不正です" + At("b", "DATANAME") + kTableFailed},
        {"T(S int)", "フォーマットの宣言が不正です" + At("int", "DATATYPE") + kTableFailed},
        {"T(S(5))",
         "フォーマットの宣言が不正です" + At("5", "NUMERAL") + "フォーマット内のフォーマット定義に失敗しました\n" +
             kTableFailed},
        {"T(S(int a) b)", "フォーマットの宣言が不正です" + At("b", "DATANAME") + kTableFailed},
        {"T(key int id) { 1; 1; }",
         "２次元配列のキーデータに重複がありました【1】\n２次元配列定義のキーに重複がありました" +
             At("(", "BLOCK_DEFINE_S")},
        {"T(key int a, key int b) { 1, 2; 3, 4; }",
         "フォーマットに２つ以上のkey修飾子が存在します【a】【b】\n２次元配列定義のキーに重複がありました" +
             At("(", "BLOCK_DEFINE_S")},
        {"T(key string s) { \"a\"; (1); \"a\"; }",
         "２次元配列のキーの型と要素の型が一致していません【】\n２次元配列のキーデータに重複がありました【a】\n"
         "２次元配列定義のキーに重複がありました" +
             At("(", "BLOCK_DEFINE_S")},
        {"T(int i, S(key int k)) { 1, { 7; 8; }; 2, { 7; 7; }; }",
         "２次元配列のキーデータに重複がありました【7】\n２次元配列定義のキーに重複がありました" +
             At("(", "BLOCK_DEFINE_S")},
        {"T(int a, S(int v)) { 1, (2); }",
         "多次元配列のフォーマットに矛盾が発生しました\n２次元配列定義のフォーマットに不正がありました" +
             At("(", "BLOCK_DEFINE_S")},
    };
    for (const auto& c : cases) {
        // A new list for each case keeps repeated names such as A and T from being reported as
        // duplicates.
        const Compiled compiled = CompileText(c.source);
        EXPECT_FALSE(compiled.ok) << c.source;
        EXPECT_EQ(compiled.log, c.log) << c.source;
    }
}

TEST(EXTextParser, SingleKeyRowAndTwoKeyColumnsWithOneRowPass)
{
    // Two key columns are accepted while the table has one row. With the two rows {1, 2} and {3,
    // 4} the same columns fail, as listed in ErrorLog.
    const Compiled c = CompileText("T(key int a, key int b) { 1, 2; } U(key int id) { 1; }");
    EXPECT_TRUE(c.ok) << c.log;
}

TEST(EXTextParser, TreeLevelsAreCapped)
{
    std::string deep = "D";
    // Each round goes one level deeper by adding one asterisk, starting "D * n ** n *** n". The
    // last round reaches kMaxEXNesting + 1, one level more than allowed, without skipping a level,
    // so the cap itself is what fails.
    for (int level = 1; level <= kMaxEXNesting + 1; ++level)
        deep += " " + std::string(static_cast<std::size_t>(level), '*') + " n";
    const Compiled c = CompileText(deep);
    EXPECT_FALSE(c.ok);
    // The message for the cap has no token description, just a line break before the tree summary.
    EXPECT_EQ(c.log, "ツリー定義の階層計算に失敗しました\n" + kTreeFailed);

    std::string nested = "T(";
    // The loop counts from 0 through kMaxEXNesting, so it opens kMaxEXNesting + 1 nested column
    // groups inside the outer table.
    for (int level = 0; level <= kMaxEXNesting; ++level)
        nested += "S(";
    EXPECT_FALSE(CompileText(nested + "int a").ok);
}
