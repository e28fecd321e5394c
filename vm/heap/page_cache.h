#pragma once
#include <vector>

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
        if (pages_.empty())
            return Create(kind);
        CPage* page = pages_.back();
        pages_.pop_back();
        return Recycle(page, kind);
    }
    // False when full: the caller deletes the object.
    bool Put(CPage* page)
    {
        if (static_cast<int>(pages_.size()) >= kLimit)
            return false;
        pages_.push_back(page);   // never allocates: the capacity is reserved
        return true;
    }
    int GetCount() const { return static_cast<int>(pages_.size()); }
    void Clear();

private:
    CPage* Create(int kind);
    // Re-initialises a page taken off the list; null (the page deleted) when that fails.
    // Inline (page_manager.h), as Take is.
    inline CPage* Recycle(CPage* page, int kind);

    CPageManager* manager_;
    std::vector<CPage*> pages_;
};

} // namespace kelp3vm
