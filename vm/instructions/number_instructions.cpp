#include <bit>

#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/instructions/handlers.h"
#include "vm/instructions/integer_ops.h"
#include "vm/instructions/slot_access.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

using platform::text::Sjis;

inline float AsFloat(std::int32_t word) { return std::bit_cast<float>(word); }
inline std::int32_t AsWord(float value) { return std::bit_cast<std::int32_t>(value); }

// The slot of page p, index i; a missing page or an index outside it reports under `name`.
std::int32_t* CheckedSlot(CJaffaVM& vm, const char* name, std::int32_t page, std::int32_t index)
{
    CPage* p = vm.PageManager().GetPage(page);
    if (!p) {
        vm.ReportError(Sjis("ページエラー：命令コード【 %s 】"), name);
        return nullptr;
    }
    std::int32_t* slot = SlotIn(p, index);
    if (!slot)
        vm.ReportError(Sjis("変数エラー：命令コード【 %s 】"), name);
    return slot;
}

// page index → ; slot := op(slot).
template <typename Op>
void IntStep(CJaffaVM& vm, const char* name, Op op)
{
    std::int32_t words[2]; // i p
    if (!vm.PopWords(words, 2))
        return;
    if (std::int32_t* slot = CheckedSlot(vm, name, words[1], words[0]))
        *slot = op(*slot);
}

// page index v → r ; r := op(slot, v) stored into the slot.
template <typename Op>
void FloatAssign(CJaffaVM& vm, const char* name, Op op)
{
    std::int32_t words[3]; // v i p
    if (!vm.PopWords(words, 3))
        return;
    std::int32_t* slot = CheckedSlot(vm, name, words[2], words[1]);
    if (!slot)
        return;
    *slot = op(*slot, words[0]);
    vm.Push(*slot);
}

// a b → op(a, b) over floats, b on top.
template <typename Op>
void FloatBinary(CJaffaVM& vm, Op op)
{
    std::int32_t words[2]; // b a
    if (vm.PopWords(words, 2))
        vm.Push(op(AsFloat(words[1]), AsFloat(words[0])));
}

// A divisor equal to zero (either sign) gives +0 without dividing; NaN divides.
inline std::int32_t Divide(float a, float b) { return b == 0.0f ? AsWord(0.0f) : AsWord(a / b); }

template <typename Op>
inline auto OnFloats(Op op)
{
    return [op](std::int32_t slot, std::int32_t v) { return AsWord(op(AsFloat(slot), AsFloat(v))); };
}

} // namespace

void Exec_INC(CJaffaVM& vm)
{
    IntStep(vm, "INC", [](std::int32_t s) { return intops::Add(s, 1); });
}
void Exec_DEC(CJaffaVM& vm)
{
    IntStep(vm, "DEC", [](std::int32_t s) { return intops::Sub(s, 1); });
}

void Exec_F_ASSIGN(CJaffaVM& vm)
{
    FloatAssign(vm, "F_ASSIGN", [](std::int32_t, std::int32_t v) { return v; });
}
void Exec_F_PLUSA(CJaffaVM& vm)
{
    FloatAssign(vm, "F_PLUSA", OnFloats([](float a, float b) { return a + b; }));
}
void Exec_F_MINUSA(CJaffaVM& vm)
{
    FloatAssign(vm, "F_MINUSA", OnFloats([](float a, float b) { return a - b; }));
}
void Exec_F_MULA(CJaffaVM& vm)
{
    FloatAssign(vm, "F_MULA", OnFloats([](float a, float b) { return a * b; }));
}
void Exec_F_DIVA(CJaffaVM& vm)
{
    FloatAssign(vm, "F_DIVA", [](std::int32_t s, std::int32_t v) { return Divide(AsFloat(s), AsFloat(v)); });
}

void Exec_F_DIV(CJaffaVM& vm) { FloatBinary(vm, Divide); }
void Exec_F_LT(CJaffaVM& vm)
{
    FloatBinary(vm, [](float a, float b) { return std::int32_t{a < b}; });
}
void Exec_F_GT(CJaffaVM& vm)
{
    FloatBinary(vm, [](float a, float b) { return std::int32_t{a > b}; });
}
void Exec_F_LTE(CJaffaVM& vm)
{
    FloatBinary(vm, [](float a, float b) { return std::int32_t{a <= b}; });
}
void Exec_F_GTE(CJaffaVM& vm)
{
    FloatBinary(vm, [](float a, float b) { return std::int32_t{a >= b}; });
}
void Exec_F_NE(CJaffaVM& vm)
{
    FloatBinary(vm, [](float a, float b) { return std::int32_t{a != b}; });
}
void Exec_F_EQ(CJaffaVM& vm)
{
    FloatBinary(vm, [](float a, float b) { return std::int32_t{a == b}; });
}

// Pops nothing: the compiler places it before an element access as the range test.
void Exec_SH_LOCALREF_OUTSIDE(CJaffaVM& vm)
{
    std::int32_t index, low, high;
    if (!vm.ReadOperand(index) || !vm.ReadOperand(low) || !vm.ReadOperand(high))
        return;
    // A slot outside the local page is an instruction error, as for every local shortcut.
    if (const std::int32_t* slot = LocalSlot(vm, "SH_LOCALREF_OUTSIDE", index))
        vm.Push(*slot < low || *slot >= high);
}

} // namespace kelp3vm::instructions
