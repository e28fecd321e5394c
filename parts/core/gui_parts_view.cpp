/*
 * Links a component to the sprites that show its states, and keeps the button flags, state sounds
 * and restart flags beside them. Update is the per-frame path: it takes over the parent's state,
 * advances the sprites' time and, if something changed, refreshes the alpha clipper and the
 * sprites. The change marks stay until ClearChanges, which therefore belongs after the update. Hit
 * tests, saving and loading go through the same sprite holder, and the later methods pass a
 * request to the sprite of one kind in a state and give a neutral answer when there is none.
 */
#include "parts/sprites/cg_sprite.h"
#include "parts/core/gui_parts_view.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/sprites/text_sprite.h"

namespace partsengine {

CGUIPartsView::CGUIPartsView(CGUIComponent* component, const PartsServices* services)
    : CGUIView(component),
      parts_(services),
      controller_(this)
{
    // Done in the body, when parts_ and controller_ are both built, so no notice can reach a
    // half-made view.
    controller_.Subject().AddObserver(this);
}

CGUIPartsView::~CGUIPartsView() = default;

// Brings the view back to its starting values for reuse. Clicks are reported again and the last
// condition is true, while the other flags are off. dirty is set so that the next Update does not
// return early.
void CGUIPartsView::Reset(bool spritesDropped)
{
    parts_.Reset(spritesDropped);
    controller_.Reset();
    button_ = false;
    reportClick_ = true;
    passThrough_ = false;
    draggable_ = false;
    alphaHitTest_ = false;
    std::fill(std::begin(stateSounds_), std::end(stateSounds_), 0);
    std::fill(std::begin(restartFlags_), std::end(restartFlags_), 0);
    lastCondition_ = true;
    dirty = true;
}

// Time always advances, but the costly part runs only after a change in the view, the holder, the
// component tree or a sprite. dirty is read here and not cleared, so each further call does the
// full work until ClearChanges.
void CGUIPartsView::Update(int elapsed, bool fast, bool messageWindow)
{
    // Remembered for GetLeft and GetTop, which update again with the same condition.
    lastCondition_ = messageWindow;
    CGUIComponent* part = GetComponent();
    // A part that is no button shows the state its parent shows.
    if (!button_ && part->GetParent())
        SetDisplayState(part->GetDisplayStateForView());
    // With the state locked, a state without a picture must not borrow another one's.
    parts_.fallback = !part->Model().stateLock;
    // A multiplier read from a save may be anything: the step is held to an int.
    const std::int64_t step = fast ? std::int64_t(elapsed) * part->Model().fastMultiplier : elapsed;
    // A step of 100 with a multiplier of 2000000000 is 200000000000, which is held to INT_MAX; a
    // plain cast would give an unrelated number, perhaps a negative one.
    parts_.AdvanceTime(int(std::clamp<std::int64_t>(step, INT_MIN, INT_MAX)));
    const bool partChanged = dirty || parts_.dirty || part->IsDirtyInTree();
    // A change in a sprite alone goes on as well, but with partChanged false, so that the holder
    // can tell the two cases apart.
    if (!partChanged && !parts_.IsSpriteDirty())
        return;
    UpdateAlphaClipper();
    CGUIComponentList* list = part->GetList();
    const CAlphaClipperManager* clippers = list ? list->GetAlphaClippers() : nullptr;
    // Forces the update when the list's clipper manager holds this part's own number, not the
    // number of the clipper this part uses.
    const bool force = clippers && clippers->Has(part->GetNumber());
    parts_.Update(part, messageWindow, force, partChanged);
}

// Looks the clipper up by number at each changed update instead of keeping the component, so a
// clipper that has left the list is noticed here.
void CGUIPartsView::UpdateAlphaClipper()
{
    CGUIComponent* part = GetComponent();
    const int number = part->GetAlphaClipperNumber();
    CGUIComponentList* list = part->GetList();
    // The condition groups as (number != 0 && list), so number 0, a part outside a list and an
    // unknown number all end as no clipper.
    CGUIComponent* clipper = number != 0 && list ? list->FindComponent(number) : nullptr;
    if (!clipper) {
        parts_.SetAlphaClipper(-1);
        return;
    }
    // Only a CG or a constructed picture clips; another kind leaves the clipper as it was.
    CGUIPartsView* view = clipper->GetPartsView();
    // The clipper is judged by its state 1, whatever state it shows. One without a view counts as
    // kind 0, like a state without a sprite.
    const int kind = view ? view->GetStateType(1) : 0;
    if (kind == kCGSprite || kind == kConstructionSprite)
        parts_.SetAlphaClipper(&view->Parts());
}

// Call it once the changes have been used: marks cleared before Update has seen them would leave
// the old picture standing.
void CGUIPartsView::ClearChanges()
{
    dirty = false;
    parts_.ClearChanges();
}

void CGUIPartsView::CollectSpriteNumbers(int slot, std::vector<int>& out)
{
    if (CSprite* sprite = parts_.GetSprite(slot))
        sprite->CollectSpriteNumbers(out);
}

// 0 stands for a state without a sprite.
int CGUIPartsView::GetStateType(int state) const
{
    const CSprite* sprite = parts_.GetSprite(state);
    return sprite ? sprite->GetType() : 0;
}

float CGUIPartsView::GetLeft(int state)
{
    // A step of 0 brings the sprites up to date without moving their time, so the answer fits
    // changes made since the last frame. It costs little when nothing has changed.
    Update(0, false, lastCondition_);
    return parts_.GetLeft(state, GetComponent());
}

float CGUIPartsView::GetTop(int state)
{
    Update(0, false, lastCondition_);
    return parts_.GetTop(state, GetComponent());
}

// Gives the state whose picture stands in for the asked one. A locked part has no such fallback,
// and a state outside 0 to 3 is handed back as it came.
int CGUIPartsView::ShownState(int state) const
{
    if (GetComponent()->Model().stateLock || state < 0 || state > 3)
        return state;
    return parts_.ResolveState(state);
}

// parts_.shownState keeps the state that was asked for; the fallback is worked out at each call,
// so it follows pictures that are added later.
int CGUIPartsView::GetDisplayState() const { return ShownState(parts_.shownState); }

// A locked part ignores the call, and so also the parent's state that Update passes on. The
// restart flag of the new state goes along to the holder.
void CGUIPartsView::SetDisplayState(int state)
{
    if (GetComponent()->Model().stateLock)
        return;
    parts_.SetState(state, IsStateRestart(state));
}

// The clipper must be hit first, then the part itself. With useState off, state 1 is tested
// whatever is shown.
bool CGUIPartsView::HitTest(int x, int y, bool useState)
{
    CGUIComponent* part = GetComponent();
    // A clipped part is hit only where its clipper's picture is.
    const int number = part->GetAlphaClipperNumber();
    CGUIComponentList* list = part->GetList();
    if (CGUIComponent* clipper = number != 0 && list ? list->FindComponent(number) : nullptr) {
        CGUIPartsView* view = clipper->MakePartsView();
        // The clipper is tested in its state 1 but with this part's alphaHitTest_. A clipper
        // without a view makes the part unhittable, while a number that finds no component leaves
        // it unclipped.
        if (!view || !view->Parts().HitTest(clipper, x, y, 1, alphaHitTest_))
            return false;
    }
    // The lock turns the fallback off for the hit test as for the picture.
    return useState && part->Model().stateLock
        ? HitTestState(x, y, parts_.shownState)
        : parts_.HitTest(part, x, y, useState ? parts_.shownState : 1, alphaHitTest_);
}

// Tests exactly this state: if a locked part shows state 2 and has no sprite there, nothing is
// hit, even where state 1 has a picture.
bool CGUIPartsView::HitTestState(int x, int y, int state)
{
    CSprite* sprite = parts_.GetSprite(state);
    return sprite && sprite->HitTest(x, y, CLLParts::PlacementOf(GetComponent()), alphaHitTest_);
}

void CGUIPartsView::SetStateRestart(int state, bool on)
{
    // The range check guards the array of four; other states are ignored.
    if (state >= 0 && state < 4)
        restartFlags_[state] = on ? 1 : 0;
}

// Reads the sprite as it stands, without the update GetLeft makes first, and gives 0 for an empty
// slot.
int CGUIPartsView::GetStateWidth(int slot) const
{
    const CSprite* sprite = parts_.GetSprite(slot);
    return sprite ? sprite->GetWidth() : 0;
}

int CGUIPartsView::GetStateHeight(int slot) const
{
    const CSprite* sprite = parts_.GetSprite(slot);
    return sprite ? sprite->GetHeight() : 0;
}

bool CGUIPartsView::CanRotate(int slot) const
{
    const CSprite* sprite = parts_.GetSprite(slot);
    return sprite && sprite->CanRotate();
}

bool CGUIPartsView::CanScale(int slot) const
{
    const CSprite* sprite = parts_.GetSprite(slot);
    return sprite && sprite->CanScale();
}

void CGUIPartsView::SetStateSound(int state, int number)
{
    if (state < 0 || state > 3)
        return;
    // The comma puts both assignments under the if, so the same number again does not mark the
    // view dirty.
    if (stateSounds_[state] != number)
        stateSounds_[state] = number, dirty = true;
    // Told even when the number is unchanged, which keeps the holder in step with stateSounds_.
    parts_.SetStateSound(state, number);
}

// The sprites come first and the view's own fields last, as Load expects. If the sprites can't be
// saved, nothing of the tail is written.
bool CGUIPartsView::Save(fileimage::CFileImageMaker& image) const
{
    if (!parts_.Save(image))
        return false;
    image.WriteU8(button_).WriteU8(reportClick_).WriteU8(passThrough_).WriteU8(draggable_).WriteU8(alphaHitTest_);
    for (int s : stateSounds_)
        image.WriteInt(s);
    for (int r : restartFlags_)
        image.WriteInt(r);
    return true;
}

// Reads the flags, sounds and restart flags in Save's order, from either kind of reader, and stops
// at the first failure.
template <class Reader>
bool CGUIPartsView::ReadTail(Reader& image)
{
    bool ok = image.ReadBool(button_) && image.ReadBool(reportClick_) && image.ReadBool(passThrough_) &&
        image.ReadBool(draggable_) && image.ReadBool(alphaHitTest_);
    for (int& s : stateSounds_)
        ok = ok && image.ReadInt(s);
    for (int& r : restartFlags_)
        ok = ok && image.ReadInt(r);
    return ok;
}

bool CGUIPartsView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    bool ok = parts_.Load(image);
    // Checked once as a whole when the image holds it all, else field by
    // field, so that a short image stops where it ends.
    constexpr std::size_t kTailSize = 5 + 8 * 4;
    // The tail is 5 flags of 1 byte and 8 integers of 4, 37 bytes in all. A field added to Save
    // and ReadTail must be counted here too, or the span would be read past its end.
    if (ok) {
        if (const unsigned char* tail = image.Take(kTailSize)) {
            bytes::CSpanReader span{tail};
            // The result is not needed, as the whole tail is known to be there; only the reading
            // from the image below can fail.
            ReadTail(span);
        } else {
            ok = ReadTail(image);
        }
    }
    // The holder plays the sounds of the states the model names.
    if (ok)
        for (int state = 1; state < 4; ++state)
            parts_.SetStateSound(state, stateSounds_[state]);
    // Set even after a failed load, since some of the fields may already have changed.
    dirty = true;
    return record.Close(ok);
}

// An empty string also stands for a state without a CG sprite, so the caller can't tell that from
// an empty name.
std::string CGUIPartsView::GetCGName(int state)
{
    const CCGSprite* s = parts_.GetCGSprite(state);
    return s ? s->GetCGName() : std::string();
}

bool CGUIPartsView::SetCGRect(int state, int x, int y, int width, int height)
{
    CCGSprite* s = parts_.GetCGSprite(state);
    if (!s)
        return false;
    s->SetClipEach({x, y, width, height});
    // Says only that there was a CG sprite to take the rectangle, not that the picture changed.
    return true;
}

// False means the state has no text sprite; none is reported for an empty text.
bool CGUIPartsView::SetText(int state, const std::string& text)
{
    CTextSprite* s = parts_.GetTextSprite(state);
    if (!s)
        return false;
    s->SetText(text);
    return true;
}

// Without a text sprite there is nothing to clear, and the caller is not told.
void CGUIPartsView::ClearTextHighlights(int state)
{
    if (CTextSprite* s = parts_.GetTextSprite(state))
        s->ClearHighlights();
}

void CGUIPartsView::AddTextHighlight(int state, int first, int count, int r, int g, int b)
{
    if (CTextSprite* s = parts_.GetTextSprite(state))
        s->AddHighlight(first, count, r, g, b);
}

// False has two causes: the state has no such gauge, or the gauge did not take the name. The
// vertical gauge answers alike.
bool CGUIPartsView::SetHGaugeCGName(int state, const std::string& name)
{
    CHGaugeSprite* s = parts_.GetHGaugeSprite(state);
    return s && s->SetCG(name);
}

bool CGUIPartsView::SetVGaugeCGName(int state, const std::string& name)
{
    CVGaugeSprite* s = parts_.GetVGaugeSprite(state);
    return s && s->SetCG(name);
}

std::string CGUIPartsView::GetHGaugeCGName(int state)
{
    const CHGaugeSprite* s = parts_.GetHGaugeSprite(state);
    return s ? s->GetCGName() : std::string();
}

std::string CGUIPartsView::GetVGaugeCGName(int state)
{
    const CVGaugeSprite* s = parts_.GetVGaugeSprite(state);
    return s ? s->GetCGName() : std::string();
}

bool CGUIPartsView::SetNumeralCGName(int state, const std::string& format)
{
    CNumeralSprite* s = parts_.GetNumeralSprite(state);
    if (!s)
        return false;
    s->SetCGFormat(format);
    return true;
}

std::string CGUIPartsView::GetNumeralCGName(int state)
{
    const CNumeralSprite* s = parts_.GetNumeralSprite(state);
    return s ? s->cgName : std::string();
}

// The four numbers become one clip rectangle for the numeral sprite; without that sprite they are
// dropped and the answer is false.
bool CGUIPartsView::SetNumeralRect(int state, int x, int y, int width, int height)
{
    CNumeralSprite* s = parts_.GetNumeralSprite(state);
    if (!s)
        return false;
    s->SetClip({x, y, width, height});
    return true;
}

std::array<int, 8> CGUIPartsView::GetRectangleDetectionPoints(int state)
{
    const CRectangleDetectionSprite* s = parts_.GetRectangleDetectionSprite(state);
    // The empty braces give eight zeros; they are the answer for a state without a detection
    // rectangle.
    return s ? s->GetWholePoints() : std::array<int, 8>{};
}

std::string CGUIPartsView::GetCGDetectionName(int state)
{
    const CCGDetectionSprite* s = parts_.GetCGDetectionSprite(state);
    return s ? s->GetCGName() : std::string();
}

std::string CGUIPartsView::GetFlatName(int state)
{
    const CFlatSprite* s = parts_.GetFlatSprite(state);
    return s ? s->name : std::string();
}

// False for a state without a flat sprite too, so a caller that waits for the end must know that
// there is one, or it waits forever.
bool CGUIPartsView::IsFlatAtEnd(int state)
{
    const CFlatSprite* s = parts_.GetFlatSprite(state);
    return s && s->IsAtEnd();
}

// The sprite itself decides whether the frame is accepted, and its answer is passed on.
bool CGUIPartsView::SetFlatFrame(int state, int frame)
{
    CFlatSprite* s = parts_.GetFlatSprite(state);
    return s && s->SetFrame(frame);
}

std::string CGUIPartsView::GetFlatInfoText(int state)
{
    const CFlatSprite* s = parts_.GetFlatSprite(state);
    return s ? s->GetInfoText() : std::string();
}

// Needs a construction sprite in the state already; with none, the step is not kept for later and
// false is returned. The other methods that add a process follow the same rule.
bool CGUIPartsView::AddGradationProcess(int state, int x, int y, int width, int height, int r, int g, int b, int endR,
                                        int endG, int endB)
{
    CConstructionSprite* s = parts_.GetConstructionSprite(state);
    return s && s->AddGradationProcess(x, y, width, height, r, g, b, endR, endG, endB);
}

// x, y, width and height are handed on before the source rectangle. All are plain integers, so a
// swapped pair would compile without a word.
bool CGUIPartsView::AddCopyCGPartProcess(int state, const std::string& cgName, int x, int y, int width, int height,
                                         int sourceX, int sourceY, int sourceWidth, int sourceHeight, int scaling)
{
    CConstructionSprite* s = parts_.GetConstructionSprite(state);
    return s &&
        s->AddCopyCGPartProcess(cgName, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, scaling);
}

// The style comes before the place and text here but after the text in the sprite's own method, so
// the arguments are put in a new order. AddCopyTextProcess does the same.
bool CGUIPartsView::AddBlendTextProcess(int state, const CCharSpriteProperty& style, int x, int y,
                                        const std::string& text, int charSpace, int lineSpace)
{
    CConstructionSprite* s = parts_.GetConstructionSprite(state);
    return s && s->AddBlendTextProcess(x, y, text, style, charSpace, lineSpace);
}

bool CGUIPartsView::AddCopyTextProcess(int state, const CCharSpriteProperty& style, int x, int y,
                                       const std::string& text, int charSpace, int lineSpace)
{
    CConstructionSprite* s = parts_.GetConstructionSprite(state);
    return s && s->AddCopyTextProcess(x, y, text, style, charSpace, lineSpace);
}

} // namespace partsengine
