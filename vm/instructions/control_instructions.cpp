/*
 * Moves the script's point of execution: plain and conditional jumps, calls, returns and the
 * markers between functions and files. Handlers read their inline operands first, then take the
 * stack word or slot they test, and jump only if every step succeeded. The combined
 * compare-and-jump forms share one template that differs by slot getter and comparison. Calls,
 * returns and markers pass their operand on to the machine, which does the real work.
 */
#include "vm/instructions/handlers.h"
#include "vm/instructions/slot_access.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

// Reads the offset operand last and jumps when the condition held.
inline void JumpWhen(CJaffaVM& vm, bool condition)
{
    // The offset is read even when the condition is false, so that execution goes on after the
    // operand and does not take it for an opcode.
    std::int32_t offset;
    if (vm.ReadOperand(offset) && condition)
        vm.JumpTo(offset);
}

// slot int offset: compare a local or member slot with the immediate.
template <typename Cmp>
inline void IfSlotImmediate(CJaffaVM& vm, const char* name, SlotGetter get, Cmp cmp)
{
    // All three operands are consumed before the slot is looked up. A null slot means no jump.
    // With "less than" and immediate 5, a slot holding 3 jumps and one holding 5 falls through.
    std::int32_t index, value, offset;
    if (!vm.ReadOperand(index) || !vm.ReadOperand(value) || !vm.ReadOperand(offset))
        return;
    const std::int32_t* slot = get(vm, name, index);
    if (slot && cmp(*slot, value))
        vm.JumpTo(offset);
}

} // namespace

void Exec_JUMP(CJaffaVM& vm) { JumpWhen(vm, true); }

void Exec_JUMP_IF_ZERO(CJaffaVM& vm)
{
    std::int32_t offset, a;
    // The tested word leaves the stack whether or not the jump is taken; if the operand cannot be
    // read, the stack is not touched.
    if (vm.ReadOperand(offset) && vm.Pop(a) && a == 0)
        vm.JumpTo(offset);
}

void Exec_JUMP_IF_NOT_ZERO(CJaffaVM& vm)
{
    std::int32_t offset, a;
    // Any non-zero word counts as true, negative ones included.
    if (vm.ReadOperand(offset) && vm.Pop(a) && a != 0)
        vm.JumpTo(offset);
}

void Exec_SH_IF_LOCALREF_LT_IMM(CJaffaVM& vm)
{
    // The comparison is on signed words, so a slot holding -1 is less than an immediate 0.
    IfSlotImmediate(vm, "SH_IF_LOCALREF_LT_IMM", LocalSlot, [](std::int32_t s, std::int32_t v) { return s < v; });
}
void Exec_SH_IF_LOCALREF_GE_IMM(CJaffaVM& vm)
{
    IfSlotImmediate(vm, "SH_IF_LOCALREF_GE_IMM", LocalSlot, [](std::int32_t s, std::int32_t v) { return s >= v; });
}
void Exec_SH_IF_LOCALREF_GT_IMM(CJaffaVM& vm)
{
    IfSlotImmediate(vm, "SH_IF_LOCALREF_GT_IMM", LocalSlot, [](std::int32_t s, std::int32_t v) { return s > v; });
}
void Exec_SH_IF_LOCALREF_NE_IMM(CJaffaVM& vm)
{
    IfSlotImmediate(vm, "SH_IF_LOCALREF_NE_IMM", LocalSlot, [](std::int32_t s, std::int32_t v) { return s != v; });
}
void Exec_SH_IF_STRUCTREF_GT_IMM(CJaffaVM& vm)
{
    IfSlotImmediate(vm, "SH_IF_STRUCTREF_GT_IMM", StructSlot, [](std::int32_t s, std::int32_t v) { return s > v; });
}
void Exec_SH_IF_STRUCTREF_NE_IMM(CJaffaVM& vm)
{
    IfSlotImmediate(vm, "SH_IF_STRUCTREF_NE_IMM", StructSlot, [](std::int32_t s, std::int32_t v) { return s != v; });
}
void Exec_SH_IF_STRUCTREF_EQ_IMM(CJaffaVM& vm)
{
    IfSlotImmediate(vm, "SH_IF_STRUCTREF_EQ_IMM", StructSlot, [](std::int32_t s, std::int32_t v) { return s == v; });
}

void Exec_SH_IF_STRUCTREF_NE_LOCALREF(CJaffaVM& vm)
{
    static constexpr const char* kName = "SH_IF_STRUCTREF_NE_LOCALREF";
    std::int32_t member, local, offset;
    if (!vm.ReadOperand(member) || !vm.ReadOperand(local) || !vm.ReadOperand(offset))
        return;
    const std::int32_t* a = StructSlot(vm, kName, member);
    // The local slot is fetched only once the member slot was found, so b being non-null proves
    // that both pointers can be read.
    const std::int32_t* b = a ? LocalSlot(vm, kName, local) : nullptr;
    if (b && *a != *b)
        vm.JumpTo(offset);
}

void Exec_SH_IF_STRUCTREF_Z(CJaffaVM& vm)
{
    std::int32_t index, offset;
    if (!vm.ReadOperand(index) || !vm.ReadOperand(offset))
        return;
    const std::int32_t* slot = StructSlot(vm, "SH_IF_STRUCTREF_Z", index);
    // The zero test needs no immediate, so this form carries only two operands, index and offset.
    if (slot && *slot == 0)
        vm.JumpTo(offset);
}

void Exec_CALLFUNC(CJaffaVM& vm)
{
    std::int32_t function;
    if (vm.ReadOperand(function))
        vm.ExecCallFunc(function);
}

void Exec_CALLMETHOD(CJaffaVM& vm)
{
    std::int32_t function;
    if (vm.ReadOperand(function))
        vm.ExecCallMethod(function);
}

void Exec_RETURN(CJaffaVM& vm) { vm.ExecReturn(); }

void Exec_FUNC(CJaffaVM& vm)
{
    std::int32_t function;
    // The marker's function number is an inline operand, so it has to be read even though no jump
    // or call is made here.
    if (vm.ReadOperand(function))
        vm.ExecFunctionMarker(function);
}

void Exec_ENDFUNC(CJaffaVM& vm)
{
    std::int32_t function;
    if (vm.ReadOperand(function))
        vm.ExecEndFunctionMarker(function);
}

void Exec_EOF(CJaffaVM& vm)
{
    std::int32_t file;
    if (vm.ReadOperand(file))
        vm.ExecEndOfFileMarker(file);
}

// Reports the opcode the machine is currently on, so one handler can serve any number of table
// entries.
void Undefined(CJaffaVM& vm) { vm.ReportUndefinedOpcode(vm.CurrentOpcode()); }

// Until their family is written these opcodes stop the script the way an
// unknown opcode does, so an image that uses them fails visibly, not silently.
void Unsupported(CJaffaVM& vm) { vm.ReportUndefinedOpcode(vm.CurrentOpcode()); }

} // namespace kelp3vm::instructions
