/*
 * Reports a slot operand that missed its page, showing -1 as the slot count when there is no page,
 * and returns null for callers to pass on.
 */
#include "vm/instructions/slot_access.h"

#include "platform/text/sjis.h"

namespace kelp3vm::instructions {

std::int32_t* ReportSlotError(CJaffaVM& vm, const char* name, CPage* page, std::int32_t pageNumber, std::int32_t index)
{
    vm.ReportInstructionError(name, platform::text::Sjis("範囲外アクセスエラー\n(Page = %d, Index = %d)\n要素数 = %d"),
                              pageNumber, index, page ? page->GetSlotCount() : -1);
    return nullptr;
}

} // namespace kelp3vm::instructions
