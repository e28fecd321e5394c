/*
 * Sizes the memory of heap pages and gives the typed slots of frames and structs their first
 * values. Setup has two stages: ShapeTypedSlots records the types and writes 0 or -1 to the slots,
 * then InitLocalSlots or InitStructSlots has the manager create the pages that belong in them.
 * SetArguments expects a frame already set up this way, because it releases the pages that
 * arguments replace.
 */
#include "vm/heap/page.h"

#include <cstring>
#include <new>

#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"

namespace kelp3vm {

using namespace valuetype;

CPage::CPage(CPageManager* manager, int kind) : manager_(manager)
{
    ResetFields(kind);
    if (kind == kPageString) {
        if (!memory_.Resize(1))
            throw std::bad_alloc();
        // The single byte is the terminating NUL, so a new string page has a used size of 1.
        memory_.GetData()[0] = 0;
    }
}

// Pages named in the slots are not released here; only the page's own memory and views go.
CPage::~CPage() { DeletePageViews(views_); }

bool CPage::ResizeMemory(int bytes)
{
    ForgetText();
    if (bytes < 0 || bytes > kMaxBytes)
        return false;
    if (memory_.GetSize() != 0) // a fresh or recycled page is already empty
        memory_.Resize(0);
    return memory_.Resize(bytes);
}

bool CPage::ReallocMemory(int bytes)
{
    ForgetText();
    return bytes <= kMaxBytes && memory_.Resize(bytes);
}

void CPage::ClearMemory()
{
    ForgetText();
    if (memory_.GetSize() > 0)
        std::memset(memory_.GetData(), 0, memory_.GetSize());
}

// Writes 0 to plain slots and -1, meaning no page, to page-holding ones. Slots past the list keep
// their content, and an unknown type fails with the earlier slots already written.
bool CPage::PrefillSlots(const std::vector<SHeapVariable>& variables)
{
    const int count = static_cast<int>(variables.size());
    if (count > GetSlotCount())
        return false;
    for (int i = 0; i < count; ++i) {
        const std::int32_t type = variables[i].type;
        if (IsPlain(type))
            SetSlot(i, 0);
        else if (IsPageHolding(type))
            SetSlot(i, -1);
        else
            return false;
    }
    return true;
}

bool CPage::ShapeTypedSlots(const std::vector<SHeapVariable>& variables, bool& holdsPages)
{
    // Cleared first so that a failure below cannot leave a stale all-plain mark.
    plainSlots_ = false;
    const int count = static_cast<int>(variables.size());
    // The cap keeps count * 4 from overflowing: 1 << 24 slots take 1 << 26 bytes, well under
    // kMaxBytes.
    if (count > (1 << 24) || !slotTypes_.Resize(count) || !ResizeMemory(count * 4))
        return false;
    // Raw pointers: this runs for every call frame.
    std::int32_t* types = slotTypes_.GetData();
    const SHeapVariable* vars = variables.data();
    for (int i = 0; i < count; ++i)
        types[i] = vars[i].type;
    holdsPages = false;
    auto* words = reinterpret_cast<std::int32_t*>(memory_.GetData());
    for (int i = 0; i < count; ++i) {
        const std::int32_t type = vars[i].type;
        if (IsPlain(type)) {
            words[i] = 0;
        } else if (IsPageHolding(type)) {
            words[i] = -1;
            holdsPages = true;
        } else {
            return false;
        }
    }
    plainSlots_ = !holdsPages;
    return true;
}

bool CPage::InitLocalSlots(int function, const std::vector<SHeapVariable>& variables)
{
    layoutIndex_ = function;
    bool holdsPages = false;
    if (!ShapeTypedSlots(variables, holdsPages))
        return false;
    if (!holdsPages)
        return true;
    // Strings, arrays and delegates get a page on entry; slots of other types keep their prefilled
    // value.
    for (int i = 0; i < static_cast<int>(variables.size()); ++i) {
        const SHeapVariable& v = variables[i];
        int number = -2;
        if (v.type == kString)
            number = manager_->NewStringPage();
        else if (IsArray(v.type))
            number = manager_->NewArrayPage(v.type, v.structType);
        else if (v.type == kDelegate)
            number = manager_->NewDelegatePage();
        else
            continue;
        if (number < 0)
            return false;
        // Stored at once, so if a later slot fails, the page already names what was created for
        // it.
        SetSlot(i, number);
    }
    return true;
}

bool CPage::InitStructSlots(const std::vector<SHeapVariable>& variables, int layoutIndex, bool runConstructors)
{
    layoutIndex_ = layoutIndex;
    bool holdsPages = false;
    if (!ShapeTypedSlots(variables, holdsPages))
        return false;
    for (int i = 0; i < static_cast<int>(variables.size()); ++i) {
        const SHeapVariable& v = variables[i];
        int number = -1;
        if (v.type == kString) {
            number = manager_->NewStringPage();
        } else if (v.type == kStruct) {
            // Unlike in a local frame, a nested struct is created together with its parent, and
            // the constructor choice is passed down.
            if (!manager_->NewStruct(v.structType, number, runConstructors))
                return false;
        } else if (IsArray(v.type)) {
            number = manager_->NewArrayPage(v.type, v.structType);
        } else if (v.type == kDelegate) {
            number = manager_->NewDelegatePage();
        } else {
            continue;
        }
        if (number < 0)
            return false;
        SetSlot(i, number);
    }
    return true;
}

bool CPage::SetArguments(const std::int32_t* values, int count)
{
    if (count < 0 || count > GetSlotCount() || (count > 0 && !values))
        return false;
    if (HasOnlyPlainSlots()) {
        auto* words = reinterpret_cast<std::int32_t*>(memory_.GetData());
        // Reverses the popped order: for three arguments, values[0] is the last one and goes to
        // words[2], values[2] to words[0].
        for (int i = count - 1, k = 0; i >= 0; --i, ++k)
            words[i] = values[k];
        return true;
    }
    for (int i = count - 1, k = 0; i >= 0; --i, ++k) {
        const std::int32_t v = values[k];
        const std::int32_t type = GetSlotType(i);
        if (IsPlain(type)) { // the usual case first; plain types need nothing else
            SetSlot(i, v);
            continue;
        }
        if (type == kString || IsArray(type) || type == kDelegate) {
            // The page made at frame setup gives way to the argument's. No count is added for the
            // new page, so the slot takes over the one the value came with.
            std::int32_t old = -1;
            GetSlot(i, old);
            if (old != -1 && !manager_->ReleasePage(old))
                return false;
        } else if (IsReference(type)) {
            // A reference slot adds its own count; a number that is not a valid page is stored
            // uncounted.
            if (manager_->IsValid(v))
                manager_->AddRef(v);
        } else if (!IsPlain(type) && type != kStruct) {
            // Struct slots fall through and are stored with no count change. Any other type fails,
            // leaving the arguments stored so far in place.
            return false;
        }
        SetSlot(i, v);
    }
    return true;
}

const SHeapStruct* CPage::GetStructInfo() const
{
    const SHeapLayout* layout = manager_ ? manager_->GetLayout() : nullptr;
    if (!layout || layoutIndex_ < layout->FunctionCount())
        return nullptr;
    // Struct layouts follow the functions: with 10 functions and 3 structs, index 12 is struct 2,
    // while 13, the globals, gives null.
    return layout->GetStruct(layoutIndex_ - layout->FunctionCount());
}

} // namespace kelp3vm
