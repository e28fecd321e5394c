#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/script_machine.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

using testsupport::kMainEnded;

// The program every case runs in. Function numbers: main 0, F1..F4 1..4 (void,
// append their digit to g0), S@m 5 (appends member a, which S@ctor sets to 7),
// G1..G3 6..8 (int x → x + k, appending k), P1..P3 9..11 (string s → its page
// number, kept in global pk), S@ctor 12. Delegate types: V 0 (void), I 1
// (int x → int), Q 2 (string s → int), T 3 (string s → string), R 4 (→ struct).
const char* const kPrelude = R"(main main
global int g0
global int p1
global int p2
global int p3
global string n1 = "G2"
global string n2 = "F1"
global string n3 = "none"
struct S ctor=S@ctor
  member int a
end
delegate V void
end
delegate I int
  arg int x
end
delegate Q int
  arg string s
end
delegate T string
  arg string s
end
delegate R struct:S
end
)";

const char* const kTargets = R"(func F1 void
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
PUSH 1
ADD
ASSIGN
POP
RETURN
end
func F2 void
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
PUSH 2
ADD
ASSIGN
POP
RETURN
end
func F3 void
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
PUSH 3
ADD
ASSIGN
POP
RETURN
end
func F4 void
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
PUSH 4
ADD
ASSIGN
POP
RETURN
end
func S@m void
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
SH_STRUCTREF 0
ADD
ASSIGN
POP
RETURN
end
func G1 int
arg int x
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
PUSH 1
ADD
ASSIGN
POP
SH_LOCALREF x
PUSH 1
ADD
RETURN
end
func G2 int
arg int x
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
PUSH 2
ADD
ASSIGN
POP
SH_LOCALREF x
PUSH 2
ADD
RETURN
end
func G3 int
arg int x
PUSH_GLOBALPAGE
PUSH 0
SH_GLOBALREF g0
PUSH 10
MUL
PUSH 3
ADD
ASSIGN
POP
SH_LOCALREF x
PUSH 3
ADD
RETURN
end
func P1 int
arg string s
PUSH_GLOBALPAGE
PUSH 1
SH_LOCALREF s
ASSIGN
RETURN
end
func P2 int
arg string s
PUSH_GLOBALPAGE
PUSH 2
SH_LOCALREF s
ASSIGN
RETURN
end
func P3 int
arg string s
PUSH_GLOBALPAGE
PUSH 3
SH_LOCALREF s
ASSIGN
RETURN
end
func S@ctor void
SH_STRUCTASSIGN 0 7
RETURN
end
)";

using testsupport::Lines;
using testsupport::Outcome;

// Runs `code` as main's body (locals d, s: delegates, o: int, str: string, arr: delegate array),
// then lets `look` see the machine before it is released.
Outcome RunMain(const std::string& code, const std::function<void(CJaffaVM&)>& look = {})
{
    return testsupport::RunProgram(
        std::string(kPrelude) +
            "func main int\nlocal delegate d\nlocal delegate s\nlocal int o\nlocal string str\n"
            "local array_delegate arr\n" +
            Lines(code + "; PUSH 0; RETURN") + "end\n" + kTargets,
        look);
}

// The delegate on top of the stack called through the loop of type `type`; labels made unique by `tag`.
std::string Call(const std::string& type, const std::string& tag)
{
    return "DG_CALLBEGIN " + type + "; L" + tag + ": DG_CALL " + type + " E" + tag + "; JUMP L" + tag + "; E" + tag +
        ":";
}

// d object f as three pushes, then the instruction.
std::string Entry(const std::string& op, const std::string& d, int object, int f)
{
    return "SH_LOCALREF " + d + "; PUSH " + std::to_string(object) + "; PUSH " + std::to_string(f) + "; " + op;
}

struct Case {
    std::string code;
    std::vector<std::int32_t> stack; // after the run, bottom first
    const char* error = nullptr;     // expected report; null: main ended normally
    bool anyStack = false;           // the words left hold page numbers: not compared
};

void RunCases(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Outcome out = RunMain(c.code);
        if (!c.anyStack) {
            EXPECT_EQ(out.stack, c.stack);
        }
        const std::string expected = c.error ? c.error : kMainEnded;
        EXPECT_NE(out.errors.find(expected), std::string::npos) << out.errors;
        if (c.error) {
            EXPECT_EQ(out.errors.find(kMainEnded), std::string::npos) << out.errors;
        }
    }
}

TEST(ObjectInstructions, CreationAndReferenceCounts)
{
    RunCases({
        {"PUSH -1; DELETE; PUSH -1; SP_INC", {}},
        // The constructor has run when the next instruction reads the member.
        {"PUSH 0; NEW; PUSH 0; REF", {7}},
        // Count 3 → SP_DEC leaves 2 and the page; two more release it, and its number names nothing.
        {"PUSH 0; NEW; DUP; SP_INC; DUP; SP_INC; DUP; SP_DEC; DUP; PUSH 0; REF; SWAP; DUP; SP_DEC; DUP; SP_DEC; SP_INC",
         {7},
         "命令コード【 SP_INC 】\nページ"},
        {"PUSH 0; NEW; DUP; DELETE; PUSH 0; REF", {}, "範囲外アクセスエラー"},
        {"PUSH -1; SP_DEC", {}, "【 SP_DEC 】命令\nページ-1をデクリメントできません"},
        {"PUSH 9999; SP_INC", {}, "命令コード【 SP_INC 】\nページ9999をインクリメントできません"},
        {"PUSH 9999; DELETE", {}, "【 DeletePage 】命令\nページ削除に失敗しました Page = 9999"},
        {"PUSH 5; NEW", {}, "【 NEW 】命令\n構造体ページの作成に失敗しました StructNum = 5"},
    });
}

TEST(DelegateInstructions, EntriesKeepTheirOrder)
{
    const std::string callD = "SH_LOCALREF d; " + Call("V", "d") + " SH_GLOBALREF g0";
    RunCases({
        // The same entry added twice stays once, at the end.
        {Entry("DG_ADD", "d", -1, 2) + "; " + Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_ADD", "d", -1, 2) +
             "; SH_LOCALREF d; DG_NUMOF; " + callD,
         {2, 12}},
        {Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_ADD", "d", -1, 2) + "; " + Entry("DG_SET", "d", -1, 3) + "; " +
             callD,
         {3}},
        {Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_SET", "d", -1, 0) + "; SH_LOCALREF d; DG_NUMOF", {0}},
        {Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_ADD", "d", -1, 0) + "; SH_LOCALREF d; DG_NUMOF", {1}},
        {Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_ADD", "d", -1, 2) + "; " + Entry("DG_ADD", "d", -1, 3) + "; " +
             Entry("DG_ERASE", "d", -1, 2) + "; " + Entry("DG_ERASE", "d", -1, 4) + "; " + callD,
         {13}},
        {Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_EXIST", "d", -1, 1) + "; " + Entry("DG_EXIST", "d", 3, 1),
         {1, 0}},
        {Entry("DG_ADD", "d", -1, 1) + "; SH_LOCALREF d; DG_CLEAR; SH_LOCALREF d; DG_NUMOF", {0}},
        // d = [B, A] += [B, C] → [A, B, C].
        {Entry("DG_ADD", "d", -1, 2) + "; " + Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_ADD", "s", -1, 2) + "; " +
             Entry("DG_ADD", "s", -1, 3) + "; SH_LOCALREF d; SH_LOCALREF s; DG_PLUSA; SH_LOCALREF s; EQ; " + callD,
         {1, 123}},
        // d = [A, B, C] -= [B, X] → [A, C].
        {Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_ADD", "d", -1, 2) + "; " + Entry("DG_ADD", "d", -1, 3) + "; " +
             Entry("DG_ADD", "s", -1, 2) + "; " + Entry("DG_ADD", "s", -1, 4) +
             "; SH_LOCALREF d; SH_LOCALREF s; DG_MINUSA; POP; " + callD,
         {13}},
        // d := s takes a copy: a later change of s leaves d alone.
        {Entry("DG_ADD", "d", -1, 1) + "; " + Entry("DG_ADD", "s", -1, 3) + "; " + Entry("DG_ADD", "s", -1, 2) +
             "; SH_LOCALREF d; SH_LOCALREF s; DG_ASSIGN; POP; " + Entry("DG_ADD", "s", -1, 4) + "; " + callD,
         {32}},
        {Entry("DG_ADD", "s", -1, 1) + "; SH_LOCALREF s; DG_COPY; DUP; PUSH -1; PUSH 2; DG_ADD; DUP; " +
             Call("V", "c") + " DG_POP; SH_LOCALREF s; DG_NUMOF; SH_GLOBALREF g0",
         {1, 12}},
        {"PUSH -1; PUSH 3; DG_NEW_FROM_METHOD; DUP; DG_NUMOF; SWAP; DUP; " + Call("V", "n") +
             " DG_POP; DG_NEW; DUP; DG_NUMOF; SWAP; DG_POP; SH_GLOBALREF g0",
         {1, 0, 3}},
    });
}

TEST(DelegateInstructions, MethodEntriesFollowTheirObject)
{
    const std::string makeObject = "PUSH_LOCALPAGE; PUSH 2; PUSH 0; NEW; ASSIGN; POP; ";
    const std::string addMethod = "SH_LOCALREF d; SH_LOCALREF o; PUSH 5; DG_ADD; ";
    RunCases({
        {makeObject + Entry("DG_ADD", "d", -1, 1) + "; " + addMethod + "SH_LOCALREF d; " + Call("V", "m") +
             " SH_GLOBALREF g0",
         {17}},
        // Released, and its number taken by a new object: the entry is gone.
        {makeObject + addMethod +
             "SH_LOCALREF d; DG_NUMOF; SH_LOCALREF o; DELETE; PUSH 0; NEW; SH_LOCALREF o; EQ; SH_LOCALREF d; DG_NUMOF;"
             " SH_LOCALREF d; SH_LOCALREF o; PUSH 5; DG_EXIST",
         {1, 1, 0, 0}},
        // Released while the loop runs (by the first target's turn): the method is not called on the newcomer.
        {makeObject + Entry("DG_ADD", "d", -1, 1) + "; " + addMethod + Entry("DG_ADD", "d", -1, 2) +
             "; SH_LOCALREF d; " +
             "DG_CALLBEGIN V; L: DG_CALL V E; SH_LOCALREF o; DELETE; PUSH 0; NEW; POP; JUMP L; E: SH_GLOBALREF g0",
         {12}},
        {makeObject + "SH_LOCALREF o; PUSH 5; DG_NEW_FROM_METHOD; DUP; DG_NUMOF; SWAP; " + Call("V", "x") +
             " SH_GLOBALREF g0",
         {1, 7}},
    });
}

TEST(DelegateInstructions, CallLoopLeavesTheLastResult)
{
    RunCases({
        {Entry("DG_ADD", "d", -1, 7) + "; " + Entry("DG_ADD", "d", -1, 6) + "; " + Entry("DG_ADD", "d", -1, 8) +
             "; SH_LOCALREF d; PUSH 100; " + Call("I", "i") + " SH_GLOBALREF g0",
         {103, 213}},
        {"SH_LOCALREF d; PUSH 100; " + Call("I", "e"), {0}},
        // An entry added by a target is called in the same loop.
        {Entry("DG_ADD", "d", -1, 6) + "; SH_LOCALREF d; PUSH 5; DG_CALLBEGIN I; L: DG_CALL I E; " +
             Entry("DG_ADD", "d", -1, 8) + "; JUMP L; E: SH_GLOBALREF g0",
         {8, 13}},
    });
}

int LivePages(CJaffaVM& vm)
{
    int live = 0;
    for (int i = 0; i < vm.PageManager().GetTableSize(); ++i)
        live += vm.PageManager().IsValid(i);
    return live;
}

TEST(DelegateInstructions, StringArgumentsAreCopiedPerTarget)
{
    // The delegate goes below its arguments. The local string's page is lent to the loop with one extra count.
    const std::string code = Entry("DG_ADD", "d", -1, 9) + "; " + Entry("DG_ADD", "d", -1, 10) + "; " +
        Entry("DG_ADD", "d", -1, 11) + "; SH_LOCALREF d; SH_LOCALREF str; DUP; SP_INC; " + Call("Q", "q") +
        " SH_LOCALREF str; SH_GLOBALREF p1; SH_GLOBALREF p2; SH_GLOBALREF p3";
    int livePagesAfter = -1;
    const Outcome out = RunMain(code, [&](CJaffaVM& vm) { livePagesAfter = LivePages(vm); });
    EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
    ASSERT_EQ(out.stack.size(), 5u);
    const std::int32_t result = out.stack[0], original = out.stack[1], p1 = out.stack[2], p2 = out.stack[3],
                       p3 = out.stack[4];
    // The first target takes the page the caller pushed; the later ones take copies of their own.
    EXPECT_EQ(p1, original);
    EXPECT_NE(p2, p1);
    EXPECT_NE(p3, p1);
    EXPECT_NE(p3, p2);
    EXPECT_EQ(result, p3);
    // Every copy was released, by its target's return or by the end of the loop, and the string by main's.
    int livePagesEmpty = -1;
    RunMain("", [&](CJaffaVM& vm) { livePagesEmpty = LivePages(vm); });
    EXPECT_EQ(livePagesAfter, livePagesEmpty);
}

TEST(DelegateInstructions, ArrayElementsAreDelegatesOfTheirOwn)
{
    // Each element is a delegate page, not 0; freeing the array releases them.
    const std::string code = "PUSH_LOCALPAGE; PUSH 4; PUSH 2; PUSH 1; A_ALLOC; SH_LOCALREF arr; PUSH 1; REF; DUP;"
                             " PUSH -1; PUSH 1; DG_ADD; " +
        Call("V", "a") + " SH_LOCALREF arr; PUSH 0; REF; DG_NUMOF; SH_GLOBALREF g0; PUSH_LOCALPAGE; PUSH 4; A_FREE";
    int livePagesAfter = -1, livePagesEmpty = -1;
    const Outcome out = RunMain(code, [&](CJaffaVM& vm) { livePagesAfter = LivePages(vm); });
    EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{0, 1}));
    RunMain("", [&](CJaffaVM& vm) { livePagesEmpty = LivePages(vm); });
    EXPECT_EQ(livePagesAfter, livePagesEmpty);
}

TEST(DelegateInstructions, EmptyStringDelegateLeavesANewEmptyString)
{
    const Outcome out = RunMain("SH_LOCALREF d; SH_LOCALREF str; DUP; SP_INC; " + Call("T", "t"), [](CJaffaVM& vm) {
        const std::vector<std::int32_t> stack = vm.OperandStack().CopyUsed();
        ASSERT_EQ(stack.size(), 1u);
        const CPage* page = vm.PageManager().GetPage(stack[0]);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetKind(), kPageString);
        EXPECT_STREQ(page->GetText(), "");
    });
    EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
}

TEST(DelegateInstructions, FunctionByNameWhenItFitsTheType)
{
    // The global string pages are lent as temporaries with one extra count.
    RunCases({
        {"SH_GLOBALREF n1; DUP; SP_INC; PUSH 1; DG_STR_TO_METHOD", {7}}, // G2 fits I
        {"SH_GLOBALREF n1; DUP; SP_INC; PUSH 0; DG_STR_TO_METHOD", {0}}, // but not V
        {"SH_GLOBALREF n2; DUP; SP_INC; PUSH 0; DG_STR_TO_METHOD", {1}}, // F1 fits V
        {"SH_GLOBALREF n3; DUP; SP_INC; PUSH 0; DG_STR_TO_METHOD", {0}},
        {"SH_GLOBALREF n2; DUP; SP_INC; PUSH 99; DG_STR_TO_METHOD", {0}},
        {"PUSH 9999; PUSH 0; DG_STR_TO_METHOD", {}, "【 DG_STR_TO_METHOD 】命令\n関数ページの取得に失敗9999"},
    });
}

TEST(DelegateInstructions, FailuresAreReported)
{
    RunCases({
        {"PUSH 9999; DG_NUMOF", {}, "【 DG_NUMOF 】命令\nページ取得エラー\nページ番号 = 9999"},
        // A page of another kind is not a delegate: its contents are never rewritten as entries.
        {"SH_LOCALREF str; PUSH -1; PUSH 1; DG_ADD", {}, "【 DG_ADD 】命令\nページ取得エラー\nページ番号 = "},
        {"PUSH 9999; DG_COPY", {}, "【 DG_COPY 】命令\nページ取得エラー\nページ番号 = 9999"},
        {"SH_LOCALREF d; PUSH 9999; DG_PLUSA", {}, "【 DG_PLUSA 】命令\nページ取得エラー\nページ番号 = 9999"},
        {"PUSH 9999; SH_LOCALREF s; DG_ASSIGN", {}, "【 DG_ASSIGN 】命令\nページ取得エラー\nページ番号 = 9999"},
        {"SH_LOCALREF d; PUSH 9999; PUSH 1; DG_SET", {}, "【 DG_SET 】命令\n構造体ページ取得エラー\nページ番号 = 9999"},
        {"PUSH 9999; PUSH 1; DG_NEW_FROM_METHOD", {}, "構造体ページ取得エラー\nページ番号 = 9999"},
        {"PUSH 9999; DG_POP", {}, "【 DG_POP 】命令\ndelegateページの削除に失敗しました\nページ番号 = 9999"},
        {"DG_CALLBEGIN 99", {}, "【 DG_CALLBEGIN 】命令\ndelegate型情報取得エラー\ndelegate型番号 = 99"},
        {"DG_CALL 99 0", {}, "【 DG_CALL 】命令\ndelegate型情報取得エラー\ndelegate型番号 = 99"},
        {"SH_LOCALREF d; " + Call("R", "r"),
         {},
         "【 DG_CALLBEGIN 】命令\nダミーの戻り値のプッシュに失敗しました",
         true},
        {Entry("DG_ADD", "d", -1, 999) + "; SH_LOCALREF d; " + Call("V", "f"),
         {},
         "【 DG_CALL 】命令\n関数情報の取得に失敗しました\n関数番号 = 999",
         true},
        // F1 takes no argument: entering it with one fails.
        {Entry("DG_ADD", "d", -1, 1) + "; SH_LOCALREF d; PUSH 4; " + Call("I", "a"),
         {},
         "【 DG_CALL 】命令\n関数の呼び出しに失敗しました",
         true},
    });
}

} // namespace
} // namespace kelp3vm
