#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/memory/fast_int_vector.h"
#include "vm/heap/heap_layout.h"
#include "vm/heap/page.h"
#include "vm/heap/page_cache.h"

namespace kelp3vm {

// What the heap needs from the VM that owns it.
class IPageHost {
public:
    // Runs a script function as a method on the struct instance thisPage
    // (constructors and destructors); false when the call fails.
    virtual bool CallMethod(int function, int thisPage) = 0;
    // The global page exists and is about to be filled: constructors that run
    // while it is filled may already address it.
    virtual void OnGlobalPageCreated(int /*number*/) {}

protected:
    ~IPageHost() = default;
};

// The page table of the script heap: numbers, reference counts, the cache,
// serials, creation, copying, release and teardown of pages.
// Every operation taking a page number fails (false, -1, null) for an invalid one.
class CPageManager {
public:
    static constexpr int kMaxSerial = 9999999;
    // Largest array the heap gives slots to (per allocation, all levels together).
    static constexpr std::int64_t kMaxArrayElements = 1 << 24;

    explicit CPageManager(IPageHost* host = nullptr, const SHeapLayout* layout = nullptr);
    CPageManager(const CPageManager&) = delete;
    CPageManager& operator=(const CPageManager&) = delete;
    virtual ~CPageManager();

    void SetHost(IPageHost* host) { host_ = host; }
    IPageHost* GetHost() const { return host_; }
    void SetLayout(const SHeapLayout* layout) { layout_ = layout; }
    const SHeapLayout* GetLayout() const { return layout_; }

    // Numbers and the table.
    int AllocatePageNumber();
    // Inline: the instructions look pages up by number all the time.
    bool IsValid(int number) const { return GetPage(number) != nullptr; }
    CPage* GetPage(int number) const
    {
        // A negative number converts to a size past any table.
        return static_cast<std::size_t>(number) < table_.size() ? table_[static_cast<std::size_t>(number)] : nullptr;
    }
    int GetTableSize() const { return static_cast<int>(table_.size()); }
    // The table's entries, valid until a page number is drawn past its end.
    CPage* const* GetTableData() const { return table_.data(); }
    // Puts an object into an empty entry (a number from AllocatePageNumber, or
    // any index when a resume save rebuilds the table, growing it as needed).
    bool StorePage(int number, CPage* page);
    CPageCache& GetCache()
    {
        Unpark();
        return cache_;
    }
    const memory::CFastIntVector& GetFreeNumbers()
    {
        Unpark();
        return freeNumbers_;
    }

    int DrawSerial()
    {
        // One unsigned test for counter < 1 || counter > kMaxSerial.
        if (static_cast<unsigned>(serialCounter_ - 1) >= static_cast<unsigned>(kMaxSerial)) [[unlikely]]
            serialCounter_ = 1;
        return serialCounter_++;
    }
    int GetSerialCounter() const { return serialCounter_; }
    void SetSerialCounter(int counter) { serialCounter_ = counter; }

    int GetGlobalPageNumber() const { return globalPage_; }
    void SetGlobalPageNumber(int number) { globalPage_ = number; }

    bool AddRef(int number);
    bool ReleasePage(int number);

    int NewStringPage();
    bool NewStringPageFromText(const char* text, int& out);
    int NewStringPageCopy(int page);
    int NewDelegatePage();
    // An unallocated array page of the type.
    int NewArrayPage(int arrayType, int elementStruct);
    bool NewLocalPage(int function, int& out);
    bool NewMethodPage(int function, int& out, int thisPage);
    // The global block from the layout's global list, constructors run; out is its page number even when a slot fails.
    bool NewGlobalPage(int& out);
    bool NewStruct(int structNumber, int& out, bool runConstructors);
    bool NewStructCopy(int source, int structNumber, int& out);
    bool AssignStruct(int destination, int source);
    bool CopyStructMembers(CPage* destination, const CPage* source);
    bool NewArrayCopy(int source, int& out);

    // A call frame leaving: its counted references dropped, then the page released.
    bool ReleaseFrame(int number);
    // A frame of plain values held only by its caller has nothing to drop
    // and nothing to run: ReleasePlainFrame then puts it straight back.
    static bool IsPlainFrame(const CPage* page)
    {
        return page->kind_ == kPageLocal && page->HasOnlyPlainSlots() && page->refCount_ == 1 && !page->releasing_;
    }
    // NewLocalPage for a function whose `count` variables all have plain types,
    // inline for the call path: the same number, object, serial and slots, with
    // slot i < argumentCount taking args[i]. The cached object's fields are
    // written once here, not reset by Reinit and then set again.
    // 1 made (out and page set), -1 failed as NewLocalPage fails, 0 (nothing
    // changed) when only NewLocalPage can make it. argumentCount <= count.
    [[gnu::always_inline]] int NewPlainFrame(int function, const SHeapVariable* variables, int count,
                                             const std::int32_t* args, int argumentCount, int& out, CPage*& page)
    {
        if (count > (1 << 24)) [[unlikely]]
            return 0;
        int number;
        bool sameShape;
        if (parkedPage_) [[likely]] {
            // The top of the free list and of the cache, a plain frame when it was parked.
            number = parkedNumber_;
            page = parkedPage_;
            parkedPage_ = nullptr;
            sameShape = page->layoutIndex_ == function && page->memory_.GetSize() == count * 4 &&
                page->slotTypes_.GetCount() == count;
        } else {
            const int free = freeNumbers_.GetCount();
            if (free <= 0) [[unlikely]]
                return 0;
            number = freeNumbers_[free - 1];
            if (static_cast<std::size_t>(number) >= table_.size() || table_[static_cast<std::size_t>(number)])
                [[unlikely]]
                return 0;
            page = cache_.TakeUnset();
            if (!page) [[unlikely]]
                return 0;
            // The cache's pages are this manager's: the counter is then read without waiting for the page.
            if (page->manager_ != this) [[unlikely]] {
                cache_.Put(page);
                return 0;
            }
            freeNumbers_.Resize(free - 1);
            sameShape = page->kind_ == kPageLocal && page->layoutIndex_ == function && page->plainSlots_ &&
                page->slotTypes_.GetCount() == count && page->memory_.GetSize() == count * 4;
        }
        // A page that last framed this very function (the usual case: the
        // last return parked it) keeps its slot types and sizes; only the words are new.
        table_[static_cast<std::size_t>(number)] = page;
        // Reinit(kPageLocal)'s fields, then the frame's.
        page->kind_ = kPageLocal;
        page->refCount_ = 1;
        page->serial_ = DrawSerial();
        page->layoutIndex_ = function;
        page->dimensionLevel_ = -1;
        page->arrayType_ = -1;
        page->elementStruct_ = -1;
        page->rank_ = -1;
        page->thisPage_ = -1;
        page->allocated_ = 0;
        page->releasing_ = false;
        auto* words = reinterpret_cast<std::int32_t*>(page->memory_.GetData());
        if (!sameShape) [[unlikely]] {
            // A frame of another function of the same size keeps its blocks.
            if (page->slotTypes_.GetCount() != count || page->memory_.GetSize() != count * 4) {
                if (!page->slotTypes_.Resize(count) || !page->memory_.Resize(count * 4)) [[unlikely]]
                    return FailPlainFrame(number, page, count);
                words = reinterpret_cast<std::int32_t*>(page->memory_.GetData());
            }
            std::int32_t* types = page->slotTypes_.GetData();
            for (int i = 0; i < count; ++i)
                types[i] = variables[i].type;
            page->plainSlots_ = true;
        }
        FillWords(words, args, argumentCount, count);
        out = number;
        return 1;
    }
    // The page is parked rather than put in the cache and its number on the
    // free list: a call that follows takes both straight back.
    [[gnu::always_inline]] void ReleasePlainFrame(int number, CPage* page)
    {
        page->refCount_ = 0;
        table_[static_cast<std::size_t>(number)] = nullptr;
        Unpark();
        if (cache_.GetCount() < CPageCache::kLimit) [[likely]] {
            parkedNumber_ = number;
            parkedPage_ = page;
            return;
        }
        DeletePage(page);
        freeNumbers_.PushBack(number);
    }
    // Puts a parked frame where its release would have put it, before
    // anything else reads or changes the cache or the free list.
    [[gnu::always_inline]] void Unpark()
    {
        if (parkedPage_) [[unlikely]] {
            cache_.Put(parkedPage_); // a frame is parked only while the cache has room
            parkedPage_ = nullptr;
            // PushBack, inline.
            const int free = freeNumbers_.GetCount();
            if (free < std::numeric_limits<int>::max() && freeNumbers_.Resize(free + 1)) [[likely]]
                freeNumbers_[free] = parkedNumber_;
        }
    }

    bool AddRefReferences(CPage* page);
    bool ReleaseReferences(CPage* page);
    bool ReleaseMembers(int number);
    bool CallDestructor(int number);

    bool TeardownMembers(int number);
    bool TeardownRelease(int number);
    bool TeardownGlobals();

    bool GetSlot(int number, int index, std::int32_t& out) const;
    bool SetSlot(int number, int index, std::int32_t value);
    bool SetSlotPair(int number, int index, std::int32_t first, std::int32_t second);

    bool SwapMemory(int a, int b);
    bool SwapArrays(int a, int b);

    void Clear();
    void RebuildFreeNumbers();
    std::int32_t TotalPageBytes() const;

private:
    int NewPageOfKind(int kind);
    // NewPlainFrame's path when a block cannot grow: the page left as Reinit and the failed resize leave it, then
    // released.
    [[gnu::cold, gnu::noinline]] int FailPlainFrame(int number, CPage* page, int count);
    [[gnu::cold, gnu::noinline]] static void DeletePage(CPage* page);
    // A frame's words: the arguments, then zeros. Frames are a handful of
    // words, so a plain loop beats a vectorised one or a library call.
    [[gnu::always_inline]] static void FillWords(std::int32_t* __restrict words, const std::int32_t* __restrict args,
                                                 int argumentCount, int count)
    {
        int i = 0;
#pragma GCC unroll 1
        for (; i < argumentCount; ++i)
            words[i] = args[i];
#pragma GCC unroll 1
        for (; i < count; ++i)
            words[i] = 0;
    }
    bool DropOneReference(int number);
    bool TeardownArray(CPage* page);

    IPageHost* host_;
    const SHeapLayout* layout_;
    std::vector<CPage*> table_;
    int globalPage_ = -1;
    int serialCounter_ = 1;
    CPageCache cache_;
    memory::CFastIntVector freeNumbers_;
    // A released frame that is logically on top of the cache and the free
    // list (ReleasePlainFrame); null when none.
    CPage* parkedPage_ = nullptr;
    int parkedNumber_ = -1;
};

// Defined here, where the manager is complete: a page draws its serial from it.
inline void CPage::ResetFields(int kind)
{
    kind_ = kind;
    refCount_ = 1;
    serial_ = manager_ ? manager_->DrawSerial() : 0;
    layoutIndex_ = -1;
    dimensionLevel_ = -1;
    arrayType_ = -1;
    elementStruct_ = -1;
    rank_ = -1;
    thisPage_ = -1;
    slotTypes_.Resize(0);
    allocated_ = 0;
    releasing_ = false;
    plainSlots_ = false;
    ForgetText();
}

inline bool CPage::Reinit(int kind)
{
    if (kind == kPageString) {
        if (!memory_.Resize(1))
            return false;
        memory_.GetData()[0] = 0;
    } else {
        memory_.Resize(0);
    }
    ResetFields(kind);
    return true;
}

inline CPage* CPageCache::Recycle(CPage* page, int kind)
{
    if (!page->Reinit(kind)) [[unlikely]] {
        delete page;
        return nullptr;
    }
    return page;
}

} // namespace kelp3vm
