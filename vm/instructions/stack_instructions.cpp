/*
 * Moves words on the VM stack and pushes constants or the numbers of the current pages, without
 * looking inside a page. Peek counts from the top, with 0 as the top word.
 */
#include "vm/instructions/handlers.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {

void Exec_PUSH(CJaffaVM& vm)
{
    std::int32_t value;
    if (vm.ReadOperand(value))
        vm.Push(value);
}

void Exec_F_PUSH(CJaffaVM& vm)
{
    Exec_PUSH(vm); // the float's bits are the word
}

void Exec_POP(CJaffaVM& vm)
{
    std::int32_t a;
    vm.Pop(a);
}

void Exec_DUP(CJaffaVM& vm)
{
    std::int32_t a;
    if (vm.Peek(a))
        vm.Push(a);
}

void Exec_DUP2(CJaffaVM& vm)
{
    std::int32_t a, b;
    // Turns a b into a b a b; b is pushed only if pushing a succeeded.
    if (vm.Peek(b, 0) && vm.Peek(a, 1) && vm.Push(a))
        vm.Push(b);
}

void Exec_OVER(CJaffaVM& vm)
{
    std::int32_t a;
    if (vm.Peek(a, 1))
        vm.Push(a);
}

void Exec_DUP_X2(CJaffaVM& vm)
{
    std::int32_t words[3]; // c b a: former top first
    if (!vm.PopWords(words, 3))
        return;
    // Copies the top word below the two under it: 1 2 3 becomes 3 1 2 3, with the right end on
    // top.
    const std::int32_t out[4] = {words[0], words[1], words[2], words[0]}; // top first
    vm.PushWords(out, 4);
}

void Exec_SWAP(CJaffaVM& vm)
{
    std::int32_t words[2];
    if (!vm.PopWords(words, 2))
        return;
    const std::int32_t out[2] = {words[1], words[0]};
    vm.PushWords(out, 2);
}

void Exec_PUSH_GLOBALPAGE(CJaffaVM& vm) { vm.Push(vm.GlobalPageNumber()); }
void Exec_PUSH_LOCALPAGE(CJaffaVM& vm) { vm.Push(vm.LocalPageNumber()); }
void Exec_PUSH_STRUCTPAGE(CJaffaVM& vm) { vm.Push(vm.StructPageNumber()); }

} // namespace kelp3vm::instructions
