#include "render/sprites/sprite_list.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace chipmunk {

namespace {

// Numbers past this one are found through the tree alone, so that a script's
// far number costs no index memory.
constexpr std::int32_t kIndexLimit = 1 << 20;

} // namespace

void CSpriteList::Index(std::int32_t number, CSprite* sprite)
{
    if (number < 0)
        return;
    const std::size_t at = std::size_t(number);
    if (at >= index_.size()) {
        if (number >= kIndexLimit || at > 2 * sprites_.size() + 1024)
            return;
        const std::size_t old = index_.size();
        index_.resize(std::min(std::max({at + 1, 2 * old, std::size_t(64)}), std::size_t(kIndexLimit)), nullptr);
        // Numbers already held in the new range come in from the tree.
        const auto end = sprites_.lower_bound(std::int32_t(index_.size()));
        for (auto it = sprites_.lower_bound(std::int32_t(old)); it != end; ++it)
            index_[std::size_t(it->first)] = it->second.Get();
    }
    index_[at] = sprite;
}

CSprite* CSpriteList::Find(std::int32_t number) const
{
    if (number >= 0 && std::size_t(number) < index_.size())
        return index_[std::size_t(number)];
    const auto found = sprites_.find(number);
    return found == sprites_.end() ? nullptr : found->second.Get();
}

CSprite* CSpriteList::Create(std::int32_t number)
{
    // The index answers for the numbers below its size: a free one is not
    // searched for in the tree.
    if (number < 0 || std::size_t(number) >= index_.size() || index_[std::size_t(number)])
        Delete(number);
    auto* sprite = new (std::nothrow) CSprite(number);
    if (!sprite)
        return nullptr;
    // Numbers mostly come in ascending order: the end is tried first.
    sprites_.emplace_hint(sprites_.end(), number, RefPtr<CSprite>::Adopt(sprite));
    Index(number, sprite);
    return sprite;
}

bool CSpriteList::Delete(std::int32_t number)
{
    const auto found = sprites_.find(number);
    if (found == sprites_.end())
        return false;
    RefPtr<CSprite> sprite = std::move(found->second);
    sprites_.erase(found);
    if (number >= 0 && std::size_t(number) < index_.size())
        index_[std::size_t(number)] = nullptr;
    if (number < usedRunEnd_)
        usedRunEnd_ = number;
    return true; // the sprite goes after its entry
}

void CSpriteList::Clear()
{
    // Emptied before the releases, so that nothing a release runs finds a dying entry.
    std::map<std::int32_t, RefPtr<CSprite>> old;
    old.swap(sprites_);
    index_.clear();
    usedRunEnd_ = 1;
    for (auto& [number, sprite] : old)
        sprite.Reset(); // in ascending number
}

std::int32_t CSpriteList::GetFreeNumber() const
{
    // The scan resumes where the last one ended: the numbers below it are
    // still in use unless a deletion lowered it.
    std::int32_t next = usedRunEnd_ < 1 ? 1 : usedRunEnd_;
    while (std::size_t(next) < index_.size() && index_[std::size_t(next)])
        ++next;
    // The index holds every sprite below its size, so a gap found in it is free.
    if (std::size_t(next) < index_.size()) {
        usedRunEnd_ = next;
        return next;
    }
    for (auto it = sprites_.find(next); it != sprites_.end() && it->first == next; ++it) {
        if (next == std::numeric_limits<std::int32_t>::max())
            break; // every positive number is in use; the caller's creation replaces the last
        ++next;
    }
    usedRunEnd_ = next;
    return next;
}

bool CSpriteList::CopyFrom(const CSpriteList& source)
{
    if (&source == this)
        return true;
    Clear();
    for (const auto& [number, sprite] : source.sprites_) {
        auto copy = RefPtr<CSprite>::Adopt(sprite->Clone());
        if (!copy)
            return false;
        CSprite* held = copy.Get();
        sprites_.emplace(number, std::move(copy));
        Index(number, held);
    }
    return true;
}

bool CSpriteList::BindPlugin(std::int32_t number, IDrawD3DPlugin* plugin)
{
    CSprite* sprite = Find(number);
    if (!sprite)
        return false;
    sprite->SetDrawPlugin(plugin);
    return true;
}

void CSpriteList::ReleasePlugins()
{
    for (auto& [number, sprite] : sprites_)
        sprite->SetDrawPlugin(nullptr);
}

void CSpriteList::ReleasePlugin(IDrawD3DPlugin* plugin)
{
    if (!plugin)
        return;
    for (auto& [number, sprite] : sprites_)
        if (sprite->GetDrawPlugin() == plugin)
            sprite->SetDrawPlugin(nullptr);
}

std::vector<std::int32_t> CSpriteList::Numbers() const
{
    std::vector<std::int32_t> numbers;
    numbers.reserve(sprites_.size());
    for (const auto& entry : sprites_)
        numbers.push_back(entry.first);
    return numbers;
}

} // namespace chipmunk
