/*
 * Runs small script snippets that exercise increments, float arithmetic and comparisons, and a
 * range test on a local. Values go in as floats or as raw 32-bit patterns, and results are
 * compared as raw words, so signed zeros and NaN patterns are told apart. Failing snippets are
 * matched by the error text, which separates a bad page from a bad index within a valid page.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>

#include "tests/support/script_machine.h"

namespace kelp3vm {
namespace {

using testsupport::RunCases;

std::int32_t Bits(float f) { return std::bit_cast<std::int32_t>(f); }

// Also written out as 0x7FC00000 inside the snippets; the two must stay equal.
constexpr std::int32_t kQuietNaN = 0x7FC00000;
// A reference to local slot 0 or 1 of main.
const std::string kL0 = "PUSH_LOCALPAGE; PUSH 0; ";
const std::string kL1 = "PUSH_LOCALPAGE; PUSH 1; ";

TEST(NumberInstructions, IncrementAndDecrementWrap)
{
    // INC and DEC consume the reference and push nothing, so just the words read back afterwards
    // remain.
    RunCases({
        {"SH_LOCALASSIGN 0 2147483647; " + kL0 + "INC; SH_LOCALREF 0", {INT_MIN}},
        {"SH_LOCALASSIGN 0 -2147483648; " + kL0 + "DEC; SH_LOCALREF 0", {INT_MAX}},
        {"SH_LOCALASSIGN 1 -1; " + kL1 + "INC; " + kL1 + "INC; " + kL0 + "DEC; SH_LOCALREF 1; SH_LOCALREF 0", {1, -1}},
    });
}

TEST(NumberInstructions, FloatCompoundAssignmentsStoreAndPushTheResult)
{
    // Slot 0 runs 1.5, + 2 = 3.5, - 0.25 = 3.25, * 2 = 6.5, / 4 = 1.625; each step pushes its
    // result and the final read repeats the last. These values are exact in binary, so no rounding
    // can blur the comparison.
    RunCases({
        {kL0 + "F_PUSH 1.5; F_ASSIGN; " + kL0 + "F_PUSH 2; F_PLUSA; " + kL0 + "F_PUSH 0.25; F_MINUSA; " + kL0 +
             "F_PUSH 2; F_MULA; " + kL0 + "F_PUSH 4; F_DIVA; SH_LOCALREF 0",
         {Bits(1.5f), Bits(3.5f), Bits(3.25f), Bits(6.5f), Bits(1.625f), Bits(1.625f)}},
        // Stored as they stand: a signalling NaN pattern keeps its bits.
        {kL1 + "PUSH 0x7F800001; F_ASSIGN; SH_LOCALREF 1", {0x7F800001, 0x7F800001}},
        // A zero divisor of either sign gives +0, whatever the slot held.
        {kL0 + "F_PUSH -5; F_ASSIGN; POP; " + kL0 + "PUSH -2147483648; F_DIVA; SH_LOCALREF 0", {0, 0}},
        {kL0 + "F_PUSH 5; F_ASSIGN; POP; " + kL0 + "F_PUSH 0; F_DIVA", {0}},
        // Single precision throughout: 1/3 rounds as a float.
        {kL0 + "F_PUSH 1; F_ASSIGN; POP; " + kL0 + "F_PUSH 3; F_DIVA", {Bits(1.0f / 3.0f)}},
    });
}

TEST(NumberInstructions, BadReferencesReportThePageOrTheVariable)
{
    // Index 1073741824 is 2^30: multiplied by four bytes per word it wraps to 0 in 32 bits, so a
    // check made on such a byte offset would let it through.
    RunCases({
        {"PUSH_LOCALPAGE; PUSH -1; INC", {}, "変数エラー：命令コード【 INC 】"},
        {"PUSH_LOCALPAGE; PUSH 2; DEC", {}, "変数エラー：命令コード【 DEC 】"},
        {"PUSH -1; PUSH 0; INC", {}, "ページエラー：命令コード【 INC 】"},
        {"PUSH 9999; PUSH 0; DEC", {}, "ページエラー：命令コード【 DEC 】"},
        {"PUSH 9999; PUSH 0; F_PUSH 1; F_ASSIGN", {}, "ページエラー：命令コード【 F_ASSIGN 】"},
        {"PUSH -1; PUSH 0; F_PUSH 1; F_PLUSA", {}, "ページエラー：命令コード【 F_PLUSA 】"},
        {"PUSH_LOCALPAGE; PUSH 2; F_PUSH 1; F_MINUSA", {}, "変数エラー：命令コード【 F_MINUSA 】"},
        {"PUSH_LOCALPAGE; PUSH -1; F_PUSH 1; F_MULA", {}, "変数エラー：命令コード【 F_MULA 】"},
        {"PUSH_LOCALPAGE; PUSH 1073741824; F_PUSH 1; F_DIVA", {}, "変数エラー：命令コード【 F_DIVA 】"},
    });
}

TEST(NumberInstructions, FloatDivisionAndComparisons)
{
    const std::string nan = "PUSH 1; PUSH 0x7FC00000; "; // 1 and NaN, NaN on top
    // A zero divisor gives +0, but NaN passes through division. Comparisons follow float rules,
    // not bits: NaN differs even from its own copy, and -0, written as -2147483648, equals +0 and
    // is not below it.
    RunCases({
        {"F_PUSH 1; F_PUSH 4; F_DIV; F_PUSH 1; F_PUSH 0; F_DIV; F_PUSH -1; PUSH -2147483648; F_DIV",
         {Bits(0.25f), 0, 0}},
        {"F_PUSH 1; PUSH 0x7FC00000; F_DIV", {kQuietNaN}},
        {"F_PUSH 1; F_PUSH 2; F_LT; F_PUSH 1; F_PUSH 2; F_GT; F_PUSH 2; F_PUSH 2; F_LTE; F_PUSH 1; F_PUSH 2; F_GTE;"
         " F_PUSH 1; F_PUSH 2; F_NE; F_PUSH 2; F_PUSH 2; F_EQ",
         {1, 0, 1, 0, 1, 1}},
        {nan + "F_LT; " + nan + "F_GT; " + nan + "F_LTE; " + nan + "F_GTE; " + nan + "F_NE; " + nan + "F_EQ",
         {0, 0, 0, 0, 1, 0}},
        {"PUSH 0x7FC00000; DUP; F_EQ; PUSH 0x7FC00000; DUP; F_NE", {0, 1}},
        {"F_PUSH 0; PUSH -2147483648; F_EQ; F_PUSH 0; PUSH -2147483648; F_LT", {1, 0}},
    });
}

TEST(NumberInstructions, LocalOutsideTestsTheHalfOpenRange)
{
    // The result is 1 when the value is below the first bound or not below the second. For bounds
    // 2 and 5, the values 5, 2 and 1 give 1, 0 and 1. Equal bounds form an empty range, so every
    // value is outside.
    RunCases({
        {"SH_LOCALASSIGN 0 5; SH_LOCALREF_OUTSIDE 0 0 0; SH_LOCALASSIGN 0 -5; SH_LOCALREF_OUTSIDE 0 0 0", {1, 1}},
        {"SH_LOCALASSIGN 0 5; SH_LOCALREF_OUTSIDE 0 2 5; SH_LOCALASSIGN 0 2; SH_LOCALREF_OUTSIDE 0 2 5;"
         " SH_LOCALASSIGN 0 1; SH_LOCALREF_OUTSIDE 0 2 5; SH_LOCALASSIGN 0 -1; SH_LOCALREF_OUTSIDE 0 -2 5",
         {1, 0, 1, 0}},
        {"PUSH 7; SH_LOCALREF_OUTSIDE 1 0 1", {7, 0}}, // pops nothing
        {"SH_LOCALREF_OUTSIDE 9 0 1", {}, "SH_LOCALREF_OUTSIDE"},
    });
}

} // namespace
} // namespace kelp3vm
