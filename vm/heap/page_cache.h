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
    CPage* Take(int kind);
    // False when full: the caller deletes the object.
    bool Put(CPage* page);
    int GetCount() const { return static_cast<int>(pages_.size()); }
    void Clear();

private:
    CPageManager* manager_;
    std::vector<CPage*> pages_;
};

} // namespace kelp3vm
