/*
 * Makes a page object when there is none to recycle, and deletes the recycled ones still listed
 * when the cache is cleared or destroyed.
 */
#include "vm/heap/page_cache.h"

#include <new>

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"

namespace kelp3vm {

CPageCache::CPageCache(CPageManager* manager) : manager_(manager) {}

CPageCache::~CPageCache() { Clear(); }

CPage* CPageCache::Create(int kind)
{
    try {
        return new CPage(manager_, kind);
    } catch (const std::bad_alloc&) {
        // Callers test for null and put the page number back.
        return nullptr;
    }
}

void CPageCache::Clear()
{
    for (int i = 0; i < count_; ++i)
        delete pages_[static_cast<std::size_t>(i)];
    count_ = 0;
}

} // namespace kelp3vm
