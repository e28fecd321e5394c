#pragma once
#include <cstdint>

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {

// Page look-ups by number that also check the kind: a word from the stack or a
// slot may name any page, and array, string and struct code must only ever
// touch a page of its own kind.
inline CPage* PageOfKind(CJaffaVM& vm, std::int32_t number, int kind)
{
    CPage* page = vm.PageManager().GetPage(number);
    return page && page->GetKind() == kind ? page : nullptr;
}
inline CPage* ArrayPage(CJaffaVM& vm, std::int32_t number) { return PageOfKind(vm, number, kPageArray); }
inline CPage* StringPage(CJaffaVM& vm, std::int32_t number) { return PageOfKind(vm, number, kPageString); }
inline CPage* StructPageOf(CJaffaVM& vm, std::int32_t number) { return PageOfKind(vm, number, kPageStruct); }

// Element operations that add, move or fill slots work on one level of
// elements: on a level of sub-arrays they would store plain words as page numbers.
inline bool HoldsElements(const CPage* array) { return !array->IsAllocated() || array->GetDimensionLevel() == 0; }

} // namespace kelp3vm::instructions
