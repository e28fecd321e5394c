// The sprite holder of a plain part: its four state slots, their sprites
// made at first use, the state sounds and the holder's record.
#include <algorithm>

#include "parts/core/component_list.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/ll_parts.h"
#include "parts/sprites/sounds.h"
#include "parts/sprites/text_sprite.h"

namespace partsengine {
// With null services there is no sound manager either, so LoadStateSound can load nothing.
CLLParts::CLLParts(const PartsServices* services)
    : services_(services),
      soundManager_(services ? services->sounds : nullptr)
{
    NoteTimed();
}

// Makes the plain CG sprite that an empty slot stands for. The state gathered in EmptySlot is
// written straight into the sprite's fields, so AssignZ and SetAlphaClipper need not run again for
// it: both have kept the empty slot up to date. It is const because making the sprite late changes
// nothing that a caller set.
CSprite* CLLParts::Materialize(int index) const
{
    const EmptySlot& e = empty_[std::size_t(index)];
    CSprite* sprite = new CCGSprite(services_);
    sprite->settings_.z = e.z;
    sprite->zWritten_ = e.zWritten;
    sprite->settings_.shown = e.shown;
    sprite->settings_.alphaClipper = e.alphaClipper;
    sprite->holderLayoutChanged_ = layoutChanged_;
    sprite->dirty.Adopt(changed_, e.dirty);
    slots_[std::size_t(index)] = sprite;
    return sprite;
}

// Does for a slot without a sprite what a sprite's own dirty flag does through its sink: marks the
// slot and tells whoever watches the holder.
void CLLParts::RaiseEmpty(EmptySlot& e) const
{
    e.dirty = true;
    if (changed_)
        *changed_ = true;
}

CCGSprite* CLLParts::GetCGSprite(int i) { return GetSpriteAs<CCGSprite, kCGSprite>(i); }

CLLParts::~CLLParts()
{
    // Sounds go through DropSound so that the manager's count of sounds held by parts stays
    // balanced.
    DropSound(2);
    DropSound(3);
    for (CSprite*& slot : slots_) {
        if (!slot)
            continue;
        // Unhooked before the release: a sprite that someone else still references must not keep
        // pointers to flags that belong to this holder or its owner.
        Unhook(slot);
        slot->Release();
        slot = nullptr;
    }
}

void CLLParts::Unhook(CSprite* sprite)
{
    sprite->holderLayoutChanged_ = nullptr;
    sprite->dirty.SetSink(nullptr);
}

// Takes over the caller's reference to the sprite; the slot gives it back with one Release. The
// new sprite is hooked up and in its slot before the old one is released.
void CLLParts::Install(int index, CSprite* sprite)
{
    sprite->holderLayoutChanged_ = layoutChanged_;
    sprite->dirty.SetSink(changed_);
    CSprite*& slot = slots_[std::size_t(index)];
    if (CSprite* old = slot) {
        Unhook(old);
        slot = sprite;
        old->Release(); // its engine sprites go
    } else {
        slot = sprite;
    }
    // The new sprite has not been told the clipper. Without this, SetAlphaClipper would skip it
    // when the same number is pushed again.
    pushedClipper_ = kNoClipperPushed;
    NoteTimed();
    *layoutChanged_ = true;
}

void CLLParts::SetChangeSinks(bool* changed, bool* layoutChanged)
{
    dirty.SetSink(changed);
    changed_ = changed;
    // Without a flag from outside the holder uses its own, so layoutChanged_ can be written
    // through without a null check.
    layoutChanged_ = layoutChanged ? layoutChanged : &ownLayoutChanged_;
    for (std::size_t i = 0; i < 4; ++i) {
        // A change noted on an empty slot before the sink was attached is reported now, or the new
        // watcher would miss it.
        if (CSprite* slot = slots_[i]) {
            slot->holderLayoutChanged_ = layoutChanged_;
            slot->dirty.SetSink(changed);
        } else if (empty_[i].dirty && changed) {
            *changed = true;
        }
    }
    *layoutChanged_ = true;
}

// Returns the slot's sprite, or null for an index outside 0 to 3. An unknown kind counts as a
// plain CG. A slot that already has the kind keeps its sprite with all its settings; otherwise the
// old sprite is replaced and nothing is carried over.
CSprite* CLLParts::SetSpriteType(int kind, int index)
{
    if (index < 0 || index > 3)
        return nullptr;
    if (kind < kCGSprite || kind > kMovieSprite)
        kind = kCGSprite;
    if (SlotType(index) != kind) {
        Install(index, MakePartsSprite(kind, services_));
        dirty = true;
    }
    return Slot(index);
}

// The counterpart of LoadStateSound: the -1 here answers the +1 there. The manager needs no check,
// since LoadStateSound creates a sound only when there is one.
void CLLParts::DropSound(int state)
{
    if (sounds_[state]) {
        sounds_[state]->Release();
        soundManager_->NoteHeldByParts(-1);
    }
    sounds_[state] = nullptr;
}

// The number is recorded for all four states, but only states 2 and 3 load a sound.
void CLLParts::SetStateSound(int state, int number)
{
    if (state < 0 || state > 3)
        return;
    soundNumbers_[state] = number;
    if (state == 2 || state == 3)
        LoadStateSound(state, number);
}

void CLLParts::LoadStateSound(int state, int number)
{
    if (state != 2 && state != 3)
        return;
    // The old sound goes first, so number 0 or a failed creation leaves the state without one. The
    // recorded number in soundNumbers_ is not touched here.
    DropSound(state);
    if (number != 0 && soundManager_)
        sounds_[state] = soundManager_->CreateSound(number);
    if (sounds_[state])
        soundManager_->NoteHeldByParts(1);
}

// Answers from the loaded sound, not from the recorded number, so it gives 0 where a number is
// recorded but its sound could not be created.
int CLLParts::GetHeldSoundNumber(int state) const
{
    return (state == 2 || state == 3) && sounds_[state] ? sounds_[state]->GetNumber() : 0;
}

void CLLParts::PlayStateSound(int state)
{
    if ((state == 2 || state == 3) && soundNumbers_[state] != 0 && sounds_[state])
        sounds_[state]->Play();
}

// Brings the holder back to its starting state. Plain CG sprites are kept and reset in place;
// sprites of other kinds are released and their slots become empty. With spritesDropped, a slot
// forgets its engine sprites before Reset or Release could let them go.
void CLLParts::Reset(bool spritesDropped)
{
    DropHeldSounds();
    soundNumbers_ = {};
    // Every engine sprite goes before any is made again, as when the
    // holder is replaced (no slot made here has one).
    for (int i = 0; i < 4; ++i) {
        CSprite* slot = slots_[std::size_t(i)];
        empty_[std::size_t(i)] = EmptySlot();
        if (!slot)
            continue;
        if (spritesDropped)
            slot->ForgetEngineSprites();
        if (slot->GetType() == kCGSprite) {
            static_cast<CCGSprite*>(slot)->Reset();
        } else {
            Unhook(slot);
            slots_[std::size_t(i)] = nullptr;
            slot->Release();
        }
    }
    NoteTimed();
    if (changed_)
        *changed_ = true;
    // No draw orders are assigned any more; together with the raised layout flag this makes the
    // next AssignZ number every slot from 1 to 3 anew.
    firstDrawOrder_ = -1;
    drawOrderCount_ = 0;
    pushedClipper_ = kNoClipperPushed;
    *layoutChanged_ = true;
    dirty = true;
}

void CLLParts::ForgetEngineSprites()
{
    for (std::size_t i = 0; i < 4; ++i) {
        // An empty slot has no engine sprite to forget. It only notes that its draw order is
        // unwritten and asks for a new numbering.
        if (slots_[i])
            slots_[i]->ForgetEngineSprites();
        else
            empty_[i].zWritten = false, *layoutChanged_ = true;
    }
}

void CLLParts::DropHeldSounds()
{
    DropSound(2);
    DropSound(3);
}

// Slot makes the sprite of an empty slot, so afterwards all four slots have one. The first refusal
// ends the loop, and slots before it keep the new size.
bool CLLParts::SetCGReductionSize(int size)
{
    dirty = true;
    for (int i = 0; i < 4; ++i)
        if (CSprite* slot = Slot(i);
            slot->GetType() == kCGSprite && !static_cast<CCGSprite*>(slot)->SetReductionSize(size))
            return false;
    return true;
}

bool CLLParts::SetCGThumbnailMode(bool on)
{
    dirty = true;
    for (int i = 0; i < 4; ++i)
        if (CSprite* slot = Slot(i); slot->GetType() == kCGSprite && !static_cast<CCGSprite*>(slot)->SetThumbnailMode(on))
            return false;
    return true;
}

CTextSprite* CLLParts::GetTextSprite(int i) { return GetSpriteAs<CTextSprite, kTextSprite>(i); }

// Hands out draw orders to slots 1 to 3 and moves the counter past them. From 10, with slots 1 and
// 3 empty and a sprite of four orders in slot 2, they get 10, 11 and 15 and the counter ends at
// 16. If nothing changed and the next call starts at 10 again, the first test just adds the 6.
void CLLParts::AssignZ(int& counter)
{
    if (!*layoutChanged_ && counter == firstDrawOrder_) {
        counter += drawOrderCount_;
        return;
    }
    const int first = counter;
    for (std::size_t i = 1; i < 4; ++i) {
        if (CSprite* slot = slots_[i]) {
            slot->SetZ(counter);
            counter += slot->GetDrawOrderCount();
            continue;
        }
        EmptySlot& e = empty_[i];
        if (e.z != counter)
            e.z = counter, RaiseEmpty(e);
        e.zWritten = true;
        ++counter;
    }
    firstDrawOrder_ = first;
    drawOrderCount_ = counter - first;
    *layoutChanged_ = false;
}

void CLLParts::SetAlphaClipper(int spriteNumber)
{
    // Install, Reset and Load set pushedClipper_ back to kNoClipperPushed, so this shortcut cannot
    // hide the number from a new or reset sprite.
    if (spriteNumber == pushedClipper_)
        return;
    pushedClipper_ = spriteNumber;
    for (std::size_t i = 1; i < 4; ++i)
        if (CSprite* slot = slots_[i])
            slot->SetAlphaClipper(spriteNumber);
        else
            if (empty_[i].alphaClipper != spriteNumber)
                empty_[i].alphaClipper = spriteNumber, RaiseEmpty(empty_[i]);
}

void CLLParts::AdvanceTime(int elapsed)
{
    // Only the timed kinds keep a clock: the others need not be visited each frame.
    if (!timed_)
        return;
    for (int i = 1; i < 4; ++i)
        if (slots_[i])
            slots_[i]->AdvanceTime(elapsed);
}

// Must run after a slot changes its kind, as Install and Reset do. Materialize need not call it,
// because a plain CG has no clock.
void CLLParts::NoteTimed()
{
    timed_ = false;
    for (int i = 1; i < 4; ++i)
        if (const CSprite* slot = slots_[i]; slot && (slot->GetType() == kLoopCGSprite || slot->GetType() == kFlatSprite))
            timed_ = true;
}

bool CLLParts::IsSpriteDirty() const
{
    for (std::size_t i = 1; i < 4; ++i)
        if (slots_[i] ? slots_[i]->IsDirty() : empty_[i].dirty)
            return true;
    return false;
}

// Picks the state to draw when the wanted one has no created sprite: 3 falls back to 2 if that is
// created, and otherwise to 1, which is returned untested. It reads slots_ directly, so asking
// makes no sprite.
int CLLParts::ResolveState(int state, bool fallback) const
{
    const auto created = [this](int i) { return slots_[std::size_t(i)] && slots_[std::size_t(i)]->IsCreated(); };
    if (!fallback || state < 0 || state > 3 || created(state))
        return state;
    return state == 3 && created(2) ? 2 : 1;
}

void CLLParts::Update(const CSpritePlacement& placement, const CSpriteLook& look, int shownState, bool shown,
                      bool partChanged)
{
    // Slot 0 takes no draw order and is never drawn: state 0 hides the
    // part. Its engine sprite is hidden too, since a new one may start shown.
    for (std::size_t i = 0; i < 4; ++i) {
        const bool show = shown && i != 0 && int(i) == shownState;
        if (slots_[i]) {
            slots_[i]->SetShow(show);
        } else if (empty_[i].shown != show) {
            empty_[i].shown = show;
            RaiseEmpty(empty_[i]);
        }
    }
    // Only the shown slot is placed, and only after a change of the part, the holder or that slot.
    // An empty slot that has just become shown was marked by RaiseEmpty above, so it is applied as
    // well.
    if (shown && shownState >= 1 && shownState <= 3 &&
        (partChanged || dirty || (slots_[std::size_t(shownState)] ? slots_[std::size_t(shownState)]->IsDirty()
                                                                    : empty_[std::size_t(shownState)].dirty)))
        ApplyModel(shownState, placement, look);
    for (std::size_t i = 1; i < 4; ++i)
        if (slots_[i])
            slots_[i]->ClearDirty();
        else
            empty_[i].dirty = false;
}

void CLLParts::ApplyModel(int index, const CSpritePlacement& placement, const CSpriteLook& look)
{
    if (index < 0 || index > 3)
        return;
    // An empty slot gets its sprite here, when it is first placed.
    CSprite* sprite = Slot(index);
    sprite->Apply(placement, look);
    sprite->ClearDirty();
}

void CLLParts::ClearChanges()
{
    // Slot flags are cleared only along with the holder's own flag, which Update reads but leaves
    // set. Slot 0 matters here because Update does not clear it.
    if (!dirty)
        return;
    dirty = false;
    for (std::size_t i = 0; i < 4; ++i)
        if (slots_[i])
            slots_[i]->ClearDirty();
        else
            empty_[i].dirty = false;
}

// Writes sound number, kind and sprite record for each state, in the order Load reads them. An
// empty slot writes an empty CG record, so saving makes no sprites.
bool CLLParts::Save(fileimage::CFileImageMaker& image) const
{
    for (int i = 0; i < 4; ++i) {
        image.WriteInt(soundNumbers_[i]);
        image.WriteInt(SlotType(i));
        if (!slots_[std::size_t(i)])
            CCGSprite::SaveEmpty(image);
        else if (!slots_[std::size_t(i)]->Save(image))
            return false;
    }
    return true;
}

// A failure part-way returns false and leaves the states read so far in place.
bool CLLParts::Load(fileimage::CFileImageAnalyser& image)
{
    pushedClipper_ = kNoClipperPushed;
    for (int i = 0; i < 4; ++i) {
        int sound = 0, kind = 0;
        if (!image.ReadInt(sound) || !image.ReadInt(kind))
            return false;
        if (kind < kCGSprite || kind > kMovieSprite)
            return false;
        SetStateSound(i, sound);
        // A slot of another kind, or one that already has engine sprites, gets a fresh sprite, so
        // the record is not read over an old picture.
        if (SlotType(i) != kind || !Slot(i)->GetSpriteNumbers().empty())
            Install(i, MakePartsSprite(kind, services_));
        if (!Slot(i)->Load(image))
            return false;
    }
    dirty = true;
    return true;
}

// The caller owns the returned reference. A kind outside the list gives a plain CG sprite.
CSprite* MakePartsSprite(int kind, const PartsServices* services)
{
    switch (kind) {
    case kLoopCGSprite: return new CLoopCGSprite(services);
    case kTextSprite: return new CTextSprite(services);
    case kHGaugeSprite: return new CHGaugeSprite(services);
    case kVGaugeSprite: return new CVGaugeSprite(services);
    case kNumeralSprite: return new CNumeralSprite(services);
    case kRectangleDetectionSprite: return new CRectangleDetectionSprite();
    case kConstructionSprite: return new CConstructionSprite(services);
    case kCGDetectionSprite: return new CCGDetectionSprite(services);
    case kFlatSprite: return new CFlatSprite(services);
    case k3DLayerSprite: return new C3DLayerSprite(services);
    case kMovieSprite: return new CMovieSprite(services);
    default: return new CCGSprite(services);
    }
}

} // namespace partsengine
