/*
 * Checks searching, sorting and reversing of script arrays, both with built-in comparison and with
 * script functions as callbacks. Push, Texts and Keys generate the code that fills an array,
 * Program puts it into main and appends the callbacks, and the tests read the stack or the array
 * afterwards. Each callback counts its calls in a global, so a test can check how often it was
 * asked as well as what came out. Slot and function numbers in the rows follow the declaration
 * order in kHead and Program.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/script_machine.h"

namespace kelp3vm {
namespace {

using testsupport::Lines;
using testsupport::ScriptMachine;

// Globals: 0 ga, 1 gs, 2 gp, 3 gf, 4 calls, 5 gbo, 6 gfn, 7 gt. Functions: 0 main, 1 never (answers 0),
// 2 always (answers 1), 3 third (non-zero on the third call), 4 strings (answers 1, takes two strings).
const std::string kHead =
    "main main\nstruct P\nmember int key\nmember string name\nend\n"
    "global array_int ga\nglobal array_string gs\nglobal array_struct:P gp\nglobal array_float gf\nglobal int calls\n"
    "global array_bool gbo\nglobal array_functype gfn\nglobal string gt = \"b\"\n";
// Adds 1 to the global calls and leaves the new total on the stack: third compares it with 3, the
// other callbacks pop it.
const std::string kCount = "PUSH_GLOBALPAGE; PUSH 4; PUSH 1; PLUSA; ";
const std::string kCallbacks = "func never int\narg int a\narg int b\n" + Lines(kCount + "POP; PUSH 0; RETURN") +
    "end\n"
    "func always int\narg int a\narg int b\n" +
    Lines(kCount + "POP; PUSH 1; RETURN") +
    "end\n"
    "func third int\narg int a\narg int b\n" +
    Lines(kCount + "PUSH 3; EQ; RETURN") +
    "end\n"
    "func strings int\narg string a\narg string b\n" +
    Lines(kCount + "POP; PUSH 1; RETURN") + "end\n";

std::string Program(const std::string& code)
{
    // Main has to stay ahead of the callbacks, because the rows name functions by position and
    // main takes number 0.
    return kHead + "func main int\nlocal struct:P lp\n" + Lines(code + "; " + testsupport::kSpin) + "end\n" +
        kCallbacks;
}

std::string Ref(int slot) { return "PUSH_GLOBALPAGE; PUSH " + std::to_string(slot); }

// Values are source text, so one helper serves ints, floats and quoted strings; op must end with a
// space.
std::string Push(int slot, const std::vector<std::string>& values, const char* op = "PUSH ")
{
    std::string code;
    for (const std::string& v : values)
        code += Ref(slot) + "; " + op + v + "; A_PUSHBACK; ";
    return code;
}

std::string Texts(const std::vector<std::string>& texts)
{
    std::vector<std::string> quoted;
    for (const std::string& t : texts)
        quoted.push_back("\"" + t + "\"");
    return Push(1, quoted, "S_PUSH ");
}

// Struct elements with these keys, pushed through the struct push-back shortcut.
std::string Keys(const std::vector<int>& keys)
{
    // One local instance is reused for every key, so the tests depend on the push-back storing a
    // copy: otherwise all elements would show the last key.
    std::string code = "SH_LOCALCREATE lp P; ";
    for (int k : keys)
        code += "SH_LOCALREF lp; PUSH 0; PUSH " + std::to_string(k) +
            "; ASSIGN; POP; SH_GLOBALREF_A_PUSHBACK_LOCALREF 2 lp; ";
    return code;
}

std::vector<int> KeysOf(const ScriptMachine& run)
{
    std::vector<int> keys;
    for (std::int32_t e : run.Words(2)) {
        // Starts at a value no test uses as a key, so that an unread member does not pass for a
        // real one.
        std::int32_t k = -1;
        run.Page(e)->GetSlot(0, k);
        keys.push_back(k);
    }
    return keys;
}

void RunCases(const std::vector<testsupport::Case>& cases) { testsupport::RunSpinningCases(cases, Program); }

TEST(ArraySearch, FindsTheFirstMatchInRange)
{
    // A_FIND takes the array, a start, an exclusive end, the value and a function number, and
    // pushes an index or -1. In {5, 7, 5} the range 1 to 3 finds 5 at index 2, and the range 1 to
    // 1 is empty.
    const std::string a = Push(0, {"5", "7", "5"}) + Ref(0);
    // Comparison follows the element type: a NaN pattern matches nothing, 0 matches -0, and 5
    // matches a true bool. In the struct row the search starts at 1 and the third call, for
    // element 3, says yes, so both the index and the call count are 3. SH_A_FIND_SREF takes the
    // text from a variable, here gt, which holds "b".
    RunCases({
        {a + "; PUSH 1; PUSH 3; PUSH 5; PUSH 0; A_FIND", {2}},
        {a + "; PUSH 1; PUSH 1; PUSH 5; PUSH 0; A_FIND", {-1}},
        {a + "; PUSH -4; PUSH 99; PUSH 5; PUSH 0; A_FIND", {0}},
        {a + "; PUSH 0; PUSH 3; PUSH 6; PUSH 0; A_FIND", {-1}},
        // A function word means nothing for plain values: nothing is found.
        {a + "; PUSH 0; PUSH 3; PUSH 5; PUSH 1; A_FIND", {-1}},
        {Ref(0) + "; PUSH 0; PUSH 3; PUSH 5; PUSH 1; A_FIND", {-1}},
        {Push(3, {"1.5", "-0"}, "F_PUSH ") + Ref(3) + "; PUSH 0; PUSH 9; PUSH 0x7FC00000; PUSH 0; A_FIND; " + Ref(3) +
             "; PUSH 0; PUSH 9; F_PUSH 0; PUSH 0; A_FIND",
         {-1, 1}},
        {Push(5, {"0", "1"}) + Ref(5) + "; PUSH 0; PUSH 9; PUSH 5; PUSH 0; A_FIND", {1}},
        {Texts({"b", "B", "a"}) + Ref(1) + "; PUSH 0; PUSH 9; S_PUSH \"a\"; PUSH 0; A_FIND; " + Ref(1) +
             "; PUSH 0; PUSH 9; S_PUSH \"c\"; PUSH 0; A_FIND",
         {2, -1}},
        // Struct search asks the function; the third call answers yes.
        {Keys({1, 1, 1, 1}) + Ref(2) + "; PUSH 1; PUSH 9; PUSH 0; PUSH 3; A_FIND; SH_GLOBALREF 4", {3, 3}},
        {Keys({1}) + Ref(2) + "; PUSH 0; PUSH 9; PUSH 0; PUSH 1; A_FIND; SH_GLOBALREF 4", {-1, 1}},
        {Ref(6) + "; PUSH 0; PUSH 9; PUSH 0; PUSH 0; A_FIND", {}, "配列検索出来ない型【 30 】です"},
        {"PUSH_GLOBALPAGE; PUSH 99; PUSH 0; PUSH 9; PUSH 0; PUSH 0; A_FIND",
         {},
         "【 A_FIND 】命令\n配列ページ番号の取得に失敗１"},
        {Texts({"b", "B", "a"}) + Ref(1) + "; PUSH 0; PUSH 99; PUSH_GLOBALPAGE; PUSH 7; SH_A_FIND_SREF; " + Ref(1) +
             "; PUSH 1; PUSH 99; PUSH_GLOBALPAGE; PUSH 7; SH_A_FIND_SREF; " + Ref(0) +
             "; PUSH 0; PUSH 99; PUSH_GLOBALPAGE; PUSH 7; SH_A_FIND_SREF",
         {0, -1, -1}},
    });
}

TEST(ArraySearch, StringSearchReleasesTheValue)
{
    const std::string setup = Texts({"b", "a"});
    ScriptMachine without(Program(setup), {.runSteps = 50000});
    // One text is in the array and one is not, since the searched page must be released on both
    // outcomes.
    for (const char* text : {"\"a\"", "\"z\""}) {
        ScriptMachine with(Program(setup + Ref(1) + "; PUSH 0; PUSH 9; S_PUSH " + text + "; PUSH 0; A_FIND; POP"),
                           {.runSteps = 50000});
        EXPECT_TRUE(with.vm->IsExecuting()) << with.errors;
        EXPECT_EQ(with.LivePages(), without.LivePages());
    }
}

TEST(ArraySort, SortsByValueStably)
{
    {
        ScriptMachine run(Program(Push(0, {"3", "-1", "2", "-1"}) + Ref(0) + "; PUSH 0; A_SORT"), {.runSteps = 50000});
        EXPECT_EQ(run.Words(0), (std::vector<std::int32_t>{-1, -1, 2, 3}));
    }
    {
        ScriptMachine run(Program(Texts({"b", "B", "a", "B"}) + Ref(1) + "; PUSH 0; A_SORT"), {.runSteps = 50000});
        // Order is by character code, so the capital B comes before a.
        EXPECT_EQ(run.Texts(1), (std::vector<std::string>{"B", "B", "a", "b"}));
    }
    {
        ScriptMachine run(Program(Push(3, {"2.5", "-1", "0.5"}, "F_PUSH ") + Ref(3) + "; PUSH 0; A_SORT"),
                          {.runSteps = 50000});
        std::vector<float> values;
        for (std::int32_t w : run.Words(3))
            values.push_back(std::bit_cast<float>(w));
        // Words returns raw 32-bit patterns, so the floats are restored bit for bit before
        // comparing.
        EXPECT_EQ(values, (std::vector<float>{-1.0f, 0.5f, 2.5f}));
    }
    {
        // The operand of A_SORT_MEM is a member slot, here 0 for key, and not a function number.
        ScriptMachine run(Program(Keys({3, 1, 2, 1}) + Ref(2) + "; PUSH 0; A_SORT_MEM"), {.runSteps = 50000});
        EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
        EXPECT_EQ(KeysOf(run), (std::vector<int>{1, 1, 2, 3}));
    }
    {
        ScriptMachine run(
            Program(Push(0, {"1", "2", "3", "4", "5"}) + Ref(0) + "; A_REVERSE; " + Ref(5) + "; A_REVERSE"),
            {.runSteps = 50000});
        EXPECT_EQ(run.Words(0), (std::vector<std::int32_t>{5, 4, 3, 2, 1}));
    }
}

TEST(ArraySort, ComparatorDecidesTheOrder)
{
    {
        // Answering 0 keeps the order and asks once per element after the first.
        ScriptMachine run(Program(Keys({3, 1, 2, 5}) + Ref(2) + "; PUSH 1; A_SORT; SH_GLOBALREF 4"),
                          {.runSteps = 50000});
        EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
        EXPECT_EQ(KeysOf(run), (std::vector<int>{3, 1, 2, 5}));
        // Four elements in an order that is never changed take three calls.
        EXPECT_EQ(run.Stack(), (std::vector<std::int32_t>{3}));
    }
    {
        ScriptMachine run(Program(Push(0, {"1", "2", "3", "4"}) + Ref(0) + "; PUSH 2; A_SORT"), {.runSteps = 50000});
        // Answering 1 for every pair puts each later element ahead of those before it: {1}, {2,
        // 1}, {3, 2, 1}, {4, 3, 2, 1}.
        EXPECT_EQ(run.Words(0), (std::vector<std::int32_t>{4, 3, 2, 1}));
    }
    {
        // String comparators get fresh pages for the two texts; the callee's frame lets go of them.
        const std::string setup = Texts({"a", "b", "c"});
        ScriptMachine run(Program(setup + Ref(1) + "; PUSH 4; A_SORT"), {.runSteps = 50000});
        ScriptMachine unsorted(Program(setup), {.runSteps = 50000});
        EXPECT_TRUE(run.vm->IsExecuting()) << run.errors;
        EXPECT_EQ(run.Texts(1), (std::vector<std::string>{"c", "b", "a"}));
        // An equal page count shows that neither the argument texts nor any replaced element
        // outlived the sort.
        EXPECT_EQ(run.LivePages(), unsorted.LivePages());
    }
    // Function 99 does not exist, and the code in the report differs between int and struct
    // arrays. Member 9 lies outside P and is reported as type -1. The last row sorts an unfilled
    // array and then one of a single element; neither is an error.
    RunCases({
        {Push(5, {"1", "0"}) + Ref(5) + "; PUSH 0; A_SORT", {}, "配列ソート出来ない型【 50 】です"},
        // The callee takes strings: an int array's words cannot be handed to it.
        {Push(0, {"1", "2"}) + Ref(0) + "; PUSH 99; A_SORT", {}, "比較関数呼び出しに失敗しました(code 1)"},
        {Keys({1, 2}) + Ref(2) + "; PUSH 99; A_SORT", {}, "比較関数呼び出しに失敗しました(code 4)"},
        {Push(0, {"1", "2"}) + Ref(0) + "; PUSH 0; A_SORT_MEM", {}, "配列メンバソート出来ない型【 14 】です"},
        {Keys({1, 2}) + Ref(2) + "; PUSH 9; A_SORT_MEM", {}, "配列メンバソート出来ない型【 -1 】です"},
        {Ref(2) + "; PUSH 0; A_SORT_MEM; " + Keys({4}) + Ref(2) + "; PUSH 0; A_SORT_MEM", {}},
    });
}

} // namespace
} // namespace kelp3vm
