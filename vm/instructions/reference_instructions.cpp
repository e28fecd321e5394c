/*
 * Loads and stores words in heap pages, either through a (page, index) reference taken from the
 * stack or through a slot of the current local page. Handlers that follow a reference pop their
 * operands first and then resolve the page and the slot, so a failed lookup reports an error with
 * the operands already consumed and nothing pushed. PopWords fills its array top first, which puts
 * the index before the page, and PushWords takes the same order. Creating or deleting a struct
 * local can run script code, so slot pointers taken before that must not be used after it.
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

using platform::text::Sjis;

// A negative number, such as the -1 of a null reference, gives null here and never reaches
// GetPage.
inline CPage* PageOf(CJaffaVM& vm, std::int32_t number)
{
    return number < 0 ? nullptr : vm.PageManager().GetPage(number);
}

// For error messages: -1 tells a missing page apart from a page with no slots, which shows 0.
inline int WordCount(const CPage* page) { return page ? page->GetSlotCount() : -1; }

// page index v → slot ∘ v; slot updated.
template <typename Op>
void CompoundAssign(CJaffaVM& vm, const char* name, Op op)
{
    std::int32_t words[3]; // v i p
    if (!vm.PopWords(words, 3))
        return;
    CPage* page = PageOf(vm, words[2]);
    if (!page) {
        vm.ReportError(Sjis("ページエラー：命令コード【 %s 】"), name);
        return;
    }
    std::int32_t* slot = SlotIn(page, words[1]);
    if (!slot) {
        vm.ReportError(Sjis("変数エラー：命令コード【 %s 】"), name);
        return;
    }
    *slot = op(*slot, words[0]);
    // The new value is pushed, not the old one: with 10 in the slot and 3 on top of the stack,
    // MINUSA stores 7 and pushes 7.
    vm.Push(*slot);
}

} // namespace

void Exec_REF(CJaffaVM& vm)
{
    std::int32_t words[2]; // i p
    if (!vm.PopWords(words, 2))
        return;
    CPage* page = PageOf(vm, words[1]);
    if (const std::int32_t* slot = SlotIn(page, words[0])) {
        vm.Push(*slot);
        return;
    }
    // Only the wording differs by page kind. A null page takes the other branch, so WordCount has
    // to handle null there while this branch can call the page directly.
    if (page && page->GetKind() == kPageArray)
        vm.ReportInstructionError("REF", Sjis("配列への範囲外アクセスエラー\n(Page : %d, Index : %d)\n要素数 = %d"),
                                  words[1], words[0], page->GetSlotCount());
    else
        vm.ReportInstructionError("REF", Sjis("範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d"), words[1],
                                  words[0], WordCount(page));
}

void Exec_REFREF(CJaffaVM& vm)
{
    std::int32_t words[2]; // i p
    if (!vm.PopWords(words, 2))
        return;
    CPage* page = PageOf(vm, words[1]);
    const std::int32_t* first = SlotIn(page, words[0]);
    // The plain + 1 cannot overflow, because it is reached only when the index is already below
    // the slot count. The index in the message below is unchecked and goes through intops::Add
    // instead.
    const std::int32_t* second = first ? SlotIn(page, words[0] + 1) : nullptr;
    if (!second) {
        vm.ReportInstructionError("REFREF", Sjis("取得範囲外エラー Page=%d,Index=%d,%d\n"), words[1], words[0],
                                  intops::Add(words[0], 1));
        return;
    }
    // The second word ends on top. When the two slots hold a reference, page then index, the stack
    // is left in the order REF pops.
    const std::int32_t out[2] = {*second, *first};
    vm.PushWords(out, 2);
}

void Exec_ASSIGN(CJaffaVM& vm)
{
    std::int32_t words[3]; // v i p
    if (!vm.PopWords(words, 3))
        return;
    CPage* page = PageOf(vm, words[2]);
    if (std::int32_t* slot = SlotIn(page, words[1])) {
        *slot = words[0];
        // The assigned value stays on the stack as the result, so code that does not need it has
        // to pop it.
        vm.Push(words[0]);
        return;
    }
    if (page && page->GetKind() == kPageArray)
        vm.ReportInstructionError("ASSIGN",
                                  Sjis("配列への範囲外代入エラー\nData(Page : %d, Index : %d) = %d\n要素数 = %d"),
                                  words[2], words[1], words[0], page->GetSlotCount());
    else
        vm.ReportInstructionError("ASSIGN",
                                  Sjis("変数代入エラー\nData(Page : %d, Index : %d) = %d\nPageの最大インデックス = %d"),
                                  words[2], words[1], words[0], WordCount(page));
}

void Exec_PLUSA(CJaffaVM& vm) { CompoundAssign(vm, "PLUSA", intops::Add); }
void Exec_MINUSA(CJaffaVM& vm) { CompoundAssign(vm, "MINUSA", intops::Sub); }
void Exec_MULA(CJaffaVM& vm) { CompoundAssign(vm, "MULA", intops::Mul); }
void Exec_DIVA(CJaffaVM& vm) { CompoundAssign(vm, "DIVA", intops::Div); }
void Exec_MODA(CJaffaVM& vm) { CompoundAssign(vm, "MODA", intops::Mod); }
void Exec_ANDA(CJaffaVM& vm)
{
    CompoundAssign(vm, "ANDA", [](std::int32_t a, std::int32_t b) { return a & b; });
}
void Exec_ORA(CJaffaVM& vm)
{
    CompoundAssign(vm, "ORA", [](std::int32_t a, std::int32_t b) { return a | b; });
}
void Exec_XORA(CJaffaVM& vm)
{
    CompoundAssign(vm, "XORA", [](std::int32_t a, std::int32_t b) { return a ^ b; });
}
void Exec_LSHIFTA(CJaffaVM& vm) { CompoundAssign(vm, "LSHIFTA", intops::ShiftLeft); }
void Exec_RSHIFTA(CJaffaVM& vm) { CompoundAssign(vm, "RSHIFTA", intops::ShiftRight); }

// Both slots are checked before either is written, so a bad reference leaves the page unchanged.
void Exec_R_ASSIGN(CJaffaVM& vm)
{
    std::int32_t words[4]; // r2 r1 i p
    if (!vm.PopWords(words, 4))
        return;
    const std::int32_t p = words[3], i = words[2];
    // Page -1 is the null reference: nothing is stored and no error is raised, but the reference
    // is still pushed back below.
    if (p != -1) {
        CPage* page = PageOf(vm, p);
        std::int32_t* first = SlotIn(page, i);
        std::int32_t* second = first ? SlotIn(page, i + 1) : nullptr;
        if (!second) {
            vm.ReportInstructionError("R_ASSIGN", Sjis("変数範囲外エラー Page=%d,Index=%d,%d"), p, i,
                                      intops::Add(i, 1));
            return;
        }
        *first = words[1];
        *second = words[0];
    }
    // Pushes the target reference back with the index on top, just as it lay under the two
    // assigned words.
    const std::int32_t out[2] = {i, p};
    vm.PushWords(out, 2);
}

// Page and index must both match; the indexes count even when both pages are -1.
void Exec_R_EQ(CJaffaVM& vm)
{
    std::int32_t w[4]; // i2 p2 i1 p1
    if (vm.PopWords(w, 4))
        vm.Push(w[3] == w[1] && w[2] == w[0]);
}

void Exec_R_NE(CJaffaVM& vm)
{
    std::int32_t w[4]; // i2 p2 i1 p1
    if (!vm.PopWords(w, 4))
        return;
    if (w[3] != w[1])
        vm.Push(1);
    else
        vm.Push(w[3] == -1 ? 0 : std::int32_t{w[2] != w[0]});
}

// The local page and slot are checked before the page is made, so a bad operand leaks nothing.
void Exec_SH_LOCALCREATE(CJaffaVM& vm)
{
    std::int32_t slotIndex, structType;
    if (!vm.ReadOperand(slotIndex) || !vm.ReadOperand(structType))
        return;
    if (!vm.LocalPage()) {
        vm.ReportInstructionError("SH_LOCALCREATE", "%s", Sjis("ローカルページが存在しません"));
        return;
    }
    if (!SlotIn(vm.LocalPage(), slotIndex)) {
        vm.ReportInstructionError("SH_LOCALCREATE", Sjis("範囲外アクセスエラー (Index = %d)"), slotIndex);
        return;
    }
    int page = -1;
    if (!vm.PageManager().NewStruct(structType, page, true)) {
        vm.ReportError(Sjis("【 SH_LOCALCREATE 】命令\n構造体ページの作成に失敗しました StructNum = %d"), structType);
        return;
    }
    // The constructor ran script code: look the slot up again.
    if (std::int32_t* slot = SlotIn(vm.LocalPage(), slotIndex))
        *slot = page;
    else
        vm.PageManager().ReleasePage(page);
}

void Exec_SH_LOCALDELETE(CJaffaVM& vm)
{
    std::int32_t slotIndex;
    if (!vm.ReadOperand(slotIndex))
        return;
    std::int32_t* slot = SlotIn(vm.LocalPage(), slotIndex);
    if (!slot) {
        vm.ReportInstructionError("SH_LOCALDELETE", Sjis("範囲外アクセスエラー (Index = %d)"), slotIndex);
        return;
    }
    const std::int32_t page = *slot;
    // -1 marks a local that holds no struct page, so deleting it again does nothing and raises no
    // error.
    if (page == -1)
        return;
    // A failed release is reported but does not return, so the slot is still reset to -1 below.
    if (!vm.PageManager().ReleasePage(page))
        vm.ReportInstructionError("DeletePage", Sjis("ページ削除に失敗しました Page = %d"), page);
    // A destructor ran script code: look the slot up again.
    slot = SlotIn(vm.LocalPage(), slotIndex);
    if (!slot) {
        vm.ReportInstructionError("SH_LOCALDELETE", Sjis("変数エラー 最大頁数%d : 書き込もうとした頁数%d"),
                                  WordCount(vm.LocalPage()), slotIndex);
        return;
    }
    *slot = -1;
}

} // namespace kelp3vm::instructions
