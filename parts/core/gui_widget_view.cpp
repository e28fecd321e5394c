/*
 * Runs a widget as a group of inner parts that follow the outer part. Each frame Update works out
 * the outer part's look once, copies it to the inner parts, lets AfterSync adjust the shown ones
 * and then updates them all. Model changes arrive through OnModelUpdate and lead to Rebuild, put
 * off while the view is locked. The inner parts' hover times are joined into one hover of the
 * whole widget, and their events pass outward through a filter. Saving and loading walk the
 * model's fields in the same order.
 */
#include "parts/core/gui_widget_view.h"

#include <algorithm>
#include <cstdint>
#include <climits>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"

namespace partsengine {

namespace {

// The model's fields in record order, so that saving and loading cannot drift apart.
template <class Model, class Visit>
void VisitFields(Model& m, Visit&& visit)
{
    // This order is the record's format: moving, adding or retyping a field makes earlier records
    // unreadable. The observer is left out, so Load has to carry it over.
    visit(m.width), visit(m.height), visit(m.draggable), visit(m.enabled), visit(m.pixelDetection);
    for (auto& c : m.color)
        visit(c);
    visit(m.style), visit(m.cursorSound), visit(m.clickSound), visit(m.cgName), visit(m.partNames), visit(m.text);
    visit(m.textAlign), visit(m.charSpacing), visit(m.lineSpacing), visit(m.showLabel), visit(m.checked);
    visit(m.x), visit(m.y), visit(m.buttonLength1), visit(m.buttonLength2), visit(m.total), visit(m.visible);
    visit(m.position), visit(m.ratio), visit(m.step);
    visit(m.margin), visit(m.innerHeight), visit(m.maxLength), visit(m.readOnly), visit(m.scriptValue);
    visit(m.scriptValue2);
    visit(m.itemHeight), visit(m.listValueA), visit(m.listValueB), visit(m.scrollPos), visit(m.items);
    visit(m.selection), visit(m.cursorIndex);
    visit(m.layoutMode), visit(m.wrap), visit(m.lengthLimit), visit(m.layoutOrigin);
    for (auto& margin : m.margins)
        visit(margin);
    visit(m.members);
}

// The field's type picks the overload, and so the form in which it is stored.
struct FieldWriter {
    fileimage::CFileImageMaker& image;
    void operator()(int v) { image.WriteInt(v); }
    void operator()(bool v) { image.WriteU8(v); }
    void operator()(float v) { image.WriteFloat(v); }
    // Passed as a C string, so text holding a zero byte is stored only up to it.
    void operator()(const std::string& v) { image.WriteString(v.c_str()); }
    void operator()(const CCharSpriteProperty& v) { WriteCharSpriteProperty(image, v); }
    template <class T>
    void operator()(const std::vector<T>& list)
    {
        image.WriteU32(std::uint32_t(list.size()));
        for (const T& v : list)
            (*this)(v);
    }
};

// Stops at the first field that fails; lists grow as their entries are read.
struct FieldReader {
    fileimage::CFileImageAnalyser& image;
    // Once false it stays false, and the short-circuit keeps later fields from reading on from a
    // wrong place.
    bool ok = true;
    void operator()(int& v) { ok = ok && image.ReadInt(v); }
    void operator()(bool& v) { ok = ok && image.ReadBool(v); }
    void operator()(float& v) { ok = ok && image.ReadFloat(v); }
    void operator()(std::string& v) { ok = ok && image.ReadString(v); }
    void operator()(CCharSpriteProperty& v) { ok = ok && ReadCharSpriteProperty(image, v); }
    template <class T>
    void operator()(std::vector<T>& list)
    {
        std::uint32_t count = 0;
        ok = ok && image.ReadU32(count);
        list.clear();
        // The count comes from the record and is not used to reserve memory; too large a count
        // ends at the first entry that fails to read.
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            T v{};
            (*this)(v);
            if (ok)
                list.push_back(std::move(v));
        }
    }
};

} // namespace

namespace {

// A fresh model of the widget type.
std::unique_ptr<CGUIWidgetModel> MakeWidgetModel(int type)
{
    // The derived type is chosen first and the defaults are then assigned to its base part. This
    // suffices because the derived models add operations but no fields.
    std::unique_ptr<CGUIWidgetModel> model;
    switch (type) {
    case kButtonView: model = std::make_unique<CGUIButtonModel>(); break;
    case kCheckBoxView: model = std::make_unique<CGUICheckBoxModel>(); break;
    case kVScrollbarView: model = std::make_unique<CGUIVScrollbarModel>(); break;
    case kHScrollbarView: model = std::make_unique<CGUIHScrollbarModel>(); break;
    case kTextBoxView: model = std::make_unique<CGUITextBoxModel>(); break;
    case kListBoxView: model = std::make_unique<CGUIListBoxModel>(); break;
    case kComboBoxView: model = std::make_unique<CGUIComboBoxModel>(); break;
    case kMultiTextBoxView: model = std::make_unique<CGUIMultiTextBoxModel>(); break;
    case kLayoutBoxView: model = std::make_unique<CGUILayoutBoxModel>(); break;
    case kRadioButtonBoxView: model = std::make_unique<CGUIRadioButtonBoxModel>(); break;
    default: model = std::make_unique<CGUIWidgetModel>(); break;
    }
    *model = CGUIWidgetModel::ForType(type);
    return model;
}

} // namespace

// The reference is bound to the object model_ owns, so model_ has to be initialised first, and
// that object must not be replaced while the view lives.
CGUIWidgetView::CGUIWidgetView(CGUIComponent* component, int type)
    : CGUIView(component),
      model_(MakeWidgetModel(type)),
      model(*model_)
{
    model.observer = this;
}

CGUIWidgetView::~CGUIWidgetView()
{
    for (CGUIComponent* inner : inner_) {
        // Observing ends before the part is let go, so that no event can reach a view being
        // destroyed.
        inner->RemoveObserver(this);
        // Its clipper number is a copy: the outer part holds the use.
        inner->Model().alphaClipper = 0;
        inner->Release();
    }
}

// Inner parts are numbered from 1 in the order added, so with two present the next gets 3. The
// list keeps the reference that the destructor releases; the returned pointer is only borrowed.
CGUIComponent* CGUIWidgetView::AddInnerPart()
{
    CGUIComponent* outer = GetComponent();
    auto* inner = new CGUIComponent(outer, int(inner_.size()) + 1, outer ? outer->GetList() : nullptr,
                                    outer ? outer->GetViewMaker() : nullptr);
    inner->AddObserver(this);
    inner_.push_back(inner);
    return inner;
}

// Modes 1 to 9 form a grid of three columns: 1, 4, 7 left, 2, 5, 8 centre and 3, 6, 9 right. The
// result is added to the part's x: width 101 gives -50 in mode 5 and -101 in mode 6. Other modes
// give 0.
int OriginOffsetX(int mode, int width)
{
    switch (mode) {
    case 2:
    case 5:
    case 8: return -(width / 2);
    case 3:
    case 6:
    case 9: return width == INT_MIN ? INT_MAX : -width; // a record may hold any width
    default: return 0;
    }
}

// The rows of the same grid: 1 to 3 top, 4 to 6 middle, 7 to 9 bottom. Height 30 gives -15 in mode
// 5 and -30 in mode 8.
int OriginOffsetY(int mode, int height)
{
    switch (mode) {
    case 4:
    case 5:
    case 6: return -(height / 2);
    case 7:
    case 8:
    case 9: return height == INT_MIN ? INT_MAX : -height;
    default: return 0;
    }
}

bool PartHasFocus(const CGUIComponent* part)
{
    if (!part || !part->GetView())
        return false;
    if (CGUIPartsView* view = part->GetPartsView())
        return view->Controller().hasFocus;
    // A widget has focus when one of the controllers it collects has it. The collection in
    // CGUIWidgetView skips hidden and fully transparent inner parts, so focus held by those does
    // not count.
    std::vector<CPartsController*> controllers;
    part->GetView()->CollectInputControllers(controllers);
    return std::any_of(controllers.begin(), controllers.end(), [](CPartsController* c) { return c->hasFocus; });
}

// The state is ignored: a widget has one size, read from state 1. Total x 100, width 40 and mode 3
// give 60.
float CGUIWidgetView::GetLeft(int)
{
    CGUIComponent* outer = GetComponent();
    return outer->GetTotalX() + float(OriginOffsetX(outer->Model().originMode, GetStateWidth(1)));
}

float CGUIWidgetView::GetTop(int)
{
    CGUIComponent* outer = GetComponent();
    return outer->GetTotalY() + float(OriginOffsetY(outer->Model().originMode, GetStateHeight(1)));
}

namespace {

// Marks the part dirty only on a real difference. As the look is copied every frame, a plain
// assignment with the mark would leave each inner part changed all the time.
template <class T>
void Copy(CGUIModel& m, T& field, const T& value)
{
    if (field != value)
        field = value, m.dirty = true;
}

} // namespace

CGUIWidgetView::OuterLook CGUIWidgetView::LookOfOuter(bool messageWindow)
{
    OuterLook look;
    look.shown = GetComponent()->IsTotalShow(messageWindow);
    // For a hidden outer part the totals are not worked out, as TakeLook then reads nothing but
    // the shown flag.
    if (look.shown)
        FillLook(look);
    return look;
}

void CGUIWidgetView::TakeLook(CGUIComponent* inner, const OuterLook& look, float x, float y, bool takeFastMultiplier)
{
    CGUIModel& m = inner->Model();
    Copy(m, m.show, look.shown);
    // A hidden part keeps its last place and look; both are copied again once it is shown.
    if (!look.shown)
        return;
    inner->MakePartsView();
    Copy(m, m.x, x);
    Copy(m, m.y, y);
    ApplyLook(m, look, true, takeFastMultiplier);
}

void CGUIWidgetView::FillLook(OuterLook& look)
{
    CGUIComponent* outer = GetComponent();
    const CGUIComponent::DrawTotals t = outer->GetDrawTotals();
    look.x = t.x;
    look.y = t.y;
    look.alphaClipper = outer->GetAlphaClipperNumber();
    // The total may lie outside the range: 300 becomes 255 and -20 becomes 0.
    look.alpha = std::clamp(t.alpha, 0, 255);
    for (std::size_t i = 0; i < 3; ++i) {
        look.addColor[i] = t.addColor[i];
        look.multiplyColor[i] = t.multiplyColor[i];
    }
}

// Takes from two sources: alpha, colours and clipper are the outer part's totals held in the look,
// the rest its own model values. With takeMultiplyColor false the inner part keeps its own
// multiply colour.
void CGUIWidgetView::ApplyLook(CGUIModel& m, const OuterLook& look, bool takeMultiplyColor, bool takeFastMultiplier)
{
    const CGUIModel& o = GetComponent()->Model();
    Copy(m, m.messageWindowLink, o.messageWindowLink);
    Copy(m, m.alphaClipper, look.alphaClipper);
    Copy(m, m.blendMode, o.blendMode);
    Copy(m, m.textureOption, o.textureOption);
    Copy(m, m.textureFlag, o.textureFlag);
    if (takeFastMultiplier)
        Copy(m, m.fastMultiplier, o.fastMultiplier);
    Copy(m, m.alpha, look.alpha);
    for (int i = 0; i < 3; ++i) {
        Copy(m, m.addColor[i], look.addColor[i]);
        if (takeMultiplyColor)
            Copy(m, m.multiplyColor[i], look.multiplyColor[i]);
    }
}

// Works out the totals anew on each call and touches neither the place nor the show flag, which
// stay with the caller.
void CGUIWidgetView::TakeOuterLook(CGUIComponent* inner, bool takeMultiplyColor, bool takeFastMultiplier)
{
    OuterLook look;
    FillLook(look);
    ApplyLook(inner->Model(), look, takeMultiplyColor, takeFastMultiplier);
}

void CGUIWidgetView::ShowInnerPart(CGUIComponent* inner, bool shown)
{
    Copy(inner->Model(), inner->Model().show, shown);
}

void CGUIWidgetView::PlaceInnerPart(CGUIComponent* inner, float x, float y)
{
    CGUIModel& m = inner->Model();
    Copy(m, m.x, x);
    Copy(m, m.y, y);
}

// The place is used as given, with no origin offset added. A part not shown is only hidden.
void CGUIWidgetView::SyncInnerPartAt(CGUIComponent* inner, bool shown, float x, float y)
{
    ShowInnerPart(inner, shown);
    if (!shown)
        return;
    PlaceInnerPart(inner, x, y);
    TakeOuterLook(inner);
}

// Puts the part at the widget's top left corner: with outer x 300, width 200 and mode 5 that is
// 200. It does for one part what Update does for all, without AfterSync.
void CGUIWidgetView::SyncInnerPart(CGUIComponent* inner, bool messageWindow, bool takeFastMultiplier)
{
    const OuterLook look = LookOfOuter(messageWindow);
    const int mode = GetComponent()->Model().originMode;
    TakeLook(inner, look, look.x + float(OriginOffsetX(mode, GetStateWidth(1))),
             look.y + float(OriginOffsetY(mode, GetStateHeight(1))), takeFastMultiplier);
}

void CGUIWidgetView::Update(int elapsed, bool fast, bool messageWindow)
{
    if (!inner_.empty()) {
        const OuterLook look = LookOfOuter(messageWindow);
        const int mode = GetComponent()->Model().originMode;
        const float x = look.x + float(OriginOffsetX(mode, GetStateWidth(1)));
        const float y = look.y + float(OriginOffsetY(mode, GetStateHeight(1)));
        for (CGUIComponent* inner : inner_) {
            TakeLook(inner, look, x, y, true);
            // The common placing would overwrite any adjustment, so AfterSync has to make its own
            // again each frame, after it.
            if (inner->Model().show)
                AfterSync(inner);
        }
    }
    // A separate loop, so that every part has been placed and adjusted before the first is
    // updated. Hidden parts are updated too.
    for (CGUIComponent* inner : inner_)
        inner->Update(elapsed, fast, messageWindow);
    SendFirstUpdateEvent();
}

void CGUIWidgetView::ReportHover(bool over, long long innerTime)
{
    int cx = 0, cy = 0;
    CIbisInputWrapper().GetCursorPos(cx, cy);
    if (over) {
        // hoverSum_ is -1 while the cursor is over no inner part, else the time of the inner
        // hovers already ended. The enter event is sent once, before the first hover event.
        if (hoverSum_ == -1) {
            hoverSum_ = 0;
            Subject().Notify(MakeEvent(kCursorEnter, cx, cy));
        }
        // Adding the ended hovers keeps the time running when the cursor crosses between inner
        // parts: 300 on one and then 50 on the next report 350.
        Subject().Notify(MakeEvent(kHover, cx, cy, Held(innerTime + hoverSum_)));
    } else if (hoverSum_ != -1) {
        hoverSum_ = -1;
        Subject().Notify(MakeEvent(kCursorLeave, cx, cy));
    }
}

// Keeps one inner part's hover time, which a hover event carries in its third argument. An event
// of any other slot ends that part's hover.
void CGUIWidgetView::NoteInnerHover(int& time, const GUIEvent& event)
{
    if (event.slot == kHover)
        time = event.args[2];
    else
        ForgetInnerHover(time);
}

void CGUIWidgetView::ForgetInnerHover(int& time)
{
    // Without this a second call would add the -1 mark to the sum and take 1 off it.
    if (time == -1)
        return;
    // Still -1 while the cursor is over none: the enter comes first.
    if (hoverSum_ != -1)
        hoverSum_ = Held(0LL + hoverSum_ + time);
    time = -1;
}

// Only adds to what the caller passes, so over and time must be set beforehand. Times -1, 0 and 40
// set over and add 40: a time of 0 still counts as hovering.
void CGUIWidgetView::SumHover(std::span<const int> times, bool& over, long long& time)
{
    for (const int t : times)
        if (t != -1)
            over = true, time += t;
}

bool CGUIWidgetView::ReportFocus(bool focused)
{
    if (focused == focused_)
        return false;
    // Sent before the stored flag changes, so code run by this event still finds the earlier state
    // in it.
    Subject().Notify(MakeEvent(focused ? kFocusGain : kFocusLose));
    focused_ = focused;
    return true;
}

void CGUIWidgetView::SendFirstUpdateEvent()
{
    if (firstUpdateDone_)
        return;
    // Set before sending, so that an update started by the event's receiver does not send it
    // again.
    firstUpdateDone_ = true;
    Subject().Notify(MakeEvent(kEvent0));
}

// One counter runs through the inner parts in the order they were added. Hidden and fully
// transparent parts are passed over.
void CGUIWidgetView::AssignZ(int& counter)
{
    for (CGUIComponent* inner : inner_)
        if (inner->Model().show && inner->Model().alpha != 0)
            inner->AssignZ(counter);
}

void CGUIWidgetView::ClearChanges()
{
    dirty = false;
    // Hidden parts are cleared too.
    for (CGUIComponent* inner : inner_)
        inner->ClearChanges();
}

// Leaves out the same parts as AssignZ, so a part that is not drawn takes no input.
void CGUIWidgetView::CollectInputControllers(std::vector<CPartsController*>& out)
{
    for (CGUIComponent* inner : inner_)
        if (inner->Model().show && inner->Model().alpha != 0 && inner->GetView())
            inner->GetView()->CollectInputControllers(out);
}

// Tests neither show nor alpha, so a part hidden while it held the focus is still found.
void CGUIWidgetView::CollectAllInputControllers(std::vector<CPartsController*>& out)
{
    for (CGUIComponent* inner : inner_)
        if (inner->GetView())
            inner->GetView()->CollectAllInputControllers(out);
}

// An inner part may itself be a widget, in which case the question is passed down to its own
// choice.
CPartsController* CGUIWidgetView::GetFocusController()
{
    CGUIComponent* inner = FocusInnerPart();
    return inner && inner->GetView() ? inner->GetView()->GetFocusController() : nullptr;
}

// The slot asked for is ignored: one call gives slots 1 to 3 of every plain inner part, hidden
// ones included. Slot 0 is not asked.
void CGUIWidgetView::CollectSpriteNumbers(int, std::vector<int>& out)
{
    for (CGUIComponent* inner : inner_) {
        CGUIView* view = inner->GetView();
        if (!view)
            continue;
        // An inner widget answers all its states at once; asked per state it would repeat them.
        if (view->GetType() != kPartsView) {
            view->CollectSpriteNumbers(1, out);
            continue;
        }
        for (int state = 1; state <= 3; ++state)
            view->CollectSpriteNumbers(state, out);
    }
}

// Hidden parts are included, as their sprites may hold numbers as well.
void CGUIWidgetView::ForgetEngineSprites()
{
    for (CGUIComponent* inner : inner_)
        if (inner->GetView())
            inner->GetView()->ForgetEngineSprites();
}

void CGUIWidgetView::DropHeldSounds()
{
    for (CGUIComponent* inner : inner_)
        if (inner->GetView())
            inner->GetView()->DropHeldSounds();
}

int CGUIWidgetView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    // An event that Passes turns down ends here with 0 and does not reach the widget's own
    // observers.
    return Passes(event.slot) ? CGUIView::OnEvent(sender, event) : 0;
}

bool CGUIWidgetView::Save(fileimage::CFileImageMaker& image) const
{
    FieldWriter writer{image};
    VisitFields(model, writer);
    return true;
}

bool CGUIWidgetView::Load(fileimage::CFileImageAnalyser& image, bool dropLinks)
{
    fileimage::CRecordScope record(image, "view", GetType());
    // Read into a separate model, so that a record that fails partway leaves the current one
    // untouched.
    CGUIWidgetModel m;
    FieldReader reader{image};
    VisitFields(m, reader);
    if (!reader.ok)
        return false;
    // The members are read first and then dropped, since the reader has to get past them in any
    // case.
    if (dropLinks)
        m.members.clear();
    // The fresh model has no observer; without this line the assignment would cut the view off
    // from its model.
    m.observer = model.observer;
    // Assigns into the existing object, which keeps its derived type and the reference valid.
    // Nothing is notified, so no Rebuild runs here.
    model = std::move(m);
    dirty = true;
    return record.Close(true);
}

// Replaces the base's mere dirty mark. Under the lock any number of changes lead to a single
// Rebuild at the unlock.
void CGUIWidgetView::OnModelUpdate()
{
    if (locked_)
        rebuildDue_ = true;
    else
        Rebuild();
}

void CGUIWidgetView::UnlockUpdate()
{
    // The lock is a flag, not a count, so one unlock ends it however often it was set. As it is
    // already off when Rebuild runs, a notifying model change made there would enter Rebuild
    // again.
    locked_ = false;
    if (rebuildDue_)
        rebuildDue_ = false, Rebuild();
}

// Keeps the outer part's own position, not its total, as the fixed point the drag is measured
// from.
void CDragOrigin::Begin(const CGUIModel& outer)
{
    x = outer.x;
    y = outer.y;
    begun = true;
}

void CDragOrigin::Step(CGUIModel& outer, const GUIEvent& step)
{
    // A step that arrives without a Begin starts from where the part stands now.
    if (!begun)
        Begin(outer);
    // Measured from the kept origin rather than the last step, so steps do not add up: x 50 with
    // arguments 10 and 35 gives 75, however often it is repeated. The difference is taken wide
    // because two ints can overflow it.
    const float nx = x + float(std::int64_t(step.args[2]) - step.args[0]);
    const float ny = y + float(std::int64_t(step.args[3]) - step.args[1]);
    if (outer.x != nx || outer.y != ny)
        outer.x = nx, outer.y = ny, outer.dirty = true;
}

} // namespace partsengine
