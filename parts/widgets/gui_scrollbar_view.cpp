/*
 * Shows a position within a range as a bar that can be dragged, stepped or placed by a click.
 * Rebuild measures the bar, enlarges the view if the parts do not fit, and then builds the looks
 * of the four inner parts. Each Update reports hover and focus, and Layout places the parts and
 * sends event 20 if the value differs from the last one reported. Input on the inner parts comes
 * in through OnEvent, which only writes to the model, so the script hears of a new value at the
 * next shown layout. The order of the inner parts is shared by hover_, Layout and InnerIndex.
 */
#include "parts/widgets/gui_scrollbar_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/widgets/gui_button_view.h"
#include "platform/text/sjis.h"

namespace partsengine {

namespace {

// A size guard that widens the bar rebuilds once more; sizes read from a
// save that keep asking for more stop here.
constexpr int kMostNestedRebuilds = 4;

// Truncated towards zero and held to int; a NaN is 0.
int Truncated(float v)
{
    // Converting a NaN or an out-of-range float to int is undefined in C++, so these tests must
    // come before the cast. The upper bound is 2^31 because a float cannot hold INT32_MAX exactly.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int(v);
}

// Float division as IEEE gives it, a zero divisor included, without relying on it.
float Divided(float a, float b)
{
    // 5 / 0 gives infinity, -5 / 0 negative infinity, and 0 / 0 a NaN, which Truncated later turns
    // into 0.
    if (b != 0.0f)
        return a / b;
    if (a > 0.0f)
        return std::numeric_limits<float>::infinity();
    if (a < 0.0f)
        return -std::numeric_limits<float>::infinity();
    return std::numeric_limits<float>::quiet_NaN();
}

template <class T>
void Copy(CGUIModel& m, T& field, const T& value)
{
    // Marks the model dirty only on a real change, so that Layout can write the same values at
    // every update without marking anything.
    if (field != value)
        field = value, m.dirty = true;
}

// A widget inner part (an arrow button) holds the focus in its own inner part.
bool FocusIn(const CGUIComponent* part)
{
    if (CGUIPartsView* view = part->GetPartsView())
        return view->Controller().hasFocus;
    if (CGUIWidgetView* widget = part->GetWidgetView())
        for (const CGUIComponent* inner : widget->InnerParts())
            if (FocusIn(inner))
                return true;
    return false;
}

// Grey levels, each used for red, green and blue alike: a flat fill, then the two ends of the
// gradation drawn over it.
struct BarColours {
    int fill, from, to;
};

// Normal, on and down bars without CGs.
constexpr BarColours kBarColours[3] = {{160, 140, 160}, {180, 160, 180}, {140, 120, 140}};

} // namespace

CGUIScrollbarView::CGUIScrollbarView(CGUIComponent* component, int type, bool vertical, CGUIPlainCG::Glyph firstArrow,
                                     CGUIPlainCG::Glyph secondArrow)
    : CGUIWidgetView(component, type),
      vertical_(vertical),
      looks_{{200, 200, 200}, {200, 200, 200}, {200, 200, 200}, {200, 200, 200},
             {200, 200, 200}, {200, 200, 200}, {200, 200, 200}, {200, 200, 200}}
{
    const CGUIPlainCG::Background backgrounds[4] = {CGUIPlainCG::kNormal, CGUIPlainCG::kOn, CGUIPlainCG::kDown,
                                                    CGUIPlainCG::kDisabled};
    for (int i = 0; i < 4; ++i) {
        looks_[i].Choose(backgrounds[i], firstArrow);
        looks_[4 + i].Choose(backgrounds[i], secondArrow);
    }
    // The accessors FirstButton, SecondButton, Bar and Track index these parts as 0 to 3. They
    // must exist before the update below, since Rebuild reaches for all four.
    for (int i = 0; i < 4; ++i)
        AddInnerPart();
    OnModelUpdate();
}

// A total of 100 with 30 visible gives 70; a total of 20 with 30 visible gives 0, which disables
// the buttons and hides the bar. The 0LL keeps the subtraction from overflowing int.
int CGUIScrollbarView::GetRange() const { return Held(std::max(0LL + model.total - model.visible, 0LL)); }

// With an axis of 232, buttons of 16 each and a bar of 50, the track is 200 long and the bar can
// travel 150. The result may be negative when the axis is too short.
long long CGUIScrollbarView::FreeLength(bool lessBar) const
{
    return 0LL + AxisLength() - model.buttonLength1 - model.buttonLength2 - (lessBar ? barLength_ : 0);
}

int CGUIScrollbarView::MeasureBar() const
{
    if (GetRange() < 1)
        return 0;
    CSpriteEngineWrapper engine;
    const std::string barCG =
        (model.partNames.size() > 2 ? model.partNames[2] : std::string()) + platform::text::Sjis("／通常");
    // An existing CG sets the length by its own size; neither the visible share nor the minimum
    // applies to it.
    if (engine.ExistsCG(barCG))
        return vertical_ ? engine.GetCGHeight(barCG) : engine.GetCGWidth(barCG);
    const int track = Held(FreeLength(false));
    // A total of 0 or less gives no share: the bar is held to the track.
    const int length = std::min(Truncated(Divided(float(track), float(model.total)) * float(model.visible)), track);
    return std::max(length, minimumBarLength_);
}

bool CGUIScrollbarView::GuardSize()
{
    const int needed = Held(0LL + model.buttonLength1 + model.buttonLength2 + barLength_);
    int& axis = vertical_ ? model.height : model.width;
    // Two buttons of 16 and a bar of 16 need 48, so a width of 40 becomes 48, while a larger one
    // is never shrunk.
    if (axis >= needed || rebuildDepth_ >= kMostNestedRebuilds)
        return false;
    axis = needed;
    // The depth is raised around Notify because the Rebuild it sets off calls GuardSize again.
    ++rebuildDepth_;
    model.Notify();
    --rebuildDepth_;
    return true;
}

void CGUIScrollbarView::Rebuild()
{
    dirty = true;
    // The bar comes first: GuardSize adds barLength_ to the buttons, and BuildBar and BuildTrack
    // draw with the two lengths stored here.
    barLength_ = MeasureBar();
    track_ = Held(FreeLength(false));
    // The rebuild the widening asked for has done the rest.
    if (GuardSize() && !IsUpdateLocked())
        return;
    const std::vector<std::string>& names = model.partNames;
    // The list may hold fewer than four names; a missing one reads as empty instead of running
    // past the end.
    const auto name = [&](std::size_t i) { return i < names.size() ? names[i] : std::string(); };
    BuildButton(FirstButton(), model.buttonLength1, name(0), &looks_[0]);
    BuildButton(SecondButton(), model.buttonLength2, name(1), &looks_[4]);
    BuildBar();
    BuildTrack();
}

void CGUIScrollbarView::BuildButton(CGUIComponent* inner, int size, const std::string& cgName, CGUIPlainCG* looks)
{
    CGUIButtonView* button = inner->MakeButtonView();
    // One rebuild of the button for all that changed.
    button->BeginUpdate();
    bool looksChanged = false;
    // The button keeps pointers into looks_, so that array must stay in place for as long as the
    // button uses them.
    for (int i = 0; i < 4; ++i)
        if (button->looks[i] != &looks[i])
            button->looks[i] = &looks[i], looksChanged = true;
    CGUIButtonModel& b = button->Model();
    // A length of 0 leaves the button's last size alone; Layout hides such a button.
    if (size != 0) {
        b.Set(b.width, vertical_ ? model.width : size);
        b.Set(b.height, vertical_ ? size : model.height);
    }
    b.Set(b.cursorSound, model.cursorSound);
    b.Set(b.clickSound, model.clickSound);
    b.Set(b.draggable, false);
    b.Set(b.enabled, GetRange() > 0);
    b.SetCGName(cgName);
    // The looks are not part of the button's model, so setting them there goes unnoticed unless
    // the button is told.
    if (looksChanged)
        button->OnModelUpdate();
    button->EndUpdate();
}

void CGUIScrollbarView::BuildBar()
{
    CGUIPartsView* view = Bar()->MakePartsView();
    view->SetStateSound(2, model.cursorSound);
    view->SetReportClick(false);
    // Without a bar there is nothing to draw, so no surface of zero length is made. Layout decides
    // about showing it again.
    if (barLength_ <= 0) {
        Copy(Bar()->Model(), Bar()->Model().show, false);
        return;
    }
    CSpriteEngineWrapper engine;
    const std::string base = model.partNames.size() > 2 ? model.partNames[2] : std::string();
    const char* const suffixes[3] = {"／通常", "／オン", "／ダウン"};
    const int w = vertical_ ? model.width : barLength_, h = vertical_ ? barLength_ : model.height;
    // States count from 1 and the tables from 0: state 2 takes the second suffix and the second
    // colours.
    for (int state = 1; state <= 3; ++state) {
        CConstructionSprite* s = view->Parts().GetConstructionSprite(state);
        const std::string cg = base + platform::text::Sjis(suffixes[state - 1]);
        if (engine.ExistsCG(cg)) {
            s->AddCreateFromCGProcess(cg);
        } else {
            const BarColours& c = kBarColours[state - 1];
            // The steps run in the order they are added: the surface must exist before the fill,
            // and the gradation goes over the fill. Build comes after the last step.
            s->AddCreatePixelOnlyProcess(w, h);
            s->AddBlendFillProcess(0, 0, w, h, c.fill, c.fill, c.fill, 255);
            s->AddGradationProcess(0, 0, w, h, c.from, c.from, c.from, c.to, c.to, c.to);
        }
        s->Build();
    }
}

void CGUIScrollbarView::BuildTrack()
{
    CGUIPartsView* view = Track()->MakePartsView();
    view->SetReportClick(false);
    CConstructionSprite* s = view->Parts().GetConstructionSprite(1);
    const std::string cg = model.partNames.size() > 3 ? model.partNames[3] : std::string();
    if (CSpriteEngineWrapper().ExistsCG(cg)) {
        s->AddCreateFromCGProcess(cg);
    } else {
        const int w = vertical_ ? model.width : track_, h = vertical_ ? track_ : model.height;
        s->AddCreatePixelOnlyProcess(w, h);
        s->AddBlendFillProcess(0, 0, w, h, 200, 200, 200, 255);
    }
    s->Build();
}

void CGUIScrollbarView::Update(int elapsed, bool fast, bool messageWindow)
{
    bool over = false;
    long long time = 0;
    SumHover(hover_, over, time);
    ReportHover(over, time);
    ReportFocus(HasFocus());
    // The parts are placed before their own updates, so that these already work with the new
    // positions and visibility.
    Layout(messageWindow);
    for (CGUIComponent* inner : {FirstButton(), SecondButton(), Bar(), Track()})
        inner->Update(elapsed, fast, messageWindow);
    SendFirstUpdateEvent();
}

void CGUIScrollbarView::Layout(bool messageWindow)
{
    CGUIComponent* outer = GetComponent();
    const bool shown = outer->IsTotalShow(messageWindow);
    const bool show[4] = {shown && model.buttonLength1 != 0, shown && model.buttonLength2 != 0,
                          shown && GetRange() != 0, shown};
    for (int i = 0; i < 4; ++i) {
        CGUIModel& m = InnerParts()[std::size_t(i)]->Model();
        Copy(m, m.show, show[i]);
        // A hidden part's controller is asked no more, so it never reports leaving.
        if (!show[i])
            ForgetInnerHover(hover_[i]);
    }
    // Leaving here also skips the report at the end: a value changed while hidden is sent once the
    // bar is shown again.
    if (!shown)
        return;
    // Checked again before placing, since the offsets below count on both buttons and the bar
    // fitting the axis.
    GuardSize();
    // With a travel of 150 and a ratio of 0.5 the offset is 75; after a first button of 16 the bar
    // starts at 91.
    int offset = Truncated(float(Held(FreeLength(true))) * model.ratio);
    if (offset < 1)
        offset = 0;
    const CGUIModel& o = outer->Model();
    const CGUIComponent::DrawTotals t = outer->GetDrawTotals();
    const float x = t.x + float(OriginOffsetX(o.originMode, GetStateWidth(1)));
    const float y = t.y + float(OriginOffsetY(o.originMode, GetStateHeight(1)));
    // Offsets along the axis of the second button, the bar and the track.
    const float along[4] = {0.0f, float(0LL + AxisLength() - model.buttonLength2),
                            float(0LL + model.buttonLength1 + offset), float(model.buttonLength1)};
    for (int i = 0; i < 4; ++i) {
        CGUIComponent* inner = InnerParts()[std::size_t(i)];
        PlaceInnerPart(inner, vertical_ ? x : x + along[i], vertical_ ? y + along[i] : y);
        TakeOuterLook(inner);
    }
    // Comparing with the last report merges several changes between two layouts into one event.
    // The ratio counts too, as a short drag can move the bar without reaching another position.
    if (model.position != reportedPosition_ || model.ratio != reportedRatio_) {
        Subject().Notify(MakeEvent(kEvent20, model.position, GetRange()));
        reportedPosition_ = model.position;
        reportedRatio_ = model.ratio;
    }
}

void CGUIScrollbarView::AssignZ(int& counter)
{
    for (CGUIComponent* inner : {Track(), FirstButton(), SecondButton(), Bar()})
        if (inner->Model().show && inner->Model().alpha != 0)
            inner->AssignZ(counter);
}

void CGUIScrollbarView::CollectInputControllers(std::vector<CPartsController*>& out)
{
    // Uses the same order and filter as AssignZ, so that input matches what is drawn; a fully
    // transparent part takes none.
    for (CGUIComponent* inner : {Track(), FirstButton(), SecondButton(), Bar()})
        if (inner->Model().show && inner->Model().alpha != 0 && inner->GetView())
            inner->GetView()->CollectInputControllers(out);
}

int CGUIScrollbarView::GetStateWidth(int) const
{
    // The sum matters while the model is still narrower than its parts, as when GuardSize has
    // reached its nesting limit.
    return vertical_ ? model.width
                     : std::max(model.width, Held(0LL + barLength_ + model.buttonLength1 + model.buttonLength2));
}

int CGUIScrollbarView::GetStateHeight(int) const
{
    return vertical_ ? std::max(model.height, Held(0LL + barLength_ + model.buttonLength1 + model.buttonLength2))
                     : model.height;
}

int CGUIScrollbarView::GetDisplayState() const { return *std::max_element(hover_, hover_ + 4) >= 1 ? 2 : 1; }

bool CGUIScrollbarView::HitTest(int x, int y, bool useState)
{
    for (CGUIComponent* inner : {Track(), FirstButton(), SecondButton()})
        if (inner->GetView() && inner->GetView()->HitTest(x, y, useState))
            return true;
    return false;
}

bool CGUIScrollbarView::HasFocus() const
{
    for (const CGUIComponent* inner : InnerParts())
        if (FocusIn(inner))
            return true;
    return false;
}

void CGUIScrollbarView::SetFocus() { Track()->MakePartsView()->Controller().SetFocus(); }

int CGUIScrollbarView::CursorOnAxis() const
{
    int x = 0, y = 0;
    CIbisInputWrapper().GetCursorPos(x, y);
    return vertical_ ? y : x;
}

// The result also indexes hover_, so callers must rule out -1 first.
int CGUIScrollbarView::InnerIndex(IEventSender* sender) const
{
    const std::vector<CGUIComponent*>& inner = InnerParts();
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (sender == static_cast<IEventSender*>(inner[i]))
            return int(i);
    return -1;
}

bool CGUIScrollbarView::Drags(int inner, int key) const
{
    return GetRange() > 0 && key == 1 && (inner == 2 || inner == 3);
}

void CGUIScrollbarView::SetBarLock(bool on)
{
    CGUIModel& m = Bar()->Model();
    Copy(m, m.stateLock, on);
}

int CGUIScrollbarView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    const int inner = InnerIndex(sender);
    const int key = event.args[0];
    switch (event.slot) {
    case kEvent0:
    case kCursorEnter: return 0; // the scroll bar sends its own
    case kCursorMove: return vertical_ ? 0 : CGUIView::OnEvent(sender, event);
    case kCursorLeave:
        if (inner >= 0)
            ForgetInnerHover(hover_[inner]);
        return 0;
    // The stored value feeds SumHover and GetDisplayState; it stays until the next hover event or
    // until ForgetInnerHover is called for the part.
    case kHover:
        if (inner >= 0)
            hover_[inner] = event.args[2];
        return 0;
    case kKeyDown: {
        const int result = CGUIView::OnEvent(sender, event);
        if (!Drags(inner, key))
            return result;
        // State 3 is the down look from BuildBar. It is set on the bar even when the press was on
        // the track, since the bar is what moves.
        Bar()->MakePartsView()->SetDisplayState(3);
        SetBarLock(true);
        grab_ = CursorOnAxis();
        if (inner == 3) {
            // A click into the track centres the bar on the cursor.
            const CGUIModel& track = Track()->Model();
            const float origin = vertical_ ? track.y + float(track.shakeY) : track.x + float(track.shakeX);
            // With the track starting at 116, a bar of 50 and a travel of 150, a click at 216
            // gives (216 - 116 - 25) / 150 = 0.5. The bar then spans 191 to 241, with the cursor
            // in its middle.
            model.SetPositionRatio(
                Divided(float(grab_) - origin - float(barLength_ / 2), float(Held(FreeLength(true)))));
        }
        // Read back from the model, so the drag starts from the ratio the setter really kept.
        grabRatio_ = model.ratio;
        return result;
    }
    case kKeyHold: {
        const int result = CGUIView::OnEvent(sender, event);
        // Measured from the press, not from the last event, so rounding does not add up: 30 pixels
        // over a travel of 150 add 0.2 to the ratio at the press.
        if (Drags(inner, key))
            model.SetPositionRatio(Divided(float(0LL + CursorOnAxis() - grab_), float(Held(FreeLength(true)))) +
                                   grabRatio_);
        return result;
    }
    case kKeyStroke: {
        const int result = CGUIView::OnEvent(sender, event);
        // The first button steps back and the second forward. The sum is 64-bit, so a large step
        // cannot overflow before Held.
        if (key == 1 && (inner == 0 || inner == 1))
            model.SetPosition(Held(0LL + model.position + (inner == 0 ? -1LL : 1LL) * model.step));
        return result;
    }
    case kKeyUp: {
        const int result = CGUIView::OnEvent(sender, event);
        // Does not ask Drags, which would refuse if the range fell to 0 during the drag and leave
        // the bar locked.
        if (key == 1 && (inner == 2 || inner == 3))
            SetBarLock(false);
        return result;
    }
    // Focus is reported for the bar as a whole in Update; passing on an inner part's event would
    // report it twice.
    case kFocusGain:
    case kFocusLose:
    case kEvent20:
    case kEditFinish:
    case kCheckChange:
    case kSelectChange: return 0;
    default: return CGUIView::OnEvent(sender, event);
    }
}

bool CGUIScrollbarView::Save(fileimage::CFileImageMaker& image) const
{
    // Load reads the fields in exactly this order, so a change here needs the same change there.
    image.WriteInt(model.cursorSound).WriteInt(model.clickSound);
    image.WriteInt(model.width).WriteInt(model.height);
    image.WriteInt(model.buttonLength1).WriteInt(model.buttonLength2);
    image.WriteInt(model.total).WriteInt(model.visible).WriteInt(model.position);
    image.WriteFloat(model.ratio);
    image.WriteInt(model.step);
    image.WriteString(model.cgName.c_str());
    return true;
}

bool CGUIScrollbarView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    // Read into a separate model, so a record that breaks off leaves the current one as it was.
    CGUIWidgetModel m = CGUIWidgetModel::ForType(GetType());
    std::string cgName;
    const bool ok = image.ReadInt(m.cursorSound) && image.ReadInt(m.clickSound) && image.ReadInt(m.width) &&
        image.ReadInt(m.height) && image.ReadInt(m.buttonLength1) && image.ReadInt(m.buttonLength2) &&
        image.ReadInt(m.total) && image.ReadInt(m.visible) && image.ReadInt(m.position) && image.ReadFloat(m.ratio) &&
        image.ReadInt(m.step) && image.ReadString(cgName);
    if (!ok)
        return record.Close(false);
    // What the setters keep, a record from elsewhere may not: the position
    // within the range, the ratio within 0..1 (a NaN reads 1).
    m.position = std::clamp(m.position, 0, Held(std::max(0LL + m.total - m.visible, 0LL)));
    // Written as negated tests because every comparison with a NaN is false; a plain ratio >= 1
    // would let it through.
    if (!(m.ratio < 1.0f))
        m.ratio = 1.0f;
    if (!(m.ratio > 0.0f))
        m.ratio = 0.0f;
    // The script's x and y are no part of the record.
    m.x = model.x, m.y = model.y;
    // With no observer, SetCGName below cannot set off a rebuild of its own; the observer is
    // restored afterwards and one update covers the whole record.
    m.observer = nullptr;
    model = m;
    if (vertical_)
        static_cast<CGUIVScrollbarModel&>(model).SetCGName(cgName);
    else
        static_cast<CGUIHScrollbarModel&>(model).SetCGName(cgName);
    model.observer = this;
    OnModelUpdate();
    return record.Close(true);
}

} // namespace partsengine
