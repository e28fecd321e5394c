/*
 * Builds, resizes, copies and frees script arrays, which are trees of pages. A page above level 0
 * keeps the page numbers of sub-arrays in its four-byte slots; a level 0 page keeps plain words or
 * the numbers of string, struct or delegate pages. AllocArray builds a tree from the top down,
 * GetSizes reads the shape back along the first slots, and CopyContents walks two trees of equal
 * shape side by side. Freeing passes through the page manager's ReleasePage, which calls FreeArray
 * again for a sub-array that loses its last reference. A slot of -1 stands for an element without
 * a page.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"

namespace kelp3vm {

using namespace valuetype;

namespace {

bool IsStringArray(int t) { return t == kArrayString || t == kRefArrayString; }
bool IsStructArray(int t) { return t == kArrayStruct || t == kRefArrayStruct; }

// Slots the whole tree of an allocation needs, capped: a script or save must
// not make the heap allocate without bound.
bool WithinArrayCap(int rank, const int* sizes)
{
    // Walks from the outermost dimension, sizes[rank - 1], inwards. For sizes {4, 3} pages is 3
    // and then 12, while total is 3 and then 15, because the 3 slots of the top page count as well
    // as the 12 elements. Checking after each multiplication keeps the product from growing over
    // several levels unnoticed.
    std::int64_t pages = 1;
    std::int64_t total = 0;
    for (int k = rank - 1; k >= 0; --k) {
        // A dimension of zero or less ends the count, since AllocArray makes no slots there and so
        // nothing below it.
        if (sizes[k] <= 0)
            break;
        pages *= sizes[k];
        total += pages;
        if (pages > CPageManager::kMaxArrayElements || total > CPageManager::kMaxArrayElements)
            return false;
    }
    return true;
}

// Marks a page as being emptied while it releases what it holds, so that a
// cycle back to it fails instead of freeing it under the running loop.
class CReleasingScope {
public:
    // The earlier value is put back, not false: ReleasePage has already set the flag when it calls
    // FreeArray, and it must stay set until ReleasePage itself is done.
    explicit CReleasingScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~CReleasingScope() { flag_ = was_; }
    CReleasingScope(const CReleasingScope&) = delete;
    CReleasingScope& operator=(const CReleasingScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

// Above level 0 the elements are themselves arrays of the same array type; the element type proper
// applies at level 0.
int CPage::GetElementType() const { return dimensionLevel_ > 0 ? arrayType_ : ElementType(arrayType_); }

int CPage::GetCount() const { return allocated_ ? GetSlotCount() : 0; }

// Sizes run from the innermost dimension to the outermost: rank 2 with {4, 3} gives this page 3
// slots, each naming a sub-array of 4. The recursion passes the same sizes with a rank one lower,
// so a sub-array reads its own count from sizes[rank - 1].
bool CPage::AllocArray(int rank, const int* sizes, bool runConstructors)
{
    // A page that already has elements is refused, because filling its slots anew would lose the
    // page numbers in them.
    if (allocated_ || rank < 0 || rank > kMaxRank || (rank > 0 && !sizes))
        return false;
    // An empty outermost dimension succeeds without slots, and the page stays unallocated, so
    // GetCount gives 0 and a later allocation is still accepted.
    if (rank == 0 || sizes[rank - 1] <= 0) {
        dimensionLevel_ = rank - 1;
        ResizeMemory(0);
        return true;
    }
    if (!WithinArrayCap(rank, sizes))
        return false;
    const int count = sizes[rank - 1];
    if (!ResizeMemory(count * 4))
        return false;
    dimensionLevel_ = rank - 1;
    rank_ = rank;
    // A delegate element is a page of its own, never 0 (which names another page).
    const bool holdsPages =
        rank > 1 || IsStringArray(arrayType_) || IsStructArray(arrayType_) || arrayType_ == kArrayDelegate;
    // Every slot gets its empty value before the first element is made, as a struct constructor
    // may run script while later slots are still waiting.
    for (int i = 0; i < count; ++i)
        SetSlot(i, holdsPages ? -1 : 0);
    for (int i = 0; i < count && holdsPages; ++i) {
        int number = -1;
        if (rank > 1) {
            number = manager_->NewArrayPage(arrayType_, elementStruct_);
            if (number < 0)
                return false;
            // The number goes into its slot before the sub-array is filled, so the parent already
            // names it if the filling stops part way.
            SetSlot(i, number);
            if (!manager_->GetPage(number)->AllocArray(rank - 1, sizes, runConstructors))
                return false;
            continue;
        }
        if (IsStringArray(arrayType_))
            number = manager_->NewStringPage();
        else if (arrayType_ == kArrayDelegate)
            number = manager_->NewDelegatePage();
        else if (!manager_->NewStruct(elementStruct_, number, runConstructors))
            return false;
        if (number < 0)
            return false;
        SetSlot(i, number);
    }
    // Set last, so that a page whose elements were not all made still counts as unallocated.
    allocated_ = 1;
    return true;
}

// Makes a level 0 array of one element. Plain types keep the starting value 0; strings, structs
// and delegates get a page of their own, and a struct's constructor is run.
bool CPage::AllocOne()
{
    if (allocated_ || !ResizeMemory(4))
        return false;
    dimensionLevel_ = 0;
    rank_ = 1;
    int value = 0;
    if (IsStringArray(arrayType_)) {
        SetSlot(0, -1);
        value = manager_->NewStringPage();
        if (value < 0)
            return false;
    } else if (IsStructArray(arrayType_)) {
        SetSlot(0, -1);
        if (!manager_->NewStruct(elementStruct_, value, true))
            return false;
    } else if (arrayType_ == kArrayDelegate) {
        SetSlot(0, -1);
        value = manager_->NewDelegatePage();
        if (value < 0)
            return false;
    }
    SetSlot(0, value);
    allocated_ = 1;
    return true;
}

// Follows slot 0 from level to level and writes each page's slot count at its own level, which is
// the order AllocArray takes. A 3 by 4 array has a top page at level 1, giving sizes[1] = 3, and
// its first sub-array gives sizes[0] = 4. The capacity must be greater than the top level.
bool CPage::GetSizes(int* sizes, int capacity) const
{
    const CPage* page = this;
    for (;;) {
        const int level = page->dimensionLevel_;
        if (level < 0 || level >= capacity || !sizes)
            return false;
        sizes[level] = page->GetSlotCount();
        if (level == 0)
            return true;
        std::int32_t sub = -1;
        if (!page->GetSlot(0, sub))
            return false;
        const CPage* next = manager_->GetPage(sub);
        // Levels must fall by one per step; anything else is a damaged tree.
        if (!next || next->kind_ != kPageArray || next->dimensionLevel_ != level - 1)
            return false;
        page = next;
    }
}

// Dimension 1 is the outermost one. For a 3 by 4 array, whose top level is 1, dimension 1 reads
// level 1 and gives 3, and dimension 2 reads level 0 and gives 4.
bool CPage::GetNumof(int dimension, int& out) const
{
    if (!allocated_) {
        out = 0;
        return true;
    }
    // An array of one dimension gives its count whatever dimension is asked for.
    if (dimensionLevel_ == 0) {
        out = GetSlotCount();
        return true;
    }
    if (dimension < 1 || dimension > rank_ || dimensionLevel_ < 0)
        return false;
    std::vector<int> sizes(static_cast<std::size_t>(dimensionLevel_) + 1);
    if (!GetSizes(sizes.data(), static_cast<int>(sizes.size())))
        return false;
    const int level = dimensionLevel_ - (dimension - 1);
    if (level < 0)
        return false;
    out = sizes[level];
    return true;
}

bool CPage::FreeArray()
{
    if (!allocated_)
        return true;
    // Sub-arrays are released for any array type. At level 0 string, struct and delegate elements
    // are released, while a reference array drops its page numbers without touching those pages.
    // If a release fails, the array stays allocated and keeps its memory.
    if ((dimensionLevel_ > 0 || arrayType_ == kArrayString || arrayType_ == kArrayStruct ||
         arrayType_ == kArrayDelegate) &&
        !ReleaseAllElements())
        return false;
    ResizeMemory(0);
    allocated_ = 0;
    return true;
}

bool CPage::ReleaseAllElements()
{
    CReleasingScope scope(releasing_);
    for (int i = GetSlotCount() - 1; i >= 0; --i) {
        std::int32_t value = -1;
        GetSlot(i, value);
        // -1 is an element without a page (cleared, or never made).
        if (value == -1)
            continue;
        // The slot is emptied first because the release may run a destructor, which must not find
        // the dying page here. A refused release puts the number back, so a later call can carry
        // on from this element; those already released read -1 and are passed over.
        SetSlot(i, -1);
        if (!manager_->ReleasePage(value)) {
            SetSlot(i, value);
            return false;
        }
    }
    return true;
}

bool CPage::ReleaseElement(int index)
{
    if (arrayType_ != kArrayString && arrayType_ != kArrayStruct && arrayType_ != kArrayDelegate)
        return true;
    std::int32_t value = -1;
    if (!GetSlot(index, value))
        return false;
    CReleasingScope scope(releasing_);
    // The number stays in its slot until the release has succeeded, so a refusal changes nothing
    // here.
    if (!manager_->ReleasePage(value))
        return false;
    SetSlot(index, -1);
    return true;
}

bool CPage::ReallocArray(int count)
{
    if (allocated_) {
        // Zero and negative counts both free the array, but a negative one still returns false: 0
        // gives true after a successful free, -1 gives false.
        if (count <= 0)
            return FreeArray() && count == 0;
        const int current = GetSlotCount();
        if (count == current)
            return true;
        return count > current ? GrowArray(count) : ShrinkArray(count);
    }
    if (count <= 0)
        return true;
    // An unallocated array becomes a new one of one dimension, with struct constructors run.
    const int sizes[1] = {count};
    return AllocArray(1, sizes, true);
}

bool CPage::GrowArray(int count)
{
    const int old = GetSlotCount();
    if (count <= old || count > CPageManager::kMaxArrayElements)
        return false;
    // Types in neither group, such as reference arrays of int or float, cannot grow and are
    // refused before the memory changes.
    const int t = arrayType_;
    const bool plain = t == kArrayInt || t == kArrayFloat || t == kArrayFuncType || t == kArrayBool;
    const bool pages = IsStringArray(t) || IsStructArray(t) || t == kArrayDelegate || t == kRefArrayDelegate;
    if (!plain && !pages)
        return false;
    if (!ReallocMemory(count * 4))
        return false;
    // The whole new tail is emptied before any page is made. Growing from 3 to 6 sets slots 3 to
    // 5; if making slot 4 fails, slots 4 and 5 stay -1 and the array keeps its new length.
    for (int i = old; i < count; ++i)
        SetSlot(i, plain ? 0 : -1);
    for (int i = old; i < count && pages; ++i) {
        int number = -1;
        if (IsStringArray(t))
            number = manager_->NewStringPage();
        else if (IsStructArray(t)) {
            if (!manager_->NewStruct(elementStruct_, number, true))
                return false;
        } else
            number = manager_->NewDelegatePage();
        if (number < 0)
            return false;
        SetSlot(i, number);
    }
    return true;
}

bool CPage::ShrinkArray(int count)
{
    const int old = GetSlotCount();
    if (count <= 0 || count > old)
        return false;
    if (IsStringArray(arrayType_) || IsStructArray(arrayType_) || arrayType_ == kArrayDelegate) {
        CReleasingScope scope(releasing_);
        // Goes from the end down to the new length, so cutting 5 elements to 3 releases slot 4 and
        // then slot 3. The memory is cut after that; if a release fails, the length is still the
        // old one and the slots already released read -1.
        for (int i = old - 1; i >= count; --i) {
            std::int32_t value = -1;
            GetSlot(i, value);
            if (value != -1 && !manager_->ReleasePage(value))
                return false;
            SetSlot(i, -1);
        }
    }
    return ReallocMemory(count * 4);
}

// Allocates no array: both trees must already have the same levels and slot counts, and this is
// checked again for each pair of sub-arrays. String and struct elements keep their own pages in
// the destination and take over the contents.
bool CPage::CopyContents(const CPage* source)
{
    if (!source || source->dimensionLevel_ != dimensionLevel_ || source->GetSlotCount() != GetSlotCount())
        return false;
    const int count = GetSlotCount();
    if (source == this)
        return true;
    if (dimensionLevel_ > 0) {
        for (int i = 0; i < count; ++i) {
            std::int32_t d = -1, s = -1;
            GetSlot(i, d);
            source->GetSlot(i, s);
            CPage* dp = manager_->GetPage(d);
            const CPage* sp = manager_->GetPage(s);
            // Levels must fall by one per step; anything else is a damaged tree.
            if (!dp || !sp || dp->kind_ != kPageArray || sp->kind_ != kPageArray ||
                dp->dimensionLevel_ != dimensionLevel_ - 1 || !dp->CopyContents(sp))
                return false;
        }
        return true;
    }
    const int st = source->arrayType_;
    for (int i = 0; i < count; ++i) {
        std::int32_t d = -1, s = -1;
        GetSlot(i, d);
        source->GetSlot(i, s);
        if (IsStringArray(st)) {
            CPage* dp = manager_->GetPage(d);
            const CPage* sp = manager_->GetPage(s);
            if (!dp || !sp || !dp->CopyString(sp))
                return false;
        } else if (IsStructArray(st)) {
            if (!manager_->AssignStruct(d, s))
                return false;
        } else {
            // Plain words; also functype and the reference array types, whose
            // words are copied as they stand.
            SetSlot(i, s);
        }
    }
    return true;
}

// The destination's array type decides how the word is read: as a plain value, or as the page
// number of a string or struct whose contents are copied. The source must not be null, which
// CopyRange checks beforehand.
bool CPage::CopyElement(int destIndex, const CPage* source, int sourceIndex)
{
    std::int32_t s = -1;
    if (!source->GetSlot(sourceIndex, s))
        return false;
    switch (arrayType_) {
    case kArrayInt:
    case kArrayFloat:
    case kRefArrayInt:
    case kRefArrayFloat:
    case kArrayFuncType:
    case kRefArrayFuncType:
    case kArrayBool:
    case kRefArrayBool: return SetSlot(destIndex, s);
    case kArrayString:
    case kRefArrayString: {
        std::int32_t d = -1;
        GetSlot(destIndex, d);
        CPage* dp = manager_->GetPage(d);
        const CPage* sp = manager_->GetPage(s);
        return dp && sp && dp->CopyString(sp);
    }
    case kArrayStruct:
    case kRefArrayStruct: {
        std::int32_t d = -1;
        GetSlot(destIndex, d);
        return manager_->AssignStruct(d, s);
    }
    default: return false;
    }
}

bool CPage::CopyRange(int destIndex, const CPage* source, int sourceIndex, int& count)
{
    if (!source)
        return false;
    std::int64_t d = destIndex, s = sourceIndex, n = count;
    // A start before the array drops the elements that lie outside and moves the other start
    // along. Source -2, destination 5 and count 6 become source 0, destination 7 and count 4.
    if (s < 0) {
        n += s;
        d -= s;
        s = 0;
    }
    if (d < 0) {
        n += d;
        s -= d;
        d = 0;
    }
    // Stays 0 until the copy is complete, so a failure reports no elements even when some were
    // already copied.
    count = 0;
    if (n <= 0)
        return true;
    // A start beyond the end makes the difference negative, and the call then succeeds with a
    // count of 0.
    n = std::min<std::int64_t>(n, source->GetCount() - s);
    n = std::min<std::int64_t>(n, GetCount() - d);
    if (n <= 0)
        return true;
    // Within one array, copying 4 elements from 0 to 2 in forward order would overwrite elements 2
    // and 3 before they are read, so such an overlap is copied from the last element to the first.
    const bool backwards = source == this && d > s && d < s + n;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t i = backwards ? n - 1 - k : k;
        if (!CopyElement(static_cast<int>(d + i), source, static_cast<int>(s + i)))
            return false;
    }
    count = static_cast<int>(n);
    return true;
}

// The value is the word itself for plain types; for strings and structs it is the number of a page
// whose contents are copied into each element's own page. On return count holds the number of
// elements filled.
bool CPage::Fill(int index, int& count, std::int32_t value)
{
    std::int64_t i = index, n = count;
    // Elements before the array are dropped: index -2 with count 5 fills 3 elements from index 0.
    if (i < 0) {
        n += i;
        i = 0;
    }
    count = 0;
    if (n <= 0)
        return true;
    n = std::min<std::int64_t>(n, GetCount() - i);
    if (n <= 0)
        return true;
    const int t = arrayType_;
    for (std::int64_t k = i; k < i + n; ++k) {
        if (t == kArrayInt || t == kArrayFloat || t == kArrayFuncType || t == kArrayBool) {
            SetSlot(static_cast<int>(k), value);
        } else if (IsStringArray(t)) {
            std::int32_t d = -1;
            GetSlot(static_cast<int>(k), d);
            CPage* dp = manager_->GetPage(d);
            const CPage* sp = manager_->GetPage(value);
            if (!dp || !sp || !dp->CopyString(sp))
                return false;
        } else if (t == kArrayStruct) {
            std::int32_t d = -1;
            GetSlot(static_cast<int>(k), d);
            if (!manager_->AssignStruct(d, value))
                return false;
        } else {
            return false;
        }
    }
    count = static_cast<int>(n);
    return true;
}

} // namespace kelp3vm
