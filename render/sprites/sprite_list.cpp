#include "render/sprites/sprite_list.h"

#include <limits>
#include <new>
#include <utility>

namespace chipmunk {

CSprite* CSpriteList::Find(std::int32_t number) const
{
    const auto found = sprites_.find(number);
    return found == sprites_.end() ? nullptr : found->second.Get();
}

CSprite* CSpriteList::Create(std::int32_t number)
{
    Delete(number);
    auto* sprite = new (std::nothrow) CSprite(number);
    if (!sprite)
        return nullptr;
    sprites_.emplace(number, RefPtr<CSprite>::Adopt(sprite));
    return sprite;
}

bool CSpriteList::Delete(std::int32_t number)
{
    const auto found = sprites_.find(number);
    if (found == sprites_.end())
        return false;
    RefPtr<CSprite> sprite = std::move(found->second);
    sprites_.erase(found);
    if (number < usedRunEnd_)
        usedRunEnd_ = number;
    return true; // the sprite goes after its entry
}

void CSpriteList::Clear()
{
    // Emptied before the releases, so that nothing a release runs finds a dying entry.
    std::map<std::int32_t, RefPtr<CSprite>> old;
    old.swap(sprites_);
    usedRunEnd_ = 1;
    for (auto& [number, sprite] : old)
        sprite.Reset(); // in ascending number
}

std::int32_t CSpriteList::GetFreeNumber() const
{
    // The scan resumes where the last one ended: the numbers below it are
    // still in use unless a deletion lowered it.
    std::int32_t next = usedRunEnd_ < 1 ? 1 : usedRunEnd_;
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
        sprites_.emplace(number, std::move(copy));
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
