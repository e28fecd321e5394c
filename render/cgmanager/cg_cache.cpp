/*
 * Holds decoded pictures in a list ordered by last use, with a map from each name to its list
 * node; Find and Add move pictures to the front, and Add drops them from the back.
 */
#include "render/cgmanager/cg_cache.h"

#include <cstdlib>
#include <iterator>

#include "base/interfaces/surface.h"

namespace cgmanager {

CCGCache::~CCGCache()
{
    for (Entry& entry : entries_)
        entry.picture.Reset(); // most recently used first
}

std::int64_t CCGCache::Cost(ISurface* picture)
{
    // Pitches may be negative, hence the absolute values. A pitch of 2560, no alpha rows and 480
    // lines cost 1,228,800 bytes.
    return (std::llabs(picture->GetPitch()) + std::llabs(picture->GetAlphaPitch())) *
        std::int64_t(picture->GetHeight());
}

ISurface* CCGCache::Find(const std::string& name)
{
    const auto found = byName_.find(name);
    if (found == byName_.end())
        return nullptr;
    const auto it = found->second;
    // Splicing relinks the node without copying it, so the iterator kept in byName_ stays valid.
    entries_.splice(entries_.begin(), entries_, it);
    it->picture->AddRef(); // the caller's
    return it->picture.Get();
}

bool CCGCache::Contains(const std::string& name) const { return byName_.count(name) != 0; }

void CCGCache::Add(const std::string& name, ISurface* picture)
{
    const std::int64_t cost = Cost(picture);
    entries_.push_front({name, RefPtr<ISurface>::Share(picture), cost});
    byName_[name] = entries_.begin(); // a name added again is found as its newest entry
    total_ += cost;
    while (total_ > budget_ && entries_.size() > 1) {
        Entry& last = entries_.back();
        total_ -= last.cost;
        const auto named = byName_.find(last.name);
        // A name added twice has two nodes but one map entry, for the newer. Dropping the older
        // node must leave that entry alone.
        if (named != byName_.end() && named->second == std::prev(entries_.end()))
            byName_.erase(named);
        entries_.pop_back();
    }
}

} // namespace cgmanager
