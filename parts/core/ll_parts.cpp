// The sprite holder of a plain part: its four state slots, their sprites
// made at first use, the state sounds and the holder's record.
#include <algorithm>

#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/ll_parts.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/sounds.h"
#include "parts/sprites/text_sprite.h"

namespace partsengine {
// The holder keeps four state slots, each either a real sprite or a small settings record that
// stands in for one. Slot() and the typed getters turn a record into a sprite when something needs
// it, and Install swaps in a sprite of another kind. Each frame AssignZ hands out draw orders, and
// Update resolves the state to show, hides the rest and pushes placement and look into that one.
// Changes travel upwards through two marks, *changed_ and *layoutChanged_, which sprites and
// records both raise. The services pointer is kept, not owned, and is used whenever a sprite is
// made, so it must outlive the holder.
CLLParts::CLLParts(const PartsServices* services)
    : services_(services),
      soundManager_(services ? services->sounds : nullptr)
{
    NoteTimed();
}

// Const because GetSprite and other const callers come here; slots_ and empty_ are mutable for
// that. The new sprite is a CG sprite because SlotType already reports an empty slot as one, so
// the slot's kind does not change. The settings go straight into the fields, so the sprite
// continues where the record stood.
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
    // From here on the record is stale: empty_ is read only while the slot is null, and Reset
    // renews it before a slot can become null again.
    slots_[std::size_t(index)] = sprite;
    return sprite;
}

// The record's flag is a plain bool with no sink of its own, so the owner's mark has to be raised
// by hand.
void CLLParts::RaiseEmpty(EmptySlot& e) const
{
    e.dirty = true;
    if (changed_)
        *changed_ = true;
}

// Defined here because the cast in GetSpriteAs needs the full class, which the header only
// forward-declares.
CCGSprite* CLLParts::GetCGSprite(int i) { return GetSpriteAs<CCGSprite, kCGSprite>(i); }

CLLParts::~CLLParts()
{
    // Goes through DropSound so that the sound manager's count of held sounds falls too; the
    // manager must therefore still exist at this point.
    DropSound(2);
    DropSound(3);
    for (CSprite*& slot : slots_) {
        if (!slot)
            continue;
        // Another reference may keep the sprite alive after Release, and it must not go on writing
        // to marks of a holder that is gone.
        Unhook(slot);
        slot->Release();
        slot = nullptr;
    }
}

// Without an owner's mark the layout pointer leads to ownLayoutChanged_ inside this holder, so it
// would dangle once the holder is destroyed.
void CLLParts::Unhook(CSprite* sprite)
{
    sprite->holderLayoutChanged_ = nullptr;
    sprite->dirty.SetSink(nullptr);
}

// The sprite does not receive the settings of the one it replaces, nor those of an empty slot's
// record. Draw order, clipper and visibility reach it through the next AssignZ, SetAlphaClipper
// and Update, which is why the marks below are reset.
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
    // INT_MIN equals no clipper that is passed in, not even -1, so the next SetAlphaClipper cannot
    // return early and also reaches the new sprite.
    pushedClipper_ = kNoClipperPushed;
    NoteTimed();
    *layoutChanged_ = true;
}

// A null layoutChanged falls back to the holder's own flag, so *layoutChanged_ can be written
// without a check, while changed_ may be null and is tested before use.
void CLLParts::SetChangeSinks(bool* changed, bool* layoutChanged)
{
    dirty.SetSink(changed);
    changed_ = changed;
    layoutChanged_ = layoutChanged ? layoutChanged : &ownLayoutChanged_;
    // Sprites get the new sinks directly. An empty slot has none, so a change it already holds is
    // passed to the new owner here and would otherwise go unnoticed.
    for (std::size_t i = 0; i < 4; ++i) {
        if (CSprite* slot = slots_[i]) {
            slot->holderLayoutChanged_ = layoutChanged_;
            slot->dirty.SetSink(changed);
        } else if (empty_[i].dirty && changed) {
            *changed = true;
        }
    }
    *layoutChanged_ = true;
}

CSprite* CLLParts::SetSpriteType(int kind, int index)
{
    // Checked first because SlotType and Install index the arrays without a check.
    if (index < 0 || index > 3)
        return nullptr;
    // A kind outside the known ones matches no sprite: a fresh CG sprite each time.
    if (kind < kCGSprite || kind > kMovieSprite || SlotType(index) != kind) {
        Install(index, MakePartsSprite(kind, services_));
        dirty = true;
    }
    // An empty slot counts as a CG sprite: asking for kCGSprite there installs nothing and leaves
    // dirty alone, and the sprite is made by this call.
    return Slot(index);
}

// Expects state 2 or 3 and does not check it. A held sound implies a sound manager, since
// LoadStateSound creates sounds only through one, so the manager needs no null test here.
void CLLParts::DropSound(int state)
{
    if (sounds_[state]) {
        sounds_[state]->Release();
        soundManager_->NoteHeldByParts(-1);
    }
    sounds_[state] = nullptr;
}

// The number is stored for all four states, but only 2 and 3 load: 5 for state 1 is just
// remembered, 5 for state 2 is also created. An unchanged number returns early, so after
// DropHeldSounds it takes LoadStateSound to bring the same sound back.
void CLLParts::SetStateSound(int state, int number)
{
    if (state < 0 || state > 3 || soundNumbers_[state] == number)
        return;
    soundNumbers_[state] = number;
    if (state == 2 || state == 3)
        LoadStateSound(state, number);
}

void CLLParts::LoadStateSound(int state, int number)
{
    if (state != 2 && state != 3)
        return;
    // Dropped before the new one is created, so number 0, no manager or a failed creation all
    // leave the state without a sound.
    DropSound(state);
    if (number != 0 && soundManager_)
        sounds_[state] = soundManager_->CreateSound(number);
    // Counted only when a sound was really obtained, to pair with the -1 in DropSound.
    if (sounds_[state])
        soundManager_->NoteHeldByParts(1);
}

// Asks the loaded sound itself. The answer can differ from GetStateSoundNumber, for example 0
// after DropHeldSounds while the stored number stays.
int CLLParts::GetHeldSoundNumber(int state) const
{
    return (state == 2 || state == 3) && sounds_[state] ? sounds_[state]->GetNumber() : 0;
}

void CLLParts::PlayStateSound(int state)
{
    if ((state == 2 || state == 3) && soundNumbers_[state] != 0 && sounds_[state])
        sounds_[state]->Play();
}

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
        // Must come before the Reset or Release below, so that these do not deal with engine
        // sprites that are already gone.
        if (spritesDropped)
            slot->ForgetEngineSprites();
        // A CG sprite stays in its slot with its sinks attached. Any other kind is let go and the
        // null slot then reads as an empty CG slot.
        if (slot->GetType() == kCGSprite) {
            static_cast<CCGSprite*>(slot)->Reset();
        } else {
            Unhook(slot);
            slots_[std::size_t(i)] = nullptr;
            slot->Release();
        }
    }
    // Only CG sprites and empty slots are left now, so this turns timed_ off.
    NoteTimed();
    if (changed_)
        *changed_ = true;
    firstDrawOrder_ = -1;
    drawOrderCount_ = 0;
    pushedClipper_ = kNoClipperPushed;
    *layoutChanged_ = true;
    shownState = 1;
    fallback = true;
    dirty = true;
}

// An empty slot has no engine sprite to forget, but its draw order no longer counts as written.
// Raising the layout mark makes the next AssignZ walk the slots again instead of taking its
// shortcut.
void CLLParts::ForgetEngineSprites()
{
    for (std::size_t i = 0; i < 4; ++i) {
        if (slots_[i])
            slots_[i]->ForgetEngineSprites();
        else
            empty_[i].zWritten = false, *layoutChanged_ = true;
    }
}

// Leaves soundNumbers_ as they are, so a caller can load the same sounds again by number.
void CLLParts::DropHeldSounds()
{
    DropSound(2);
    DropSound(3);
}

// Slot() makes the sprites of empty slots, so after a full pass states 1-3 all have one. If slot 2
// refuses, slot 1 keeps the new size, slot 3 is not asked and dirty is not raised here.
bool CLLParts::SetCGReductionSize(int size)
{
    for (int i = 1; i < 4; ++i)
        if (CSprite* slot = Slot(i);
            slot->GetType() == kCGSprite && !static_cast<CCGSprite*>(slot)->SetReductionSize(size))
            return false;
    dirty = true;
    return true;
}

// Same course as SetCGReductionSize, including the sprites made for empty slots.
bool CLLParts::SetCGThumbnailMode(bool on)
{
    for (int i = 1; i < 4; ++i)
        if (CSprite* slot = Slot(i);
            slot->GetType() == kCGSprite && !static_cast<CCGSprite*>(slot)->SetThumbnailMode(on))
            return false;
    dirty = true;
    return true;
}

CTextSprite* CLLParts::GetTextSprite(int i) { return GetSpriteAs<CTextSprite, kTextSprite>(i); }

void CLLParts::AssignZ(int& counter)
{
    // Nothing moved, so the whole block is skipped: if the last walk went from 10 to 13, a call
    // with counter 10 just adds 3.
    if (!*layoutChanged_ && counter == firstDrawOrder_) {
        counter += drawOrderCount_;
        return;
    }
    const int first = counter;
    // A sprite may take several orders, an empty slot takes one. From 10, with a slot 2 sprite
    // that needs two, the slots get 10, 11 and 13 and the counter ends at 14.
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
    // The layout mark is cleared only after the walk, so one raised by the SetZ calls themselves
    // does not cause another walk.
    firstDrawOrder_ = first;
    drawOrderCount_ = counter - first;
    *layoutChanged_ = false;
}

void CLLParts::SetAlphaClipper(int spriteNumber)
{
    // Relies on every replacement, reset and load setting pushedClipper_ back; otherwise a new
    // sprite would miss an unchanged clipper.
    if (spriteNumber == pushedClipper_)
        return;
    pushedClipper_ = spriteNumber;
    for (std::size_t i = 1; i < 4; ++i)
        if (CSprite* slot = slots_[i])
            slot->SetAlphaClipper(spriteNumber);
        else if (empty_[i].alphaClipper != spriteNumber)
            empty_[i].alphaClipper = spriteNumber, RaiseEmpty(empty_[i]);
}

void CLLParts::SetAlphaClipper(CLLParts* clipper)
{
    // Makes the other holder's state 1 sprite if it is still empty. The number is read once, so a
    // later change of it reaches this holder only through another call.
    SetAlphaClipper(clipper ? clipper->Slot(1)->GetSpriteNumber() : -1);
}

void CLLParts::AdvanceTime(int elapsed)
{
    // Only the timed kinds keep a clock: the others need not be visited each frame.
    if (!timed_)
        return;
    // Once one slot is timed, every sprite in slots 1-3 gets the time, whatever its kind.
    for (int i = 1; i < 4; ++i)
        if (slots_[i])
            slots_[i]->AdvanceTime(elapsed);
}

// Has to run whenever a slot's kind may change, as in Install and Reset. Materialize can do
// without it, since a CG sprite is not a timed kind.
void CLLParts::NoteTimed()
{
    timed_ = false;
    for (int i = 1; i < 4; ++i)
        if (const CSprite* slot = slots_[i];
            slot && (slot->GetType() == kLoopCGSprite || slot->GetType() == kFlatSprite))
            timed_ = true;
}

// Slot 0 is left out because it is never drawn.
bool CLLParts::IsSpriteDirty() const
{
    for (std::size_t i = 1; i < 4; ++i)
        if (slots_[i] ? slots_[i]->IsDirty() : empty_[i].dirty)
            return true;
    return false;
}

// State 1 is the last resort and is returned without checking that it has a picture. With only
// state 1 created, 2 and 3 give 1, and so does 0. An index outside 0-3 comes back unchanged, so
// callers check the range themselves.
int CLLParts::ResolveState(int state) const
{
    if (!fallback || state < 0 || state > 3 || SlotCreated(state))
        return state;
    return state == 3 && SlotCreated(2) ? 2 : 1;
}

void CLLParts::SetState(int state, bool resetTime)
{
    if (state < 0 || state > 3)
        return;
    // Compared after fallback: selecting 2 without a picture while 1 shows resolves to 1 and
    // changes nothing. The resolved state is what gets stored, so a picture given to state 2 later
    // shows only after 2 is selected again.
    state = ResolveState(state);
    if (state == shownState)
        return;
    if (resetTime)
        Slot(state)->ResetTime();
    shownState = state;
    dirty = true;
}

// The values are matched to the struct's fields by position. Update builds the same placement and
// look inline so as to fetch the totals once; a change here or in LookOf belongs there too.
CSpritePlacement CLLParts::PlacementOf(CGUIComponent* part)
{
    const CGUIComponent::DrawTotals t = part->GetDrawTotals();
    // A scale below 0 would mirror the picture: it is flattened instead.
    return {
        t.x,       t.y,       part->Model().originMode,  std::max(t.scaleX, 0.0f), std::max(t.scaleY, 0.0f), t.rotateX,
        t.rotateY, t.rotateZ, part->Model().Projection()};
}

CSpriteLook CLLParts::LookOf(CGUIComponent* part)
{
    const CGUIComponent::DrawTotals t = part->GetDrawTotals();
    const CGUIModel& m = part->Model();
    CSpriteLook look;
    look.alpha = t.alpha;
    look.drawType = m.blendMode;
    look.addColor = t.addColor;
    look.multiplyColor = t.multiplyColor;
    look.textureOption = m.textureOption;
    look.textureFlag = m.textureFlag;
    return look;
}

bool CLLParts::HitTest(CGUIComponent* part, int x, int y, int state, bool alphaTest)
{
    if (state < 0 || state > 3 || !part)
        return false;
    // The placement is computed afresh, so the test follows the part even before the next Update.
    // Visibility is not considered here.
    return Slot(ResolveState(state))->HitTest(x, y, PlacementOf(part), alphaTest);
}

// No fallback here: a state without a picture answers with the part's total x even if state 1 has
// one.
float CLLParts::GetLeft(int state, CGUIComponent* part)
{
    if (state < 0 || state > 3 || !part)
        return 0.0f;
    return SlotCreated(state) ? slots_[std::size_t(state)]->GetLeft(PlacementOf(part)) : part->GetTotalX();
}

// The vertical counterpart of GetLeft, with the same rules.
float CLLParts::GetTop(int state, CGUIComponent* part)
{
    if (state < 0 || state > 3 || !part)
        return 0.0f;
    return SlotCreated(state) ? slots_[std::size_t(state)]->GetTop(PlacementOf(part)) : part->GetTotalY();
}

// The part must not be null, unlike in ApplyModel.
void CLLParts::Update(CGUIComponent* part, bool messageWindow, bool force, bool partChanged)
{
    const CGUIComponent::DrawTotals t = part->GetDrawTotals();
    const CGUIModel& m = part->Model();
    const CSpritePlacement placement{
        t.x,       t.y,       m.originMode,  std::max(t.scaleX, 0.0f), std::max(t.scaleY, 0.0f), t.rotateX,
        t.rotateY, t.rotateZ, m.Projection()};
    CSpriteLook look;
    look.alpha = t.alpha;
    look.drawType = m.blendMode;
    look.addColor = t.addColor;
    look.multiplyColor = t.multiplyColor;
    look.textureOption = m.textureOption;
    look.textureFlag = m.textureFlag;
    Update(placement, look, part->IsTotalShow(messageWindow), force, partChanged);
}

void CLLParts::Update(const CSpritePlacement& placement, const CSpriteLook& look, bool shown, bool force,
                      bool partChanged)
{
    // Resolved anew each frame, because a sprite may have gained or lost its picture since
    // SetState.
    const int current = GetCurrentState();
    // Slot 0 takes no draw order and is never drawn: state 0 hides the
    // part. Its engine sprite is hidden too, since a new one may start shown.
    for (std::size_t i = 0; i < 4; ++i) {
        const bool show = shown && i != 0 && int(i) == current;
        if (slots_[i]) {
            slots_[i]->SetShow(show);
        } else if (empty_[i].shown != show) {
            empty_[i].shown = show;
            RaiseEmpty(empty_[i]);
        }
    }
    // Another part's clipper is the state 1 picture, hidden or not.
    if (force)
        ApplyModel(1, placement, look);
    // Only the current state is pushed, so the other empty slots stay records. With shown and
    // force both false nothing is placed; the loop above has already hidden the slots.
    if ((shown || force) && current >= 1 && current <= 3 &&
        (partChanged || dirty ||
         (slots_[std::size_t(current)] ? slots_[std::size_t(current)]->IsDirty() : empty_[std::size_t(current)].dirty)))
        ApplyModel(current, placement, look);
    // Marks of states that are not showing are dropped as well: selecting one through SetState
    // raises dirty, which gets it applied then. The holder's own dirty stays up until
    // ClearChanges.
    for (std::size_t i = 1; i < 4; ++i)
        if (slots_[i])
            slots_[i]->ClearDirty();
        else
            empty_[i].dirty = false;
}

void CLLParts::ApplyModel(int index, CGUIComponent* part)
{
    if (part)
        ApplyModel(index, PlacementOf(part), LookOf(part));
}

void CLLParts::ApplyModel(int index, const CSpritePlacement& placement, const CSpriteLook& look)
{
    if (index < 0 || index > 3)
        return;
    CSprite* sprite = Slot(index);
    sprite->Apply(placement, look);
    // Cleared after Apply, so that the values just pushed do not count as a new change.
    sprite->ClearDirty();
}

void CLLParts::ClearChanges()
{
    // With dirty down the slots' marks are left alone; Update clears those of slots 1-3. Slot 0 is
    // cleared only on this path or when a model is applied to it.
    if (!dirty)
        return;
    dirty = false;
    for (std::size_t i = 0; i < 4; ++i)
        if (slots_[i])
            slots_[i]->ClearDirty();
        else
            empty_[i].dirty = false;
}

// Writes the fallback flag, the slot count, then a kind and a sprite record per slot, in the order
// Load reads them. The shown state and the state sounds are not part of the record.
bool CLLParts::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU8(fallback ? 1 : 0);
    image.WriteInt(4);
    for (int i = 0; i < 4; ++i) {
        image.WriteInt(SlotType(i));
        // Writes an empty CG sprite's record without making the sprite; Load hands it to a real CG
        // sprite, so both formats must agree.
        if (!slots_[std::size_t(i)])
            CCGSprite::SaveEmpty(image);
        else if (!slots_[std::size_t(i)]->Save(image))
            return false;
    }
    return true;
}

bool CLLParts::Load(fileimage::CFileImageAnalyser& image)
{
    // Sprites may be loaded in place without passing through Install, so the clipper has to be
    // forgotten here.
    pushedClipper_ = kNoClipperPushed;
    std::uint8_t flag = 0;
    int count = 0;
    if (!image.ReadU8(flag) || !image.ReadInt(count))
        return false;
    fallback = flag == 1;
    // A count of 2 leaves slots 2 and 3 as they were; a count of 5 loads four and then fails. On
    // failure the slots already read keep their new content.
    for (int i = 0; i < count; ++i) {
        int kind = 0;
        // No slot past the fourth.
        if (i > 3 || !image.ReadInt(kind))
            return false;
        // A slot read anew starts as a new sprite; one that already shows
        // something is replaced, so that nothing of it stays.
        if (kind < kCGSprite || kind > kMovieSprite || SlotType(i) != kind || !Slot(i)->GetSpriteNumbers().empty())
            Install(i, MakePartsSprite(kind, services_));
        if (!Slot(i)->Load(image))
            return false;
    }
    dirty = true;
    return true;
}

// Does not return null: kCGSprite and every unknown kind end in the default case. The caller
// receives the sprite's reference, which Install hands on to the slot.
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
