/*
 * Lets native code read and write the members of a script struct instance by index. Nearly every
 * access starts with MemberType, which checks the index and yields the declared type; the slot is
 * touched only if that type fits the call. Plain members live in the slot itself, while strings,
 * structs and arrays are found through the page number stored there.
 */
#include "vm/native/vm_struct_wrapper.h"

#include <cstring>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/value_types.h"
#include "vm/native/page_views.h"

namespace kelp3vm {

using namespace valuetype;

const char* CVMStructWrapper::GetStructName()
{
    // Null when the page has no struct description; otherwise the name stays owned by that
    // description.
    const SHeapStruct* info = page_->GetStructInfo();
    return info ? info->name.c_str() : nullptr;
}

int CVMStructWrapper::GetNumof() { return page_->GetSlotCount(); }

int CVMStructWrapper::MemberType(int index)
{
    if (index < 0 || index >= page_->GetSlotCount()) {
        ShowErrorMessage("%s", platform::text::Sjis("データ範囲外のアクセス【 IVMStruct 】"));
        // Callers have no range check of their own: they rely on -1 matching none of the member
        // types they accept.
        return -1;
    }
    return page_->GetSlotType(index);
}

int CVMStructWrapper::GetType(int index) { return MemberType(index); }

int* CVMStructWrapper::GetIntPointer(int index)
{
    const int type = MemberType(index);
    // Writes through this pointer change the member directly, without any further type check.
    return type == kInt || type == kBool ? reinterpret_cast<int*>(page_->GetSlotAddress(index)) : nullptr;
}

float* CVMStructWrapper::GetFloatPointer(int index)
{
    return MemberType(index) == kFloat ? reinterpret_cast<float*>(page_->GetSlotAddress(index)) : nullptr;
}

IString* CVMStructWrapper::GetString(int index)
{
    CPage* page = MemberType(index) == kString ? ReferencedPage(page_, index, kPageString) : nullptr;
    return page ? CPageViews::Of(page).String() : nullptr;
}

IVMStruct* CVMStructWrapper::GetStruct(int index)
{
    // Only members declared kStruct qualify; any other type gives null without a message.
    CPage* page = MemberType(index) == kStruct ? ReferencedPage(page_, index, kPageStruct) : nullptr;
    return page ? CPageViews::Of(page).Struct() : nullptr;
}

IVMArray* CVMStructWrapper::GetArray(int index)
{
    const int type = MemberType(index);
    // The range test depends on the numeric order of the type constants, so renumbering them would
    // change which members count as arrays.
    const bool array = (type >= kArrayInt && type <= kArrayStruct) || type == kArrayBool || type == kArrayDelegate;
    CPage* page = array ? ReferencedPage(page_, index, kPageArray) : nullptr;
    return page ? CPageViews::Of(page).Array() : nullptr;
}

bool CVMStructWrapper::SetInt(int index, int value)
{
    const int type = MemberType(index);
    return (type == kInt || type == kBool) && page_->SetSlot(index, value);
}

bool CVMStructWrapper::SetFloat(int index, float value)
{
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    // The type check runs first, so a bad index never reaches SetSlot. The slot receives the
    // float's bits, not a rounded integer.
    return MemberType(index) == kFloat && page_->SetSlot(index, bits);
}

bool CVMStructWrapper::SetString(int index, const char* text)
{
    // The member keeps its page and only the text changes; a null text is stored as "".
    CPage* page = MemberType(index) == kString ? ReferencedPage(page_, index, kPageString) : nullptr;
    return page && page->SetText(text ? text : "");
}

} // namespace kelp3vm
