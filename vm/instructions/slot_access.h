#pragma once
#include <cstdint>

#include "vm/heap/page.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {

// The word `index` of `page` (may be null), without a report.
inline std::int32_t* SlotIn(CPage* page, std::int32_t index)
{
    if (!page || index < 0 || index >= page->GetSlotCount())
        return nullptr;
    return page->GetSlotAddress(index);
}

// Reports a slot operand outside its page (or no page) under the instruction's name; null.
std::int32_t* ReportSlotError(CJaffaVM& vm, const char* name, CPage* page, std::int32_t pageNumber, std::int32_t index);

// The word `index` of the current local, struct or global page. A missing
// page or an index outside it reports an instruction error under `name` and
// gives null, so a malformed image never reaches outside a page.
inline std::int32_t* LocalSlot(CJaffaVM& vm, const char* name, std::int32_t index)
{
    if (std::int32_t* slot = SlotIn(vm.LocalPage(), index))
        return slot;
    return ReportSlotError(vm, name, vm.LocalPage(), vm.LocalPageNumber(), index);
}

inline std::int32_t* StructSlot(CJaffaVM& vm, const char* name, std::int32_t index)
{
    if (std::int32_t* slot = SlotIn(vm.StructPage(), index))
        return slot;
    return ReportSlotError(vm, name, vm.StructPage(), vm.StructPageNumber(), index);
}

inline std::int32_t* GlobalSlot(CJaffaVM& vm, const char* name, std::int32_t index)
{
    if (std::int32_t* slot = SlotIn(vm.GlobalPage(), index))
        return slot;
    return ReportSlotError(vm, name, vm.GlobalPage(), vm.GlobalPageNumber(), index);
}

using SlotGetter = std::int32_t* (*)(CJaffaVM& vm, const char* name, std::int32_t index);

} // namespace kelp3vm::instructions
