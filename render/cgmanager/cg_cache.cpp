#include "render/cgmanager/cg_cache.h"

#include <cstdlib>

#include "base/interfaces/surface.h"

namespace cgmanager {

CCGCache::~CCGCache()
{
    for (Entry& entry : entries_)
        entry.picture.Reset(); // most recently used first
}

std::int64_t CCGCache::Cost(ISurface* picture)
{
    return (std::llabs(picture->GetPitch()) + std::llabs(picture->GetAlphaPitch())) *
        std::int64_t(picture->GetHeight());
}

ISurface* CCGCache::Find(const std::string& name)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->name == name) {
            entries_.splice(entries_.begin(), entries_, it);
            it->picture->AddRef(); // the caller's
            return it->picture.Get();
        }
    return nullptr;
}

bool CCGCache::Contains(const std::string& name) const
{
    for (const Entry& entry : entries_)
        if (entry.name == name)
            return true;
    return false;
}

void CCGCache::Add(const std::string& name, ISurface* picture)
{
    const std::int64_t cost = Cost(picture);
    entries_.push_front({name, RefPtr<ISurface>::Share(picture), cost});
    total_ += cost;
    while (total_ > budget_ && entries_.size() > 1) {
        Entry& last = entries_.back();
        total_ -= last.cost;
        entries_.pop_back();
    }
}

} // namespace cgmanager
