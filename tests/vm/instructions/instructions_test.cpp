/*
 * Runs short script programs through the VM and compares the operand stack they leave, bottom word
 * first, and the error text they report. Most tests hand a table of snippets to RunCases, which
 * supplies the same globals and locals each time; tests that need other declarations, a second
 * function or a struct build their program through RunMain or RunProgram. A snippet that fails is
 * expected to stop at the failing instruction, so its expected stack shows how far it got.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>
#include <vector>

#include "tests/support/script_machine.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

using testsupport::kMainEnded;
using testsupport::Lines;
using testsupport::Outcome;
using testsupport::RunProgram;

// The slot counts matter to the tests: two globals make SH_GLOBALREF 2 the first bad global slot,
// and four locals make SH_LOCALREF 4 the first bad local slot. Adding a declaration would turn
// those error cases into valid accesses.
constexpr const char* kGlobals = "global int g0\nglobal int g1\n";
constexpr const char* kLocals = "local int l0\nlocal int l1\nlocal int l2\nlocal int l3\n";

// Main with four int locals runs `code`, then pushes a word for its RETURN to drop.
Outcome RunMain(const std::string& code, const std::string& locals = kLocals)
{
    return RunProgram(std::string("main main\n") + kGlobals + "func main int\n" + locals +
                      Lines(code + "; PUSH 0; RETURN") + "end\n");
}

// Stack words are 32-bit integers, so a float result is expected as its bit pattern. This makes
// comparisons exact and tells -0 from +0 and one NaN from another.
std::int32_t Bits(float f) { return std::bit_cast<std::int32_t>(f); }

void RunCases(const std::vector<testsupport::Case>& cases) { testsupport::RunCases(cases, kGlobals, kLocals); }

TEST(StackInstructions, RearrangeWords)
{
    // DUP_X2 puts a copy of the top word beneath the two words under it, so 1 2 3 becomes 3 1 2 3.
    // Page numbers are compared with EQ to show that the global and local pages differ; outside a
    // method the struct page is -1.
    RunCases({
        {"PUSH 5", {5}},
        {"PUSH -1; PUSH 2; POP", {-1}},
        {"PUSH 3; DUP", {3, 3}},
        {"PUSH 1; PUSH 2; DUP2", {1, 2, 1, 2}},
        {"PUSH 1; PUSH 2; OVER", {1, 2, 1}},
        {"PUSH 1; PUSH 2; PUSH 3; DUP_X2", {3, 1, 2, 3}},
        {"PUSH 1; PUSH 2; SWAP", {2, 1}},
        {"F_PUSH 1.5", {Bits(1.5f)}},
        {"PUSH_GLOBALPAGE; PUSH_LOCALPAGE; EQ", {0}},
        {"PUSH_STRUCTPAGE", {-1}},
    });
}

TEST(StackInstructions, UnderflowIsAScriptErrorNamingTheInstruction)
{
    // The words already present stay in the expected stack: ADD with a single operand reports the
    // error and leaves the 1 where it was.
    RunCases({
        {"POP", {}, "POP"},
        {"PUSH 1; DUP_X2", {1}, "DUP_X2"},
        {"PUSH 1; SWAP", {1}, "SWAP"},
        {"PUSH 1; ADD", {1}, "ADD"},
    });
}

TEST(IntegerInstructions, ArithmeticWrapsAndDivisionIsDefinedEverywhere)
{
    // Cases that C++ leaves undefined have fixed results here. A zero divisor gives 0, INT_MIN /
    // -1 wraps to INT_MIN, and a shift uses the low five bits of its count, so 33 shifts by 1 and
    // 32 by 0. Division truncates toward zero, hence -7 / 2 is -3 with remainder -1, and RSHIFT
    // keeps the sign.
    RunCases({
        {"PUSH 7; PUSH 0; DIV", {0}},
        {"PUSH 7; PUSH 0; MOD", {0}},
        {"PUSH -7; PUSH 2; MOD", {-1}},
        {"PUSH -7; PUSH 2; DIV", {-3}},
        {"PUSH -2147483648; PUSH -1; DIV", {INT_MIN}},
        {"PUSH -2147483648; PUSH -1; MOD", {0}},
        {"PUSH 2147483647; PUSH 1; ADD", {INT_MIN}},
        {"PUSH -2147483648; PUSH 1; SUB", {INT_MAX}},
        {"PUSH 65536; PUSH 65536; MUL", {0}},
        {"PUSH -2147483648; NEG", {INT_MIN}},
        {"PUSH 1; PUSH 33; LSHIFT", {2}},
        {"PUSH 1; PUSH 31; LSHIFT", {INT_MIN}},
        {"PUSH -8; PUSH 1; RSHIFT", {-4}},
        {"PUSH -8; PUSH 32; RSHIFT", {-8}},
        {"PUSH 12; PUSH 10; AND; PUSH 12; PUSH 10; OR; PUSH 12; PUSH 10; XOR", {8, 14, 6}},
        {"PUSH 0; BITNOT; PUSH 0; NOT; PUSH 5; NOT; PUSH -3; ITOB; PUSH 0; ITOB", {-1, 1, 0, 1, 0}},
        {"PUSH -1; PUSH 0; LT; PUSH -1; PUSH 0; GT; PUSH 2; PUSH 2; LTE; PUSH 1; PUSH 2; GTE", {1, 0, 1, 0}},
        {"PUSH 2; PUSH 2; NE; PUSH 2; PUSH 2; EQ", {0, 1}},
    });
}

TEST(ConversionInstructions, FloatsOnTheInlinePath)
{
    // FTOI drops the fraction, and NaN or a value too large for an int gives INT_MIN. F_NEG flips
    // just the sign bit, which is why 0 becomes 0x80000000 and a NaN keeps its payload; computing
    // 0 - x would give +0 for the first.
    RunCases({
        {"F_PUSH -1.5; FTOI", {-1}},
        {"F_PUSH 2.9; FTOI", {2}},
        {"PUSH 0x7FC00000; FTOI", {INT_MIN}}, // NaN
        {"F_PUSH 3e9; FTOI", {INT_MIN}},
        {"F_PUSH -2147483648; FTOI", {INT_MIN}},
        {"PUSH -3; ITOF", {Bits(-3.0f)}},
        {"F_PUSH 0; F_NEG", {static_cast<std::int32_t>(0x80000000u)}},
        {"PUSH 0x7FC00001; F_NEG", {static_cast<std::int32_t>(0xFFC00001u)}},
        {"F_PUSH 1.5; F_PUSH 2.25; F_ADD; F_PUSH 1; F_PUSH 0.5; F_SUB; F_PUSH 3; F_PUSH -2; F_MUL",
         {Bits(3.75f), Bits(0.5f), Bits(-6.0f)}},
    });
}

TEST(ShortcutInstructions, LocalAndGlobalSlots)
{
    // Slots start at 0, so one SH_LOCALDEC on untouched slot 2 gives -1. SH_LOCALSUB subtracts its
    // immediate with wraparound: 10 - (-5) is 15, and INT_MIN - 1 is INT_MAX. SH_LOCALREFREF
    // pushes the named slot and then the one after it.
    RunCases({
        {"SH_LOCALASSIGN 0 42; SH_LOCALREF 0", {42}},
        {"SH_LOCALASSIGN 3 7; SH_LOCALINC 3; SH_LOCALINC 3; SH_LOCALDEC 2; SH_LOCALREF 3; SH_LOCALREF 2", {9, -1}},
        {"SH_LOCALASSIGN 1 10; SH_LOCALSUB 1 -5; SH_LOCALREF 1", {15}},
        {"SH_LOCALASSIGN 1 -2147483648; SH_LOCALSUB 1 1; SH_LOCALREF 1", {INT_MAX}},
        {"SH_LOCALASSIGN 1 4; SH_LOCALASSIGN 2 5; SH_LOCALREFREF 1", {4, 5}},
        {"SH_GLOBALASSIGN 1 8; SH_GLOBALREF 1; SH_GLOBALREF 0", {8, 0}},
    });
}

TEST(ShortcutInstructions, BadSlotOperandsAreScriptErrors)
{
    // SH_LOCALREFREF 3 fails although slot 3 exists, because it also reads slot 4. The conditional
    // jump must check its slot before it compares, so slot 9 is an error whichever way the branch
    // would go.
    RunCases({
        {"SH_LOCALREF 4", {}, "SH_LOCALREF"},
        {"SH_LOCALREF -1", {}, "SH_LOCALREF"},
        {"SH_LOCALASSIGN 99 1", {}, "SH_LOCALASSIGN"},
        {"SH_LOCALINC 2147483647", {}, "SH_LOCALINC"},
        {"SH_GLOBALREF 2", {}, "SH_GLOBALREF"},
        {"SH_LOCALREFREF 3", {}, "取得範囲外エラー Page="},
        {"SH_STRUCTREF 0", {}, "SH_STRUCTREF"}, // no struct page outside a method
        {"SH_IF_LOCALREF_LT_IMM 9 0 end; end:", {}, "SH_IF_LOCALREF_LT_IMM"},
    });
}

TEST(ShortcutInstructions, StringCopyNeedsTwoStringPages)
{
    // Int locals hold 0, the global page's number: copying text over it must be refused.
    RunCases({{"SH_LOCALREF_SASSIGN_LOCALSREF 0 1", {}, "copyStringに失敗しました"}});

    // The 5 pushed between the two copies marks progress: finding it on the stack shows that the
    // first copy passed and the second one failed.
    const Outcome out = RunMain("SH_LOCALREF_SASSIGN_LOCALSREF 0 1; PUSH 5; SH_LOCALREF_SASSIGN_LOCALSREF 0 2",
                                "local string a\nlocal string b\nlocal int c\n");
    EXPECT_NE(out.errors.find("copyStringに失敗しました"), std::string::npos) << out.errors;
    EXPECT_EQ(out.errors.find(kMainEnded), std::string::npos) << out.errors;
    // The copy between two string pages went through; the one from an int slot stopped the script.
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{5}));
}

TEST(ReferenceInstructions, ReadAndWriteThroughPageAndIndex)
{
    // ASSIGN and the compound forms consume page, index and value, then push the stored result.
    // R_ASSIGN stores two words in adjacent slots and leaves all four operands, here page 1, index
    // 0, then 2 and 3. R_EQ and R_NE are not plain opposites: with page -1 on both sides and
    // indices 0 and 5, both push 0.
    RunCases({
        {"PUSH_LOCALPAGE; PUSH 1; PUSH 9; ASSIGN; SH_LOCALREF 1", {9, 9}},
        {"SH_LOCALASSIGN 2 6; PUSH_LOCALPAGE; PUSH 2; REF", {6}},
        // Index 0 names the global page too: page and index must not be taken for each other.
        {"SH_LOCALASSIGN 0 6; PUSH_LOCALPAGE; PUSH 0; REF", {6}},
        {"SH_LOCALASSIGN 2 6; SH_LOCALASSIGN 3 7; PUSH_LOCALPAGE; PUSH 2; REFREF", {6, 7}},
        {"SH_LOCALASSIGN 0 7; PUSH_LOCALPAGE; PUSH 0; PUSH 0; DIVA; SH_LOCALREF 0", {0, 0}},
        {"SH_LOCALASSIGN 0 7; PUSH_LOCALPAGE; PUSH 0; PUSH 5; PLUSA; PUSH_LOCALPAGE; PUSH 0; PUSH 33; LSHIFTA",
         {12, 24}},
        {"SH_LOCALASSIGN 0 -7; PUSH_LOCALPAGE; PUSH 0; PUSH 2; MODA", {-1}},
        {"PUSH_LOCALPAGE; PUSH 0; PUSH 2; PUSH 3; R_ASSIGN; SH_LOCALREF 0; SH_LOCALREF 1", {1, 0, 2, 3}},
        {"PUSH -1; PUSH 0; PUSH -1; PUSH 5; R_EQ; PUSH -1; PUSH 0; PUSH -1; PUSH 5; R_NE", {0, 0}},
        {"PUSH 3; PUSH 0; PUSH 3; PUSH 5; R_NE; PUSH 3; PUSH 5; PUSH 3; PUSH 5; R_EQ", {1, 1}},
    });
}

TEST(ReferenceInstructions, OutOfRangeAccessIsReported)
{
    // In these programs main's local page is number 1, which the messages quote. Two-word accesses
    // at index 3 fail because they also need index 4, and the message names both. Page 9999 stands
    // for a page that was never allocated.
    RunCases({
        {"PUSH_LOCALPAGE; PUSH 4; REF", {}, "(Page = 1, Index = 4)"},
        {"PUSH -1; PUSH 0; REF", {}, "(Page = -1, Index = 0)"},
        {"PUSH_LOCALPAGE; PUSH 3; REFREF", {}, "取得範囲外エラー Page=1,Index=3,4"},
        {"PUSH 9999; PUSH 0; PUSH 1; ASSIGN", {}, "変数代入エラー"},
        {"PUSH 9999; PUSH 0; PUSH 1; PLUSA", {}, "ページエラー：命令コード【 PLUSA 】"},
        {"PUSH_LOCALPAGE; PUSH -1; PUSH 1; RSHIFTA", {}, "変数エラー：命令コード【 RSHIFTA 】"},
        {"PUSH_LOCALPAGE; PUSH 3; PUSH 1; PUSH 2; R_ASSIGN", {}, "変数範囲外エラー Page=1,Index=3,4"},
    });
}

TEST(ReferenceInstructions, LocalStructPagesAreCheckedBeforeUse)
{
    // SH_LOCALDELETE accepts a slot holding -1 and does nothing, so deleting an empty struct
    // variable is no error. Any other number must name a live page.
    RunCases({
        {"SH_LOCALASSIGN 0 -1; SH_LOCALDELETE 0; SH_LOCALREF 0", {-1}},
        {"SH_LOCALDELETE 9", {}, "範囲外アクセスエラー (Index = 9)"},
        {"SH_LOCALASSIGN 0 9999; SH_LOCALDELETE 0", {}, "ページ削除に失敗しました Page = 9999"},
        {"SH_LOCALCREATE 0 5", {}, "構造体ページの作成に失敗しました StructNum = 5"},
        {"SH_LOCALCREATE 4 0", {}, "範囲外アクセスエラー (Index = 4)"},
    });
}

TEST(JumpInstructions, ConditionsAndTargets)
{
    // The SH_IF forms jump when their condition holds: 5 < 5 is false, so the first case falls
    // through and pushes both 1 and 2. The loop increments before it adds, summing 1 to 10 into
    // 55, and its POP drops the result PLUSA leaves, or the stack would grow on each pass. In the
    // last case local 0 is 0, so the jump to the bad target is taken.
    RunCases({
        {"SH_LOCALASSIGN 0 5; SH_IF_LOCALREF_LT_IMM 0 5 t; PUSH 1; t: PUSH 2", {1, 2}},
        {"SH_LOCALASSIGN 0 5; SH_IF_LOCALREF_GE_IMM 0 5 t; PUSH 1; t: PUSH 2", {2}},
        {"SH_LOCALASSIGN 0 6; SH_IF_LOCALREF_GT_IMM 0 5 t; PUSH 1; t: PUSH 2", {2}},
        {"SH_IF_LOCALREF_NE_IMM 0 0 t; PUSH 1; t: PUSH 2", {1, 2}},
        {"PUSH 0; JUMP_IF_ZERO t; PUSH 1; t: PUSH 2", {2}},
        {"PUSH 3; JUMP_IF_ZERO t; PUSH 1; t: PUSH 2", {1, 2}},
        {"PUSH 3; JUMP_IF_NOT_ZERO t; PUSH 1; t: PUSH 2", {2}},
        {"JUMP t; PUSH 1; t: PUSH 2", {2}},
        // A loop: count local 0 up to 10, summing into local 1.
        {"top: SH_IF_LOCALREF_GE_IMM 0 10 done; SH_LOCALINC 0; PUSH_LOCALPAGE; PUSH 1; SH_LOCALREF 0; PLUSA; POP;"
         " JUMP top; done: SH_LOCALREF 1",
         {55}},
        {"JUMP 100000", {}, "ジャンプ先【 100000 】"},
        {"PUSH 0; JUMP_IF_ZERO -2", {}, "ジャンプ先【 -2 】"},
        {"SH_IF_LOCALREF_NE_IMM 0 1 2147483647", {}, "ジャンプ先【 2147483647 】"},
    });
}

TEST(ControlInstructions, UndefinedOpcodesAndMarkersStopTheScript)
{
    // A bare number in the snippet is emitted as an opcode. 43 is a gap inside the table, 258 lies
    // just past its end and 65535 is the largest two-byte opcode. The 1 pushed earlier survives
    // the stop.
    RunCases({
        {"PUSH 1; 43", {1}, "未定義命令コード【 43 】"},
        {"258", {}, "未定義命令コード【 258 】"},
        {"65535", {}, "未定義命令コード【 65535 】"},
        {"FUNC 0", {}, "main関数の中に処理が突入しました。"},
        {"ENDFUNC 0", {}, "【 main 】関数の終端に到達しました"},
    });
}

TEST(ControlInstructions, CallsPassArgumentsAndReturnTheLeftWord)
{
    // Arguments land in the parameters in push order, so a is 10 and b is 4. The 6 that sub leaves
    // stays on the stack below main's own return word.
    const Outcome out = RunProgram("main main\n"
                                   "func main int\n" +
                                   Lines("PUSH 10; PUSH 4; CALLFUNC sub; PUSH 0; RETURN") +
                                   "end\n"
                                   "func sub int\narg int a\narg int b\n" +
                                   Lines("SH_LOCALREF a; SH_LOCALREF b; SUB; RETURN") + "end\n");
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{6}));
    EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
}

TEST(ControlInstructions, StructSlotsInsideAMethod)
{
    // The words 100, 101 and 102 sit behind jumps that must be taken, and 2 and 3 behind jumps
    // that must not, so each wrong branch shows in the stack. Member 0 is still 0 for the zero
    // test, and local x is 0 against member 1's 7.
    const std::string method =
        Lines("SH_STRUCTASSIGN 1 7; SH_STRUCTREF 1; SH_STRUCTREF_GT_IMM 1 6; SH_STRUCTREF_GT_IMM 1 7;"
              " SH_IF_STRUCTREF_EQ_IMM 1 7 a; PUSH 100; a: SH_IF_STRUCTREF_NE_IMM 1 7 b; PUSH 2;"
              " b: SH_IF_STRUCTREF_Z 0 c; PUSH 101; c: SH_IF_STRUCTREF_GT_IMM 1 7 d; PUSH 3;"
              " d: SH_IF_STRUCTREF_NE_LOCALREF 1 0 e; PUSH 102; e: RETURN");
    // After the call, main reads member 1 through the page number to show that the method wrote to
    // the object itself. The final -1 shows that SH_LOCALDELETE resets the slot as well as
    // releasing the page.
    const Outcome out =
        RunProgram("main main\nstruct S\nmember int a\nmember int b\nend\n"
                   "func main int\nlocal struct:S s\n" +
                   Lines("SH_LOCALCREATE s S; SH_LOCALREF s; CALLMETHOD S@m; SH_LOCALREF s; PUSH 1; REF;"
                         " SH_LOCALDELETE s; SH_LOCALREF s; PUSH 0; RETURN") +
                   "end\nfunc S@m int\nlocal int x\n" + method + "end\n");
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{7, 1, 0, 2, 3, 7, -1}));
    EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
}

} // namespace
} // namespace kelp3vm
