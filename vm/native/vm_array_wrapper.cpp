/*
 * Lets native code read, write and reshape a script array page through IVMArray. Element access
 * first checks the index, then the level, then the array type; a bad index shows a message, while
 * a wrong level or type fails silently. Strings, structs and sub-arrays are stored as page
 * numbers, so their getters resolve the slot and return the cached view of the page it names.
 * Resizing goes to the page itself on the last level, and through ResizeRows where the slots hold
 * sub-arrays.
 */
#include "vm/native/vm_array_wrapper.h"

#include <cstdint>
#include <cstring>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/native/page_views.h"

namespace kelp3vm {

using namespace valuetype;

bool CVMArrayWrapper::CheckIndex(int index)
{
    if (index >= 0 && index < page_->GetSlotCount())
        return true;
    ShowErrorMessage("%s", platform::text::Sjis("データー範囲外のアクセス【IVMArray】"));
    return false;
}

// Level 0 holds the elements; a page at level 1 holds rows that are themselves one-dimensional
// arrays.
bool CVMArrayWrapper::HoldsSubArrays() const { return page_->GetDimensionLevel() > 0; }

int CVMArrayWrapper::GetType() { return page_->GetElementType(); }

const char* CVMArrayWrapper::GetStructName()
{
    // Only by-value struct arrays report a name. The pointer refers to the layout's own string, so
    // the caller must not free it.
    if (page_->GetArrayType() != kArrayStruct || !page_->GetManager() || !page_->GetManager()->GetLayout())
        return nullptr;
    const SHeapStruct* info = page_->GetManager()->GetLayout()->GetStruct(page_->GetElementStruct());
    return info ? info->name.c_str() : nullptr;
}

int CVMArrayWrapper::GetNumof() { return page_->GetCount(); }

int CVMArrayWrapper::GetRank() { return page_->GetRank(); }

int* CVMArrayWrapper::GetIntPointer(int index)
{
    if (!CheckIndex(index) || HoldsSubArrays())
        return nullptr;
    const int type = page_->GetArrayType();
    // The pointer leads into the slot itself, and only the requested index was checked: stepping
    // past the end is up to the caller.
    return type == kArrayInt || type == kArrayBool ? reinterpret_cast<int*>(page_->GetSlotAddress(index)) : nullptr;
}

float* CVMArrayWrapper::GetFloatPointer(int index)
{
    if (!CheckIndex(index) || HoldsSubArrays() || page_->GetArrayType() != kArrayFloat)
        return nullptr;
    return reinterpret_cast<float*>(page_->GetSlotAddress(index));
}

IString* CVMArrayWrapper::GetString(int index)
{
    if (!CheckIndex(index) || HoldsSubArrays())
        return nullptr;
    const int type = page_->GetArrayType();
    // The slot holds a page number, not text; a slot that names no string page gives null.
    CPage* page = type == kArrayString || type == kRefArrayString ? ReferencedPage(page_, index, kPageString) : nullptr;
    return page ? CPageViews::Of(page).String() : nullptr;
}

IVMStruct* CVMArrayWrapper::GetStruct(int index)
{
    if (!CheckIndex(index) || HoldsSubArrays())
        return nullptr;
    const int type = page_->GetArrayType();
    CPage* page = type == kArrayStruct || type == kRefArrayStruct ? ReferencedPage(page_, index, kPageStruct) : nullptr;
    return page ? CPageViews::Of(page).Struct() : nullptr;
}

IVMArray* CVMArrayWrapper::GetArray(int index)
{
    if (!CheckIndex(index) || !HoldsSubArrays())
        return nullptr;
    // Array types outside this list give null even when the page does hold sub-arrays.
    switch (page_->GetArrayType()) {
    case kArrayInt:
    case kArrayFloat:
    case kArrayString:
    case kArrayStruct:
    case kRefArrayString:
    case kRefArrayStruct:
    case kArrayBool: break;
    default: return nullptr;
    }
    CPage* page = ReferencedPage(page_, index, kPageArray);
    return page ? CPageViews::Of(page).Array() : nullptr;
}

bool CVMArrayWrapper::SetInt(int index, int value)
{
    if (!CheckIndex(index) || HoldsSubArrays())
        return false;
    const int type = page_->GetArrayType();
    return (type == kArrayInt || type == kArrayBool) && page_->SetSlot(index, value);
}

bool CVMArrayWrapper::SetFloat(int index, float value)
{
    if (!CheckIndex(index) || HoldsSubArrays() || page_->GetArrayType() != kArrayFloat)
        return false;
    // The bits are copied, not converted: 1.0f is stored as 0x3F800000, not as the integer 1.
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return page_->SetSlot(index, bits);
}

bool CVMArrayWrapper::SetString(int index, const char* text)
{
    if (!CheckIndex(index) || HoldsSubArrays() || page_->GetArrayType() != kArrayString)
        return false;
    // The text goes into the page the element already names, so the slot keeps its number. An
    // element without a string page fails.
    CPage* page = ReferencedPage(page_, index, kPageString);
    return page && page->SetText(text ? text : "");
}

bool CVMArrayWrapper::Alloc(const int* dims, int count)
{
    // The old contents go before the arguments are checked, so a refused call leaves the array
    // freed. A count below 1 is simply a free and succeeds.
    if (!Free())
        return false;
    if (count < 1)
        return true;
    // The size buffer holds four levels: more is refused, never written past.
    if (!dims || count > kMaxDimensions)
        return false;
    // The sizes are handed over in reverse order: dims {2, 3, 4} become sizes {4, 3, 2}.
    int sizes[kMaxDimensions] = {};
    for (int k = 0; k < count; ++k)
        sizes[k] = dims[count - 1 - k];
    return page_->AllocArray(count, sizes, true);
}

bool CVMArrayWrapper::Realloc(const int* dims, int count)
{
    if (count < 1 || count > kMaxDimensions || !dims)
        return false;
    const int n = dims[count - 1];
    if (!page_->IsAllocated())
        return n > 0 ? Alloc(dims, count) : true;
    if (n <= 0)
        return Free();
    if (n == page_->GetSlotCount())
        return true;
    if (HoldsSubArrays())
        return ResizeRows(n);
    return n > page_->GetSlotCount() ? page_->GrowArray(n) : page_->ShrinkArray(n);
}

bool CVMArrayWrapper::ResizeRows(int count)
{
    CPageManager* manager = page_->GetManager();
    const int level = page_->GetDimensionLevel();
    const int old = page_->GetSlotCount();
    // Four dimensions put the top page at level 3, so a higher level would not fit the sizes
    // buffer below.
    if (!manager || level < 1 || level >= kMaxDimensions)
        return false;
    if (count < old) {
        // Rows are released from the end, and each slot is set to -1 so that its number cannot be
        // released twice. The buffer shrinks only after that, at four bytes a slot; cutting it
        // first would lose the row numbers.
        for (int i = old - 1; i >= count; --i) {
            std::int32_t row = -1;
            page_->GetSlot(i, row);
            if (row != -1 && !manager->ReleasePage(row))
                return false;
            page_->SetSlot(i, -1);
        }
        return page_->ReallocMemory(count * 4);
    }
    // New rows copy the shape of the inner levels, so that the tree stays square.
    int sizes[kMaxDimensions] = {};
    if (!page_->GetSizes(sizes, kMaxDimensions))
        return false;
    // The limit applies to the whole resized tree, old rows included: 5 rows of 3 elements count
    // as 5 + 5 * 3 = 20 slots. The 64-bit sum and the check before each round stop the
    // multiplication from running away.
    std::int64_t slots = count;
    for (int k = level - 1; k >= 0 && slots <= CPageManager::kMaxArrayElements; --k)
        slots += slots * (sizes[k] > 0 ? sizes[k] : 0);
    if (slots > CPageManager::kMaxArrayElements || !page_->ReallocMemory(count * 4))
        return false;
    // All new slots become -1 before any row is made, so a failure halfway leaves no stray page
    // numbers behind.
    for (int i = old; i < count; ++i)
        page_->SetSlot(i, -1);
    for (int i = old; i < count; ++i) {
        const int row = manager->NewArrayPage(page_->GetArrayType(), page_->GetElementStruct());
        if (row < 0)
            return false;
        // The row is stored before its own allocation, so if that fails the array still refers to
        // the page and it is not lost.
        page_->SetSlot(i, row);
        if (!manager->GetPage(row)->AllocArray(level, sizes, true))
            return false;
    }
    return true;
}

bool CVMArrayWrapper::Free() { return page_->FreeArray(); }

} // namespace kelp3vm
