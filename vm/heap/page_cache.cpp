#include "vm/heap/page_cache.h"

#include <new>

#include "vm/heap/page.h"

namespace kelp3vm {

CPageCache::CPageCache(CPageManager* manager) : manager_(manager)
{
    pages_.reserve(kLimit);   // Put never allocates
}

CPageCache::~CPageCache() { Clear(); }

CPage* CPageCache::Take(int kind)
{
    if (pages_.empty()) {
        try {
            return new CPage(manager_, kind);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    CPage* page = pages_.back();
    pages_.pop_back();
    if (!page->Reinit(kind)) {
        delete page;
        return nullptr;
    }
    return page;
}

bool CPageCache::Put(CPage* page)
{
    if (static_cast<int>(pages_.size()) >= kLimit)
        return false;
    pages_.push_back(page);
    return true;
}

void CPageCache::Clear()
{
    for (CPage* page : pages_)
        delete page;
    pages_.clear();
}

} // namespace kelp3vm
