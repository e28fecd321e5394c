/*
 * Assembles short script programs around the array instructions, runs them on a virtual machine
 * and checks the operand stack, the elements and the reported errors. Most tests hand rows to
 * RunCases, which wraps a row's code in Program and gives it a fresh ScriptMachine. Rows address
 * arrays by global slot number, so they depend on the declaration order in kGlobals. The string
 * and struct tests build machines directly and compare live page counts with a reference program
 * to catch pages that were not released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/script_machine.h"

namespace kelp3vm {
namespace {

using testsupport::Lines;
using testsupport::ScriptMachine;

// Global slots of the test program.
const std::string kGlobals =
    "struct P\nmember int key\nmember string name\nend\n"
    "global array_int ga\nglobal array_int gb\nglobal array_string gs\nglobal array_struct:P gp\n"
    "global int gi\nglobal string gt = \"x\"\n";

// An array operand is two words, the page holding the variable and its slot, so an instruction can
// store a new array page there. Slots: 0 ga, 1 gb, 2 gs, 3 gp, 4 gi, 5 gt. Slot 4, a plain int,
// and slot 99, which does not exist, reach the failure paths.
std::string Ref(int slot) { return "PUSH_GLOBALPAGE; PUSH " + std::to_string(slot); }

// Appends to whatever the slot already holds and needs no allocation first. The result ends with a
// separator, so more code can follow directly.
std::string Ints(int slot, const std::vector<int>& values)
{
    std::string code;
    for (int v : values)
        code += Ref(slot) + "; PUSH " + std::to_string(v) + "; A_PUSHBACK; ";
    return code;
}

// The spin code keeps main from returning, so the checks read a machine that is still running.
std::string Program(const std::string& code)
{
    return "main main\n" + kGlobals + "func main int\nlocal int l0\nlocal array_int la\nlocal struct:P lp\n" +
        Lines(code + "; " + testsupport::kSpin) + "end\n";
}

struct Case {
    std::string code;
    std::vector<std::int32_t> stack;
    // Left empty, the elements are not compared.
    std::optional<std::vector<std::int32_t>> ga = std::nullopt; // elements of ga afterwards
    const char* error = nullptr;                                // expected report; null: main ended
};

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptMachine run(Program(c.code), {.runSteps = 50000});
        // Compared on failing rows too, where it shows which operands were already taken: five
        // dimensions given to A_ALLOC leave 0, 0 and five ones, so only the count was popped.
        EXPECT_EQ(run.Stack(), c.stack);
        if (c.ga) {
            EXPECT_EQ(run.Words(0), *c.ga);
        }
        if (c.error) {
            EXPECT_TRUE(run.Reported(c.error)) << run.errors;
            EXPECT_FALSE(run.vm->IsExecuting()) << run.errors;
        } else {
            EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
        }
    }
}

TEST(ArrayInstructions, AllocationAndCounts)
{
    const std::string a = Ref(0);
    // A_NUMOF takes a level counted from 1 at the outermost: on the 3 by 2 array level 1 gives 3
    // and level 2 gives 2. A flat array of 4 answers 4 even for level 7, while level 3 of a 2 by 2
    // array is an error. The failing rows keep apart a missing slot, a word that is no array page,
    // and -1, the null array.
    RunCases({
        // Sizes pushed outermost first: 3 arrays of 2.
        {a + "; PUSH 3; PUSH 2; PUSH 2; A_ALLOC; " + a + "; PUSH 1; A_NUMOF; " + a + "; PUSH 2; A_NUMOF; " + a +
             "; A_EMPTY",
         {3, 2, 0}},
        {a + "; PUSH 0; PUSH 1; A_ALLOC; " + a + "; A_EMPTY; " + a + "; PUSH 1; A_NUMOF", {1, 0}},
        {a + "; PUSH 4; PUSH 1; A_ALLOC; " + a + "; PUSH 1; A_NUMOF; " + a + "; PUSH 7; A_NUMOF",
         {4, 4},
         {{0, 0, 0, 0}}},
        // Allocating again frees first.
        {Ints(0, {5, 6}) + a + "; PUSH 1; PUSH 1; A_ALLOC", {}, {{0}}},
        {a + "; PUSH 2; PUSH 2; PUSH 2; A_ALLOC; " + a + "; PUSH 3; A_NUMOF", {}, {}, "配列要素の取得に失敗しました"},
        {a + "; PUSH 1; PUSH 1; PUSH 1; PUSH 1; PUSH 1; PUSH 5; A_ALLOC",
         {0, 0, 1, 1, 1, 1, 1},
         {},
         "配列確保に失敗しました：命令コード【 A_ALLOC 】"},
        {a + "; PUSH 1; PUSH -1; A_ALLOC", {0, 0, 1}, {}, "配列確保に失敗しました：命令コード【 A_ALLOC 】"},
        {"PUSH_GLOBALPAGE; PUSH 99; PUSH 1; PUSH 1; A_ALLOC",
         {},
         {},
         "配列ページ番号の取得に失敗しました\nPage = 0, Index = 99"},
        {Ref(4) + "; PUSH 1; PUSH 1; A_ALLOC", {}, {}, "array.Alloc()\n配列ページの取得に失敗しました"},
        {"PUSH_LOCALPAGE; PUSH 0; PUSH -1; ASSIGN; POP; PUSH_LOCALPAGE; PUSH 0; PUSH 1; A_NUMOF",
         {},
         {},
         "NULL配列オブジェクトに対してNumof関数が呼ばれました"},
        {Ref(4) + "; PUSH 1; A_NUMOF", {}, {}, "配列ページの取得に失敗しました"},
        {Ref(99) + "; A_EMPTY", {}, {}, "配列ページ番号の取得に失敗１"},
        {Ints(0, {1}) + a + "; A_FREE; " + a + "; A_EMPTY; " + a + "; A_FREE", {1}, {{}}},
        {Ref(4) + "; A_FREE", {}, {}, "配列ページの取得に失敗：命令コード【 A_FREE 】"},
    });
}

TEST(ArrayInstructions, ResizeGrowShrink)
{
    const std::string a = Ref(0);
    // Growing keeps the old elements and appends zeros; shrinking cuts from the end. Rank 2 is
    // refused after only the rank is popped, which leaves page 0, slot 0 and size 2. A_POPBACK on
    // an already empty array is accepted without a report.
    RunCases({
        {Ints(0, {1, 2}) + a + "; PUSH 4; PUSH 1; A_REALLOC", {}, {{1, 2, 0, 0}}},
        {Ints(0, {1, 2, 3}) + a + "; PUSH 1; PUSH 1; A_REALLOC", {}, {{1}}},
        {Ints(0, {1, 2}) + a + "; PUSH 0; PUSH 1; A_REALLOC; " + a + "; A_EMPTY", {1}, {{}}},
        {Ints(0, {1, 2}) + a + "; PUSH -1; PUSH 1; A_REALLOC",
         {},
         {{}},
         "配列再確保に失敗しました：命令コード【 A_REALLOC 】"},
        // The word is tested, not the array.
        {a + "; PUSH 2; PUSH 1; A_REALLOC", {}, {{0, 0}}},
        {a + "; PUSH 2; PUSH 2; A_REALLOC", {0, 0, 2}, {{}}, "この命令は一次元のみ使用可能です【 A_REALLOC 】"},
        // On a level of sub-arrays the words are page numbers: growing it is refused.
        {a + "; PUSH 2; PUSH 2; PUSH 2; A_ALLOC; " + a + "; PUSH 3; PUSH 1; A_REALLOC",
         {},
         std::nullopt,
         "配列再確保に失敗しました：命令コード【 A_REALLOC 】"},
        {a + "; PUSH 2; PUSH 2; PUSH 2; A_ALLOC; " + a + "; PUSH 5; A_PUSHBACK",
         {},
         std::nullopt,
         "配列ページの確保に失敗：命令コード【 A_PUSHBACK 】"},
        {Ints(0, {4}) + a + "; A_POPBACK; " + a + "; A_EMPTY; " + a + "; A_POPBACK", {1}, {{}}},
        {Ints(0, {4, 5}) + a + "; A_POPBACK", {}, {{4}}},
        {Ref(4) + "; PUSH 1; A_PUSHBACK", {}, {}, "配列ページ【 0 】の取得に失敗：命令コード【 A_PUSHBACK 】"},
        {Ref(99) + "; A_POPBACK", {}, {}, "配列ページ番号の取得に失敗：命令コード【 A_POPBACK 】"},
    });
}

TEST(ArrayInstructions, EraseAndInsert)
{
    const std::string a = Ref(0);
    // A_ERASE pushes 1 when it removed an element and 0 when the index is outside the array.
    // A_INSERT pushes nothing and clamps its index to an existing element: with three elements 9
    // becomes 2, so the value lands before the last one, and -4 becomes 0.
    RunCases({
        {Ints(0, {1, 2, 3}) + a + "; PUSH 1; A_ERASE", {1}, {{1, 3}}},
        {Ints(0, {1, 2, 3}) + a + "; PUSH -1; A_ERASE; " + a + "; PUSH 3; A_ERASE", {0, 0}, {{1, 2, 3}}},
        {Ints(0, {1, 2, 3}) + a + "; PUSH 9; PUSH 9; A_INSERT", {}, {{1, 2, 9, 3}}},
        {Ints(0, {1, 2, 3}) + a + "; PUSH -4; PUSH 9; A_INSERT", {}, {{9, 1, 2, 3}}},
        {Ints(0, {1, 2, 3}) + a + "; PUSH 1; PUSH 9; A_INSERT", {}, {{1, 9, 2, 3}}},
        {a + "; PUSH 5; PUSH 7; A_INSERT; " + a + "; PUSH 1; A_NUMOF", {1}, {{7}}},
        // The only element erased: still allocated, empty, and cannot be allocated again.
        {Ints(0, {4}) + a + "; PUSH 0; A_ERASE; " + a + "; A_EMPTY; " + a + "; PUSH 0; PUSH 7; A_INSERT",
         {1, 1},
         {{}},
         "配列確保に失敗しました"},
        {Ref(4) + "; PUSH 0; PUSH 7; A_INSERT", {}, {}, "配列ページの取得に失敗しました"},
        {Ref(99) + "; PUSH 0; PUSH 7; A_INSERT", {}, {}, "配列ページ番号の取得に失敗１"},
        {Ref(99) + "; PUSH 0; A_ERASE", {}, {}, "【 A_ERASE 】命令\n配列ページ番号の取得に失敗１"},
    });
}

TEST(ArrayInstructions, CopyFillAndTemporaryCopies)
{
    const std::string a = Ref(0), b = Ref(1);
    const std::string five9 = Ints(0, {9, 9, 9, 9, 9});
    // A_COPY takes the destination variable and index, the source array's page number, the source
    // index and a count, and pushes the number copied. Source index -2 with count 5 loses two
    // elements: the count becomes 3 and the destination moves from 0 to 2. The room left in the
    // destination cuts the count as well. A_FILL clips alike: start -1 with count 3 covers -1, 0
    // and 1, so 2 are written.
    RunCases({
        // Negative source index shortens the count and shifts the destination.
        {five9 + Ints(1, {0, 1, 2, 3, 4}) + a + "; PUSH 0; SH_GLOBALREF 1; PUSH -2; PUSH 5; A_COPY",
         {3},
         {{9, 9, 0, 1, 2}}},
        {five9 + Ints(1, {1, 2}) + a + "; PUSH 4; SH_GLOBALREF 1; PUSH 0; PUSH 9; A_COPY", {1}, {{9, 9, 9, 9, 1}}},
        // Overlapping copy inside one array runs backwards.
        {Ints(0, {1, 2, 3, 4}) + a + "; PUSH 1; SH_GLOBALREF 0; PUSH 0; PUSH 3; A_COPY", {3}, {{1, 1, 2, 3}}},
        {five9 + a + "; PUSH 0; PUSH 0; PUSH 0; PUSH 1; A_COPY",
         {},
         {{9, 9, 9, 9, 9}},
         "配列ページの取得に失敗３：命令コード【 A_COPY 】"},
        {five9 + Ints(1, {1}) + Ref(99) + "; PUSH 0; SH_GLOBALREF 1; PUSH 0; PUSH 1; A_COPY",
         {},
         std::nullopt,
         "配列ページ番号の取得に失敗１：命令コード【 A_COPY 】"},
        // Strings copied into ints would make page numbers of texts.
        {five9 + a + "; PUSH 0; SH_GLOBALREF 2; PUSH 0; PUSH 1; A_COPY",
         {},
         std::nullopt,
         "配列のコピーに失敗：命令コード【 A_COPY 】"},
        {Ints(0, {0, 0, 0, 0}) + a + "; PUSH -1; PUSH 3; PUSH 7; A_FILL", {2}, {{7, 7, 0, 0}}},
        {Ints(0, {0, 0}) + a + "; PUSH 1; PUSH 9; PUSH 7; A_FILL", {1}, {{0, 7}}},
        {Ref(4) + "; PUSH 0; PUSH 1; PUSH 7; A_FILL", {}, {}, "関数ページの取得に失敗２：命令コード【 A_FILL 】"},
        {"PUSH 0; A_REF", {}, {}, "配列一時オブジェクトの作成に失敗しました"},
    });
}

TEST(ArrayInstructions, StringArraysTakeOverTemporariesAndReleaseThem)
{
    const std::string s = Ref(2);
    {
        ScriptMachine run(Program(s + "; S_PUSH \"a\"; A_PUSHBACK; " + s + "; S_PUSH \"b\"; A_PUSHBACK; " + s +
                                  "; PUSH 3; PUSH 1; A_REALLOC; " + s + "; PUSH 1; PUSH 2; S_PUSH \"z\"; A_FILL"),
                          {.runSteps = 50000});
        EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
        EXPECT_EQ(run.Stack(), (std::vector<std::int32_t>{2}));
        EXPECT_EQ(run.Texts(2), (std::vector<std::string>{"a", "z", "z"}));
    }
    // Erasing, popping and filling let go of every page they drop or were given.
    const std::string setup = s + "; S_PUSH \"a\"; A_PUSHBACK; " + s + "; S_PUSH \"b\"; A_PUSHBACK; ";
    ScriptMachine kept(Program(setup), {.runSteps = 50000});
    // The elements go {a, b}, {b}, {q}, {q, c}, {q}. The two POPs drop the results of A_ERASE and
    // A_FILL, not elements.
    ScriptMachine dropped(Program(setup + s + "; PUSH 0; A_ERASE; POP; " + s +
                                  "; PUSH 0; PUSH 1; S_PUSH \"q\"; A_FILL; POP; " + s + "; S_PUSH \"c\"; A_PUSHBACK; " +
                                  s + "; A_POPBACK"),
                          {.runSteps = 50000});
    EXPECT_TRUE(dropped.vm->IsExecuting()) << dropped.errors;
    EXPECT_EQ(dropped.Texts(2), (std::vector<std::string>{"q"}));
    // One text remains instead of two, so exactly one page fewer may live.
    EXPECT_EQ(dropped.LivePages(), kept.LivePages() - 1);
}

TEST(ArrayInstructions, StructArraysCopyTheirElements)
{
    const std::string p = Ref(3), e0 = "SH_LOCALREF lp";
    // The closing POP removes the fill count, so that later stack checks see only their own
    // results.
    const std::string setup = "SH_LOCALCREATE lp P; " + e0 + "; PUSH 0; PUSH 5; ASSIGN; POP; " + p +
        "; PUSH 2; PUSH 1; A_ALLOC; " + p + "; PUSH 0; PUSH 1; " + e0 + "; SR_REF2 P; A_FILL; POP; ";
    // The int gi merely holds the page number of the A_REF copy, so that the test can read the
    // copy through slot 4.
    ScriptMachine run(Program(setup + p + "; PUSH 1; PUSH 1; " + e0 + "; SR_REF2 P; A_FILL; " + p + "; " + e0 +
                              "; SR_REF2 P; A_PUSHBACK; PUSH_GLOBALPAGE; PUSH 4; SH_GLOBALREF 3; A_REF; ASSIGN; POP"),
                      {.runSteps = 50000});
    EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
    EXPECT_EQ(run.Stack(), (std::vector<std::int32_t>{1}));
    std::vector<std::int32_t> elements = run.Words(3);
    const std::vector<std::int32_t> copy = run.Words(4); // made by A_REF
    ASSERT_EQ(elements.size(), 3u);
    ASSERT_EQ(copy.size(), 3u);
    // Element words are page numbers: different numbers show that the copy has instances of its
    // own.
    EXPECT_NE(copy[0], elements[0]);
    elements.insert(elements.end(), copy.begin(), copy.end());
    for (std::int32_t e : elements) {
        std::int32_t key = 0;
        ASSERT_TRUE(run.Page(e)->GetSlot(0, key));
        EXPECT_EQ(key, 5);
    }
    // The temporaries were released: the same pages live as after a plain resize to three.
    ScriptMachine resized(Program(setup + p + "; PUSH 3; PUSH 1; A_REALLOC"), {.runSteps = 50000});
    EXPECT_EQ(run.LivePages(),
              resized.LivePages() + 1 + 3 * 2); // + the copy: its page and three instances with their strings

    // A value that is no instance of the element type is refused, not copied member by member.
    RunCases({{setup + p + "; PUSH 0; PUSH 1; PUSH 0; A_FILL",
               {},
               std::nullopt,
               "配列のＦＩＬＬに失敗：命令コード【 A_FILL 】"},
              {setup + p + "; PUSH_GLOBALPAGE; A_PUSHBACK",
               {},
               std::nullopt,
               "構造体のコピーに失敗しました：命令コード【 A_PUSHBACK 】"}});
}

} // namespace
} // namespace kelp3vm
