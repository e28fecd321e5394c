/*
 * Executes one short script per case and compares what is left on the operand stack, what went to
 * standard error and, after a normal end, how many string pages nobody holds any more. RunCases
 * wraps the code into a program, RunSource runs it and renders the stack in the form the
 * expectation asks for, and Check compares the two. The count of unheld pages is measured against
 * a program that does nothing, which turns each case into a test for unreleased temporaries as
 * well.
 */
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "tests/support/script_machine.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

using testsupport::kMainEnded;
// The order fixes the slot numbers: a is 0, b is 1 and i is 2. Cases rely on this when they name a
// variable by page and slot, as in PUSH_LOCALPAGE; PUSH 0 for a.
const char* const kLocals = "local string a\nlocal string b\nlocal int i\n";

// An expected stack word: "s:text" is a string page holding text (UTF-8), "i:N" the integer N.
using Word = std::string;

struct Outcome {
    std::vector<Word> stack; // rendered the way the expectation asks for
    std::string errors;      // standard error, UTF-8
    int unreachable = 0;     // string pages live in the table that the stack and the globals do not hold
};

using testsupport::Lines;

// Walks depth first from one page through the pages its slots name, collecting their numbers in
// seen. Slots are not told apart by type, so a plain integer that happens to equal a page number
// marks that page too. Such a match can hide a leaked page from the count but cannot invent one.
void MarkReachable(CPageManager& pages, int number, std::set<int>& seen)
{
    const CPage* page = pages.GetPage(number);
    // The order of the tests matters. A number without a page is not recorded, a page already seen
    // ends the recursion even when pages refer to each other in a circle, and a string page is
    // recorded but not entered, because its contents are text and not slots.
    if (!page || !seen.insert(number).second || page->GetKind() == kPageString)
        return;
    for (int i = 0; i < page->GetSlotCount(); ++i) {
        std::int32_t word = 0;
        page->GetSlot(i, word);
        MarkReachable(pages, word, seen);
    }
}

// Runs the program to its halt and renders the stack after `expected`'s kinds.
Outcome RunSource(const std::string& source, const std::vector<Word>& expected)
{
    Outcome outcome;
    // The stack and the page table are read inside the callback, where the machine is at hand, and
    // leave it as plain strings and a count.
    const testsupport::Outcome run = testsupport::RunProgram(source, [&](CJaffaVM& vm) {
        CPageManager& pages = vm.PageManager();
        const std::vector<std::int32_t> words = vm.OperandStack().CopyUsed();
        std::set<int> reachable;
        MarkReachable(pages, vm.GlobalPageNumber(), reachable);
        for (std::size_t k = 0; k < words.size(); ++k) {
            // A bare word does not tell whether it is a number or a page, so the expectation
            // decides. If "i:1" is expected, the word 1 is shown as a number even when page 1 is a
            // string. If "s:ab" is expected and the word names no string page, it comes out as
            // "i:N" and the mismatch shows the number. Words beyond the expected ones are shown as
            // integers.
            const bool asText = k < expected.size() && expected[k].rfind("s:", 0) == 0;
            const CPage* page = pages.GetPage(words[k]);
            if (asText && page && page->GetKind() == kPageString)
                outcome.stack.push_back("s:" + platform::text::CP932ToUTF8(page->GetText()));
            else
                outcome.stack.push_back("i:" + std::to_string(words[k]));
            // A string result that the case expects on the stack is in use, so it must not count
            // as left over.
            if (asText)
                reachable.insert(words[k]);
        }
        // What remains are string pages that neither the globals nor an expected text result leads
        // to.
        for (int n = 0; n < pages.GetTableSize(); ++n) {
            const CPage* page = pages.GetPage(n);
            if (page && page->GetKind() == kPageString && !reachable.count(n))
                ++outcome.unreachable;
        }
    });
    outcome.errors = run.errors;
    return outcome;
}

std::string MainProgram(const std::string& code, const std::string& locals = kLocals,
                        const std::string& declarations = "")
{
    // The 0 pushed for RETURN does not show up in expected stacks: a case that pops all it pushed
    // expects an empty one. With empty code the list begins with an empty statement, which Lines
    // has to accept, since UnreachableAtRest relies on it.
    return "main main\nglobal string g\n" + declarations + "func main int\n" + locals +
        Lines(code + "; PUSH 0; RETURN") + "end\n";
}

// The stack is compared after a failure as well, so an error case also lists the operands that the
// failing instruction left behind.
struct Case {
    std::string code;
    std::vector<Word> stack;     // after the run, bottom first
    const char* error = nullptr; // expected report; null: main ended normally
};

// What a program that does nothing leaves behind (the globals' pages once main has ended).
int UnreachableAtRest()
{
    // Measured on first use and kept, so the idle program runs once for the whole test binary.
    static const int count = RunSource(MainProgram(""), {}).unreachable;
    return count;
}

void Check(const Case& c, const Outcome& out)
{
    EXPECT_EQ(out.stack, c.stack);
    const std::string expected = c.error ? c.error : kMainEnded;
    EXPECT_NE(out.errors.find(expected), std::string::npos) << out.errors;
    // A halted program must not also report that main ended. Its string pages are not counted,
    // because it stopped before main could finish and release what it held.
    if (c.error) {
        EXPECT_EQ(out.errors.find(kMainEnded), std::string::npos) << out.errors;
    } else {
        EXPECT_EQ(out.unreachable, UnreachableAtRest()) << "temporaries left unreleased";
    }
}

void RunCases(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Check(c, RunSource(MainProgram(c.code), c.stack));
    }
}

TEST(StringInstructions, MakeJoinAssignAndRelease)
{
    // SH_LOCALREF a pushes the page number stored in a, while a page and slot pair names the
    // variable itself, as S_REF takes it. The case with S_POP expects an empty stack, so there the
    // count of unheld pages is what proves the release.
    RunCases({
        {R"(S_PUSH "ab"; S_PUSH "cd"; S_ADD)", {"s:abcd"}},
        {R"(S_PUSH "ab"; S_POP)", {}},
        // a = b = "x": the result of S_ASSIGN is the source, so chains copy on.
        {R"(SH_LOCALREF a; SH_LOCALREF b; S_PUSH "x"; S_ASSIGN; S_ASSIGN; S_POP;)"
         R"( SH_LOCALREF_S_REF a; SH_LOCALREF_S_REF b)",
         {"s:x", "s:x"}},
        {R"(SH_LOCALREF a; S_PUSH "ab"; S_ASSIGN; S_POP; PUSH_LOCALPAGE; PUSH 0; S_REF)", {"s:ab"}},
        // a += "cd" gives a copy of the new text and changes a in place.
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "ab"; SH_LOCALREF a; S_PUSH "cd"; S_PLUSA2; SH_LOCALREF_S_REF a)",
         {"s:abcd", "s:abcd"}},
        {"PUSH -305; I_STRING", {"s:-305"}},
    });
}

TEST(StringInstructions, CompareMeasureAndSearch)
{
    // The operand pushed first is the left one: "B" and then "a" gives 1 for S_LT because 0x42 is
    // below 0x61. Lengths and positions are in characters unless the instruction name says byte,
    // so "aあb" has length 3 but 4 bytes, and "b" is found at 2. An empty pattern is found at 0 in
    // "abc" but gives -1 in an empty text.
    RunCases({
        {R"(S_PUSH "ab"; S_PUSH "ab"; S_EQ; S_PUSH "ab"; S_PUSH "ac"; S_EQ)", {"i:1", "i:0"}},
        {R"(S_PUSH "ab"; S_PUSH "ab"; S_NE; S_PUSH "ab"; S_PUSH "abc"; S_NE)", {"i:0", "i:1"}},
        // Byte order, not case-insensitive order; lead bytes above 0x7F sort after ASCII.
        {R"(S_PUSH "B"; S_PUSH "a"; S_LT; S_PUSH "あ"; S_PUSH "z"; S_GT)", {"i:1", "i:1"}},
        {R"(S_PUSH "a"; S_PUSH "a"; S_LTE; S_PUSH "a"; S_PUSH "b"; S_GTE; S_PUSH "ab"; S_PUSH "a"; S_LT)",
         {"i:1", "i:0", "i:0"}},
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "あいう"; PUSH_LOCALPAGE; PUSH 0; S_LENGTH;)"
         R"( PUSH_LOCALPAGE; PUSH 0; S_LENGTHBYTE)",
         {"i:3", "i:6"}},
        {R"(S_PUSH "aあb"; S_LENGTH2; S_PUSH "aあb"; S_LENGTHBYTE2)", {"i:3", "i:4"}},
        {R"(S_PUSH ""; S_EMPTY; S_PUSH " "; S_EMPTY)", {"i:1", "i:0"}},
        {R"(S_PUSH "aあb"; S_PUSH "b"; S_FIND; S_PUSH ""; S_PUSH ""; S_FIND; S_PUSH "abc"; S_PUSH ""; S_FIND)",
         {"i:2", "i:-1", "i:0"}},
        // The pattern's bytes (0xA0 0x82) straddle the two characters: the search walks characters.
        {R"(SH_LOCALREF b; PUSH 0x82A0; S_PUSHBACK2; S_PUSH "あい"; SH_LOCALREF_S_REF b; S_FIND;)"
         R"( S_PUSH "abc"; S_PUSH "cd"; S_FIND)",
         {"i:-1", "i:-1"}},
    });
}

TEST(StringInstructions, CutAndChange)
{
    // S_GETPART takes start and count in characters. A start of -5 is treated as 0, and a count of
    // -1 gives the whole text from 0 but nothing from 2. S_PUSHBACK2 appends the low byte first,
    // so 0xA082 becomes the bytes 0x82 0xA0, which are あ, and 0 appends nothing. S_ERASE2 removes
    // one character even when its last operand is 99, and a position past the end changes nothing.
    RunCases({
        {R"(S_PUSH "あいうえ"; PUSH 1; PUSH 2; S_GETPART)", {"s:いう"}},
        {R"(S_PUSH "abc"; PUSH -5; PUSH 2; S_GETPART)", {"s:ab"}},
        {R"(S_PUSH "abc"; PUSH 0; PUSH -1; S_GETPART)", {"s:abc"}},
        {R"(S_PUSH "abc"; PUSH 2; PUSH -1; S_GETPART)", {"s:"}},
        {R"(S_PUSH "abc"; PUSH 7; PUSH 2; S_GETPART)", {"s:"}},
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "x"; SH_LOCALREF a; PUSH 0xA082; S_PUSHBACK2;)"
         R"( SH_LOCALREF a; PUSH 65; S_PUSHBACK2; SH_LOCALREF a; PUSH 0; S_PUSHBACK2; SH_LOCALREF_S_REF a)",
         {"s:xあA"}},
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "aあ"; SH_LOCALREF a; S_POPBACK2; SH_LOCALREF_S_REF a;)"
         R"( SH_LOCALREF a; S_POPBACK2; SH_LOCALREF a; S_POPBACK2; SH_LOCALREF_S_REF a)",
         {"s:a", "s:"}},
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "aあb"; SH_LOCALREF a; PUSH 1; PUSH 99; S_ERASE2;)"
         R"( SH_LOCALREF a; PUSH 7; PUSH 0; S_ERASE2; SH_LOCALREF_S_REF a)",
         {"s:ab"}},
    });
}

// A text ending in a lead byte: every scan stops at the NUL.
TEST(StringInstructions, ALeadByteBeforeTheNulIsOneCharacter)
{
    // a := "a" then the lone lead byte 0x82; b := 0x82 alone.
    const std::string made = R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "a"; SH_LOCALREF a; PUSH 0x82; S_PUSHBACK2;)"
                             R"( SH_LOCALREF b; PUSH 0x82; S_PUSHBACK2; )";
    // A scan that took two bytes for each lead byte would step over the terminator here. The lone
    // byte never reaches the expected stack as text: the cases look at lengths, a position, a
    // parsed number or the text after the byte is removed. Formatting "%d" plus 0x82 with 3 gives
    // one digit and the byte, hence length 2.
    RunCases({
        {made + "SH_LOCALREF_S_REF a; S_LENGTH2; SH_LOCALREF_S_REF a; S_LENGTHBYTE2", {"i:2", "i:2"}},
        {made + "SH_LOCALREF_S_REF a; SH_LOCALREF_S_REF b; S_FIND", {"i:1"}},
        {made + "PUSH_LOCALPAGE; PUSH 0; S_LENGTH; SH_LOCALREF a; PUSH 1; PUSH 0; S_ERASE2; SH_LOCALREF_S_REF a",
         {"i:2", "s:a"}},
        {made + "SH_LOCALREF a; S_POPBACK2; SH_LOCALREF_S_REF a", {"s:a"}},
        {made + R"(S_PUSH "%d"; SH_LOCALREF_S_REF b; S_ADD; PUSH 3; PUSH 2; S_MOD; S_LENGTHBYTE2)", {"i:2"}},
        {made +
             R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "12"; SH_LOCALREF a; PUSH 0x82; S_PUSHBACK2;)"
             R"( SH_LOCALREF_S_REF a; STOI)",
         {"i:12"}},
    });
}

TEST(StringInstructions, NumberConversions)
{
    // STOI skips leading blanks, takes a sign and full-width digits, and stops at the first other
    // character, so " -42x" gives -42 and "abc" gives 0. Values outside 32 bits stick at the
    // nearer limit. The second operand of FTOS is the number of decimals: -1 gives six of them,
    // and a huge count yields a text of 255 bytes instead of growing further.
    RunCases({
        {R"(S_PUSH "１２３"; STOI; S_PUSH " -42x"; STOI; S_PUSH "abc"; STOI; S_PUSH "+７a"; STOI)",
         {"i:123", "i:-42", "i:0", "i:7"}},
        {R"(S_PUSH "99999999999"; STOI; S_PUSH "-99999999999"; STOI)", {"i:2147483647", "i:-2147483648"}},
        {"F_PUSH 1.5; PUSH -1; FTOS; F_PUSH 2.5; PUSH 1; FTOS; F_PUSH 2.0; PUSH 0; FTOS",
         {"s:1.500000", "s:2.5", "s:2"}},
        {"F_PUSH 2.0; PUSH 100000000; FTOS; S_LENGTHBYTE2", {"i:255"}},
    });
}

TEST(StringInstructions, FormatOperator)
{
    // The number pushed last tells S_MOD how to read the value below it, so in these cases 2 goes
    // with integers, 3 with a float and 4 with a string page. One S_MOD consumes one value and
    // leaves the rest of the format for the next: "%b/%d" needs two, and "[%-*s]" takes its width
    // 4 first and then "ab". An unsupported number halts with the format and the value still on
    // the stack.
    RunCases({
        {R"(S_PUSH "値%dです"; PUSH 12; PUSH 2; S_MOD)", {"s:値12です"}},
        {R"(S_PUSH "%b/%d"; PUSH 1; PUSH 48; S_MOD; PUSH 7; PUSH 2; S_MOD)", {"s:true/7"}},
        {R"(S_PUSH "%.2f"; F_PUSH 1.5; PUSH 3; S_MOD)", {"s:1.50"}},
        {R"(S_PUSH "<%s>"; S_PUSH "abc"; PUSH 4; S_MOD)", {"s:<abc>"}},
        {R"(S_PUSH "[%-*s]"; PUSH 4; PUSH 2; S_MOD; S_PUSH "ab"; PUSH 4; S_MOD)", {"s:[ab  ]"}},
        {R"(S_PUSH "%d"; PUSH 1; PUSH 5; S_MOD)", {"s:%d", "i:1"}, "未対応の型が現れました"},
        {R"(PUSH 77; PUSH 1; PUSH 2; S_MOD)", {}, "関数ページの取得に失敗77"},
    });
}

TEST(StringInstructions, Shortcuts)
{
    // SH_IF_SREF_NE_STR0 jumps when the texts differ. With a holding "x", the comparison with "x"
    // falls through to PUSH 1 and the one with "y" skips PUSH 2. SH_S_ASSIGN_FUNCSTACKNAME takes a
    // depth: the untouched i gives main, and 5 lies past the call stack and gives an empty text.
    RunCases({
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "x"; SH_LOCALSREF_EQ_STR0 a "x"; SH_LOCALSREF_NE_STR0 a "x";)"
         R"( SH_LOCALSREF_EMPTY a; SH_LOCALSREF_EMPTY b)",
         {"i:1", "i:0", "i:0", "i:1"}},
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "x"; PUSH_LOCALPAGE; PUSH 0; SH_IF_SREF_NE_STR0 "x" t1; PUSH 1;)"
         R"( t1: PUSH_LOCALPAGE; PUSH 0; SH_IF_SREF_NE_STR0 "y" t2; PUSH 2; t2: PUSH_LOCALPAGE; PUSH 1; SH_SREF_EMPTY)",
         {"i:1", "i:1"}},
        {R"(SH_LOCALREF b; SH_S_ASSIGN_STR0 "v"; SH_LOCALREF a; PUSH_LOCALPAGE; PUSH 1; SH_S_ASSIGN_REF;)"
         R"( SH_LOCALREF_S_REF a)",
         {"s:v"}},
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 "w"; PUSH_GLOBALPAGE; PUSH 0; REF; SH_SASSIGN_LOCALSREF a;)"
         R"( SH_GLOBALREF_S_REF g; SH_GLOBALSREF_NE_STR0 g "w"; SH_GLOBALSREF_EMPTY g;)"
         R"( SH_LOCALREF b; SH_SASSIGN_GLOBALSREF g; SH_LOCALREF_S_REF b)",
         {"s:w", "i:0", "i:0", "s:w"}},
        {R"(SH_LOCALREF a; SH_S_ASSIGN_STR0 999; SH_LOCALREF_S_REF a)", {"s:(null)"}},
        {R"(SH_LOCALREF a; SH_LOCALREF i; SH_S_ASSIGN_FUNCSTACKNAME; SH_LOCALREF_S_REF a;)"
         R"( SH_LOCALREF a; PUSH 5; SH_S_ASSIGN_FUNCSTACKNAME; SH_LOCALREF_S_REF a)",
         {"s:main", "s:"}},
        // An int slot holds no string page: -1, nothing made.
        {"SH_LOCALREF_S_REF i", {"i:-1"}},
    });
}

TEST(StringInstructions, MemberShortcutsInsideAMethod)
{
    // The eight expected words follow the instructions in order. Member 0 receives "m" from x,
    // which gives the text and then 1, 0, 0 and 0. Member 1 is never assigned, so it tests as
    // empty, and copying it makes x empty. Depth 1 from inside the method then names its caller,
    // main.
    const std::string method =
        Lines(R"(SH_LOCALREF x; SH_S_ASSIGN_STR0 "m"; SH_STRUCTREF_SASSIGN_LOCALSREF 0 x; SH_STRUCTREF_S_REF 0;)"
              R"( SH_STRUCTSREF_EQ_LOCALSREF 0 x; SH_STRUCTSREF_NE_LOCALSREF 0 x; SH_STRUCTSREF_NE_STR0 0 "m";)"
              R"( SH_STRUCTSREF_EMPTY 0; SH_STRUCTSREF_EMPTY 1; SH_LOCALREF x; SH_SASSIGN_STRUCTSREF 1;)"
              R"( SH_LOCALREF_S_REF x; SH_LOCALREF x; PUSH 1; SH_S_ASSIGN_FUNCSTACKNAME; SH_LOCALREF_S_REF x; RETURN)");
    const std::string source = "main main\nglobal string g\nstruct S\nmember string p\nmember string q\nend\n"
                               "func main int\nlocal struct:S s\n" +
        Lines("SH_LOCALCREATE s S; SH_LOCALREF s; CALLMETHOD S@m; SH_LOCALDELETE s; PUSH 0; RETURN") +
        "end\nfunc S@m int\nlocal string x\n" + method + "end\n";
    // The program was built by hand, so the case has no code and serves only as the expectation.
    const Case c{"", {"s:m", "i:1", "i:0", "i:0", "i:0", "i:1", "s:", "s:main"}};
    Check(c, RunSource(source, c.stack));
}

TEST(StringInstructions, FailuresAreReportedWithTheirMessages)
{
    // 9999 stands for a page that does not exist, and main's local page is number 2, as the
    // messages show. Reports are matched to the character, including the double space before
    // S_ASSIGN and the name S_LT that S_EQ and S_NE report under. The instructions differ in what
    // they leave: S_GTE and S_FIND keep the good left operand, S_EQ and S_NE keep nothing.
    RunCases({
        {"S_PUSH 5", {}, "存在しない文字列データ5：命令コード【 S_PUSH 】"},
        {"PUSH 9999; S_POP", {}, "存在しない文字列ページを削除しようとしている：命令コード【 S_POP 】"},
        {R"(PUSH 9999; S_PUSH "a"; S_ADD)", {}, "ページの取得に失敗１：命令コード【 S_ADD 】"},
        {R"(S_PUSH "a"; PUSH 9999; S_ADD)", {}, "ページの取得に失敗２：命令コード【 S_ADD 】"},
        // One page as both operands: releasing the right one frees the left, which is then not written.
        {R"(S_PUSH "ab"; DUP; S_ADD)", {}, "代入エラー：命令コード【 S_ADD 】"},
        {R"(PUSH 9999; S_PUSH "a"; S_ASSIGN)", {}, "ページの取得に失敗１:9999：命令コード【  S_ASSIGN 】"},
        {R"(SH_LOCALREF a; PUSH 9999; S_ASSIGN)", {}, "ページの取得に失敗２：命令コード【  S_ASSIGN 】"},
        // An int slot's page (the global page) takes no text: its slots would be overwritten.
        {R"(SH_LOCALREF i; S_PUSH "a"; S_ASSIGN)", {}, "ページの取得に失敗１:0：命令コード【  S_ASSIGN 】"},
        {"PUSH 9999; PUSH 0; S_REF", {}, "関数ページの取得に失敗１　9999：命令コード【 S_REF 】"},
        {"PUSH_LOCALPAGE; PUSH 7; S_REF", {}, "string配列範囲外エラー\nPage = 2, Index = 7"},
        {"SH_LOCALASSIGN 2 9999; PUSH_LOCALPAGE; PUSH 2; S_REF",
         {},
         "関数ページの取得に失敗２　9999：命令コード【 S_REF 】"},
        {R"(PUSH 9999; S_PUSH "a"; S_EQ)", {}, "【 S_LT 】命令\n関数ページの取得に失敗9999"},
        {R"(S_PUSH "a"; PUSH 9999; S_NE)", {}, "【 S_LT 】命令\n関数ページの取得に失敗9999"},
        {R"(S_PUSH "a"; PUSH 9999; S_GTE)", {"s:a"}, "【 S_GTE 】命令\n関数ページの取得に失敗9999"},
        {"PUSH_LOCALPAGE; PUSH 9; S_LENGTH", {}, "文字列ページ番号の取得に失敗しました\nPage = 2, Index = 9"},
        {"SH_LOCALASSIGN 2 9999; PUSH_LOCALPAGE; PUSH 2; S_LENGTHBYTE", {}, "文字列ページ[9999]の取得に失敗しました"},
        {"PUSH 9999; S_LENGTH2", {}, "【 S_LENGTH2 】命令\n文字列ページ[9999]の取得に失敗しました"},
        {"PUSH 9999; S_EMPTY", {}, "【 S_EMPTY 】命令\n関数ページの取得に失敗9999"},
        {R"(S_PUSH "a"; PUSH 9999; S_FIND)", {"s:a"}, "【 S_FIND 】命令\n関数ページの取得に失敗9999"},
        {"PUSH 9999; PUSH 0; PUSH 1; S_GETPART", {}, "【 S_GETPART 】命令\n関数ページの取得に失敗9999"},
        {R"(SH_LOCALREF a; PUSH 9999; S_PLUSA2)", {"s:"}, "【 S_PLUSA2 】命令\n関数ページの取得に失敗9999"},
        {R"(PUSH 9999; S_PUSH "a"; S_PLUSA2)", {}, "【 S_PLUSA2 】命令\nページ【 9999 】の取得に失敗しました"},
        {"PUSH 9999; PUSH 65; S_PUSHBACK2", {}, "【 S_PUSHBACK2 】命令\n文字列ページの取得に失敗しました\nPage = 9999"},
        {"PUSH 9999; S_POPBACK2", {}, "【 S_POPBACK2 】命令\n文字列ページの取得に失敗しました\nPage = 9999"},
        {"PUSH 9999; PUSH 0; PUSH 0; S_ERASE2",
         {},
         "【 S_ERASE2 】命令\n文字列ページの取得に失敗しました\nPage = 9999"},
        {"PUSH 9999; STOI", {}, "【 STOI 】命令\n関数ページの取得に失敗9999"},
        {"SH_LOCALREF a; PUSH_LOCALPAGE; PUSH 9; SH_S_ASSIGN_REF",
         {},
         "文字列ページの取得に失敗しました\nページ = 2, インデックス = 9"},
        {"PUSH 9999; SH_SASSIGN_LOCALSREF a", {}, "【 SH_SASSIGN_LOCALSREF 】命令\ncopyStringに失敗しました"},
        {R"(SH_LOCALSREF_EQ_STR0 i "x")", {}, "【 SH_LOCALSREF_EQ_STR0 】命令\n文字列ページ[0]の取得に失敗しました"},
        {R"(SH_LOCALSREF_EQ_STR0 a 999)", {}, "存在しない文字列データ999：命令コード【 SH_LOCALSREF_EQ_STR0 】"},
        {"SH_LOCALSREF_EMPTY 9", {}, "【 SH_LOCALSREF_EMPTY 】命令\n範囲外アクセスエラー"},
        {"SH_STRUCTSREF_EMPTY 0", {}, "【 SH_STRUCTSREF_EMPTY 】命令\n範囲外アクセスエラー"}, // no struct here
    });
}

} // namespace
} // namespace kelp3vm
