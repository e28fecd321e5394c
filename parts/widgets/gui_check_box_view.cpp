/*
 * Shows a check box made of two inner parts, a box and a text label, and makes them behave as one.
 * OnEvent swallows the parts' own enter, leave, hover and focus events and keeps their hover
 * times; Update merges these into one set of events for the pair, then places both parts before
 * updating them. A release of key 1 over the pair goes through SetChecked, which tells the
 * listeners first and the observers after them. Rebuild draws the box for the current checked
 * state and the label next to it. With showLabel set, the text is drawn inside the box and the
 * separate label is hidden.
 */
#include "parts/widgets/gui_check_box_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_plain_cg.h"

namespace partsengine {

namespace {

// Writes and marks dirty only on a real difference. SyncBoth runs on every update, so an
// unconditional write would mark the part changed each time.
template <class T>
void Copy(CGUIModel& m, T& field, const T& value)
{
    if (field != value)
        field = value, m.dirty = true;
}

} // namespace

CGUICheckBoxView::CGUICheckBoxView(CGUIComponent* component) : CGUIWidgetViewOf(component), listeners_(this)
{
    // The order counts: Box() is entry 0 and Label() entry 1, both read without a bounds check.
    AddInnerPart();
    AddInnerPart();
    OnModelUpdate();
}

bool CGUICheckBoxView::HasListener(IEventObserver* listener) const
{
    const auto& all = listeners_.Observers();
    return std::find(all.begin(), all.end(), listener) != all.end();
}

void CGUICheckBoxView::SetChecked(bool checked)
{
    const bool old = model.checked;
    if (checked == old)
        return;
    // Stored before anyone is told, so a listener that reads the model sees the new state. A
    // nested call also gets this far: its value is kept, and only its notification is skipped.
    model.Set(model.checked, checked);
    // A listener setting the state back is heard by no one: the change
    // being told reports what stands at its end.
    if (telling_)
        return;
    const GUIEvent event = MakeEvent(kCheckChange, checked ? 1 : 0);
    // A listener may make another go while it is told: only those still
    // listening hear of it.
    telling_ = true;
    // Looped over as a copy, because listeners may add or remove entries while being told;
    // HasListener then skips those that have gone.
    const std::vector<IEventObserver*> listeners = listeners_.Observers();
    for (IEventObserver* listener : listeners)
        if (HasListener(listener))
            listener->OnEvent(this, event);
    telling_ = false;
    // Going from false to true, a listener that calls SetChecked(false) leaves the model equal to
    // old, so the observers hear nothing.
    if (model.checked != old)
        Subject().Notify(event);
}

// A separate label counts only when there is text and showLabel is off. A box of 20, the gap of 10
// and a label of 60 then give 90.
int CGUICheckBoxView::GetStateWidth(int) const
{
    return LabelInUse() ? Held(0LL + boxWidth_ + gap_ + labelWidth_) : boxWidth_;
}

int CGUICheckBoxView::GetStateHeight(int) const
{
    return LabelInUse() ? std::max(boxHeight_, labelHeight_) : boxHeight_;
}

// Either part counts as a hit; the gap between them is not tested for itself.
bool CGUICheckBoxView::HitTest(int x, int y, bool useState)
{
    for (CGUIComponent* inner : {Box(), Label()})
        if (inner->GetView() && inner->GetView()->HitTest(x, y, useState))
            return true;
    return false;
}

void CGUICheckBoxView::SetBothStates(int state)
{
    Box()->MakePartsView()->SetDisplayState(state);
    Label()->MakePartsView()->SetDisplayState(state);
}

void CGUICheckBoxView::Update(int elapsed, bool fast, bool messageWindow)
{
    // The cursor is read only for the events that carry it.
    int cx = 0, cy = 0;
    if (CursorOver() || hoverTotal_ != -1)
        CIbisInputWrapper().GetCursorPos(cx, cy);
    // The pair is hovered as one: entering the label from the box is no leaving.
    if (CursorOver()) {
        // A total of -1 means the cursor is outside the pair, so this is the first update with it
        // inside and the one place where the enter event is sent.
        if (hoverTotal_ == -1) {
            hoverTotal_ = 0;
            SetBothStates(2);
            Subject().Notify(MakeEvent(kCursorEnter, cx, cy));
        }
        // hoverTotal_ holds the time of stays already ended, the two part values the stays still
        // running. After 300 on the box and 50 so far on the label, 350 is reported. A part at -1
        // is not hovered and must not be added.
        long long time = hoverTotal_;
        for (int h : {boxHover_, labelHover_})
            if (h != -1)
                time += h;
        // While the button is held, the pressed look set in OnEvent must not be overwritten by the
        // hover look.
        if (!pressed_)
            SetBothStates(2);
        Subject().Notify(MakeEvent(kHover, cx, cy, Held(time)));
    } else if (hoverTotal_ != -1) {
        SetBothStates(1);
        hoverTotal_ = -1;
        Subject().Notify(MakeEvent(kCursorLeave, cx, cy));
    }
    // A part without a parts view counts as not focused. Focus moving from box to label keeps the
    // combined value true.
    const auto focusOf = [](CGUIComponent* inner) {
        CGUIPartsView* view = inner->GetPartsView();
        return view && view->Controller().hasFocus;
    };
    const bool focused = focusOf(Box()) || focusOf(Label());
    ReportFocus(focused);
    // Runs before the parts update, so they work with this frame's place and look.
    SyncBoth(messageWindow);
    Box()->Update(elapsed, fast, messageWindow);
    Label()->Update(elapsed, fast, messageWindow);
    SendFirstUpdateEvent();
}

void CGUICheckBoxView::SyncBoth(bool messageWindow)
{
    // Each inner part goes straight to its own place: a pass through the
    // outer part's place would mark it changed in every frame.
    const OuterLook look = LookOfOuter(messageWindow);
    CGUIModel& label = Label()->Model();
    if (!look.shown) {
        TakeLook(Box(), look, 0.0f, 0.0f, false);
        // The label is hidden by hand here because the early return skips its own TakeLook below.
        Copy(label, label.show, false);
        return;
    }
    const int mode = GetComponent()->Model().originMode;
    const int height = GetStateHeight(1);
    const float left = look.x + float(OriginOffsetX(mode, GetStateWidth(1)));
    const float top = look.y + float(OriginOffsetY(mode, height));
    // Both parts are centred on the taller one: with a box 16 high and a label 24 high, the box
    // sits 4 pixels down and the label at the top.
    TakeLook(Box(), look, left, top + float(height / 2 - boxHeight_ / 2), false);
    for (CGUIComponent* inner : {Box(), Label()}) {
        CGUIPartsView* view = inner->MakePartsView();
        // Both parts get the sounds, so the label responds to the cursor just as the box does.
        view->SetStateSound(2, model.cursorSound);
        view->SetStateSound(3, model.clickSound);
    }
    if (model.showLabel || model.text.empty()) {
        Copy(label, label.show, false);
        return;
    }
    TakeLook(Label(), look, left + float(Held(0LL + boxWidth_ + gap_)), top + float(height / 2 - labelHeight_ / 2),
             true);
}

int CGUICheckBoxView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    // The sender tells which part an event came from; hover times are kept per part and drags are
    // taken from the label alone.
    const bool fromBox = sender == static_cast<IEventSender*>(Box());
    const bool fromLabel = sender == static_cast<IEventSender*>(Label());
    switch (event.slot) {
    case kCursorEnter:
    case kFocusGain:
    case kFocusLose: return 0; // the pair sends its own
    case kCursorLeave:
        // Moves the finished stay into the total before clearing it, so the time goes on counting
        // when the cursor passes to the other part. A part already at -1 is skipped, or the total
        // would drop by one.
        if (int& hover = fromBox ? boxHover_ : labelHover_; (fromBox || fromLabel) && hover != -1) {
            hoverTotal_ = Held(0LL + hoverTotal_ + hover);
            hover = -1;
        }
        return 0;
    case kHover:
        if (fromBox)
            boxHover_ = event.args[2];
        else if (fromLabel)
            labelHover_ = event.args[2];
        return 0;
    case kDragBegin:
        if (!fromLabel)
            return 0;
        drag_.Begin(GetComponent()->Model());
        return CGUIWidgetView::OnEvent(sender, event);
    case kDragEnd: return fromLabel ? CGUIWidgetView::OnEvent(sender, event) : 0;
    case kDragStep:
        // The check box moves with its label, which stays beside it.
        if (!fromLabel)
            return 0;
        drag_.Step(GetComponent()->Model(), event);
        return CGUIWidgetView::OnEvent(sender, event);
    case kKeyHold:
        // Key 1 is the left button. The pressed look needs the cursor over the pair, but the event
        // is passed on either way.
        if (event.args[0] == 1 && CursorOver()) {
            SetBothStates(3);
            pressed_ = true;
        }
        return CGUIWidgetView::OnEvent(sender, event);
    case kKeyUp: {
        // The key-up goes out before the check change and the click that follow from it; its
        // result is kept for the return.
        const int result = CGUIWidgetView::OnEvent(sender, event);
        const int key = event.args[0];
        // Cleared even when the release happens off the pair, or the pressed look would block the
        // hover look later.
        if (key == 1)
            pressed_ = false;
        if ((key == 1 || key == 2 || key == 4) && CursorOver()) {
            // Toggled before the click is sent, so whoever handles the click reads the new state.
            // Keys 2 and 4 send a click without toggling.
            if (key == 1)
                SetChecked(!model.checked);
            int cx = 0, cy = 0;
            CIbisInputWrapper().GetCursorPos(cx, cy);
            CGUIComponent* outer = GetComponent();
            // Makes the position relative to the outer part. A cursor at 150 and a total of 100.2
            // give 150 - 101 = 49. The clamp keeps the float within what the integer cast can
            // hold.
            const auto relative = [](int c, float total) {
                return Held(0LL + c - static_cast<long long>(std::ceil(std::clamp(total, -1e9f, 1e9f))));
            };
            Subject().Notify(
                MakeEvent(kClick, relative(cx, outer->GetTotalX()), relative(cy, outer->GetTotalY()), key));
        }
        return result;
    }
    default: return CGUIWidgetView::OnEvent(sender, event);
    }
}

void CGUICheckBoxView::Rebuild()
{
    dirty = true;
    for (CGUIComponent* inner : {Box(), Label()}) {
        CGUIPartsView* view = inner->MakePartsView();
        view->SetReportClick(false);
        view->SetDraggable(model.draggable);
        view->SetClickable(true);
    }
    CSpriteEngineWrapper engine;
    const std::vector<std::string>& names = model.partNames;
    const std::string normal = names.empty() ? std::string() : names[0];
    const bool known = !normal.empty() && engine.ExistsCG(normal);
    boxWidth_ = known ? engine.GetCGWidth(normal) : model.width;
    boxHeight_ = known ? engine.GetCGHeight(normal) : model.height;
    for (int state = 1; state <= 3; ++state)
        BuildBoxState(state);
    // The unchecked normal CG sets the box size; the looks follow it.
    if (known && !model.checked && (model.width != boxWidth_ || model.height != boxHeight_)) {
        // Written straight into the fields, which notifies nobody and so cannot start another
        // rebuild from here. The second pass is for states without a CG: with a model of 20 by 20
        // and a CG of 32 by 32, they were first painted at 20 and are now painted at 32.
        model.width = boxWidth_, model.height = boxHeight_;
        for (int state = 1; state <= 3; ++state)
            BuildBoxState(state);
    }
    BuildLabel();
}

void CGUICheckBoxView::BuildBoxState(int state)
{
    CSpriteEngineWrapper engine;
    // Names 0 to 2 are the unchecked states and 3 to 5 the checked ones: state 2 when checked uses
    // name 4.
    const std::size_t index = std::size_t(state - 1 + (model.checked ? 3 : 0));
    const std::string cg = index < model.partNames.size() ? model.partNames[index] : std::string();
    CLLParts& parts = Box()->MakePartsView()->Parts();
    if (!cg.empty() && engine.ExistsCG(cg)) {
        // A state with its own CG ends here and gets no text, even with showLabel set.
        static_cast<CCGSprite*>(parts.SetSpriteType(kCGSprite, state))->SetCG(cg, 0);
        return;
    }
    const int w = model.width, h = model.height;
    if (w <= 0 || h <= 0)
        return;
    CConstructionSprite* s = parts.GetConstructionSprite(state);
    // The state may hold processes from an earlier build, which would run again before the new
    // ones.
    s->processes.clear();
    s->AddCreatePixelOnlyProcess(w, h);
    CGUIPlainCG look(model.color[0], model.color[1], model.color[2]);
    const CGUIPlainCG::Background background = state == 1 ? CGUIPlainCG::kNormal
        : state == 2                                      ? CGUIPlainCG::kOn
                                                          : CGUIPlainCG::kDown;
    // Unchecked, the background follows the state. Checked with the text inside, the box looks
    // pressed in all three states, which is its only sign of being checked. Otherwise the
    // background follows the state and a check mark is added.
    if (!model.checked)
        look.Choose(background);
    else if (model.showLabel)
        look.Choose(CGUIPlainCG::kDown);
    else
        look.Choose(background, CGUIPlainCG::kCheck);
    look.AddProcess(parts, w, h, state);
    if (model.showLabel) {
        int tw = 0, th = 0, x = 0, y = 0;
        MeasureWidgetText(model.text, model.style, model.charSpacing, model.lineSpacing, tw, th);
        PlaceWidgetText(model.textAlign, w, h, tw, th, x, y);
        // The label moves by a pixel in state 3, unless that would overflow an int.
        const int shift = state == 3 && x < INT32_MAX && y < INT32_MAX ? 1 : 0;
        s->AddBlendTextProcess(x + shift, y + shift, model.text, model.style, model.charSpacing, model.lineSpacing);
    }
    s->Build();
}

void CGUICheckBoxView::BuildLabel()
{
    if (model.showLabel)
        return;
    MeasureWidgetText(model.text, model.style, model.charSpacing, model.lineSpacing, labelWidth_, labelHeight_);
    // Empty text measures 0 minus the character spacing, so there may be no surface to create.
    if (labelWidth_ < 1 || labelHeight_ < 1)
        return;
    CConstructionSprite* s = Label()->MakePartsView()->Parts().GetConstructionSprite(1);
    s->AddCreateProcess(labelWidth_, labelHeight_);
    // Alpha is cleared before the text is copied in; done afterwards, it would wipe out the text's
    // own alpha.
    s->AddFillAlphaOnlyProcess(0, 0, labelWidth_, labelHeight_, 0);
    s->AddCopyTextProcess(0, 0, model.text, model.style, model.charSpacing, model.lineSpacing);
    s->Build();
}

// Load reads these fields back by position. showLabel stands between the alignment and the
// spacings, and must stay there.
bool CGUICheckBoxView::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(model.width).WriteInt(model.height);
    image.WriteU8(model.draggable).WriteU8(model.checked);
    image.WriteInt(model.color[0]).WriteInt(model.color[1]).WriteInt(model.color[2]);
    WriteTextStyleRecord(image, model.style);
    image.WriteInt(model.cursorSound).WriteInt(model.clickSound);
    image.WriteString(model.cgName.c_str());
    image.WriteString(model.text.c_str());
    image.WriteInt(model.textAlign);
    image.WriteU8(model.showLabel);
    image.WriteInt(model.charSpacing).WriteInt(model.lineSpacing);
    return true;
}

bool CGUICheckBoxView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    // Filled apart from the live model, so a failed read changes nothing.
    CGUICheckBoxModel m;
    static_cast<CGUIWidgetModel&>(m) = CGUIWidgetModel::ForType(kCheckBoxView);
    std::string cgName;
    const bool ok = image.ReadInt(m.width) && image.ReadInt(m.height) && image.ReadBool(m.draggable) &&
        image.ReadBool(m.checked) && image.ReadInt(m.color[0]) && image.ReadInt(m.color[1]) &&
        image.ReadInt(m.color[2]) && ReadTextStyleRecord(image, m.style) && image.ReadInt(m.cursorSound) &&
        image.ReadInt(m.clickSound) && image.ReadString(cgName) && image.ReadString(m.text) &&
        image.ReadInt(m.textAlign) && image.ReadBool(m.showLabel) && image.ReadInt(m.charSpacing) &&
        image.ReadInt(m.lineSpacing);
    if (!ok)
        return record.Close(false);
    m.SetCGName(cgName);
    // Must precede the assignment, which overwrites the live model's observer too.
    m.observer = this;
    // The checked state is assigned without SetChecked, so loading sends no check change to the
    // listeners.
    static_cast<CGUIWidgetModel&>(Model()) = m;
    OnModelUpdate();
    return record.Close(true);
}

} // namespace partsengine
