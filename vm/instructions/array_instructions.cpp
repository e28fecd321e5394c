/*
 * Carries out the script's array instructions, from allocation and resizing to copying, inserting
 * and erasing. Most handlers pop a reference, a page number plus a slot index, read the array's
 * page number from that slot, and then work on the array page. String, struct and delegate
 * elements are themselves page numbers, so a store must either take over the popped temporary or
 * copy it and release it. When a check fails, a handler leaves without pushing a result, usually
 * after a report. The SH_ shortcuts read slot numbers from the code instead of popping them.
 */
#include <cstring>

#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/instructions/array_access.h"
#include "vm/instructions/handlers.h"
#include "vm/instructions/slot_access.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {

using platform::text::Sjis;

// Follows a reference in two steps: the holder page, then the array page its slot names.
CPage* CJaffaVM::GetArrayOperand(std::int32_t page, std::int32_t index, const char* name)
{
    const CPage* holder = pages_->GetPage(page);
    if (!holder) {
        ReportInstructionError(name, "%s", Sjis("ページの取得に失敗１"));
        return nullptr;
    }
    std::int32_t value = -1;
    if (!holder->GetSlot(index, value)) {
        ReportInstructionError(name, "%s", Sjis("配列ページ番号の取得に失敗１"));
        return nullptr;
    }
    CPage* array = pages_->GetPage(value);
    // This null comes without a report, unlike the two above. Exec_A_INSERT compares HaltCount
    // before and after the call to learn whether a message was already given.
    return array && array->GetKind() == kPageArray ? array : nullptr;
}

namespace instructions {
namespace {

// The array sizes the allocation instructions keep: at most this many dimensions.
constexpr int kMaxRank = 4;

// The plain and the reference code of an array type both count here.
bool IsStringArray(int t) { return t == valuetype::kArrayString || t == valuetype::kRefArrayString; }
bool IsStructArray(int t) { return t == valuetype::kArrayStruct || t == valuetype::kRefArrayStruct; }

// Whether an element slot of this array type owns the page it names (a
// plain word that happens to equal a page number must never be released).
bool OwnsElementPage(CJaffaVM& vm, int arrayType, std::int32_t element)
{
    const int kind = IsStringArray(arrayType)    ? kPageString
        : IsStructArray(arrayType)               ? kPageStruct
        : arrayType == valuetype::kArrayDelegate ? kPageDelegate
                                                 : -1;
    // Arrays of any other type get kind -1 and own nothing. For the rest, the word must also name
    // a page of the matching kind.
    return kind != -1 && PageOfKind(vm, element, kind);
}

// The slot a reference names, or null when its page or index is missing.
std::int32_t* ReferencedSlot(CJaffaVM& vm, std::int32_t page, std::int32_t index)
{
    CPage* holder = vm.PageManager().GetPage(page);
    return holder ? holder->GetSlotAddress(index) : nullptr;
}

// Appends an element to a one-level array for the push-back shortcuts:
// grows an allocated array by one or gives an unallocated one its first element.
CPage* GrowByOne(CJaffaVM& vm, std::int32_t arrayNumber)
{
    CPage* array = ArrayPage(vm, arrayNumber);
    if (!array || !HoldsElements(array))
        return nullptr;
    const bool grown = array->IsAllocated() ? array->GrowArray(array->GetCount() + 1) : array->AllocOne();
    return grown ? array : nullptr;
}

// Copies the local struct into a new last element; the local keeps its own page. A null pointer
// means a slot look-up failed, and the push is dropped.
void PushBackStruct(CJaffaVM& vm, const std::int32_t* arraySlot, const std::int32_t* local)
{
    if (!arraySlot || !local)
        return;
    CPage* array = ArrayPage(vm, *arraySlot);
    // GrowByOne stands last in the chain, so a refused push leaves the array at its old length.
    if (!array || !IsStructArray(array->GetArrayType()) || !StructPageOf(vm, *local) || !GrowByOne(vm, *arraySlot))
        return;
    // Growth has put a struct page in the last slot; its contents are overwritten, and the slot
    // keeps naming that page.
    std::int32_t last = -1;
    if (array->GetSlot(array->GetCount() - 1, last))
        vm.PageManager().AssignStruct(last, *local);
}

void PushBackString(CJaffaVM& vm, const std::int32_t* arraySlot, const std::int32_t* local)
{
    if (!arraySlot || !local)
        return;
    CPage* array = ArrayPage(vm, *arraySlot);
    const CPage* text = StringPage(vm, *local);
    // As in PushBackStruct, both kinds are checked before the array grows.
    if (!array || !IsStringArray(array->GetArrayType()) || !text || !GrowByOne(vm, *arraySlot))
        return;
    std::int32_t last = -1;
    array->GetSlot(array->GetCount() - 1, last);
    // Only the text is copied, so the array and the local never share one string page.
    if (CPage* element = StringPage(vm, last))
        element->CopyString(text);
}

// Slot count of the array page a slot names (0 when it names none).
void PushSlotCount(CJaffaVM& vm, const std::int32_t* slot)
{
    // A failed slot look-up pushes nothing, whereas a slot that names no array page counts as 0.
    // Exec_A_NUMOF reports an error in that second case.
    if (!slot)
        return;
    const CPage* array = ArrayPage(vm, *slot);
    vm.Push(array ? array->GetSlotCount() : 0);
}

} // namespace

void Exec_A_ALLOC(CJaffaVM& vm)
{
    // The rank is popped first because it tells how many size words follow. A two-dimensional
    // allocation pops rank 2, two sizes, then the index and page of the reference.
    std::int32_t rank = 0;
    if (!vm.Pop(rank))
        return;
    // The sizes live in a buffer of four: a larger rank is refused, never written past it.
    if (rank < 0 || rank > kMaxRank) {
        vm.ReportError("%s", Sjis("配列確保に失敗しました：命令コード【 A_ALLOC 】"));
        return;
    }
    int sizes[kMaxRank] = {};
    std::int32_t ref[2]; // index page
    if (!vm.PopWords(sizes, static_cast<std::size_t>(rank)) || !vm.PopWords(ref, 2))
        return;
    std::int32_t* slot = ReferencedSlot(vm, ref[1], ref[0]);
    if (!slot) {
        vm.ReportInstructionError("A_ALLOC", Sjis("配列ページ番号の取得に失敗しました\nPage = %d, Index = %d"), ref[1],
                                  ref[0]);
        return;
    }
    CPage* array = ArrayPage(vm, *slot);
    if (!array) {
        vm.ReportError("%s", Sjis("array.Alloc()\n配列ページの取得に失敗しました"));
        return;
    }
    // Old elements are released before the page is filled anew. The slot is not written, since the
    // array keeps its page number. If the allocation below fails, the old contents are already
    // gone.
    if (array->IsAllocated() && !array->FreeArray()) {
        vm.ReportInstructionError("A_ALLOC", "%s", Sjis("配列の解放に失敗しました"));
        return;
    }
    if (!array->AllocArray(rank, sizes, true))
        vm.ReportError("%s", Sjis("配列確保に失敗しました：命令コード【 A_ALLOC 】"));
}

void Exec_A_REALLOC(CJaffaVM& vm)
{
    std::int32_t rank = 0;
    if (!vm.Pop(rank))
        return;
    // A single size word follows the rank, so other ranks are refused before anything else is
    // popped.
    if (rank != 1) {
        vm.ReportError("%s", Sjis("この命令は一次元のみ使用可能です【 A_REALLOC 】"));
        return;
    }
    std::int32_t words[3]; // size index page
    if (!vm.PopWords(words, 3))
        return;
    std::int32_t value = -1;
    if (!vm.PageManager().GetSlot(words[2], words[1], value)) {
        vm.ReportError(Sjis("配列ページ番号の取得に失敗：命令コード【 %s 】"), "A_REALLOC");
        return;
    }
    CPage* array = ArrayPage(vm, value);
    if (!array) {
        vm.ReportError(Sjis("配列ページの取得に失敗：命令コード【 %s 】"), "A_REALLOC");
        return;
    }
    // HoldsElements comes first so that a level of sub-arrays is never resized as if it held plain
    // elements. An unallocated array passes this test and goes to ReallocArray too.
    if (!HoldsElements(array) || !array->ReallocArray(words[0]))
        vm.ReportError(Sjis("配列再確保に失敗しました：命令コード【 %s 】"), "A_REALLOC");
}

void Exec_A_FREE(CJaffaVM& vm)
{
    std::int32_t ref[2]; // index page
    if (!vm.PopWords(ref, 2))
        return;
    const std::int32_t* slot = ReferencedSlot(vm, ref[1], ref[0]);
    if (!slot) {
        vm.ReportInstructionError("A_FREE", Sjis("配列ページ番号の取得に失敗しました\nPage = %d, Index = %d"), ref[1],
                                  ref[0]);
        return;
    }
    CPage* array = ArrayPage(vm, *slot);
    if (!array) {
        vm.ReportError("%s", Sjis("配列ページの取得に失敗：命令コード【 A_FREE 】"));
        return;
    }
    // Freeing an unallocated array is no error. The page itself stays, and the slot still names
    // it, so Exec_A_ALLOC can fill it again.
    if (array->IsAllocated() && !array->FreeArray())
        vm.ReportInstructionError("A_FREE", Sjis("配列削除に失敗しました\nPage = %d"), *slot);
}

void Exec_A_NUMOF(CJaffaVM& vm)
{
    std::int32_t words[3]; // dimension index page
    if (!vm.PopWords(words, 3))
        return;
    const std::int32_t* slot = ReferencedSlot(vm, words[2], words[1]);
    // The null reference -1 is caught before the page look-up so that it gets its own message.
    if (slot && *slot == -1) {
        vm.ReportInstructionError("A_NUMOF", "%s", Sjis("NULL配列オブジェクトに対してNumof関数が呼ばれました"));
        return;
    }
    const CPage* array = slot ? ArrayPage(vm, *slot) : nullptr;
    if (!array) {
        vm.ReportInstructionError("A_NUMOF", "%s", Sjis("配列ページの取得に失敗しました"));
        return;
    }
    int count = 0;
    // words[0] selects the dimension to count; a failure here pushes nothing.
    if (!array->GetNumof(words[0], count)) {
        vm.ReportInstructionError("A_NUMOF", "%s", Sjis("配列要素の取得に失敗しました"));
        return;
    }
    vm.Push(count);
}

void Exec_A_COPY(CJaffaVM& vm)
{
    std::int32_t words[6]; // count srcIndex srcArray destIndex index page
    if (!vm.PopWords(words, 6))
        return;
    // The source is given directly by its page number, while the destination is reached through a
    // reference in words[5] and words[4].
    const std::int32_t count = words[0], srcIndex = words[1], srcArray = words[2], destIndex = words[3];
    const CPage* holder = vm.PageManager().GetPage(words[5]);
    if (!holder) {
        vm.ReportError("%s", Sjis("ページの取得に失敗１：命令コード【 A_COPY 】"));
        return;
    }
    std::int32_t destNumber = -1;
    if (!holder->GetSlot(words[4], destNumber)) {
        vm.ReportError("%s", Sjis("配列ページ番号の取得に失敗１：命令コード【 A_COPY 】"));
        return;
    }
    CPage* dest = ArrayPage(vm, destNumber);
    if (!dest) {
        vm.ReportError("%s", Sjis("配列ページの取得に失敗２：命令コード【 A_COPY 】"));
        return;
    }
    const CPage* src = ArrayPage(vm, srcArray);
    if (!src) {
        vm.ReportError("%s", Sjis("配列ページの取得に失敗３：命令コード【 A_COPY 】"));
        return;
    }
    // Elements are copied by the destination's type: both sides must hold elements of that one type.
    const bool compatible =
        HoldsElements(dest) && HoldsElements(src) && dest->GetElementType() == src->GetElementType();
    // CopyRange works with copied, which is pushed afterwards, while count keeps the requested
    // length for the error message.
    int copied = count;
    // The compatibility test short-circuits, so no element is touched when the types or levels
    // differ.
    if (!compatible || !dest->CopyRange(destIndex, src, srcIndex, copied)) {
        vm.ReportError(Sjis("配列のコピーに失敗：命令コード【 A_COPY 】\nSrcIndex = %d, DestIndex = %d, Length = %d\n"
                            "DestLength = %d, SrcLength = %d"),
                       srcIndex, destIndex, count, dest->GetCount(), src->GetCount());
        return;
    }
    vm.Push(copied);
}

void Exec_A_FILL(CJaffaVM& vm)
{
    std::int32_t words[5]; // value count index refIndex refPage
    if (!vm.PopWords(words, 5))
        return;
    const std::int32_t value = words[0];
    const CPage* holder = vm.PageManager().GetPage(words[4]);
    if (!holder) {
        vm.ReportError("%s", Sjis("ページの取得に失敗１：命令コード【 A_FILL 】"));
        return;
    }
    std::int32_t number = -1;
    if (!holder->GetSlot(words[3], number)) {
        vm.ReportError("%s", Sjis("配列ページ番号の取得に失敗：命令コード【 A_FILL 】"));
        return;
    }
    CPage* array = ArrayPage(vm, number);
    if (!array) {
        vm.ReportError("%s", Sjis("関数ページの取得に失敗２：命令コード【 A_FILL 】"));
        return;
    }
    // The type decides twice: whether value must be a string page, and whether value is a
    // temporary to release after the fill.
    const int type = array->GetArrayType();
    // A string fill copies the value's text: it must be a string page.
    const bool valueFits = !IsStringArray(type) || StringPage(vm, value);
    // filled starts as the requested count and is what gets pushed at the end.
    int filled = words[1];
    if (!HoldsElements(array) || !valueFits || !array->Fill(words[2], filled, value)) {
        vm.ReportError("%s", Sjis("配列のＦＩＬＬに失敗：命令コード【 A_FILL 】"));
        return;
    }
    // The elements hold copies of the text, so the popped string temporary has no owner left and
    // must be released here.
    if (type == valuetype::kArrayString && !vm.PageManager().ReleasePage(value)) {
        vm.ReportError("%s", Sjis("popオブジェクトの開放に失敗：命令コード【 A_FILL 】"));
        return;
    }
    // The struct temporary is likewise released once the fill is done.
    if (type == valuetype::kArrayStruct && !vm.PageManager().ReleasePage(value)) {
        vm.ReportError("%s", Sjis("命令コード【 A_FILL 】\n構造体一時オブジェクトの解放に失敗しました"));
        return;
    }
    vm.Push(filled);
}

void Exec_A_REF(CJaffaVM& vm)
{
    // The operand is the array's page number itself, not a reference to a slot holding it.
    std::int32_t a = -1;
    if (!vm.Pop(a))
        return;
    // The word pushed names a new page, so later changes to the copy do not reach the original
    // array.
    int copy = -1;
    if (!vm.PageManager().NewArrayCopy(a, copy)) {
        vm.ReportError("%s", Sjis("配列一時オブジェクトの作成に失敗しました"));
        return;
    }
    vm.Push(copy);
}

void Exec_A_PUSHBACK(CJaffaVM& vm)
{
    std::int32_t words[3]; // value index page
    if (!vm.PopWords(words, 3))
        return;
    const std::int32_t value = words[0], refPage = words[2];
    CPageManager& pages = vm.PageManager();
    std::int32_t number = -1;
    if (!pages.GetSlot(refPage, words[1], number)) {
        vm.ReportError(Sjis("配列ページ番号の取得に失敗：命令コード【 %s 】"), "A_PUSHBACK");
        return;
    }
    CPage* array = ArrayPage(vm, number);
    if (!array) {
        vm.ReportError(Sjis("配列ページ【 %d 】の取得に失敗：命令コード【 %s 】"), number, "A_PUSHBACK");
        return;
    }
    const int type = array->GetArrayType();
    // Growing by one puts the new element at the old count: with 3 elements, the array becomes 4
    // long and last is 3.
    if (!HoldsElements(array) || !array->ReallocArray(array->GetCount() + 1)) {
        vm.ReportError(Sjis("配列ページの確保に失敗：命令コード【 %s 】"), "A_PUSHBACK");
        return;
    }
    const int last = array->GetCount() - 1;
    if (type == valuetype::kArrayString || type == valuetype::kArrayDelegate) {
        // The growth made an empty string or delegate; the pushed temporary takes its place.
        std::int32_t made = -1;
        if (!array->GetSlot(last, made)) {
            vm.ReportError(Sjis("ページが存在しない%d：命令コード【 A_PUSHBACK 】"), refPage);
            return;
        }
        // The slot is cleared before the release so that it never names a page that is gone.
        array->SetSlot(last, -1);
        if (OwnsElementPage(vm, type, made) && !pages.ReleasePage(made)) {
            vm.ReportError(Sjis("ページ削除に失敗%d：命令コード【 A_PUSHBACK 】"), refPage);
            return;
        }
        // Ownership of the pushed page moves to the array, so value is not released in this
        // branch.
        array->SetSlot(last, value);
    } else if (type == valuetype::kArrayStruct) {
        // Structs are copied into the page that growth made, unlike strings and delegates. The
        // temporary therefore remains unowned and is released afterwards.
        std::int32_t element = -1;
        array->GetSlot(last, element);
        if (!pages.AssignStruct(element, value)) {
            vm.ReportError("%s", Sjis("構造体のコピーに失敗しました：命令コード【 A_PUSHBACK 】"));
            return;
        }
        if (!pages.ReleasePage(value))
            vm.ReportError("%s", Sjis("命令コード【 A_PUSHBACK 】\n構造体一時オブジェクトの解放に失敗しました"));
    } else {
        // Other element types store the word itself, with no page to release.
        array->SetSlot(last, value);
    }
}

void Exec_A_POPBACK(CJaffaVM& vm)
{
    std::int32_t ref[2]; // index page
    if (!vm.PopWords(ref, 2))
        return;
    std::int32_t number = -1;
    if (!vm.PageManager().GetSlot(ref[1], ref[0], number)) {
        vm.ReportError(Sjis("配列ページ番号の取得に失敗：命令コード【 %s 】"), "A_POPBACK");
        return;
    }
    CPage* array = ArrayPage(vm, number);
    if (!array) {
        vm.ReportError(Sjis("配列ページの取得に失敗：命令コード【 %s 】"), "A_POPBACK");
        return;
    }
    // An unallocated array has nothing to remove and passes without an error. The removed element
    // is not pushed.
    if (array->IsAllocated() && !array->ReallocArray(array->GetCount() - 1))
        vm.ReportError(Sjis("配列ページの確保に失敗：命令コード【 %s 】"), "A_POPBACK");
}

void Exec_A_EMPTY(CJaffaVM& vm)
{
    std::int32_t ref[2]; // index page
    if (!vm.PopWords(ref, 2))
        return;
    const CPage* holder = vm.PageManager().GetPage(ref[1]);
    if (!holder) {
        vm.ReportInstructionError("A_EMPTY", "%s", Sjis("ページの取得に失敗１"));
        return;
    }
    std::int32_t number = -1;
    if (!holder->GetSlot(ref[0], number)) {
        vm.ReportInstructionError("A_EMPTY", "%s", Sjis("配列ページ番号の取得に失敗１"));
        return;
    }
    const CPage* array = ArrayPage(vm, number);
    if (!array) {
        vm.ReportInstructionError("A_EMPTY", "%s", Sjis("関数ページの取得に失敗２"));
        return;
    }
    // An array counts as empty in two ways: it has no allocation at all, or it is allocated with a
    // first dimension of 0.
    if (!array->IsAllocated()) {
        vm.Push(1);
        return;
    }
    // The buffer covers the largest rank that Exec_A_ALLOC accepts.
    int sizes[kMaxRank] = {};
    if (!array->GetSizes(sizes, kMaxRank)) {
        vm.ReportInstructionError("A_EMPTY", "%s", Sjis("次元要素数の取得に失敗"));
        return;
    }
    // Only the first size decides: sizes of 3 and 0 push 0, meaning not empty.
    vm.Push(sizes[0] == 0 ? 1 : 0);
}

void Exec_A_ERASE(CJaffaVM& vm)
{
    std::int32_t words[3]; // index refIndex refPage
    if (!vm.PopWords(words, 3))
        return;
    CPage* array = vm.GetArrayOperand(words[2], words[1], "A_ERASE");
    if (!array)
        return;
    const std::int32_t index = words[0];
    const int count = array->GetCount();
    // An index outside the array is an ordinary outcome, answered with 0 and no report. With a
    // count of 0 every index ends here.
    if (index < 0 || index >= count) {
        vm.Push(0);
        return;
    }
    // The element must be released while its slot still names it, before the shift below
    // overwrites that slot.
    if (!array->ReleaseElement(index)) {
        vm.ReportError("%s", Sjis("array.Eraseでのオブジェクト削除に失敗しました"));
        return;
    }
    // A destructor ran for the element and may have changed the array: move nothing unless it is as it was.
    std::int32_t number = -1;
    if (!vm.PageManager().GetSlot(words[2], words[1], number) || vm.PageManager().GetPage(number) != array ||
        array->GetCount() != count) {
        vm.ReportInstructionError("A_ERASE", "%s", Sjis("メモリサイズ変更に失敗しました"));
        return;
    }
    // The data pointer is fetched only now, because a destructor may have caused the storage to
    // move.
    auto* slots = reinterpret_cast<std::int32_t*>(array->GetData());
    // Closes the gap: with 5 elements and index 1, the three words in slots 2 to 4 move to slots 1
    // to 3. The ranges overlap, hence memmove.
    std::memmove(slots + index, slots + index + 1, static_cast<std::size_t>(count - 1 - index) * 4);
    // The last element goes, but the array stays allocated (with no elements).
    if (!array->ReallocMemory((count - 1) * 4)) {
        vm.ReportInstructionError("A_ERASE", "%s", Sjis("メモリサイズ変更に失敗しました"));
        return;
    }
    vm.Push(1);
}

void Exec_A_INSERT(CJaffaVM& vm)
{
    std::int32_t words[4]; // value position index page
    if (!vm.PopWords(words, 4))
        return;
    const std::int32_t value = words[0], refIndex = words[2], refPage = words[3];
    // Remembered so that a failed look-up is reported once: GetArrayOperand reports some failures
    // itself and stays silent on others.
    const unsigned halts = vm.HaltCount();
    CPage* array = vm.GetArrayOperand(refPage, refIndex, "A_INSERT");
    if (!array) {
        if (vm.HaltCount() == halts)
            vm.ReportInstructionError("A_INSERT", "%s", Sjis("配列ページの取得に失敗しました"));
        return;
    }
    const int count = array->GetCount();
    // A non-empty array is widened by one raw word, with no new element made for it. An array
    // without elements takes the longer path below.
    if (count >= 1) {
        if (!HoldsElements(array) || !array->ReallocMemory((count + 1) * 4)) {
            vm.ReportInstructionError("A_INSERT", "%s", Sjis("メモリサイズ変更に失敗しました"));
            return;
        }
        // The position is clamped to the existing elements, 0 to count - 1. With 3 elements,
        // position 9 becomes 2, so the new value lands before the old last element and not after
        // it.
        const int position = words[1] < 0 ? 0 : (words[1] > count - 1 ? count - 1 : words[1]);
        // Taken after ReallocMemory, which may move the storage.
        auto* slots = reinterpret_cast<std::int32_t*>(array->GetData());
        // With 3 elements and position 1, the words in slots 1 and 2 move to slots 2 and 3; slot 3
        // exists only because of the growth above.
        std::memmove(slots + position + 1, slots + position, static_cast<std::size_t>(count - position) * 4);
        // The array takes over the popped word as it is, including ownership of any page it names.
        slots[position] = value;
        return;
    }
    CPageManager& pages = vm.PageManager();
    const CPage* holder = pages.GetPage(refPage);
    if (!holder) {
        vm.ReportInstructionError("A_INSERT", "%s", Sjis("ページフィールドの取得に失敗"));
        return;
    }
    std::int32_t number = -1;
    if (!holder->GetSlot(refIndex, number)) {
        vm.ReportInstructionError("A_INSERT", "%s", Sjis("配列ページ番号の取得に失敗"));
        return;
    }
    // The first insertion goes ahead only if the holder page has a layout.
    const int layoutIndex = holder->GetLayoutIndex();
    if (layoutIndex < 0) {
        vm.ReportInstructionError("A_INSERT", "%s", Sjis("配列構造体の取得に失敗１"));
        return;
    }
    const SHeapLayout* layout = pages.GetLayout();
    // Layout entries run functions, then structs, then the globals, so the globals entry has the
    // highest valid index.
    if (!layout || layoutIndex > layout->GlobalLayoutIndex()) {
        vm.ReportInstructionError("A_INSERT", "%s", Sjis("配列構造体の取得に失敗２"));
        return;
    }
    // One element leaves 0 as the only position, so the requested one is ignored on this path.
    const int one[1] = {1};
    if (!array->AllocArray(1, one, false)) {
        vm.ReportInstructionError("A_INSERT", "%s", Sjis("配列確保に失敗しました"));
        return;
    }
    const int type = array->GetArrayType();
    // Allocation may have placed a fresh page in slot 0. It is detached and released first;
    // otherwise storing value would leave it without an owner.
    if (IsStringArray(type) || IsStructArray(type) || type == valuetype::kArrayDelegate) {
        std::int32_t made = -1;
        array->GetSlot(0, made);
        array->SetSlot(0, -1);
        if (OwnsElementPage(vm, type, made) && !pages.ReleasePage(made)) {
            vm.ReportInstructionError("A_INSERT", "%s", Sjis("旧データのページ解放に失敗しました"));
            return;
        }
    }
    array->SetSlot(0, value);
}

void Exec_SH_GLOBALREF_A_NUMOF(CJaffaVM& vm)
{
    std::int32_t n = 0;
    // The slot number n comes from the instruction's operand, so nothing is popped and only the
    // count is pushed.
    if (vm.ReadOperand(n))
        PushSlotCount(vm, GlobalSlot(vm, "SH_GLOBALREF_A_NUMOF", n));
}

void Exec_SH_STRUCTREF_A_NUMOF(CJaffaVM& vm)
{
    std::int32_t n = 0;
    if (vm.ReadOperand(n))
        PushSlotCount(vm, StructSlot(vm, "SH_STRUCTREF_A_NUMOF", n));
}

void Exec_SH_IF_STRUCT_A_NOT_EMPTY(CJaffaVM& vm)
{
    std::int32_t n = 0, offset = 0;
    // Both operands are read before any test, so the offset is consumed even when no jump follows.
    if (!vm.ReadOperand(n) || !vm.ReadOperand(offset))
        return;
    const std::int32_t* member = StructSlot(vm, "SH_IF_STRUCT_A_NOT_EMPTY", n);
    if (!member)
        return;
    const CPage* array = ArrayPage(vm, *member);
    int sizes[kMaxRank] = {};
    // The jump needs an allocated array whose first size is not 0. A slot that names no array page
    // falls through like an empty array, without a report here.
    if (array && array->IsAllocated() && array->GetSizes(sizes, kMaxRank) && sizes[0] != 0)
        vm.JumpTo(offset);
}

// Array slot m (of the local, struct or global page), local n pushed onto it.
template <std::int32_t* (*ArraySlot)(CJaffaVM&, const char*, std::int32_t),
          void (*PushBack)(CJaffaVM&, const std::int32_t*, const std::int32_t*)>
void PushBackShortcut(CJaffaVM& vm, const char* name)
{
    std::int32_t m = 0, n = 0;
    // The array's slot number comes first in the code, the local's second; swapping the reads
    // would exchange their roles.
    if (!vm.ReadOperand(m) || !vm.ReadOperand(n))
        return;
    const std::int32_t* array = ArraySlot(vm, name, m);
    // The local is looked up only when the array slot was found. Otherwise both arguments are null
    // and PushBack returns at once.
    PushBack(vm, array, array ? LocalSlot(vm, name, n) : nullptr);
}

// The template arguments choose which page holds the array and how the element is copied. The
// three LOCALREF handlers push structs.
void Exec_SH_STRUCTREF_A_PUSHBACK_LOCALREF(CJaffaVM& vm)
{
    PushBackShortcut<StructSlot, PushBackStruct>(vm, "SH_STRUCTREF_A_PUSHBACK_LOCALREF");
}

void Exec_SH_GLOBALREF_A_PUSHBACK_LOCALREF(CJaffaVM& vm)
{
    PushBackShortcut<GlobalSlot, PushBackStruct>(vm, "SH_GLOBALREF_A_PUSHBACK_LOCALREF");
}

void Exec_SH_LOCALREF_A_PUSHBACK_LOCALREF(CJaffaVM& vm)
{
    PushBackShortcut<LocalSlot, PushBackStruct>(vm, "SH_LOCALREF_A_PUSHBACK_LOCALREF");
}

// The three LOCALSREF handlers push strings, differing only in whether the array slot is in the
// local, global or struct page.
void Exec_SH_LOCALREF_A_PUSHBACK_LOCALSREF(CJaffaVM& vm)
{
    PushBackShortcut<LocalSlot, PushBackString>(vm, "SH_LOCALREF_A_PUSHBACK_LOCALSREF");
}

void Exec_SH_GLOBALREF_A_PUSHBACK_LOCALSREF(CJaffaVM& vm)
{
    PushBackShortcut<GlobalSlot, PushBackString>(vm, "SH_GLOBALREF_A_PUSHBACK_LOCALSREF");
}

void Exec_SH_STRUCTREF_A_PUSHBACK_LOCALSREF(CJaffaVM& vm)
{
    PushBackShortcut<StructSlot, PushBackString>(vm, "SH_STRUCTREF_A_PUSHBACK_LOCALSREF");
}

} // namespace instructions
} // namespace kelp3vm
