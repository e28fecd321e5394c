/*
 * Answers the parts engine's sprite calls from a table of records, without any pixels. A sprite's
 * number is its index in the table, and calls look it up through Find, so for an unknown or
 * deleted number setters do nothing, sizes are 0 and copies fail. Numbers come from the deleted
 * ones first and then from end_. Sizes of CGs come from the table a test fills beforehand.
 */
#include "tests/support/recording_sprite_engine.h"

#include <algorithm>
#include <functional>

#include "parts/sprites/engine_wrappers.h"

namespace partsengine {

CRecordingSpriteEngine& GetRecordingSpriteEngine()
{
    static CRecordingSpriteEngine engine;
    // Checked on every call, so the engine is installed again if the setting has gone back to
    // null, and another engine already set stays.
    if (!GetPartsSpriteEngine())
        SetPartsSpriteEngine(&engine);
    return engine;
}

int CRecordingSpriteEngine::CreateSprite(int width, int height)
{
    if (sprites_.empty())
        sprites_.emplace_back(); // no sprite 0
    int number = 0;
    if (!freeNumbers_.empty()) {
        // With std::greater the heap keeps its smallest number in front, and pop_heap moves that
        // to the back. After deleting 5 and then 2, the next sprites are 2 and 5.
        std::pop_heap(freeNumbers_.begin(), freeNumbers_.end(), std::greater<>());
        number = freeNumbers_.back();
        freeNumbers_.pop_back();
    } else {
        number = end_++;
        // After three sprites and a clear the table has 4 slots and end_ is 1: numbers 1 to 3
        // renew old slots, and 4 adds one.
        if (std::size_t(number) == sprites_.size())
            sprites_.emplace_back();
        else
            sprites_[std::size_t(number)].Renew();
    }
    // Taken only now, because adding a slot may move the table. Pointers from Find go stale the
    // same way.
    Sprite& s = sprites_[std::size_t(number)];
    s.width = width;
    s.height = height;
    s.exists = true;
    ++count_;
    return number;
}

void CRecordingSpriteEngine::DeleteSprite(int number)
{
    // Find rejects a number already deleted, so no number enters the heap twice.
    if (Sprite* s = Find(number)) {
        *s = Sprite();
        --count_;
        freeNumbers_.push_back(number);
        std::push_heap(freeNumbers_.begin(), freeNumbers_.end(), std::greater<>());
    }
}

void CRecordingSpriteEngine::ClearSprites()
{
    // Every sprite is gone, so numbering starts again; the slots stay for
    // the numbers handed out next.
    end_ = 1;
    // A number left here could be handed out while not below end_, where Find would not see it.
    freeNumbers_.clear();
    count_ = 0;
}

int CRecordingSpriteEngine::GetSpriteWidth(int number)
{
    const Sprite* s = Find(number);
    return s ? s->width : 0;
}

int CRecordingSpriteEngine::GetSpriteHeight(int number)
{
    const Sprite* s = Find(number);
    return s ? s->height : 0;
}

void CRecordingSpriteEngine::FillSprite(int number, int x, int y, int w, int h, int r, int g, int b, int a)
{
    if (Sprite* s = Find(number))
        s->fill = {x, y, w, h, r, g, b, a};
}

bool CRecordingSpriteEngine::SetSpriteCG(int number, const char* cgName)
{
    // Both lookups come before any change, so a failed call leaves the sprite as it was. On
    // success the CG's size replaces the one given at creation.
    const CGTable::Entry* cg = cgs.Find(cgName);
    Sprite* s = Find(number);
    if (!cg || !s)
        return false;
    s->cg = cg->first;
    s->width = cg->second.width;
    s->height = cg->second.height;
    return true;
}

void CRecordingSpriteEngine::SetSpritePos(int number, int x, int y)
{
    if (Sprite* s = Find(number))
        s->x = x, s->y = y;
}

void CRecordingSpriteEngine::SetSpriteZ(int number, int z)
{
    if (Sprite* s = Find(number))
        s->z = z;
}

void CRecordingSpriteEngine::SetSpriteShow(int number, bool show)
{
    if (Sprite* s = Find(number))
        s->show = show;
}

void CRecordingSpriteEngine::SetSpriteAlpha(int number, int alpha)
{
    if (Sprite* s = Find(number))
        s->alpha = alpha;
}

bool CRecordingSpriteEngine::CaptureScreen(int number)
{
    const Sprite* s = Find(number);
    if (!s)
        return false;
    ++captures;
    log.push_back("capture " + std::to_string(s->width) + "x" + std::to_string(s->height));
    return true;
}

bool CRecordingSpriteEngine::StretchCopy(int destination, int source)
{
    const Sprite* d = Find(destination);
    const Sprite* s = Find(source);
    if (!d || !s)
        return false;
    // The source comes first in the line, though second in the call: "copy 800x600 to 400x300".
    log.push_back("copy " + std::to_string(s->width) + "x" + std::to_string(s->height) + " to " +
                  std::to_string(d->width) + "x" + std::to_string(d->height));
    return true;
}

bool CRecordingSpriteEngine::SaveSpriteCG(int number, const char* fileName)
{
    const Sprite* s = Find(number);
    if (!s || !fileName || !*fileName)
        return false;
    // No file is written; the line in the log is all a save leaves.
    log.push_back(std::string("save ") + fileName + " " + std::to_string(s->width) + "x" + std::to_string(s->height));
    return true;
}

int CRecordingSpriteEngine::GetCGWidth(const char* cgName)
{
    const CGTable::Entry* cg = cgs.Find(cgName);
    return cg ? cg->second.width : 0;
}

int CRecordingSpriteEngine::GetCGHeight(const char* cgName)
{
    const CGTable::Entry* cg = cgs.Find(cgName);
    return cg ? cg->second.height : 0;
}

bool CRecordingSpriteEngine::ExistsCG(const char* cgName) { return cgs.Find(cgName) != nullptr; }

const CRecordingSpriteEngine::CGTable::Entry* CRecordingSpriteEngine::CGTable::Look(const char* name)
{
    // A string_view must not be built from null, so null searches as an empty name. A miss keeps
    // the last entry found.
    const auto it = map_.find(std::string_view(name ? name : ""));
    if (it == map_.end())
        return nullptr;
    last_ = &*it;
    return last_;
}

// Assignment keeps the object's address, so an engine already installed stays installed.
void CRecordingSpriteEngine::Reset() { *this = CRecordingSpriteEngine(); }

} // namespace partsengine
