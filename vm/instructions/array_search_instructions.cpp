/*
 * Searches, sorts and reverses script arrays held on heap pages, working on 32-bit words whose
 * meaning comes from the array's type: an int, the bits of a float, or the page number of a string
 * or struct. Each handler pops its operands, resolves the array and leaves early when that fails.
 * Sorting by value copies the words out, orders the copy and writes it back, while sorting through
 * a script function works in place. Because a script function can alter the heap, the array is
 * looked up again after each successful call that does not already end the search. Searches push
 * an index, or -1 when nothing matches; sorts and the reversal push nothing.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/instructions/array_access.h"
#include "vm/instructions/handlers.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

using platform::text::Sjis;

// Text of a string page; string_view compares as unsigned bytes, the order scripts see.
std::string_view TextOf(const CPage* page)
{
    // The view carries an explicit length and copies nothing, so it is valid only while the page
    // keeps its text; take a std::string before releasing the page or running script code.
    return {page->GetText(), static_cast<std::size_t>(page->GetTextLength())};
}

// Float elements travel as raw words, so the bits are reinterpreted, not converted: the word
// 0x3F800000 reads as 1.0.
float FloatOf(std::int32_t word) { return std::bit_cast<float>(word); }

// Takes a snapshot of the element words. For strings and structs these are page numbers, so
// reordering the copy moves references and leaves the texts and instances where they are.
std::vector<std::int32_t> Elements(const CPage* array)
{
    std::vector<std::int32_t> words(static_cast<std::size_t>(array->GetCount()));
    for (int i = 0; i < array->GetCount(); ++i)
        array->GetSlot(i, words[static_cast<std::size_t>(i)]);
    return words;
}

// Expects as many words as the array has slots; the callers pass a reordered snapshot, so each
// reference is written back exactly once and ownership does not change.
void StoreElements(CPage* array, const std::vector<std::int32_t>& words)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        array->SetSlot(static_cast<int>(i), words[i]);
}

// Stable ascending sort that moves an element only past greater ones; with a
// consistent order this is the merge sort's result, so that one serves large arrays.
template <typename Greater>
void StableSort(std::vector<std::int32_t>& words, Greater greater, bool consistent)
{
    // std::stable_sort requires a strict weak ordering and has undefined behaviour without one, so
    // the caller must pass false when the order may break down. It wants "a before b", hence
    // greater with its arguments swapped.
    if (consistent) {
        std::stable_sort(words.begin(), words.end(), [&](std::int32_t a, std::int32_t b) { return greater(b, a); });
        return;
    }
    // Insertion sort ends under any comparison, even an inconsistent one. With 3, 1, 2: 1 passes 3
    // giving 1, 3, 2, then 2 passes 3 and stops at 1. A NaN compares false both ways and acts as a
    // wall, so 2, NaN, 1 stays as it is.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::int32_t x = words[i];
        std::size_t j = i;
        for (; j > 0 && greater(words[j - 1], x); --j)
            words[j] = words[j - 1];
        words[j] = x;
    }
}

// One NaN is enough to make ">" unusable for std::stable_sort, because NaN seems equal to every
// number while those numbers differ among themselves.
bool HasNaN(const std::vector<std::int32_t>& words)
{
    return std::any_of(words.begin(), words.end(), [](std::int32_t w) { return std::isnan(FloatOf(w)); });
}

// The array a reference still names, as it was: a script callback may have
// freed, resized or replaced it, and the caller then stops touching it.
CPage* SameArray(CJaffaVM& vm, std::int32_t page, std::int32_t index, const CPage* array, int count)
{
    std::int32_t number = -1;
    // The reference is resolved afresh and the old pointer is only compared, not dereferenced,
    // since its page may be gone. If the lookup gives null, the pointer comparison fails first and
    // GetCount is not reached.
    CPage* now = vm.PageManager().GetSlot(page, index, number) ? ArrayPage(vm, number) : nullptr;
    return now == array && now->GetCount() == count ? now : nullptr;
}

// Struct search: the first candidate for which fn(value, element) answers non-zero.
bool FindByCallback(CJaffaVM& vm, const std::int32_t* ref, CPage* array, std::int32_t fn, std::int32_t value, int start,
                    int end, std::int32_t& found)
{
    // The return value tells whether the nested calls worked, not whether something was found:
    // false means a call failed, and true with found at -1 means no match or an array that changed
    // during the search.
    found = -1;
    const int count = array->GetCount();
    for (int i = start; i < end && i < count; ++i) {
        std::int32_t element = -1, result = 0;
        array->GetSlot(i, element);
        if (!vm.CallFunctionNested(fn, value, element, result))
            return false;
        // The answer is tested before the array is checked again, so a match counts even if that
        // same call altered the array.
        if (result != 0) {
            found = i;
            return true;
        }
        if (!SameArray(vm, ref[1], ref[0], array, count))
            return true;
    }
    return true;
}

// The insertion sort driven by a script comparison: f(x, y) > 0 puts x before y.
void SortByCallback(CJaffaVM& vm, std::int32_t refPage, std::int32_t refIndex, CPage* array, std::int32_t fn)
{
    const int type = array->GetArrayType();
    const int count = array->GetCount();
    const bool strings = type == valuetype::kArrayString;
    const char* failure = type == valuetype::kArrayInt ? "比較関数呼び出しに失敗しました(code 1)"
        : type == valuetype::kArrayFloat               ? "比較関数呼び出しに失敗しました(code 2)"
        : strings                                      ? "比較関数呼び出しに失敗しました"
                                                       : "比較関数呼び出しに失敗しました(code 4)";
    // Slots 0 to i-1 are already in order. x is lifted out of slot i, and larger neighbours shift
    // up one slot until its place is found.
    for (int i = 1; i < count; ++i) {
        std::int32_t x = -1;
        array->GetSlot(i, x);
        int j = i - 1;
        bool failed = false, changed = false;
        std::int32_t missing = -1;
        for (; j >= 0; --j) {
            std::int32_t y = -1, result = 0;
            array->GetSlot(j, y);
            bool called = false;
            if (strings) {
                const CPage* a = StringPage(vm, x);
                const CPage* b = StringPage(vm, y);
                if (!a || !b) {
                    missing = a ? y : x;
                    break;
                }
                // The script receives copies of both texts, so the call does not depend on views
                // into pages that it might release.
                called = vm.CallFunctionNestedWithStrings(fn, std::string(TextOf(a)), std::string(TextOf(b)), result);
            } else {
                called = vm.CallFunctionNested(fn, x, y, result);
            }
            if (!called) {
                failed = true;
                break;
            }
            if (!SameArray(vm, refPage, refIndex, array, count)) {
                changed = true;
                break;
            }
            // Zero or less ends the walk, so elements the script calls equal keep their order.
            if (result < 1)
                break;
            // With f(x, y) = y - x and 2, 3, 1: x is 1, 3 moves up giving 2, 3, 3, then 2 moves up
            // giving 2, 2, 3, and x finally goes into slot 0. A script that reads the array during
            // a call therefore sees one element twice and x missing.
            array->SetSlot(j + 1, y);
        }
        // This test must come before the write below, because the array pointer may no longer name
        // a live page.
        if (changed)
            return;
        // x always lands in the gap, so the elements stay a permutation even when the sort stops here.
        array->SetSlot(j + 1, x);
        if (missing != -1) {
            vm.ReportError(Sjis("文字列ページ【 %d 】の取得に失敗しました"), missing);
            return;
        }
        if (failed) {
            if (vm.IsExecuting())
                vm.ReportError("%s", Sjis(failure));
            return;
        }
    }
}

// Sorts the words of an int, float or string array by value, stably.
bool SortByValue(CJaffaVM& vm, CPage* array)
{
    std::vector<std::int32_t> words = Elements(array);
    switch (array->GetArrayType()) {
    case valuetype::kArrayInt:
        StableSort(
            words, [](std::int32_t a, std::int32_t b) { return a > b; }, true);
        break;
    case valuetype::kArrayFloat:
        StableSort(
            words, [](std::int32_t a, std::int32_t b) { return FloatOf(a) > FloatOf(b); }, !HasNaN(words));
        break;
    default: {
        // The comparison below dereferences StringPage without a check, so every page is verified
        // first. No script runs during this sort, so the pages stay valid, and a missing one
        // leaves the array untouched.
        for (std::int32_t w : words) {
            if (!StringPage(vm, w)) {
                vm.ReportError(Sjis("文字列ページ【 %d 】の取得に失敗しました"), w);
                return false;
            }
        }
        StableSort(
            words,
            [&](std::int32_t a, std::int32_t b) { return TextOf(StringPage(vm, a)) > TextOf(StringPage(vm, b)); },
            true);
        break;
    }
    }
    StoreElements(array, words);
    return true;
}

} // namespace

void Exec_A_FIND(CJaffaVM& vm)
{
    std::int32_t words[6]; // function value end start index page
    if (!vm.PopWords(words, 6))
        return;
    const std::int32_t fn = words[0], value = words[1], end = words[2];
    const std::int32_t ref[2] = {words[4], words[5]};
    CPage* array = vm.GetArrayOperand(ref[1], ref[0], "A_FIND");
    if (!array)
        return;
    const int start = words[3] < 0 ? 0 : words[3];
    const int count = array->GetCount();
    // Clamps the end to the element count and never below start, so a bad range becomes an empty
    // one. With 5 elements, start 2 and end 9 give last 5; start 2 and end 1 give last 2, and the
    // loop does not run.
    const int last =
        std::min<std::int64_t>(end, count) < start ? start : static_cast<int>(std::min<std::int64_t>(end, count));
    const int type = array->GetArrayType();
    auto firstWhere = [&](auto matches) {
        for (int i = start; i < last; ++i) {
            std::int32_t w = 0;
            array->GetSlot(i, w);
            if (matches(w))
                return i;
        }
        return -1;
    };
    switch (type) {
    // A bool search first reduces the value to 0 or 1, so 5 looks for 1. Floats are compared as
    // numbers, not as bits: 0.0 finds -0.0, and NaN finds nothing.
    case valuetype::kArrayInt:
    case valuetype::kArrayBool:
    case valuetype::kArrayFloat:
        // A comparison function has no meaning for plain values: the search finds nothing.
        if (count == 0 || fn != 0)
            vm.Push(-1);
        else if (type == valuetype::kArrayInt)
            vm.Push(firstWhere([&](std::int32_t w) { return w == value; }));
        else if (type == valuetype::kArrayBool)
            vm.Push(firstWhere([&](std::int32_t w) { return w == (value != 0 ? 1 : 0); }));
        else
            vm.Push(firstWhere([&](std::int32_t w) { return FloatOf(w) == FloatOf(value); }));
        return;
    // Here value is the page number of the text to look for, and this instruction consumes that
    // page. A non-zero function skips the comparison and gives -1.
    case valuetype::kArrayString: {
        const CPage* text = StringPage(vm, value);
        if (count > 0 && !text)
            return;
        std::int32_t found = -1;
        if (count > 0 && fn == 0) {
            for (int i = start; i < last && found == -1; ++i) {
                std::int32_t w = -1;
                array->GetSlot(i, w);
                const CPage* element = StringPage(vm, w);
                if (!element)
                    return;
                if (TextOf(element) == TextOf(text))
                    found = i;
            }
        }
        // Released only after the loop, because each comparison reads the text through a view into
        // this page.
        if (!vm.PageManager().ReleasePage(value)) {
            vm.ReportError("%s", Sjis("存在しない文字列ページを削除しようとしている：命令コード【 array.Find 】"));
            return;
        }
        vm.Push(found);
        return;
    }
    case valuetype::kArrayStruct: {
        // A failed callback pushes nothing; a search that merely finds no match pushes -1.
        std::int32_t found = -1;
        if (FindByCallback(vm, ref, array, fn, value, start, last, found))
            vm.Push(found);
        return;
    }
    default: vm.ReportError(Sjis("配列検索出来ない型【 %d 】です"), type); return;
    }
}

void Exec_A_SORT(CJaffaVM& vm)
{
    std::int32_t words[3]; // function index page
    if (!vm.PopWords(words, 3))
        return;
    CPage* array = vm.GetArrayOperand(words[2], words[1], "A_SORT");
    // Fewer than two elements need no sorting, and this exit precedes the type check, so a short
    // array of an unsupported type raises no error.
    if (!array || array->GetCount() < 2)
        return;
    const int type = array->GetArrayType();
    if (type != valuetype::kArrayInt && type != valuetype::kArrayFloat && type != valuetype::kArrayString &&
        type != valuetype::kArrayStruct) {
        vm.ReportError(Sjis("配列ソート出来ない型【 %d 】です"), type);
        return;
    }
    // Structs have no natural order here, so they go to the script comparison whatever the
    // function word holds.
    if (words[0] == 0 && type != valuetype::kArrayStruct)
        SortByValue(vm, array);
    else
        SortByCallback(vm, words[2], words[1], array, words[0]);
}

void Exec_A_SORT_MEM(CJaffaVM& vm)
{
    std::int32_t words[3]; // member index page
    if (!vm.PopWords(words, 3))
        return;
    const std::int32_t member = words[0];
    CPage* array = vm.GetArrayOperand(words[2], words[1], "A_SORT_MEM");
    if (!array)
        return;
    if (array->GetArrayType() != valuetype::kArrayStruct) {
        vm.ReportError(Sjis("配列メンバソート出来ない型【 %d 】です"), array->GetArrayType());
        return;
    }
    if (array->GetCount() == 0)
        return;
    // The first element decides the member's type, which selects the comparison for the whole
    // sort.
    std::int32_t first = -1;
    array->GetSlot(0, first);
    const CPage* instance = StructPageOf(vm, first);
    if (!instance)
        return;
    const int memberType = instance->GetSlotType(member);
    if (memberType != valuetype::kInt && memberType != valuetype::kFloat && memberType != valuetype::kString) {
        vm.ReportError(Sjis("配列メンバソート出来ない型【 %d 】です"), memberType);
        return;
    }
    if (array->GetCount() < 2 || !HoldsElements(array))
        return;
    // Every element's key, read once; an element that is not an instance of that shape stops the sort.
    std::vector<std::int32_t> elements = Elements(array);
    std::vector<std::int32_t> keys(elements.size());
    // Nothing is written until all keys have been read and checked, so an early return leaves the
    // array in its old order. String keys are page numbers, verified here because the comparison
    // dereferences them unchecked.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const CPage* e = StructPageOf(vm, elements[i]);
        if (!e || e->GetSlotType(member) != memberType || !e->GetSlot(member, keys[i]))
            return;
        if (memberType == valuetype::kString && !StringPage(vm, keys[i]))
            return;
    }
    // Sort positions, then apply them to the page numbers.
    std::vector<std::int32_t> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::int32_t>(i);
    // The sort moves positions and looks up keys through them. Keys 30, 10, 20 turn the order 0,
    // 1, 2 into 1, 2, 0, so elements P, Q, R are stored as Q, R, P.
    auto key = [&](std::int32_t k) { return keys[static_cast<std::size_t>(k)]; };
    if (memberType == valuetype::kInt) {
        StableSort(
            order, [&](std::int32_t a, std::int32_t b) { return key(a) > key(b); }, true);
    } else if (memberType == valuetype::kFloat) {
        StableSort(
            order, [&](std::int32_t a, std::int32_t b) { return FloatOf(key(a)) > FloatOf(key(b)); }, !HasNaN(keys));
    } else {
        StableSort(
            order,
            [&](std::int32_t a, std::int32_t b) {
                return TextOf(StringPage(vm, key(a))) > TextOf(StringPage(vm, key(b)));
            },
            true);
    }
    // Reads from the snapshot, so overwriting a slot cannot lose an element that is still to be
    // placed.
    for (std::size_t i = 0; i < order.size(); ++i)
        array->SetSlot(static_cast<int>(i), elements[static_cast<std::size_t>(order[i])]);
}

void Exec_A_REVERSE(CJaffaVM& vm)
{
    std::int32_t ref[2]; // index page
    if (!vm.PopWords(ref, 2))
        return;
    CPage* array = vm.GetArrayOperand(ref[1], ref[0], "A_REVERSE");
    if (!array || array->GetCount() < 2)
        return;
    std::vector<std::int32_t> words = Elements(array);
    std::reverse(words.begin(), words.end());
    StoreElements(array, words);
}

// Both array and text are named by a slot reference, so the text stays with its variable and is
// not released, unlike in A_FIND. Once the operands are popped an index is pushed in all cases, -1
// if either lookup fails.
void Exec_SH_A_FIND_SREF(CJaffaVM& vm)
{
    std::int32_t words[6]; // sIndex sPage end start aIndex aPage
    if (!vm.PopWords(words, 6))
        return;
    CPageManager& pages = vm.PageManager();
    std::int32_t arrayNumber = -1, textNumber = -1;
    const CPage* array = pages.GetSlot(words[5], words[4], arrayNumber) ? ArrayPage(vm, arrayNumber) : nullptr;
    const CPage* text = pages.GetSlot(words[1], words[0], textNumber) ? StringPage(vm, textNumber) : nullptr;
    std::int32_t found = -1;
    if (array && text) {
        const int end = std::min(words[2], array->GetCount());
        for (int i = std::max(words[3], 0); i < end; ++i) {
            std::int32_t w = -1;
            array->GetSlot(i, w);
            const CPage* element = StringPage(vm, w);
            // An element without a string page is skipped and the search goes on.
            if (element && TextOf(element) == TextOf(text)) {
                found = i;
                break;
            }
        }
    }
    vm.Push(found);
}

} // namespace kelp3vm::instructions
