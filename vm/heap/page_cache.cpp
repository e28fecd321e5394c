#include "vm/heap/page_cache.h"

#include <new>

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"

namespace kelp3vm {

CPageCache::CPageCache(CPageManager* manager) : manager_(manager)
{
    pages_.reserve(kLimit);   // Put never allocates
}

CPageCache::~CPageCache() { Clear(); }

CPage* CPageCache::Create(int kind)
{
    try {
        return new CPage(manager_, kind);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CPageCache::Clear()
{
    for (CPage* page : pages_)
        delete page;
    pages_.clear();
}

} // namespace kelp3vm
