/*
 * Creates and caches the native interface objects of a heap page, and finds them by page number. A
 * lookup checks that the number names a page of the expected kind, fetches the CPageViews attached
 * to that page through Of, and asks it for the wanted view. Both the holder and each view are
 * built on first use and then reused, so repeated requests for one page return the same pointer.
 */
#include "vm/native/page_views.h"

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/native/recycle_memory_wrapper.h"
#include "vm/native/vm_array_wrapper.h"
#include "vm/native/vm_global_wrapper.h"
#include "vm/native/vm_string_wrapper.h"
#include "vm/native/vm_struct_wrapper.h"

namespace kelp3vm {

// Deleting needs the complete class, so code that only forward-declares CPageViews can destroy one
// through this function.
void DeletePageViews(CPageViews* views) { delete views; }

CPageViews::CPageViews(CPage* page) : page_(page) {}

// Defaulted here because the unique_ptr members need complete interface types to delete, and the
// header only forward-declares those.
CPageViews::~CPageViews() = default;

CPageViews& CPageViews::Of(CPage* page)
{
    CPageViews* views = page->GetViews();
    if (!views) {
        // The page keeps the new holder through SetViews, which is how the next call finds it
        // instead of building a second one.
        views = new CPageViews(page);
        page->SetViews(views);
    }
    return *views;
}

IString* CPageViews::String()
{
    if (!string_)
        string_ = std::make_unique<CStringWrapper>(page_);
    return string_.get();
}

IVMStruct* CPageViews::Struct()
{
    if (!struct_)
        struct_ = std::make_unique<CVMStructWrapper>(page_);
    return struct_.get();
}

IVMArray* CPageViews::Array()
{
    if (!array_)
        array_ = std::make_unique<CVMArrayWrapper>(page_);
    return array_.get();
}

IMemory* CPageViews::Memory()
{
    if (!memory_)
        memory_ = std::make_unique<CRecycleMemoryWrapper>(page_);
    return memory_.get();
}

IVMGlobal* CPageViews::Global(const std::vector<Variable>* globals)
{
    // The list is used only on creation; a later call with another list still gets the view bound
    // to the first.
    if (!global_)
        global_ = std::make_unique<CVMGlobalWrapper>(page_, globals);
    return global_.get();
}

namespace {

// A view of the wrong kind would read bytes as slots or slots as text.
CPage* PageOfKind(CPageManager& pages, int number, int kind)
{
    CPage* page = pages.GetPage(number);
    return page && page->GetKind() == kind ? page : nullptr;
}

} // namespace

IString* GetStringView(CPageManager& pages, int number)
{
    CPage* page = PageOfKind(pages, number, kPageString);
    return page ? CPageViews::Of(page).String() : nullptr;
}

IVMStruct* GetStructView(CPageManager& pages, int number)
{
    CPage* page = PageOfKind(pages, number, kPageStruct);
    return page ? CPageViews::Of(page).Struct() : nullptr;
}

IVMArray* GetArrayView(CPageManager& pages, int number)
{
    CPage* page = PageOfKind(pages, number, kPageArray);
    return page ? CPageViews::Of(page).Array() : nullptr;
}

IVMGlobal* GetGlobalView(CPageManager& pages, int number, const std::vector<Variable>& globals)
{
    CPage* page = PageOfKind(pages, number, kPageGlobal);
    return page ? CPageViews::Of(page).Global(&globals) : nullptr;
}

IMemory* GetMemoryView(CPageManager& pages, int number)
{
    // No kind check is made, since raw bytes are not interpreted as slots or text.
    CPage* page = pages.GetPage(number);
    return page ? CPageViews::Of(page).Memory() : nullptr;
}

CPage* ReferencedPage(const CPage* holder, int index, int kind)
{
    // Null covers a holder without a manager, an unreadable slot, and a number that names no page
    // of the wanted kind.
    std::int32_t number = -1;
    if (!holder->GetManager() || !holder->GetSlot(index, number))
        return nullptr;
    return PageOfKind(*holder->GetManager(), number, kind);
}

} // namespace kelp3vm
