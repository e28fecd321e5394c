/*
 * Executes the arithmetic, bitwise, comparison and conversion instructions on 32-bit stack words.
 * Each handler hands a small operation to Unary or Binary, which pops the operands and pushes one
 * result, or pushes nothing when the pop fails. Floats share the stack with integers as raw bit
 * patterns, so float handlers convert on the way in and out.
 */
#include <bit>

#include "vm/instructions/handlers.h"
#include "vm/instructions/integer_ops.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

template <typename Op>
inline void Unary(CJaffaVM& vm, Op op)
{
    std::int32_t a;
    if (vm.Pop(a))
        vm.Push(op(a));
}

// a b → op(a, b), b on top.
template <typename Op>
inline void Binary(CJaffaVM& vm, Op op)
{
    // The top of the stack lands in words[0], so the operands are swapped back for op: pushing 7
    // then 3 and subtracting gives op(7, 3) = 4.
    std::int32_t words[2];
    if (vm.PopWords(words, 2))
        vm.Push(op(words[1], words[0]));
}

// These reinterpret bits and do not convert values: 1.0f is the word 0x3F800000. Numeric
// conversion belongs to Exec_FTOI and Exec_ITOF.
inline float AsFloat(std::int32_t word) { return std::bit_cast<float>(word); }
inline std::int32_t AsWord(float value) { return std::bit_cast<std::int32_t>(value); }

} // namespace

void Exec_NEG(CJaffaVM& vm) { Unary(vm, intops::Neg); }
void Exec_NOT(CJaffaVM& vm)
{
    Unary(vm, [](std::int32_t a) { return std::int32_t{a == 0}; });
}
void Exec_BITNOT(CJaffaVM& vm)
{
    Unary(vm, [](std::int32_t a) { return ~a; });
}
void Exec_ITOB(CJaffaVM& vm)
{
    Unary(vm, [](std::int32_t a) { return std::int32_t{a != 0}; });
}

void Exec_ADD(CJaffaVM& vm) { Binary(vm, intops::Add); }
void Exec_SUB(CJaffaVM& vm) { Binary(vm, intops::Sub); }
void Exec_MUL(CJaffaVM& vm) { Binary(vm, intops::Mul); }
void Exec_DIV(CJaffaVM& vm) { Binary(vm, intops::Div); }
void Exec_MOD(CJaffaVM& vm) { Binary(vm, intops::Mod); }
void Exec_AND(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return a & b; });
}
void Exec_OR(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return a | b; });
}
void Exec_XOR(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return a ^ b; });
}
void Exec_LSHIFT(CJaffaVM& vm) { Binary(vm, intops::ShiftLeft); }
void Exec_RSHIFT(CJaffaVM& vm) { Binary(vm, intops::ShiftRight); }

// The comparisons treat both words as signed, so -1 is less than 0, and push exactly 1 or 0.
void Exec_LT(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return std::int32_t{a < b}; });
}
void Exec_GT(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return std::int32_t{a > b}; });
}
void Exec_LTE(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return std::int32_t{a <= b}; });
}
void Exec_GTE(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return std::int32_t{a >= b}; });
}
void Exec_NE(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return std::int32_t{a != b}; });
}
void Exec_EQ(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return std::int32_t{a == b}; });
}

// NaN and values outside the int range give INT_MIN, as the x86 conversion does.
void Exec_FTOI(CJaffaVM& vm)
{
    Unary(vm, [](std::int32_t a) {
        const float f = AsFloat(a);
        // The test must precede the cast, which is undefined for values that do not fit. NaN fails
        // both comparisons. The upper bound is exclusive because 2147483648 is one past the
        // largest int; -2.7 passes and truncates to -2.
        if (f >= -2147483648.0f && f < 2147483648.0f)
            return static_cast<std::int32_t>(f);
        return std::numeric_limits<std::int32_t>::min();
    });
}

void Exec_ITOF(CJaffaVM& vm)
{
    // Large integers can lose precision: 16777217 becomes 16777216.0f.
    Unary(vm, [](std::int32_t a) { return AsWord(static_cast<float>(a)); });
}

// Flips the sign bit only, so 0 becomes -0 and a NaN stays a NaN.
void Exec_F_NEG(CJaffaVM& vm)
{
    Unary(vm, [](std::int32_t a) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) ^ 0x80000000u); });
}

void Exec_F_ADD(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return AsWord(AsFloat(a) + AsFloat(b)); });
}
void Exec_F_SUB(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return AsWord(AsFloat(a) - AsFloat(b)); });
}
void Exec_F_MUL(CJaffaVM& vm)
{
    Binary(vm, [](std::int32_t a, std::int32_t b) { return AsWord(AsFloat(a) * AsFloat(b)); });
}

} // namespace kelp3vm::instructions
