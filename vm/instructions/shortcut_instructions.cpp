/*
 * Runs common instruction sequences as single opcodes whose slot indexes and immediates come from
 * the instruction stream instead of the stack. A handler reads its operands in encoded order
 * before it touches a slot, and stops if a read fails. Most then go through a getter for the
 * local, struct or global page, which reports a bad index itself, so the handlers simply do
 * nothing on null.
 */
#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/instructions/handlers.h"
#include "vm/instructions/integer_ops.h"
#include "vm/instructions/slot_access.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

// slot → push the slot word.
inline void PushSlot(CJaffaVM& vm, const char* name, SlotGetter get)
{
    // The getter chosen by the caller decides which page is read; on failure nothing is pushed.
    std::int32_t index;
    if (!vm.ReadOperand(index))
        return;
    if (const std::int32_t* slot = get(vm, name, index))
        vm.Push(*slot);
}

// slot int → the slot takes the immediate.
inline void AssignImmediate(CJaffaVM& vm, const char* name, SlotGetter get)
{
    // Slot index first, then value. Nothing is pushed, unlike ASSIGN, which leaves the value on
    // the stack.
    std::int32_t index, value;
    if (!vm.ReadOperand(index) || !vm.ReadOperand(value))
        return;
    if (std::int32_t* slot = get(vm, name, index))
        *slot = value;
}

// Shared by the increment, decrement and subtract forms; changes the slot in place and leaves the
// stack alone.
inline void AddToLocal(CJaffaVM& vm, const char* name, std::int32_t index, std::int32_t delta)
{
    if (std::int32_t* slot = LocalSlot(vm, name, index))
        *slot = intops::Add(*slot, delta);
}

} // namespace

void Exec_SH_LOCALREF(CJaffaVM& vm) { PushSlot(vm, "SH_LOCALREF", LocalSlot); }
void Exec_SH_STRUCTREF(CJaffaVM& vm) { PushSlot(vm, "SH_STRUCTREF", StructSlot); }
void Exec_SH_GLOBALREF(CJaffaVM& vm) { PushSlot(vm, "SH_GLOBALREF", GlobalSlot); }

void Exec_SH_LOCALASSIGN(CJaffaVM& vm) { AssignImmediate(vm, "SH_LOCALASSIGN", LocalSlot); }
void Exec_SH_STRUCTASSIGN(CJaffaVM& vm) { AssignImmediate(vm, "SH_STRUCTASSIGN", StructSlot); }
void Exec_SH_GLOBALASSIGN(CJaffaVM& vm) { AssignImmediate(vm, "SH_GLOBALASSIGN", GlobalSlot); }

// A stored reference: slot n and n + 1; n + 1 outside the page is REFREF's error.
void Exec_SH_LOCALREFREF(CJaffaVM& vm)
{
    std::int32_t index;
    if (!vm.ReadOperand(index))
        return;
    const std::int32_t* first = SlotIn(vm.LocalPage(), index);
    // Looked up without a getter, so that either word missing gives one error naming both indexes.
    // The + 1 is safe from overflow because the first lookup has already bounded the index.
    const std::int32_t* second = first ? SlotIn(vm.LocalPage(), index + 1) : nullptr;
    if (!second) {
        vm.ReportInstructionError("SH_LOCALREFREF", platform::text::Sjis("取得範囲外エラー Page=%d,Index=%d,%d\n"),
                                  vm.LocalPageNumber(), index, intops::Add(index, 1));
        return;
    }
    const std::int32_t out[2] = {*second, *first};
    vm.PushWords(out, 2);
}

void Exec_SH_LOCALINC(CJaffaVM& vm)
{
    std::int32_t index;
    if (vm.ReadOperand(index))
        AddToLocal(vm, "SH_LOCALINC", index, 1);
}

void Exec_SH_LOCALDEC(CJaffaVM& vm)
{
    std::int32_t index;
    if (vm.ReadOperand(index))
        AddToLocal(vm, "SH_LOCALDEC", index, -1);
}

void Exec_SH_LOCALSUB(CJaffaVM& vm)
{
    std::int32_t index, value;
    // Subtraction is done by adding the negated immediate: a local of 10 with value 3 becomes 10 +
    // (-3) = 7.
    if (vm.ReadOperand(index) && vm.ReadOperand(value))
        AddToLocal(vm, "SH_LOCALSUB", index, intops::Neg(value));
}

void Exec_SH_STRUCTREF_GT_IMM(CJaffaVM& vm)
{
    std::int32_t index, value;
    if (!vm.ReadOperand(index) || !vm.ReadOperand(value))
        return;
    // The comparison is signed and strict: a member of 5 against 5 pushes 0, and 6 against 5
    // pushes 1.
    if (const std::int32_t* slot = StructSlot(vm, "SH_STRUCTREF_GT_IMM", index))
        vm.Push(*slot > value);
}

// Both slots must name string pages: copying text into any other kind of page would overwrite its slots.
void Exec_SH_LOCALREF_SASSIGN_LOCALSREF(CJaffaVM& vm)
{
    static constexpr const char* kName = "SH_LOCALREF_SASSIGN_LOCALSREF";
    std::int32_t a, b;
    if (!vm.ReadOperand(a) || !vm.ReadOperand(b))
        return;
    const std::int32_t* slotA = LocalSlot(vm, kName, a);
    // The second slot is looked up only if the first was found, so two bad operands give one
    // report.
    const std::int32_t* slotB = slotA ? LocalSlot(vm, kName, b) : nullptr;
    if (!slotB)
        return;
    CPage* target = *slotA < 0 ? nullptr : vm.PageManager().GetPage(*slotA);
    const CPage* source = *slotB < 0 ? nullptr : vm.PageManager().GetPage(*slotB);
    // The null tests must come before the kind tests, and CopyString runs last, once both pages
    // are known to be strings. Any failure ends in the same report.
    if (!target || !source || target->GetKind() != kPageString || source->GetKind() != kPageString ||
        !target->CopyString(source))
        vm.ReportInstructionError(kName, "%s", platform::text::Sjis("copyStringに失敗しました"));
}

} // namespace kelp3vm::instructions
