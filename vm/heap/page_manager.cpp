// The page table of the script heap: page numbers and their reference counts,
// pages made of each kind, structs and arrays copied, pages and what they hold
// released, and the teardown at the end of a run.
//
// Sections, each opened by its marker line "// [name]":
//   [table]      numbers, storing, counting and releasing one page
//   [making]     new pages: strings, delegates, arrays, frames, the globals, structs
//   [copies]     struct members copied and assigned, struct and array copies
//   [release]    frames, and the references a page's slots hold
//   [teardown]   the end of a run: globals, members and arrays let go in order
//   [slots]      slot reads and writes, swaps of memory and of arrays
//   [whole heap] clearing, the free numbers rebuilt, the bytes in use
#include "vm/heap/page_manager.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/value_types.h"

namespace kelp3vm {

using namespace valuetype;

namespace {

// Struct types nested deeper than this are a malformed image (a struct that
// contains itself), not a program: fail instead of recursing without end.
constexpr int kMaxStructNesting = 256;
// Shared by NewStruct and CopyStructMembers on the same thread. NewStruct's guard is still alive
// while members are set up and the constructor runs, so structs made during that time count as
// deeper levels.
thread_local int structNesting = 0;

struct SNestingGuard {
    SNestingGuard() { ++structNesting; }
    ~SNestingGuard() { --structNesting; }
};

} // namespace

// [table] Numbers, storing, counting and releasing one page.
CPageManager::CPageManager(IPageHost* host, const SHeapLayout* layout) : host_(host), layout_(layout), cache_(this) {}

CPageManager::~CPageManager() { Clear(); }

// Takes the number freed last, or adds one at the end of the table. The table entry is still null
// on return, so the caller must store a page there or put the number back on the free list.
int CPageManager::AllocatePageNumber()
{
    Unpark();
    const int free = freeNumbers_.GetCount();
    if (free > 0) {
        const int number = freeNumbers_[free - 1];
        freeNumbers_.Resize(free - 1);
        // A free number must lie inside the table and have an empty entry; otherwise the caller
        // would overwrite the pointer to a page still in use. The number has already left the
        // list, so it is not met a second time.
        if (number < 0 || number >= GetTableSize() || table_[number]) {
            ShowErrorMessage("%s", platform::text::Sjis("ページNULLチェックエラー"));
            return -1;
        }
        return number;
    }
    // Numbers are ints, so the table may not grow past what an int can count.
    if (table_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return -1;
    table_.push_back(nullptr);
    return GetTableSize() - 1;
}

// Places a page at a chosen number and refuses one that is taken. The table grows with null
// entries: storing number 10 in a table of 4 leaves 4 to 9 empty. Those gaps are not on the free
// list until RebuildFreeNumbers puts them there.
bool CPageManager::StorePage(int number, CPage* page)
{
    if (number < 0 || !page)
        return false;
    Unpark();
    if (number >= GetTableSize())
        table_.resize(static_cast<std::size_t>(number) + 1, nullptr);
    if (table_[number])
        return false;
    table_[number] = page;
    return true;
}

bool CPageManager::AddRef(int number)
{
    CPage* page = GetPage(number);
    if (!page)
        return false;
    page->SetRefCount(page->GetRefCount() + 1);
    return true;
}

// Counts one reference down; the last one also releases what the page holds and then takes the
// page out of the table. False means that the page is missing, is already being released, or could
// not let go of its contents.
bool CPageManager::ReleasePage(int number)
{
    CPage* page = GetPage(number);
    if (!page)
        return false;
    if (page->GetRefCount() != 1) {
        page->SetRefCount(page->GetRefCount() - 1);
        return true;
    }
    // Reached when the page's own contents lead back to it. Going on would free it while the outer
    // call is still using it.
    if (page->releasing_)
        return false;
    // The count stays at 1 while the contents go, so a destructor can take and drop a reference to
    // its own instance, from 1 to 2 and back, without starting a second release.
    page->releasing_ = true;
    bool released = true;
    switch (page->GetKind()) {
    case kPageGlobal: released = TeardownGlobals(); break;
    case kPageLocal: released = page->HasOnlyPlainSlots() || ReleaseMembers(number); break;
    case kPageArray: released = page->FreeArray(); break;
    // The destructor comes first because its code may still read the members.
    case kPageStruct: released = CallDestructor(number) && ReleaseMembers(number); break;
    case kPageString:
    case kPageDelegate: break;
    default: released = false; break;
    }
    // Cleared before the result is looked at, so a failed release can be tried again later.
    page->releasing_ = false;
    if (!released)
        return false;
    // The steps above may run script code, which may have taken references.
    page->SetRefCount(page->GetRefCount() - 1);
    // A reference taken meanwhile keeps the page and its number in the table.
    if (page->GetRefCount() != 0)
        return true;
    Unpark();
    if (!cache_.Put(page))
        delete page;
    // The entry must be null by the time the number is reused, since AllocatePageNumber rejects a
    // free number whose entry is filled.
    table_[number] = nullptr;
    freeNumbers_.PushBack(number);
    return true;
}

// [making] New pages of each kind.
int CPageManager::NewPageOfKind(int kind)
{
    const int number = AllocatePageNumber();
    if (number < 0)
        return -1;
    CPage* page = cache_.Take(kind);
    if (!page) {
        // Nothing has been stored under the number yet, so it can go straight back.
        freeNumbers_.PushBack(number);
        return -1;
    }
    table_[number] = page;
    return number;
}

int CPageManager::NewStringPage() { return NewPageOfKind(kPageString); }

bool CPageManager::NewStringPageFromText(const char* text, int& out)
{
    const int number = NewStringPage();
    if (number < 0)
        return false;
    // If the text cannot be stored, releasing the new page gives its number back, and out is left
    // as it was.
    if (!table_[number]->SetText(text)) {
        ReleasePage(number);
        return false;
    }
    out = number;
    return true;
}

int CPageManager::NewStringPageCopy(int page)
{
    const CPage* source = GetPage(page);
    if (!source)
        return -1;
    const int number = NewStringPage();
    if (number < 0)
        return -1;
    if (!table_[number]->CopyString(source)) {
        ReleasePage(number);
        return -1;
    }
    return number;
}

int CPageManager::NewDelegatePage() { return NewPageOfKind(kPageDelegate); }

// The page gets its types but no elements yet; AllocArray or AllocOne makes those.
int CPageManager::NewArrayPage(int arrayType, int elementStruct)
{
    const int number = NewPageOfKind(kPageArray);
    if (number >= 0) {
        table_[number]->SetArrayType(arrayType);
        table_[number]->SetElementStruct(elementStruct);
    }
    return number;
}

// A plain function has no instance, which a this page of -1 expresses.
bool CPageManager::NewLocalPage(int function, int& out) { return NewMethodPage(function, out, -1); }

bool CPageManager::NewMethodPage(int function, int& out, int thisPage)
{
    const std::vector<SHeapVariable>* variables = layout_ ? layout_->GetFunction(function) : nullptr;
    if (!variables)
        return false;
    // Every call frame comes through here: the number, the cached object and
    // a frame of plain values in one pass; anything else takes the general path.
    int number = -1;
    Unpark();
    const int free = freeNumbers_.GetCount();
    // Looks at the last free number without taking it. If it is unusable or the list is empty,
    // AllocatePageNumber does the work, including the error message.
    const int reused = free > 0 ? freeNumbers_[free - 1] : -1;
    if (reused >= 0 && reused < GetTableSize() && !table_[reused]) [[likely]] {
        freeNumbers_.Resize(free - 1);
        number = reused;
    } else {
        number = AllocatePageNumber();
        if (number < 0)
            return false;
    }
    CPage* page = cache_.Take(kPageLocal);
    if (!page) {
        freeNumbers_.PushBack(number);
        return false;
    }
    table_[number] = page;
    // The instance is noted by number alone; no reference to it is counted here.
    page->thisPage_ = thisPage;
    const int count = static_cast<int>(variables->size());
    // At most 16777216 slots take this path, so count * 4 is at most 67108864 and fits an int.
    if (count <= (1 << 24) && page->slotTypes_.Resize(count) && page->memory_.Resize(count * 4)) [[likely]] {
        std::int32_t* types = page->slotTypes_.GetData();
        auto* words = reinterpret_cast<std::int32_t*>(page->memory_.GetData());
        const SHeapVariable* vars = variables->data();
        int i = 0;
        // Stops at the first variable that is not plain. InitLocalSlots is then given the complete
        // list, not the rest of it.
        for (; i < count && IsPlain(vars[i].type); ++i) {
            types[i] = vars[i].type;
            words[i] = 0;
        }
        if (i == count) {
            // The frame is marked as plain when the loop has reached the end, so a mixed frame
            // does not get the mark here.
            page->layoutIndex_ = function;
            page->plainSlots_ = true;
            out = number;
            return true;
        }
    }
    if (!page->InitLocalSlots(function, *variables)) {
        ReleasePage(number);
        return false;
    }
    out = number;
    return true;
}

bool CPageManager::NewGlobalPage(int& out)
{
    if (!layout_)
        return false;
    const int number = NewPageOfKind(kPageGlobal);
    if (number < 0)
        return false;
    // The number is recorded and the host is told before the slots are set up, so constructors run
    // during the setup can already find the global page.
    globalPage_ = number;
    if (host_)
        host_->OnGlobalPageCreated(number);
    out = number;
    return table_[number]->InitStructSlots(layout_->globals, layout_->GlobalLayoutIndex(), true);
}

// Sets up the members first and then runs the struct's own constructor, which can therefore rely
// on them. The out number is written on success alone.
bool CPageManager::NewStruct(int structNumber, int& out, bool runConstructors)
{
    const SHeapStruct* info = layout_ ? layout_->GetStruct(structNumber) : nullptr;
    if (!info || structNesting >= kMaxStructNesting)
        return false;
    SNestingGuard guard;
    const int number = NewPageOfKind(kPageStruct);
    if (number < 0)
        return false;
    // Struct layouts are numbered after the functions: with 100 functions, struct 3 has layout
    // index 103.
    if (!table_[number]->InitStructSlots(info->members, layout_->FunctionCount() + structNumber, runConstructors))
        return false;
    // A constructor of -1 means there is none to run. If there is one, a missing host or a failed
    // call makes the creation fail.
    if (runConstructors && info->constructor != -1 && !(host_ && host_->CallMethod(info->constructor, number)))
        return false;
    out = number;
    return true;
}

// A struct without a destructor succeeds at once; one that has a destructor needs a host to run
// it. A page without struct information fails.
bool CPageManager::CallDestructor(int number)
{
    const CPage* page = GetPage(number);
    const SHeapStruct* info = page ? page->GetStructInfo() : nullptr;
    if (!info)
        return false;
    if (info->destructor == -1)
        return true;
    return host_ && host_->CallMethod(info->destructor, number);
}

// [copies] Struct members copied and assigned; struct and array copies.
bool CPageManager::CopyStructMembers(CPage* destination, const CPage* source)
{
    // The source's struct decides how many members there are and how each is copied. Strings,
    // structs, arrays and delegates keep their own pages in the destination, and the contents are
    // copied into those.
    const SHeapStruct* info = source ? source->GetStructInfo() : nullptr;
    if (!info || !destination)
        return false;
    const int count = static_cast<int>(info->members.size());
    if (source->GetSlotCount() < count || destination->GetSlotCount() < count)
        return false;
    for (int i = 0; i < count; ++i) {
        const SHeapVariable& m = info->members[i];
        std::int32_t s = -1, d = -1;
        source->GetSlot(i, s);
        destination->GetSlot(i, d);
        // References are copied as bare numbers without being counted. The callers do that
        // afterwards with AddRefReferences, as the nested struct case below does for its own page.
        if (IsPlain(m.type) || IsReference(m.type)) {
            destination->SetSlot(i, s);
        } else if (m.type == kString) {
            CPage* dp = GetPage(d);
            const CPage* sp = GetPage(s);
            if (!dp || !sp || !dp->CopyString(sp))
                return false;
        } else if (m.type == kStruct) {
            CPage* dp = GetPage(d);
            const CPage* sp = GetPage(s);
            // Two different instances must not share a member page, so finding the same page on
            // both sides is an error.
            if (!dp || !sp || dp == sp)
                return false;
            SNestingGuard guard;
            // The guard has already counted this level, hence the comparison with >: level 256 is
            // still copied and level 257 fails. NewStruct tests before it counts, so its >= sets
            // the same limit.
            if (structNesting > kMaxStructNesting || !CopyStructMembers(dp, sp) || !AddRefReferences(dp))
                return false;
        } else if (IsArray(m.type)) {
            // The old elements are freed before the array is rebuilt in the source's shape, as
            // AllocArray refuses an allocated page. An unallocated source leaves the destination
            // empty.
            CPage* dp = GetPage(d);
            const CPage* sp = GetPage(s);
            if (!dp || !sp || dp == sp || dp->GetKind() != kPageArray || sp->GetKind() != kPageArray ||
                !dp->FreeArray())
                return false;
            if (sp->IsAllocated()) {
                const int levels = sp->GetDimensionLevel() + 1;
                if (levels < 1)
                    return false;
                std::vector<int> sizes(static_cast<std::size_t>(levels));
                if (!sp->GetSizes(sizes.data(), levels))
                    return false;
                dp->SetArrayType(m.type);
                dp->SetElementStruct(m.structType);
                // Constructors are not run for the new elements because CopyContents fills them
                // straight afterwards.
                if (!dp->AllocArray(levels, sizes.data(), false) || !dp->CopyContents(sp))
                    return false;
            }
        } else if (m.type == kDelegate) {
            CPage* dp = GetPage(d);
            const CPage* sp = GetPage(s);
            if (!dp || !sp || !dp->AssignDelegates(sp))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool CPageManager::AssignStruct(int destination, int source)
{
    CPage* d = GetPage(destination);
    const CPage* s = GetPage(source);
    if (!d || !s)
        return false;
    // Only instances of one struct type: the copy reads the source's member types into the destination's slots.
    if (d->GetKind() != kPageStruct || s->GetKind() != kPageStruct || d->GetLayoutIndex() != s->GetLayoutIndex())
        return false;
    // Assigning an instance to itself would drop its references before copying them.
    if (d == s)
        return true;
    // The order matters: the old references must be released while their numbers are still in the
    // slots, then the copy overwrites them, and the new numbers are counted last.
    return ReleaseReferences(d) && CopyStructMembers(d, s) && AddRefReferences(d);
}

bool CPageManager::NewStructCopy(int source, int structNumber, int& out)
{
    const CPage* s = GetPage(source);
    if (!s)
        return false;
    int number = -1;
    // The members are made without constructors, since the source's values replace them.
    if (!NewStruct(structNumber, number, false))
        return false;
    if (!CopyStructMembers(table_[number], s) || !AddRefReferences(table_[number]))
        return false;
    out = number;
    return true;
}

bool CPageManager::NewArrayCopy(int source, int& out)
{
    const CPage* s = GetPage(source);
    if (!s || s->GetKind() != kPageArray)
        return false;
    const int number = NewArrayPage(s->GetArrayType(), s->GetElementStruct());
    if (number < 0)
        return false;
    CPage* d = table_[number];
    // Set here for an unallocated source, so that the empty copy has the same level and rank.
    // Otherwise AllocArray sets both again from the sizes.
    d->SetDimensionLevel(s->GetDimensionLevel());
    d->SetRank(s->GetRank());
    if (s->IsAllocated()) {
        const int levels = s->GetDimensionLevel() + 1;
        if (levels < 1)
            return false;
        std::vector<int> sizes(static_cast<std::size_t>(levels));
        if (!s->GetSizes(sizes.data(), levels) || !d->AllocArray(levels, sizes.data(), false) || !d->CopyContents(s))
            return false;
    }
    out = number;
    return true;
}

// [release] Frames, and the references a page's slots hold.
int CPageManager::FailPlainFrame(int number, CPage* page, int count)
{
    // A failed resize changes nothing, and Reinit left both blocks empty.
    if (page->slotTypes_.GetCount() != count)
        page->slotTypes_.Resize(0);
    // The slots are emptied before the release, so ReleasePage finds no members to let go and just
    // takes back the page and its number.
    page->memory_.Resize(0);
    page->layoutIndex_ = -1;
    page->plainSlots_ = false;
    ReleasePage(number);
    return -1;
}

void CPageManager::DeletePage(CPage* page) { delete page; }

bool CPageManager::ReleaseFrame(int number)
{
    CPage* page = GetPage(number);
    if (!page)
        return false;
    // A frame of plain values holds no references, so it can skip the walk through its slots.
    if (IsPlainFrame(page)) {
        ReleasePlainFrame(number, page);
        return true;
    }
    // References go first. Their slots then read -1, so ReleasePage does not release the same
    // numbers again with the members.
    return ReleaseReferences(page) && ReleasePage(number);
}

bool CPageManager::AddRefReferences(CPage* page)
{
    if (!page)
        return false;
    const int count = page->GetSlotCount();
    for (int i = 0; i < count; ++i) {
        std::int32_t v = -1;
        page->GetSlot(i, v);
        // Slots that are empty or name no valid page are passed over and do not make the call
        // fail.
        if (IsCountedReference(page->GetSlotType(i)) && IsValid(v))
            AddRef(v);
    }
    return true;
}

// Drops the counted references in a page's slots, last slot first, and leaves other slots alone.
// It stops at the first refused release.
bool CPageManager::ReleaseReferences(CPage* page)
{
    if (!page)
        return false;
    for (int i = page->GetSlotCount() - 1; i >= 0; --i) {
        std::int32_t v = -1;
        page->GetSlot(i, v);
        if (!IsCountedReference(page->GetSlotType(i)) || v == -1)
            continue;
        // Emptied before the release, because that may run a destructor, which must not find the
        // old number here.
        page->SetSlot(i, -1);
        // Mirrors AddRefReferences, which counts only valid numbers.
        if (IsValid(v) && !ReleasePage(v))
            return false;
    }
    return true;
}

// Lets go of every page a page's members hold, last member first; clear empties each slot before its release.
template <class Release>
static bool ReleaseHeldMembers(CPage* page, bool clear, Release release)
{
    if (!page)
        return false;
    for (int i = page->GetSlotCount() - 1; i >= 0; --i) {
        const std::int32_t type = page->GetSlotType(i);
        if (IsPlain(type))
            continue;
        // A type that is neither plain nor known to hold a page stops the walk, since its word
        // cannot be interpreted.
        if (!IsPageHolding(type))
            return false;
        std::int32_t v = -1;
        page->GetSlot(i, v);
        if (v == -1)
            continue;
        if (clear)
            page->SetSlot(i, -1);
        if (!release(v))
            return false;
    }
    return true;
}

bool CPageManager::ReleaseMembers(int number)
{
    // Slots are cleared because this release can remove pages and free their numbers for reuse.
    return ReleaseHeldMembers(GetPage(number), true, [this](int v) { return ReleasePage(v); });
}

// [teardown] The end of a run: globals, members and arrays let go in order.
bool CPageManager::TeardownGlobals()
{
    // Without a global page there is nothing to do and the call succeeds. The number is kept until
    // the members are done, so their destructors can still reach the globals, and it also stays if
    // the teardown fails.
    if (globalPage_ == -1)
        return true;
    if (!TeardownMembers(globalPage_))
        return false;
    globalPage_ = -1;
    return true;
}

bool CPageManager::TeardownMembers(int number)
{
    // The slots keep their numbers here: TeardownRelease leaves the pages in the table, so
    // destructors that run later can still read them.
    return ReleaseHeldMembers(GetPage(number), false, [this](int v) { return TeardownRelease(v); });
}

// Counts down like ReleasePage, but neither removes the page nor frees its number; Clear deletes
// the pages afterwards. When the count reaches 0 the contents are let go in turn, and a count
// below 0 is reported as an error.
bool CPageManager::TeardownRelease(int number)
{
    CPage* page = GetPage(number);
    if (!page)
        return false;
    page->SetRefCount(page->GetRefCount() - 1);
    if (page->GetRefCount() < 0) {
        ShowErrorMessage(platform::text::Sjis("ReleasePage(%d)で参照カウンタが【 %d 】です"), number,
                         page->GetRefCount());
        return false;
    }
    if (page->GetRefCount() > 0)
        return true;
    switch (page->GetKind()) {
    case kPageLocal: return TeardownMembers(number);
    case kPageArray: return TeardownArray(page);
    case kPageStruct: {
        // The destructor's own push and pop of its instance must not release the page under its teardown.
        page->SetRefCount(1);
        const bool ran = CallDestructor(number);
        // Looked up again because the script code may have taken the page out of the table, which
        // would leave the old pointer dangling.
        page = GetPage(number);
        if (!page)
            return false;
        // Back to the count reached above, whatever the destructor did to it. The members are torn
        // down only if the destructor succeeded.
        page->SetRefCount(0);
        return ran && TeardownMembers(number);
    }
    case kPageString:
    case kPageDelegate: return true;
    default: return false;
    }
}

bool CPageManager::TeardownArray(CPage* page)
{
    // Sub-arrays and struct elements can lead to further destructors and are visited. Other
    // elements are left as they are, with their pages staying in the table until Clear.
    const bool subArrays = page->GetDimensionLevel() > 0;
    if (!page->IsAllocated() || (!subArrays && page->GetArrayType() != kArrayStruct))
        return true;
    for (int i = page->GetSlotCount() - 1; i >= 0; --i) {
        std::int32_t v = -1;
        page->GetSlot(i, v);
        if (v != -1 && !TeardownRelease(v))
            return false;
    }
    return true;
}

// [slots] Slot reads and writes; swaps of memory and of arrays.
bool CPageManager::GetSlot(int number, int index, std::int32_t& out) const
{
    const CPage* page = GetPage(number);
    return page && page->GetSlot(index, out);
}

bool CPageManager::SetSlot(int number, int index, std::int32_t value)
{
    CPage* page = GetPage(number);
    return page && page->SetSlot(index, value);
}

bool CPageManager::SetSlotPair(int number, int index, std::int32_t first, std::int32_t second)
{
    CPage* page = GetPage(number);
    if (!page || !page->SetSlot(index, first))
        return false;
    // Checked before adding, as index + 1 would overflow at the largest int. When the second write
    // fails, the first value stays written.
    return index < std::numeric_limits<int>::max() && page->SetSlot(index + 1, second);
}

// Exchanges the bytes of two pages and nothing else about them. With 8 bytes in a and 20 in b, a's
// 8 are set aside, a is resized to 20 and filled from b, and then b is resized to 8 and filled
// from the saved bytes.
bool CPageManager::SwapMemory(int a, int b)
{
    CPage* pa = GetPage(a);
    CPage* pb = GetPage(b);
    if (!pa || !pb)
        return false;
    // Swapping a page with itself changes nothing, so it succeeds at once.
    if (pa == pb)
        return true;
    const int sizeA = pa->GetSize();
    const int sizeB = pb->GetSize();
    std::vector<unsigned char> temp(static_cast<std::size_t>(sizeA));
    if (sizeA > 0)
        std::memcpy(temp.data(), pa->GetData(), temp.size());
    if (!pa->ReallocMemory(sizeB))
        return false;
    if (sizeB > 0)
        std::memcpy(pa->GetData(), pb->GetData(), static_cast<std::size_t>(sizeB));
    if (!pb->ReallocMemory(sizeA))
        return false;
    if (sizeA > 0)
        std::memcpy(pb->GetData(), temp.data(), temp.size());
    return true;
}

bool CPageManager::SwapArrays(int a, int b)
{
    if (!SwapMemory(a, b))
        return false;
    // SwapMemory has already looked up both numbers, so the table can be read directly.
    CPage* pa = table_[a];
    CPage* pb = table_[b];
    // The fields that describe the array must move with the memory, or the words would be read
    // with the wrong type or level. Sub-arrays and element pages stay where they are, since their
    // numbers have moved with the words.
    const int level = pa->GetDimensionLevel(), type = pa->GetArrayType(), element = pa->GetElementStruct();
    const int rank = pa->GetRank();
    const bool allocated = pa->IsAllocated();
    pa->SetDimensionLevel(pb->GetDimensionLevel());
    pa->SetArrayType(pb->GetArrayType());
    pa->SetElementStruct(pb->GetElementStruct());
    pa->SetRank(pb->GetRank());
    pa->SetAllocated(pb->IsAllocated());
    pb->SetDimensionLevel(level);
    pb->SetArrayType(type);
    pb->SetElementStruct(element);
    pb->SetRank(rank);
    pb->SetAllocated(allocated);
    return true;
}

// [whole heap] Clearing, the free numbers rebuilt, the bytes in use.
void CPageManager::Clear()
{
    // Deletes the pages outright: no references are counted down and no script destructors are
    // called, so a teardown that needs them has to come first.
    Unpark();
    for (CPage* page : table_)
        delete page;
    table_.clear();
    // Recycled pages are no longer in the table, because ReleasePage empties the entry, so no page
    // is deleted twice.
    cache_.Clear();
    freeNumbers_.Resize(0);
    globalPage_ = -1;
}

void CPageManager::RebuildFreeNumbers()
{
    Unpark();
    freeNumbers_.Resize(0);
    // Free numbers are listed in rising order and taken from the end, so the highest is used
    // first: with 2 and 5 free, the next page gets 5.
    for (int i = 0; i < GetTableSize(); ++i) {
        if (!table_[i])
            freeNumbers_.PushBack(i);
    }
}

std::int32_t CPageManager::TotalPageBytes() const
{
    std::int64_t total = 0;
    for (const CPage* page : table_) {
        if (!page)
            continue;
        // A string counts its text and one more byte, so a text length of 2 adds 3; other pages
        // count their memory size.
        total += page->GetKind() == kPageString ? page->GetTextLength() + 1 : page->GetSize();
    }
    // The sum is kept in 64 bits and capped at 2147483647, so a very large heap does not turn into
    // a negative result.
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

} // namespace kelp3vm
