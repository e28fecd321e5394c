/*
 * Checks how source text becomes tokens and how the later passes change or refuse them. The tests
 * cover splitting text into kinds with line numbers, Shift-JIS characters, the cursor, the number
 * check, define replacement and include expansion. Token lists are turned into one readable string
 * for comparison, and failures are checked in both the log and the debug output.
 */
#include <gtest/gtest.h>

#include "data/ex_text/token_list.h"
#include "tests/data/ex_text/ex_text_test_util.h"

using namespace exfile;
using extexttest::Sjis;
using extexttest::Utf8;

namespace {

// "kind:text" per token, "#EOF" left out, with the line when asked.
std::string Show(const CTokenList& list, bool lines = false)
{
    std::string out;
    for (const CToken& token : list.GetTokens()) {
        // Skips every "#EOF", including those that included files leave in the middle of a list.
        if (token.Is(TOKEN_SYSTEM, "#EOF"))
            continue;
        if (!out.empty())
            out += ' ';
        // Cuts the first 6 characters, "TOKEN_", from the kind name, so TOKEN_EQUAL with the text
        // "=" is shown as "EQUAL:=".
        out += std::string(GetTokenKindName(token.kind)).substr(6) + ":" + Utf8(token.text);
        if (lines)
            out += "@" + std::to_string(token.line);
    }
    return out;
}

std::string Tokens(const std::string& utf8, bool lines = false)
{
    CTokenList list;
    list.Tokenize(Sjis(utf8));
    return Show(list, lines);
}

} // namespace

TEST(EXTextTokens, WordsSymbolsAndLiterals)
{
    const struct {
        const char* source;
        const char* tokens;
    } cases[] = {
        {"a/b", "DATANAME:a SLASH:/ DATANAME:b"},
        {"a / b", "DATANAME:a SLASH:/ DATANAME:b"},
        {"a//b", "DATANAME:a"},
        {"x=1; // note = 2\n", "DATANAME:x EQUAL:= NUMERAL:1 SEMICOLON:;"},
        {"s = \"a//b\"", "DATANAME:s EQUAL:= STRING:a//b"},
        {"1.5 .5 a.b -5 1e5", "NUMERAL:1.5 NONE:.5 NONE:a.b MINUS:- NUMERAL:5 NUMERAL:1e5"},
        {"<<>>", "LT:< LT:< GT:> GT:>"},
        {"a　b \"c　d\"", "DATANAME:a DATANAME:b STRING:c　d"},
        {"\"a\\\"b\"", "STRING:a\\\"b"},
        {"\"a\\nb\"", "STRING:a\nb"},
        {"\"ab\"cd", "STRING:ab DATANAME:cd"},
        {"int string float key #EX #define #include #gamename",
         "DATATYPE:int DATATYPE:string DATATYPE:float DATATYPE:key SYSTEM:#EX SYSTEM:#define SYSTEM:#include "
         "SYSTEM:#gamename"},
        {"(){}[],;*+%&|^~",
         "BLOCK_DEFINE_S:( BLOCK_DEFINE_E:) BLOCK_DATA_S:{ BLOCK_DATA_E:} BLOCK_ARRAY_S:[ "
         "BLOCK_ARRAY_E:] COMMA:, SEMICOLON:; ASTERISK:* PLUS:+ PERCENT:% AND:& OR:| XOR:^ TILDE:~"},
        {"/* x */ y", "SLASH:/ ASTERISK:* DATANAME:x ASTERISK:* SLASH:/ DATANAME:y"},
        {"Int KEY", "DATANAME:Int DATANAME:KEY"},
        {"\"\" x", "STRING: DATANAME:x"},
        {"表=\"漢字\"", "DATANAME:表 EQUAL:= STRING:漢字"},
        {"a\tb\r\nc", "DATANAME:a DATANAME:b DATANAME:c"},
        {"\"open", "DATANAME:\"open"},
        {"a /", "DATANAME:a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.source), c.tokens) << c.source;
}

TEST(EXTextTokens, SecondByteOfDoubleByteCharacterIsNoQuoteOrBackslash)
{
    // 0x83 0x5C is one character whose second byte is '\'; 0x81 0x22 carries a quote byte.
    CTokenList list;
    list.Tokenize(std::string("\"\x83\x5C\" \"\x81\x22\" x"));
    // Three tokens and "#EOF". Read as a backslash, the 0x5C would escape the closing quote, and
    // read as a quote, the 0x22 would end the second string too early.
    ASSERT_EQ(list.GetTokens().size(), 4u);
    EXPECT_EQ(list.GetTokens()[0].text, "\x83\x5C");
    EXPECT_EQ(list.GetTokens()[1].text, "\x81\x22");
    EXPECT_EQ(list.GetTokens()[2].text, "x");

    // An escape takes the whole character after it, so that character's 0x5C escapes nothing.
    CTokenList escaped;
    escaped.Tokenize(std::string("\"\\\x83\x5C\" x"));
    ASSERT_EQ(escaped.GetTokens().size(), 3u);
    // The escape stays in the text as written: the backslash followed by both bytes of the
    // character.
    EXPECT_EQ(escaped.GetTokens()[0].text, "\\\x83\x5C");
    EXPECT_EQ(escaped.GetTokens()[1].text, "x");
}

TEST(EXTextTokens, LinesCountAcrossCommentsAndEndWithEOF)
{
    EXPECT_EQ(Tokens("// one\n\n  third = 3\n", true), "DATANAME:third@3 EQUAL:=@3 NUMERAL:3@3");

    CTokenList list;
    list.Tokenize("");
    ASSERT_EQ(list.GetTokens().size(), 1u);
    EXPECT_TRUE(list.GetTokens()[0].Is(TOKEN_SYSTEM, "#EOF"));

    extexttest::SourceFolder folder;
    list.LoadFile(folder.GamePath("missing.txtex"));
    // A file that cannot be loaded leaves no tokens at all, not even "#EOF", and drops those of
    // the previous text. An empty source leaves one, so the two cases can be told apart.
    EXPECT_TRUE(list.GetTokens().empty());
}

TEST(EXTextTokens, DescribeTokenAndCursor)
{
    EXPECT_EQ(Utf8(DescribeToken(CToken("x", TOKEN_DATANAME, 7))), "【Line：7】【Name：x】【Type：TOKEN_DATANAME】");
    // A kind without a known name gives an empty type and no failure.
    EXPECT_EQ(Utf8(DescribeToken(CToken("?", 99, 1))), "【Line：1】【Name：?】【Type：】");

    CTokenList list;
    list.Tokenize("a b");
    EXPECT_EQ(list.Current()->text, "a");
    // Next moves first and then returns the token it reached, so the first token is available
    // through Current only.
    EXPECT_EQ(list.Next()->text, "b");
    EXPECT_EQ(list.Next()->text, "#EOF");
    EXPECT_EQ(list.Next(), nullptr);
    // Calling Next again past the end keeps returning null.
    EXPECT_EQ(list.Next(), nullptr);
}

TEST(EXTextTokens, NumberCheckReportsEveryBadNumeral)
{
    extexttest::DebugCapture debug;
    std::string log;
    CTokenList list(&log);
    // The check goes on after a bad number, so one run reports all three. 2147483647 is the
    // largest value that fits in 32 bits and passes; one more fails.
    list.Tokenize(Sjis("A = 1e5\nB = 1.2.3 C = 2147483648 D = 2147483647 E = 0.25"));
    EXPECT_FALSE(list.CheckNumerals());
    // The log gets only the indented description; the message goes to the debug output.
    EXPECT_EQ(Utf8(log),
              "　【Line：1】【Name：1e5】【Type：TOKEN_NUMERAL】\n"
              "　【Line：2】【Name：1.2.3】【Type：TOKEN_NUMERAL】\n"
              "　【Line：2】【Name：2147483648】【Type：TOKEN_NUMERAL】\n");
    EXPECT_NE(debug.Text().find("数字トークンを数値に変換できませんでした　【Line：1】"), std::string::npos);
}

TEST(EXTextTokens, DefinesReplaceNamesEverywhere)
{
    // A define also affects uses before it, as B = A shows. The first define of a name wins, so X
    // becomes 1 and the name in the second define stays as written. The value must be a single
    // numeral: another name is refused, and so is - 5, whose sign is a separate token.
    const struct {
        const char* source;
        bool ok;
        const char* tokens;
    } cases[] = {
        {"B = A #define A = 7", true, "DATANAME:B EQUAL:= NUMERAL:7 SYSTEM:#define DATANAME:A EQUAL:= NUMERAL:7"},
        {"#define A = 1 #define A = 2 X = A", true,
         "SYSTEM:#define DATANAME:A EQUAL:= NUMERAL:1 SYSTEM:#define DATANAME:A EQUAL:= NUMERAL:2 DATANAME:X "
         "EQUAL:= NUMERAL:1"},
        {"#define A = B X = A", false, "SYSTEM:#define DATANAME:A EQUAL:= DATANAME:B DATANAME:X EQUAL:= DATANAME:A"},
        {"#define N = 3 #define M = - 5 Y = N", false,
         "SYSTEM:#define DATANAME:N EQUAL:= NUMERAL:3 SYSTEM:#define DATANAME:M EQUAL:= MINUS:- NUMERAL:5 "
         "DATANAME:Y EQUAL:= NUMERAL:3"},
    };
    for (const auto& c : cases) {
        extexttest::DebugCapture debug;
        std::string log;
        CTokenList list(&log);
        list.Tokenize(Sjis(c.source));
        EXPECT_EQ(list.ApplyDefines(), c.ok) << c.source;
        // The tokens are compared for failing cases too: with N = 3 and a bad M, Y = N has still
        // been replaced by 3.
        EXPECT_EQ(Show(list), c.tokens) << c.source;
        if (!c.ok) {
            EXPECT_NE(Utf8(log).find("　【Line：1】【Name：#define】【Type：TOKEN_SYSTEM】\n"), std::string::npos);
            EXPECT_NE(debug.Text().find("#defineの記述が不正です 必ず 【#define 名前 = 数字】の形にしてください"),
                      std::string::npos);
        }
    }
}

// The log must outlive the token list writing to it, so it belongs to the fixture, and each test
// passes its address to the list.
class EXTextIncludes : public ::testing::Test {
protected:
    // Expands the includes of one file of the folder; the log comes back in UTF-8.
    bool Expand(const std::string& file, CTokenList& list)
    {
        list.LoadFile(folder_.GamePath(file));
        // Starts empty for each expansion and collects the files met on the way, so a file seen in
        // one expansion does not block the next.
        std::vector<std::string> seen;
        const bool ok = list.ExpandIncludes(seen);
        // The conversion replaces the log in place. Before another expansion the log must be
        // cleared, or text already in UTF-8 would be converted again.
        log_ = Utf8(log_);
        return ok;
    }

    extexttest::SourceFolder folder_;
    extexttest::DebugCapture debug_;
    std::string log_;
};

TEST_F(EXTextIncludes, SplicesIncludedTokensWithTheirOwnLines)
{
    folder_.Write("main.txtex", "#include \"sub\\part.txt\"\nA = B");
    folder_.Write("sub/part.txt", "\n\n#define B = 4 #include \"leaf.txt\"");
    // part.txt asks for "leaf.txt" without a folder, and the file lies next to it in sub. The path
    // is therefore resolved from the including file, not from main.txtex.
    folder_.Write("sub/leaf.txt", "C = 1");
    CTokenList list(&log_);
    ASSERT_TRUE(Expand("main.txtex", list)) << log_;
    // The #include and its string stay in the list, and the included tokens follow directly behind
    // them. Each token keeps the line of its own file, so line numbers can fall back, here from 3
    // to 1.
    EXPECT_EQ(Show(list, true),
              "SYSTEM:#include@1 STRING:sub\\part.txt@1 SYSTEM:#define@3 DATANAME:B@3 EQUAL:=@3 "
              "NUMERAL:4@3 SYSTEM:#include@3 STRING:leaf.txt@3 DATANAME:C@1 EQUAL:=@1 NUMERAL:1@1 "
              "DATANAME:A@2 EQUAL:=@2 DATANAME:B@2");
    // Every "#EOF" of the included files stays in, and the list still ends with one.
    int eofs = 0;
    for (const CToken& token : list.GetTokens())
        eofs += token.Is(TOKEN_SYSTEM, "#EOF");
    EXPECT_EQ(eofs, 3);
    EXPECT_TRUE(list.GetTokens().back().Is(TOKEN_SYSTEM, "#EOF"));
    EXPECT_TRUE(list.ApplyDefines());
    // The last token before the final "#EOF" is the B of main.txtex. It becomes 4 through a define
    // in part.txt, so defines reach across files once includes are expanded.
    EXPECT_EQ(list.GetTokens()[list.GetTokens().size() - 2].text, "4");
}

TEST_F(EXTextIncludes, Failures)
{
    folder_.Write("self.txtex", "#include \"self.txtex\"");
    folder_.Write("a.txtex", "#include \"b.txt\"");
    folder_.Write("b.txt", "#include \"a.txtex\"");
    // No file includes itself here, but shared.txt is reached through both c.txt and d.txt. The
    // second time counts as a recursion, so a file can be included just once per expansion.
    folder_.Write("twice.txtex", "#include \"c.txt\"\n#include \"d.txt\"");
    folder_.Write("c.txt", "#include \"shared.txt\"");
    folder_.Write("d.txt", "#include \"shared.txt\"");
    folder_.Write("shared.txt", "S = 1");
    folder_.Write("missing.txtex", "#include \"nothing.txt\"");
    folder_.Write("noname.txtex", "\n#include x");
    folder_.Write("last.txtex", "#include");

    // A failure in an included file is logged from the inside out: for a.txtex first the repeated
    // include inside b.txt, then the include of b.txt itself. When nothing follows #include, the
    // token described is "#EOF".
    const struct {
        const char* file;
        const char* log;
        const char* message;
    } cases[] = {
        {"self.txtex", "　【Line：1】【Name：self.txtex】【Type：TOKEN_STRING】\n",
         "#includの再帰宣言が検出されました"},
        {"a.txtex",
         "　【Line：1】【Name：a.txtex】【Type：TOKEN_STRING】\n　【Line：1】【Name：b.txt】【Type：TOKEN_STRING】\n",
         "#includの反映に失敗しました"},
        {"twice.txtex",
         "　【Line：1】【Name：shared.txt】【Type：TOKEN_STRING】\n　【Line：2】【Name：d.txt】【Type：TOKEN_"
         "STRING】\n",
         "#includの再帰宣言が検出されました"},
        {"missing.txtex", "　【Line：1】【Name：nothing.txt】【Type：TOKEN_STRING】\n",
         "#includに指定されたファイルが存在しません"},
        {"noname.txtex", "　【Line：2】【Name：x】【Type：TOKEN_DATANAME】\n",
         "#includの次は 必ず文字列を記述してください"},
        {"last.txtex", "　【Line：1】【Name：#EOF】【Type：TOKEN_SYSTEM】\n",
         "#includの次は 必ず文字列を記述してください"},
    };
    for (const auto& c : cases) {
        // All cases share the fixture's log and the static debug text, so both are emptied to keep
        // one case's messages from satisfying the next.
        log_.clear();
        extexttest::DebugCapture::Text().clear();
        CTokenList list(&log_);
        EXPECT_FALSE(Expand(c.file, list)) << c.file;
        EXPECT_EQ(log_, c.log) << c.file;
        EXPECT_NE(extexttest::DebugCapture::Text().find(c.message), std::string::npos) << c.file;
    }
}
