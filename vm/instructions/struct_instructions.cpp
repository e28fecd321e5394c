/*
 * Runs the VM instructions that copy, assign, release and swap struct objects, and those that move
 * one word between the current local, struct and global pages. A struct value on the stack is the
 * number of a heap page; the page manager does the copying, assigning and releasing behind that
 * number. Inline operands are read first, then stack words are popped, the top word first. A
 * failed step ends the handler before it pushes a result, except in SH_STRUCTREF_SR_REF, which
 * pushes 0 when the copy fails.
 */
#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/instructions/array_access.h"
#include "vm/instructions/handlers.h"
#include "vm/instructions/integer_ops.h"
#include "vm/instructions/slot_access.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

using platform::text::Sjis;

// A struct copy as struct type t: the source must be an instance of that very
// type, or the member-by-member copy would read one type's slots as another's.
bool NewStructCopyOf(CJaffaVM& vm, std::int32_t source, std::int32_t structNumber, std::int32_t& out)
{
    const CPage* s = StructPageOf(vm, source);
    const SHeapLayout* layout = vm.PageManager().GetLayout();
    // Layout indexes run through the functions first and the structs after them, so struct t sits
    // at FunctionCount() + t: with 10 functions, struct 3 has layout index 13.
    if (!s || !layout || s->GetLayoutIndex() != layout->FunctionCount() + structNumber)
        return false;
    int number = -1;
    if (!vm.PageManager().NewStructCopy(source, structNumber, number))
        return false;
    // Written only on success, so a caller's initial -1 survives a failure.
    out = number;
    return true;
}

// Swaps the two variables' contents through the pages they name.
void SwapPages(CJaffaVM& vm, std::int32_t type, std::int32_t v1, std::int32_t v2)
{
    // No slot is written here: both variables keep their page numbers, and what lies behind the
    // numbers trades places. A missing page or a kind that does not fit the type ends in the one
    // error below.
    CPageManager& pages = vm.PageManager();
    const CPage* a = pages.GetPage(v1);
    const CPage* b = pages.GetPage(v2);
    bool swapped = false;
    if (a && b) {
        // Structs must also share a layout index, because slots of two different struct types do
        // not correspond. The last branch is for arrays; OBJSWAP turns away unsupported types
        // before it calls this.
        if (type == valuetype::kString)
            swapped = a->GetKind() == kPageString && b->GetKind() == kPageString && pages.SwapMemory(v1, v2);
        else if (type == valuetype::kStruct)
            swapped = a->GetKind() == kPageStruct && b->GetKind() == kPageStruct &&
                a->GetLayoutIndex() == b->GetLayoutIndex() && pages.SwapMemory(v1, v2);
        else
            swapped = a->GetKind() == kPageArray && b->GetKind() == kPageArray && pages.SwapArrays(v1, v2);
    }
    if (!swapped)
        vm.ReportInstructionError("OBJSWAP", Sjis("メモリイメージのスワップに失敗しました\nPage = %d, %d"), v1, v2);
}

} // namespace

void Exec_SR_POP(CJaffaVM& vm)
{
    std::int32_t s = -1;
    if (!vm.Pop(s))
        return;
    if (!vm.PageManager().ReleasePage(s))
        vm.ReportError("%s", Sjis("存在しない構造体ページを削除しようとしている：命令コード【 SR_POP 】"));
}

// Copies the contents of struct page s into struct page d; the destination keeps its page number.
void Exec_SR_ASSIGN(CJaffaVM& vm)
{
    // The top word has to leave the stack with the other two but is not used. With 7, 9, 2 pushed
    // in that order, page 9 is copied into page 7 and 9 is pushed back.
    std::int32_t words[3]; // w s d
    if (!vm.PopWords(words, 3))
        return;
    const std::int32_t s = words[1], d = words[2];
    // -1 stands for no struct. Each side is tested on its own so that the message tells which one
    // was absent.
    if (d == -1) {
        vm.ReportError("%s", Sjis("構造体代入先が存在しません"));
        return;
    }
    if (s == -1) {
        vm.ReportError("%s", Sjis("構造体代入元が存在しません"));
        return;
    }
    if (!vm.PageManager().AssignStruct(d, s)) {
        vm.ReportError("%s", Sjis("構造体のコピーに失敗しました：命令コード【 SR_ASSIGN 】"));
        return;
    }
    // The source number goes back as the value of the assignment, so the stack ends two words
    // shorter.
    vm.Push(s);
}

// Reads the source struct's number from a referenced slot and assigns straight from it, so no
// temporary copy is made. Unlike SR_ASSIGN it pushes nothing.
void Exec_SH_SR_ASSIGN(CJaffaVM& vm)
{
    std::int32_t words[2]; // index page
    if (!vm.PopWords(words, 2))
        return;
    const CPage* page = vm.PageManager().GetPage(words[1]);
    if (!page) {
        vm.ReportError("%s", Sjis("ページの取得に失敗：命令コード【 SH_SR_ASSIGN 】"));
        return;
    }
    std::int32_t source = -1;
    if (!page->GetSlot(words[0], source)) {
        vm.ReportError("%s", Sjis("構造体ページ番号の取得に失敗：命令コード【 SH_SR_ASSIGN 】"));
        return;
    }
    // The destination lies beneath the reference and is popped only once the source number is
    // known; an earlier failure leaves it on the stack.
    std::int32_t d = -1;
    if (!vm.Pop(d))
        return;
    if (!vm.PageManager().AssignStruct(d, source))
        vm.ReportInstructionError("SH_SR_ASSIGN", Sjis("構造体オブジェクトのコピーに失敗しました\nPage %d <- %d"), d,
                                  source);
}

// Follows a reference to a slot that holds a struct page number and pushes a copy of that struct.
// Operand t is the struct type the copy must have.
void Exec_SR_REF(CJaffaVM& vm)
{
    std::int32_t t = 0;
    if (!vm.ReadOperand(t))
        return;
    std::int32_t words[2]; // index page
    if (!vm.PopWords(words, 2))
        return;
    const CPage* page = vm.PageManager().GetPage(words[1]);
    if (!page) {
        vm.ReportError("%s", Sjis("ページの取得に失敗：命令コード【 SR_REF 】"));
        return;
    }
    std::int32_t source = -1;
    if (!page->GetSlot(words[0], source)) {
        vm.ReportError("%s", Sjis("構造体ページ番号の取得に失敗：命令コード【 SR_REF 】"));
        return;
    }
    std::int32_t copy = -1;
    if (!NewStructCopyOf(vm, source, t, copy)) {
        vm.ReportError("%s", Sjis("構造体のコピー生成に失敗：命令コード【 SR_REF 】"));
        return;
    }
    vm.Push(copy);
}

// Takes the struct's page number itself from the stack, where SR_REF takes a reference to a slot
// holding it. The source page is not released here.
void Exec_SR_REF2(CJaffaVM& vm)
{
    std::int32_t t = 0;
    if (!vm.ReadOperand(t))
        return;
    std::int32_t s = -1;
    if (!vm.Pop(s))
        return;
    std::int32_t copy = -1;
    if (!NewStructCopyOf(vm, s, t, copy)) {
        vm.ReportError(Sjis("構造体のコピー生成に失敗：命令コード【 SR_REF2 】\nStructPage = %d, StructNumber = %d"), s,
                       t);
        return;
    }
    vm.Push(copy);
}

void Exec_SH_STRUCTREF_SR_REF(CJaffaVM& vm)
{
    std::int32_t n = 0, t = 0;
    if (!vm.ReadOperand(n) || !vm.ReadOperand(t))
        return;
    const std::int32_t* member = StructSlot(vm, "SH_STRUCTREF_SR_REF", n);
    if (!member)
        return;
    std::int32_t copy = -1;
    // A failed copy is not reported here: 0 is pushed in place of the copy's number, so the stack
    // depth is the same either way.
    vm.Push(NewStructCopyOf(vm, *member, t, copy) ? copy : 0);
}

// Exchanges two variables given by reference. Plain values trade slots; strings, structs and
// arrays go to SwapPages, which works on the pages the slots name.
void Exec_OBJSWAP(CJaffaVM& vm)
{
    std::int32_t words[5]; // type index2 page2 index1 page1
    if (!vm.PopWords(words, 5))
        return;
    const std::int32_t type = words[0], index2 = words[1], page2 = words[2], index1 = words[3], page1 = words[4];
    CPageManager& pages = vm.PageManager();
    // Delegate arrays count as arrays for IsArray, so they need their own exclusion. All five
    // words are already off the stack when a type is refused.
    if (type != valuetype::kInt && type != valuetype::kFloat && type != valuetype::kFuncType &&
        type != valuetype::kBool && type != valuetype::kString && type != valuetype::kStruct &&
        !(valuetype::IsArray(type) && type != valuetype::kArrayDelegate)) {
        vm.ReportInstructionError("OBJSWAP", "%s", Sjis("未対応の型です"));
        return;
    }
    // Both values are read before either slot is written. With 5 in the first slot and 9 in the
    // second, v1 = 5 and v2 = 9, and the writes below leave 9 and 5.
    std::int32_t v1 = 0, v2 = 0;
    if (!pages.GetSlot(page1, index1, v1)) {
        vm.ReportInstructionError("OBJSWAP", Sjis("データ取得に失敗しました\nPage = %d, Index = %d"), page1, index1);
        return;
    }
    if (!pages.GetSlot(page2, index2, v2)) {
        vm.ReportInstructionError("OBJSWAP", Sjis("データ取得に失敗しました\nPage = %d, Index = %d"), page2, index2);
        return;
    }
    if (!valuetype::IsPlain(type)) {
        SwapPages(vm, type, v1, v2);
        return;
    }
    if (!pages.SetSlot(page1, index1, v2)) {
        vm.ReportInstructionError("OBJSWAP", Sjis("データ設定に失敗しました\nPage = %d, Index = %d"), page1, index1);
        return;
    }
    if (!pages.SetSlot(page2, index2, v1))
        vm.ReportInstructionError("OBJSWAP", Sjis("データ設定に失敗しました\nPage = %d, Index = %d"), page2, index2);
}

// The slot moves: one word each, between the current local, struct and global pages.
void Exec_SH_STRUCTREF_ASSIGN_LOCALREF(CJaffaVM& vm)
{
    // The first operand names the destination and the second the source, as in the other slot
    // moves below. Both are read before any slot is looked up.
    std::int32_t m = 0, n = 0;
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    std::int32_t* member = StructSlot(vm, "SH_STRUCTREF_ASSIGN_LOCALREF", m);
    // The source is looked up only when the destination was found, so at most one lookup fails for
    // each instruction.
    const std::int32_t* local = member ? LocalSlot(vm, "SH_STRUCTREF_ASSIGN_LOCALREF", n) : nullptr;
    if (local)
        *member = *local;
}

void Exec_SH_LOCALREF_ASSIGN_STRUCTREF(CJaffaVM& vm)
{
    std::int32_t m = 0, n = 0;
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    std::int32_t* local = LocalSlot(vm, "SH_LOCALREF_ASSIGN_STRUCTREF", m);
    const std::int32_t* member = local ? StructSlot(vm, "SH_LOCALREF_ASSIGN_STRUCTREF", n) : nullptr;
    if (member)
        *local = *member;
}

void Exec_SH_STRUCTREF_ITOB_LOCALREF(CJaffaVM& vm)
{
    std::int32_t m = 0, n = 0;
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    std::int32_t* member = StructSlot(vm, "SH_STRUCTREF_ITOB_LOCALREF", m);
    const std::int32_t* local = member ? LocalSlot(vm, "SH_STRUCTREF_ITOB_LOCALREF", n) : nullptr;
    // Stores a strict 0 or 1: a local of -3 becomes 1, and 0 stays 0.
    if (local)
        *member = *local != 0 ? 1 : 0;
}

void Exec_SH_GLOBALREF_ASSIGN_LOCALREF(CJaffaVM& vm)
{
    std::int32_t m = 0, n = 0;
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    std::int32_t* global = GlobalSlot(vm, "SH_GLOBALREF_ASSIGN_LOCALREF", m);
    const std::int32_t* local = global ? LocalSlot(vm, "SH_GLOBALREF_ASSIGN_LOCALREF", n) : nullptr;
    if (local)
        *global = *local;
}

void Exec_SH_LOCALREFREF_ASSIGN_STRUCTREF(CJaffaVM& vm)
{
    std::int32_t m = 0, n = 0;
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    // The reference takes up two neighbouring locals, the page number in m and the slot index in m
    // + 1. With m = 4, local 4 names the page and local 5 the slot that receives struct member n.
    const std::int32_t* page = LocalSlot(vm, "SH_LOCALREFREF_ASSIGN_STRUCTREF", m);
    const std::int32_t* index = page ? LocalSlot(vm, "SH_LOCALREFREF_ASSIGN_STRUCTREF", intops::Add(m, 1)) : nullptr;
    const std::int32_t* member = index ? StructSlot(vm, "SH_LOCALREFREF_ASSIGN_STRUCTREF", n) : nullptr;
    if (!member)
        return;
    // A reference naming no page or a slot outside it is left alone.
    if (CPage* target = vm.PageManager().GetPage(*page))
        target->SetSlot(*index, *member);
}

} // namespace kelp3vm::instructions
