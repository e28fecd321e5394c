#pragma once
#include <array>
#include <climits>
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/flat/flat_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/detection_sprite.h"
#include "parts/sprites/gauge_sprite.h"
#include "parts/sprites/layer_3d_sprite.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/sprites/movie_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/part_sprite.h"

namespace partsengine {

class CCGSprite;
class CGUIComponent;
class CSound;
class CSoundManager;
class CTextSprite;
struct PartsServices;

// The sprite holder of a plain part: four state slots and the state sounds.
class CLLParts {
public:
    // The sprites reach the engine, and the state sounds the sound manager,
    // through the services (none: the sprite engine alone, no sounds).
    explicit CLLParts(const PartsServices* services = nullptr);
    virtual ~CLLParts();
    CLLParts(const CLLParts&) = delete;
    CLLParts& operator=(const CLLParts&) = delete;

    // Slot 0-3 holds a sprite of the kind and is returned; an index above 3 does nothing (null).
    CSprite* SetSpriteType(int kind, int index);
    // Without a new reference. An empty slot gets its CG sprite here.
    CSprite* GetSprite(int index) const { return index >= 0 && index < 4 ? Slot(index) : nullptr; }
    // The slot's sprite, first made the named kind when it holds another.
    template <class Sprite, int Kind>
    Sprite* GetSpriteAs(int index)
    {
        if (index < 0 || index > 3)
            return nullptr;
        if (SlotType(index) != Kind)
            SetSpriteType(Kind, index);
        return static_cast<Sprite*>(Slot(index));
    }
    CCGSprite* GetCGSprite(int i);
    CLoopCGSprite* GetLoopCGSprite(int i) { return GetSpriteAs<CLoopCGSprite, kLoopCGSprite>(i); }
    CTextSprite* GetTextSprite(int i);
    CHGaugeSprite* GetHGaugeSprite(int i) { return GetSpriteAs<CHGaugeSprite, kHGaugeSprite>(i); }
    CVGaugeSprite* GetVGaugeSprite(int i) { return GetSpriteAs<CVGaugeSprite, kVGaugeSprite>(i); }
    CNumeralSprite* GetNumeralSprite(int i) { return GetSpriteAs<CNumeralSprite, kNumeralSprite>(i); }
    CRectangleDetectionSprite* GetRectangleDetectionSprite(int i)
    {
        return GetSpriteAs<CRectangleDetectionSprite, kRectangleDetectionSprite>(i);
    }
    CConstructionSprite* GetConstructionSprite(int i)
    {
        return GetSpriteAs<CConstructionSprite, kConstructionSprite>(i);
    }
    CCGDetectionSprite* GetCGDetectionSprite(int i) { return GetSpriteAs<CCGDetectionSprite, kCGDetectionSprite>(i); }
    CFlatSprite* GetFlatSprite(int i) { return GetSpriteAs<CFlatSprite, kFlatSprite>(i); }
    C3DLayerSprite* Get3DLayerSprite(int i) { return GetSpriteAs<C3DLayerSprite, k3DLayerSprite>(i); }
    CMovieSprite* GetMovieSprite(int i) { return GetSpriteAs<CMovieSprite, kMovieSprite>(i); }

    // Stores the state's sound number; states 2 and 3 also hold the sound (0 releases it).
    void SetStateSound(int state, int number);
    // Drops the held sound of state 2 or 3 and, for a number other than 0, loads that one.
    void LoadStateSound(int state, int number);
    int GetStateSoundNumber(int state) const { return state >= 0 && state < 4 ? soundNumbers_[state] : 0; }
    int GetHeldSoundNumber(int state) const;
    // Plays the sound of state 2 or 3 when its number is not 0 and it is loaded.
    void PlayStateSound(int state);

    // Each CG sprite of states 1-3 in turn; the first refusal stops and is answered.
    bool SetCGReductionSize(int size);
    bool SetCGThumbnailMode(bool on);
    // Slots 1-3 take their draw orders from the counter, in turn.
    void AssignZ(int& counter);
    // The engine sprite that clips slots 1-3, -1 for none.
    void SetAlphaClipper(int spriteNumber);
    // Slots 1-3 are clipped by the other holder's state 1 sprite; none: no clipper.
    void SetAlphaClipper(CLLParts* clipper);
    // Time-driven slots 1-3 move on.
    void AdvanceTime(int elapsed);
    // Whether a slot shown in turn moves with time, so that the part is
    // updated every frame. Kept as the slots change: every part is asked
    // every frame, and its sprites lie apart.
    bool IsTimed() const { return timed_; }
    // Whether a sprite shown in turn changed since it was last brought up to date.
    bool IsSpriteDirty() const;
    // The state that shows for the one selected: with fallback, a state whose
    // sprite has nothing to show gives way (3 to 2 when 2 has something, else
    // to 1; any other to 1), so a part given only its normal picture stays
    // visible under the cursor and while pressed.
    int ResolveState(int state) const;
    // Selects the shown state (after fallback); a new state's sprite starts
    // its time again when asked. An index outside 0-3 does nothing.
    void SetState(int state, bool resetTime);
    // The state that shows now: the selected one resolved again, since its
    // sprites may have changed since it was selected.
    int GetCurrentState() const { return ResolveState(shownState); }
    // Whether the point hits the state's sprite (after fallback) placed as the part.
    bool HitTest(CGUIComponent* part, int x, int y, int state, bool alphaTest);
    // The state's left or top placed as the part; the part's own total
    // position when the sprite has nothing to show, 0 outside 0-3.
    float GetLeft(int state, CGUIComponent* part);
    float GetTop(int state, CGUIComponent* part);
    // The per-frame update from the part: shows the current state when the
    // part is shown (hides the others) and, when it or the part changed,
    // pushes the part's placement and look into it. Force (the part clips
    // another) places state 1 even while hidden.
    void Update(CGUIComponent* part, bool messageWindow, bool force, bool partChanged);
    void Update(const CSpritePlacement& placement, const CSpriteLook& look, bool shown, bool force, bool partChanged);
    // Pushes the part's placement and look (totals along its parent chain) into the slot's sprite.
    void ApplyModel(int index, CGUIComponent* part);
    void ApplyModel(int index, const CSpritePlacement& placement, const CSpriteLook& look);
    static CSpritePlacement PlacementOf(CGUIComponent* part);
    static CSpriteLook LookOf(CGUIComponent* part);
    void ClearChanges();

    bool Save(fileimage::CFileImageMaker& image) const;
    bool Load(fileimage::CFileImageAnalyser& image);

    // Back to a new holder's state (four empty CG sprites, no sounds); CG
    // sprites are reset in place, sprites of other kinds replaced. When the
    // sprite engine has dropped every sprite, their numbers are forgotten.
    void Reset(bool spritesDropped = false);
    void ForgetEngineSprites();
    void DropHeldSounds();
    void PrefetchSprites() const
    {
        for (const CSprite* slot : slots_) {
            if (!slot)
                continue;
            __builtin_prefetch(slot, 1);
            __builtin_prefetch(reinterpret_cast<const char*>(slot) + 64, 1);
        }
    }

    // The engine sprites of the slots' sprites, once those are loaded.
    void PrefetchEngineSprites() const
    {
        for (const CSprite* slot : slots_)
            if (slot)
                if (const chipmunk::CSprite* engine = slot->GetEngineSprite())
                    __builtin_prefetch(engine, 1);
    }

    // The owner's marks raised when this holder changes and when a slot's
    // engine sprites change; null for none.
    void SetChangeSinks(bool* changed, bool* layoutChanged);

    CChangeFlag dirty = true;
    // The selected state, stored after fallback; fallback is off while the
    // part's state is locked.
    int shownState = 1;
    bool fallback = true;

private:
    bool SlotCreated(int index) const { return slots_[std::size_t(index)] && slots_[std::size_t(index)]->IsCreated(); }
    void DropSound(int state);
    // The slot takes the sprite's reference and releases the one it held.
    void Install(int index, CSprite* sprite);
    // Lets go of the sprite: it no longer raises this holder's marks.
    void Unhook(CSprite* sprite);
    void NoteTimed();
    int SlotType(int index) const
    {
        return slots_[std::size_t(index)] ? slots_[std::size_t(index)]->GetType() : kCGSprite;
    }
    // The slot's sprite, an empty one made a CG sprite with the settings it was given.
    CSprite* Slot(int index) const
    {
        return slots_[std::size_t(index)] ? slots_[std::size_t(index)] : Materialize(index);
    }
    CSprite* Materialize(int index) const;
    // An empty slot's part of the settings the holder gives every slot, kept
    // as a new CG sprite would keep them until it is made (most parts use
    // one slot, and a CG sprite without a CG shows nothing).
    struct EmptySlot {
        int z = 0;
        bool zWritten = false;
        bool shown = false;
        int alphaClipper = -1;
        bool dirty = true;
    };
    // A setting of an empty slot changed: it is dirty, as a sprite would be.
    void RaiseEmpty(EmptySlot& e) const;
    // Null: empty, as a new CG sprite.
    mutable std::array<CSprite*, 4> slots_{};
    mutable std::array<EmptySlot, 4> empty_{};
    // The draw orders written last; while no slot's engine sprites changed,
    // the same first draw order means nothing needs writing. The change mark
    // is the owner's when there is one.
    int firstDrawOrder_ = -1;
    int drawOrderCount_ = 0;
    bool ownLayoutChanged_ = true;
    bool* layoutChanged_ = &ownLayoutChanged_;
    // The owner's mark of any change, or null.
    bool* changed_ = nullptr;
    bool timed_ = false;
    // The alpha clipper given to every slot last, pushed again only when it
    // changes: the slots keep it and write it into their new engine sprites.
    // Forgotten whenever a slot is replaced, reset or loaded.
    static constexpr int kNoClipperPushed = INT_MIN;
    int pushedClipper_ = kNoClipperPushed;
    std::array<int, 4> soundNumbers_{};
    std::array<CSound*, 4> sounds_{};
    const PartsServices* services_;
    CSoundManager* soundManager_;
};

} // namespace partsengine
