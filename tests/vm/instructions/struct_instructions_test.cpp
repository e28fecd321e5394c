/*
 * Checks the instructions that assign, copy, release and swap struct instances, and the shortcuts
 * that move values between members, locals and globals inside a method. Program puts the code of a
 * case into a main that first creates three instances and afterwards spins. The tests can
 * therefore look at the stack, globals and pages of a machine that is still running, while a
 * script error shows as a report or a halted machine.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/script_machine.h"

namespace kelp3vm {
namespace {

using testsupport::Case;
using testsupport::Lines;
using testsupport::ScriptMachine;

// Globals: 0 gt, 1 gu, 2 gi, 3 gj, 4 gs (string array). Main's locals: 0 lp, 1 lq, 2 lr (struct Q), 3 ln, 4 lstr.
const std::string kHead = "main main\nstruct P\nmember int key\nmember array_string names\nmember int "
                          "flag\nend\nstruct Q\nmember int other\nend\n"
                          "global string gt = \"x\"\nglobal string gu = \"y\"\nglobal int gi = 4\nglobal int gj = "
                          "9\nglobal array_string gs\n";

// The instances are created before the code of the case runs, so lp, lq and lr already hold pages.
// Methods go into extra, behind the end of main.
std::string Program(const std::string& code, const std::string& extra = "")
{
    return kHead +
        "func main int\nlocal struct:P lp\nlocal struct:P lq\nlocal struct:Q lr\nlocal int ln\nlocal string lstr\n" +
        Lines("SH_LOCALCREATE lp P; SH_LOCALCREATE lq P; SH_LOCALCREATE lr Q; " + code + "; " + testsupport::kSpin) +
        "end\n" + extra;
}

TEST(StructInstructions, AssignCopyReleaseAndSwap)
{
    // SR_ASSIGN leaves the source on the stack, which the first case proves by comparing the
    // result with lq. SH_SR_ASSIGN names its source by page and slot and leaves nothing, so its
    // case pushes 1 to show that execution went on. SR_REF yields a new page, hence unequal to lp.
    // OBJSWAP takes two page and slot pairs and a type number; with 10 it turns 4 and 9 into 9 and
    // 4.
    const std::vector<Case> cases = {
        {"SH_LOCALREF lp; SH_LOCALREF lq; PUSH 7; SR_ASSIGN; SH_LOCALREF lq; EQ", {1}},
        {"PUSH -1; PUSH -1; PUSH 0; SR_ASSIGN", {}, "構造体代入先が存在しません"},
        {"SH_LOCALREF lp; PUSH -1; PUSH 0; SR_ASSIGN", {}, "構造体代入元が存在しません"},
        // Instances of different types are not copied member by member.
        {"SH_LOCALREF lp; SH_LOCALREF lr; PUSH 0; SR_ASSIGN",
         {},
         "構造体のコピーに失敗しました：命令コード【 SR_ASSIGN 】"},
        {"SH_LOCALREF lp; PUSH_LOCALPAGE; PUSH 1; SH_SR_ASSIGN; PUSH 1", {1}},
        {"SH_LOCALREF lp; PUSH_LOCALPAGE; PUSH 2; SH_SR_ASSIGN", {}, "構造体オブジェクトのコピーに失敗しました\nPage "},
        {"PUSH 3; PUSH -5; PUSH 0; SH_SR_ASSIGN", {3}, "ページの取得に失敗：命令コード【 SH_SR_ASSIGN 】"},
        {"PUSH_LOCALPAGE; PUSH 0; SR_REF P; SH_LOCALREF lp; NE", {1}},
        {"PUSH_LOCALPAGE; PUSH 2; SR_REF P", {}, "構造体のコピー生成に失敗：命令コード【 SR_REF 】"},
        {"PUSH_LOCALPAGE; PUSH 99; SR_REF P", {}, "構造体ページ番号の取得に失敗：命令コード【 SR_REF 】"},
        {"PUSH 0; SR_REF2 P",
         {},
         "構造体のコピー生成に失敗：命令コード【 SR_REF2 】\nStructPage = 0, StructNumber = 0"},
        {"SH_LOCALREF lp; SR_REF2 P; SR_POP; PUSH 1", {1}},
        {"PUSH 999; SR_POP", {}, "存在しない構造体ページを削除しようとしている：命令コード【 SR_POP 】"},
        {"PUSH_GLOBALPAGE; PUSH 2; PUSH_GLOBALPAGE; PUSH 3; PUSH 10; OBJSWAP; SH_GLOBALREF 2; SH_GLOBALREF 3", {9, 4}},
        {"PUSH_GLOBALPAGE; PUSH 2; PUSH_GLOBALPAGE; PUSH 3; PUSH 63; OBJSWAP", {}, "【 OBJSWAP 】命令\n未対応の型です"},
        {"PUSH_GLOBALPAGE; PUSH 99; PUSH_GLOBALPAGE; PUSH 3; PUSH 10; OBJSWAP",
         {},
         "データ取得に失敗しました\nPage = 0, Index = 99"},
        // An int slot names the global page, no string: nothing is swapped.
        {"PUSH_GLOBALPAGE; PUSH 0; PUSH_GLOBALPAGE; PUSH 2; PUSH 12; OBJSWAP",
         {},
         "メモリイメージのスワップに失敗しました"},
    };
    // The lambda is needed because a pointer to Program would lose the default for its second
    // parameter.
    testsupport::RunSpinningCases(cases, [](const std::string& code) { return Program(code); });
}

TEST(StructInstructions, SwappingStringsExchangesTextsNotPages)
{
    // The same program without the swap shows which page number gt gets. Comparing the slot of
    // both machines proves that the swap left the number alone and exchanged only the texts behind
    // it.
    ScriptMachine before(Program("PUSH 0"), {.runSteps = 50000});
    ScriptMachine run(Program("PUSH_GLOBALPAGE; PUSH 0; PUSH_GLOBALPAGE; PUSH 1; PUSH 12; OBJSWAP"),
                      {.runSteps = 50000});
    EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
    EXPECT_EQ(run.Global(0), before.Global(0));
    EXPECT_EQ(std::string(run.Page(run.Global(0))->GetText()), "y");
    EXPECT_EQ(std::string(run.Page(run.Global(1))->GetText()), "x");
}

TEST(StructInstructions, MemberShortcutsInsideAMethod)
{
    // The method runs on lp with two locals: 0 a (int), 1 b (string), 2 and 3 a reference pair.
    const std::string method = "func P@m int\nlocal int a\nlocal string b\nlocal int rp\nlocal int ri\n" +
        Lines("SH_LOCALASSIGN a 6; SH_STRUCTREF_ASSIGN_LOCALREF 0 a; SH_STRUCTREF_ITOB_LOCALREF 2 a;"
              " SH_GLOBALREF_ASSIGN_LOCALREF 2 a; SH_LOCALREF_ASSIGN_STRUCTREF a 2;"
              " SH_STRUCTREF_A_NUMOF 1; SH_IF_STRUCT_A_NOT_EMPTY 1 full;"
              " SH_STRUCTREF_A_PUSHBACK_LOCALSREF 1 b; SH_STRUCTREF_A_PUSHBACK_LOCALSREF 1 b; SH_STRUCTREF_A_NUMOF 1;"
              " SH_IF_STRUCT_A_NOT_EMPTY 1 full; PUSH 100; full:"
              " SH_LOCALASSIGN rp 0; SH_LOCALASSIGN ri 3; SH_LOCALREFREF_ASSIGN_STRUCTREF rp 0;"
              " SH_LOCALASSIGN ri 99; SH_LOCALREFREF_ASSIGN_STRUCTREF rp 0; SH_GLOBALREF_A_PUSHBACK_LOCALSREF 4 b;"
              " SH_LOCALREF a; RETURN") +
        "end\n";
    // The order of the method matters. Local a is 6 when it goes to member 0 and global 2, and
    // turns into the flag 1 when stored in member 2; only then does a take that flag back. The
    // first emptiness test falls through to two push-backs, the second jumps over PUSH 100. The
    // pair rp, ri points to global slot 3 first and then to slot 99. The method returns a, and
    // main pushes lp on top.
    ScriptMachine run(Program("SH_LOCALREF lp; CALLMETHOD P@m; SH_LOCALREF lp", method), {.runSteps = 50000});
    EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
    ASSERT_EQ(run.Stack().size(), 4u);
    EXPECT_EQ(run.Stack()[0], 0); // no names yet
    EXPECT_EQ(run.Stack()[1], 2); // two after the push-backs, and the jump skipped the 100
    EXPECT_EQ(run.Stack()[2], 1); // local a took member 2, the flag
    // The last word is the page number of lp, so the members can be read directly. Slot 1 between
    // them is the names array.
    const CPage* instance = run.Page(run.Stack()[3]);
    std::int32_t key = 0, flag = 0;
    instance->GetSlot(0, key);
    instance->GetSlot(2, flag);
    EXPECT_EQ(key, 6);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(run.Global(2), 6);
    EXPECT_EQ(run.Global(3), 6); // written through the reference (global page, slot 3); slot 99 left alone
    EXPECT_EQ(run.Texts(4), (std::vector<std::string>{""}));
}

} // namespace
} // namespace kelp3vm
