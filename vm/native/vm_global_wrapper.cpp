/*
 * Gives native code indexed access to the script's global variables. Slots of the global page
 * supply types and values, and the image's list, matched by the same index, supplies names. Plain
 * values are read and written as 32-bit words, while strings, structs and arrays are reached
 * through the page their slot names.
 */
#include "vm/native/vm_global_wrapper.h"

#include <cstring>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/value_types.h"
#include "vm/image/program_tables.h"
#include "vm/native/page_views.h"

namespace kelp3vm {

using namespace valuetype;
using platform::text::Sjis;

bool CVMGlobalWrapper::IsIndex(int index) const { return index >= 0 && index < page_->GetSlotCount(); }

const char* CVMGlobalWrapper::GetName(int index)
{
    if (!IsIndex(index)) {
        ShowErrorMessage("%s", Sjis("データー範囲外のアクセス【IVMGlobal】"));
        return nullptr;
    }
    // A slot without an entry in the list gives null without a message, unlike an index outside
    // the page.
    if (!globals_ || static_cast<std::size_t>(index) >= globals_->size())
        return nullptr;
    return (*globals_)[static_cast<std::size_t>(index)].name.c_str();
}

int CVMGlobalWrapper::GetNumof() { return page_->GetSlotCount(); }

// A bad index gives -1 quietly, with no message.
int CVMGlobalWrapper::GetType(int index) { return IsIndex(index) ? page_->GetSlotType(index) : -1; }

std::intptr_t CVMGlobalWrapper::Get(int index)
{
    if (!IsIndex(index)) {
        ShowErrorMessage("%s", Sjis("データ範囲外のアクセス【IVMGlobal】"));
        return 0;
    }
    const int type = page_->GetSlotType(index);
    if (type == kInt || type == kFloat || type == kFuncType || type == kBool) {
        std::int32_t value = 0;
        page_->GetSlot(index, value);
        // A float comes back as its bit pattern, so 1.0f reads as 0x3F800000; the caller needs
        // GetType to interpret the result.
        return value;
    }
    CPage* page = nullptr;
    if (type == kString && (page = ReferencedPage(page_, index, kPageString)))
        return reinterpret_cast<std::intptr_t>(CPageViews::Of(page).String());
    if (type == kStruct && (page = ReferencedPage(page_, index, kPageStruct)))
        return reinterpret_cast<std::intptr_t>(CPageViews::Of(page).Struct());
    if (IsArray(type) && (page = ReferencedPage(page_, index, kPageArray)))
        return reinterpret_cast<std::intptr_t>(CPageViews::Of(page).Array());
    // Reached when the slot names no fitting page or the type has no view. Callers cannot tell
    // this from a plain global holding 0.
    return 0;
}

bool CVMGlobalWrapper::Set(int index, const void* value)
{
    if (!IsIndex(index)) {
        ShowErrorMessage("%s", Sjis("データー範囲外のアクセス【IVMGlobal】"));
        return false;
    }
    if (!value)
        return false;
    const int type = page_->GetSlotType(index);
    // Here value is NUL-terminated text, written into the string's existing page, so the slot does
    // not change.
    if (type == kString) {
        CPage* page = ReferencedPage(page_, index, kPageString);
        return page && page->SetText(static_cast<const char*>(value));
    }
    if (IsPageHolding(type)) {
        ShowErrorMessage("%s", Sjis("このメンバには設定できない【IVMGlobal】"));
        return false;
    }
    std::int32_t word = 0;
    // For plain types value must point at four readable bytes, an int or a float, which are stored
    // without conversion.
    std::memcpy(&word, value, 4);
    return page_->SetSlot(index, word);
}

} // namespace kelp3vm
