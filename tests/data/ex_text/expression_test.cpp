/*
 * Checks the arithmetic behind parenthesized expressions and the conversions between text and
 * numbers. An expression goes from text to tokens, from tokens to reverse Polish order and from
 * there to a CNumeral, and any of the last two steps may refuse it. Results are checked for kind
 * as well as value, because integer and real operands follow different rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/ex_text/reverse_polish_notation.h"
#include "data/ex_text/token_list.h"

using namespace exfile;

namespace {

// Evaluates an expression written as source text, "#EOF" left out.
bool Evaluate(const char* text, CNumeral& result)
{
    CTokenList list;
    list.Tokenize(text);
    // Tokenizing ends the list with "#EOF" even for empty text, so there is a last token to leave
    // out.
    std::vector<CToken> tokens(list.GetTokens().begin(), list.GetTokens().end() - 1);
    CReversePolishNotation notation;
    // Evaluation runs only after a successful build.
    return notation.Build(tokens) && notation.Evaluate(result);
}

} // namespace

TEST(EXTextExpressions, Results)
{
    const int kInt = CNumeral::kInteger, kReal = CNumeral::kReal;
    // Integer division drops the fraction, so -7 / 2 is -3 and the remainder -7 % 3 is -1. Shift
    // counts wrap at 32: 1 << 33 acts as 1 << 1 and gives 2. Addition binds tighter than a shift,
    // so 1 + 2 << 1 is 3 << 1 = 6. A cast is written without parentheses around the type: (int)2.7
    // stays 2.7.
    const struct {
        const char* text;
        int kind;
        double value;
    } cases[] = {
        {"(1 + 2 * 3)", kInt, 7},
        {"((1 + 2) * 3)", kInt, 9},
        {"(10 - 4 - 3)", kInt, 3},
        {"(-2 * 3)", kInt, -6},
        {"(2 * -3)", kInt, -6},
        {"(- - 2)", kInt, 2},
        {"(+5)", kInt, 5},
        {"(7 / 2)", kInt, 3},
        {"(7 / 2.0)", kReal, 3.5},
        {"(-7 / 2)", kInt, -3},
        {"(-7 % 3)", kInt, -1},
        {"(1 << 4)", kInt, 16},
        {"(-16 >> 2)", kInt, -4},
        {"(1 << 33)", kInt, 2},
        {"(5 / 0.5)", kReal, 10},
        {"(int 2.7)", kInt, 2},
        {"(float 3)", kReal, 3},
        {"((int)2.7)", kReal, 2.7},
        {"(~0)", kInt, -1},
        {"(6 & 3 | 8 ^ 1)", kInt, (6 & 3) | (8 ^ 1)},
        {"(1 + 2 << 1)", kInt, 6},
        {"(2147483647 + 1)", kInt, -2147483648.0},
        {"((-2147483647 - 1) / -1)", kInt, -2147483648.0},
        {"((-2147483647 - 1) % -1)", kInt, 0},
        {"(0.5 * 3)", kReal, 1.5},
    };
    for (const auto& c : cases) {
        CNumeral result;
        ASSERT_TRUE(Evaluate(c.text, result)) << c.text;
        EXPECT_EQ(result.kind, c.kind) << c.text;
        if (c.kind == kInt) {
            EXPECT_EQ(result.integer, static_cast<std::int32_t>(c.value)) << c.text;
            // Both fields are filled whatever the kind: an integer result also has its float form,
            // and 3.5 also has the integer 3.
            EXPECT_EQ(result.real, static_cast<float>(result.integer)) << c.text;
        } else {
            EXPECT_FLOAT_EQ(result.real, static_cast<float>(c.value)) << c.text;
            EXPECT_EQ(result.integer, static_cast<std::int32_t>(std::trunc(c.value))) << c.text;
        }
    }
}

// (5 % 0.5) fails although (5 / 0.5) gives 10.
TEST(EXTextExpressions, Failures)
{
    // Division by zero, a lone "<", an operator without operands, "~" after a
    // number, nothing at all, and a token that cannot take part (a.b).
    for (const char* text : {"(5 % 0.5)", "(5 / 0)", "(5 % 0)", "(1 < 2)", "(3 ~ 4)", "(* 2)", "()", "(a.b)"}) {
        CNumeral result;
        EXPECT_FALSE(Evaluate(text, result)) << text;
    }
}

TEST(EXTextExpressions, TextConversions)
{
    EXPECT_TRUE(IsIntegerText("-15"));
    EXPECT_FALSE(IsIntegerText("1.5"));
    EXPECT_FALSE(IsIntegerText("-"));
    for (const char* yes : {"1.", ".5", "-0.25"})
        EXPECT_TRUE(IsDecimalText(yes)) << yes;
    for (const char* no : {"15", "1e5", "1.2.3"})
        EXPECT_FALSE(IsDecimalText(no)) << no;

    std::int32_t i = 0;
    float f = 0.0f;
    EXPECT_TRUE(TextToInt("2147483647", i));
    EXPECT_EQ(i, 2147483647);
    // One above the largest 32-bit value is refused, unlike the sum 2147483647 + 1 in an
    // expression, which wraps.
    EXPECT_FALSE(TextToInt("2147483648", i));
    EXPECT_TRUE(TextToFloat("1.", f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_FALSE(TextToFloat(".", f));

    EXPECT_EQ(CNumeral::FromText("1.9").integer, 1);
    EXPECT_EQ(CNumeral::FromText("x").kind, CNumeral::kNone);
    EXPECT_EQ(TruncateToInt(-2.9f), -2);
    // Values outside the 32-bit range and NaN map to the smallest integer, where a plain C++ cast
    // would be undefined.
    EXPECT_EQ(TruncateToInt(1e20f), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(TruncateToInt(std::nanf("")), std::numeric_limits<std::int32_t>::min());
}
