#pragma once
#include <array>

namespace kelp3vm {

class CPage;
class CPageManager;

// Recycled page objects (capacities and views kept), last in, first out.
class CPageCache {
public:
    static constexpr int kLimit = 32;

    explicit CPageCache(CPageManager* manager);
    CPageCache(const CPageCache&) = delete;
    CPageCache& operator=(const CPageCache&) = delete;
    virtual ~CPageCache();

    // A fresh or recycled page of the kind; null only when memory runs out.
    CPage* Take(int kind)
    {
        if (count_ == 0)
            return Create(kind);
        return Recycle(pages_[--count_], kind);
    }
    // False when full: the caller deletes the object.
    bool Put(CPage* page)
    {
        if (count_ >= kLimit)
            return false;
        pages_[count_++] = page;
        return true;
    }
    // The page Take would recycle, off the list but not re-initialised (the
    // call path writes a frame's fields once itself); null when the list is empty.
    CPage* TakeUnset()
    {
        if (count_ == 0) [[unlikely]]
            return nullptr;
        return pages_[--count_];
    }
    int GetCount() const { return count_; }
    void Clear();

private:
    CPage* Create(int kind);
    // Re-initialises a page taken off the list; null (the page deleted) when that fails.
    // Inline (page_manager.h), as Take is.
    inline CPage* Recycle(CPage* page, int kind);

    CPageManager* manager_;
    // A fixed list: the call path puts and takes without a growth branch.
    std::array<CPage*, kLimit> pages_{};
    int count_ = 0;
};

} // namespace kelp3vm
