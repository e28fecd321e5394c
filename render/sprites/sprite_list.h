#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "base/component/ref_ptr.h"
#include "render/sprites/sprite.h"

namespace chipmunk {

// Sprites by number, ascending; the list holds one reference to each.
class CSpriteList {
public:
    CSpriteList() = default;
    CSpriteList(const CSpriteList&) = delete;
    CSpriteList& operator=(const CSpriteList&) = delete;
    ~CSpriteList() { Clear(); }

    // The sprite of that number, or null; no reference is added.
    CSprite* Find(std::int32_t number) const;
    // A new sprite with the defaults under the number, replacing (and
    // dropping) one already there; null when it cannot be allocated.
    CSprite* Create(std::int32_t number);
    // Drops the list's reference and erases the entry; false for an unknown number.
    bool Delete(std::int32_t number);
    void Clear();
    // 1 when sprite 1 is absent; otherwise one past the unbroken run 1, 2, 3, ...
    std::int32_t GetFreeNumber() const;
    // Empties this list and fills it with copies of the source's sprites in
    // ascending number; false at the first copy that cannot be allocated
    // (the copies made so far stay).
    bool CopyFrom(const CSpriteList& source);

    // For a number present: releases its plug-in and holds this one; false otherwise.
    bool BindPlugin(std::int32_t number, IDrawD3DPlugin* plugin);
    // Drops every sprite's plug-in.
    void ReleasePlugins();
    // Drops this plug-in from every sprite that holds exactly it.
    void ReleasePlugin(IDrawD3DPlugin* plugin);

    const std::map<std::int32_t, RefPtr<CSprite>>& Sprites() const { return sprites_; }
    // Calls visit(number, sprite) for every sprite in ascending number, the
    // indexed numbers read from the index rather than the tree (a frame's walk
    // then chases no tree nodes); stops at the first visit that answers false
    // and answers false then.
    template <class Visit>
    bool VisitInOrder(Visit&& visit) const;
    std::size_t Count() const { return sprites_.size(); }
    // The numbers in ascending order.
    std::vector<std::int32_t> Numbers() const;

private:
    static constexpr std::size_t kVisitAhead = 8;

    // Notes the sprite under its number in the index, growing the index to
    // it when the number is near the ones in use.
    void Index(std::int32_t number, CSprite* sprite);

    std::map<std::int32_t, RefPtr<CSprite>> sprites_;
    // The sprites by number below its size (null where none): the dense
    // numbers the engine hands out are found without walking the tree.
    std::vector<CSprite*> index_;
    // Every number from 1 below this one is in use.
    mutable std::int32_t usedRunEnd_ = 1;
};

template <class Visit>
bool CSpriteList::VisitInOrder(Visit&& visit) const
{
    auto it = sprites_.begin();
    for (; it != sprites_.end() && it->first < 0; ++it)
        if (!visit(it->first, it->second.Get()))
            return false;
    const std::size_t indexed = index_.size();
    for (std::size_t number = 0; number < indexed; ++number) {
        // The sprites lie apart in memory: the one a few numbers on is fetched meanwhile.
        if (number + kVisitAhead < indexed)
            if (const CSprite* ahead = index_[number + kVisitAhead])
                for (std::size_t line = 0; line < sizeof(CSprite); line += 64)
                    __builtin_prefetch(reinterpret_cast<const char*>(ahead) + line);
        if (CSprite* sprite = index_[number]; sprite && !visit(static_cast<std::int32_t>(number), sprite))
            return false;
    }
    if (indexed)
        it = sprites_.lower_bound(static_cast<std::int32_t>(indexed));
    for (; it != sprites_.end(); ++it)
        if (!visit(it->first, it->second.Get()))
            return false;
    return true;
}

// One scene: its sprites.
struct CSactScene {
    CSpriteList sprites;
};

} // namespace chipmunk
