/*
 * Shows a closed combo box from three inner parts: a background box, the text over it and a drop
 * button at the right. Rebuild sizes and draws them from the model; Update places them, lets them
 * update, and then reports hover and focus for the three as one. OnEvent only records the parts'
 * hover values, drops the events the combo box sends itself and passes the rest on. Load fills a
 * separate model and swaps it in once the record has been read in full.
 */
#include "parts/widgets/gui_combo_box_view.h"

#include <algorithm>
#include <climits>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_button_view.h"

namespace partsengine {

namespace {

// Taken off the model's width to get the box: a combo box 120 wide has a box of 104 and the button
// in the last 16.
constexpr int kButtonWidth = 16;

} // namespace

CGUIComboBoxView::CGUIComboBoxView(CGUIComponent* component) : CGUIWidgetViewOf(component)
{
    // Chosen before the first model update, since Rebuild hands the button pointers to these
    // looks. They are members because the button does not own them and keeps the pointers after
    // Rebuild returns.
    looks_[0].Choose(CGUIPlainCG::kNormal, CGUIPlainCG::kDownArrow);
    looks_[1].Choose(CGUIPlainCG::kOn, CGUIPlainCG::kDownArrow);
    looks_[2].Choose(CGUIPlainCG::kDown, CGUIPlainCG::kDownArrow);
    for (int i = 0; i < 3; ++i)
        AddInnerPart();
    OnModelUpdate();
}

bool CGUIComboBoxView::HasFocus() const
{
    return PartHasFocus(Box()) || PartHasFocus(TextPart()) || PartHasFocus(DropButton());
}

// A part whose hover value is still below 1 does not yet count, so state 2 starts from a value of
// 1.
int CGUIComboBoxView::GetDisplayState() const { return std::max({hover_[0], hover_[1], hover_[2]}) >= 1 ? 2 : 1; }

bool CGUIComboBoxView::HitTest(int x, int y, bool useState)
{
    // The text part is not asked, as it is placed over the box.
    for (CGUIComponent* inner : {Box(), DropButton()})
        if (inner->GetView() && inner->GetView()->HitTest(x, y, useState))
            return true;
    return false;
}

void CGUIComboBoxView::Rebuild()
{
    dirty = true;
    CGUIPartsView* box = Box()->MakePartsView();
    CGUIPartsView* text = TextPart()->MakePartsView();
    CGUIButtonView* button = DropButton()->MakeButtonView();
    box->SetReportClick(false);
    text->SetReportClick(false);

    const int w = Held(0LL + model.width - kButtonWidth), h = model.height, inset = model.listValueB;
    CCharSpriteProperty style = model.style;
    // Fits the font to the height between the insets, keeping the difference between cell and font
    // size. With size 16, cell 18, height 24 and inset 2, the result is 16 + 24 - 4 - 18 = 18. The
    // change is made on a copy, so the model keeps its own size.
    style.size = Held(0LL + model.style.size + h - 2LL * inset - model.style.GetCharCellSize());

    CConstructionSprite* s = box->Parts().GetConstructionSprite(1);
    if (!model.cgName.empty() && CSpriteEngineWrapper().ExistsCG(model.cgName)) {
        s->AddCreateFromCGProcess(model.cgName);
    } else {
        s->AddCreatePixelOnlyProcess(w, h);
        s->AddBlendFillProcess(0, 0, w, h, 255, 255, 255, 255);
    }
    s->Build();

    CTextSprite* t = text->Parts().GetTextSprite(1);
    // Text of no size is not drawn: it never reaches the glyph renderer.
    const bool drawn = style.size >= 1;
    // The old text has to go before the new style is set, or it would be laid out at a size below
    // 1.
    if (!drawn)
        t->SetText(std::string());
    t->SetCharSpriteProperty(style);
    t->SetClipRect(0, 0, w, Held(0LL + h - 2LL * inset));
    t->SetText(drawn ? model.text : std::string());

    // The looks array is a plain field, so the button cannot notice a new pointer and has to be
    // notified. With size and looks unchanged it is left alone and not rebuilt.
    bool looksChanged = false;
    for (int i = 0; i < 3; ++i)
        if (button->looks[i] != &looks_[i])
            button->looks[i] = &looks_[i], looksChanged = true;
    CGUIWidgetModel& m = button->model;
    if (m.width != kButtonWidth || m.height != h)
        m.SetSize(kButtonWidth, h);
    else if (looksChanged)
        m.Notify();
}

void CGUIComboBoxView::Update(int elapsed, bool fast, bool messageWindow)
{
    // Layout comes first so that the parts update at their new places. Hover is summed after them,
    // so it includes events they send during this update.
    Layout(messageWindow);
    for (CGUIComponent* inner : InnerParts())
        inner->Update(elapsed, fast, messageWindow);

    bool over = false;
    long long time = 0;
    SumHover(hover_, over, time);
    ReportHover(over, time);
    ReportFocus(HasFocus());
    SendFirstUpdateEvent();
}

void CGUIComboBoxView::Layout(bool messageWindow)
{
    CGUIComponent* outer = GetComponent();
    const bool shown = outer->IsTotalShow(messageWindow);
    // Visibility is set even when hidden; place and look are skipped then, as nothing is drawn.
    for (CGUIComponent* inner : InnerParts())
        ShowInnerPart(inner, shown);
    if (!shown)
        return;
    const float x = GetLeft(1), y = GetTop(1);

    PlaceInnerPart(Box(), x, y);
    TakeOuterLook(Box(), false);
    Box()->MakePartsView()->SetClickable(true);
    // Focused, red and green are cut to 200/256 of the usual product: a blue tint.
    const int f = HasFocus() ? 200 : 255;
    const CGUIComponent::DrawTotals totals = outer->GetDrawTotals();
    CGUIModel& bm = Box()->Model();
    // Multiplied in 64 bits, then shifted. A colour of 255 gives 199 with focus and 254 without,
    // while blue is passed through unchanged.
    const int tinted[3] = {Held(1LL * f * totals.multiplyColor[0] >> 8), Held(1LL * f * totals.multiplyColor[1] >> 8),
                           totals.multiplyColor[2]};
    // Only a changed component marks the box dirty, so a steady colour causes no redraw on each
    // update.
    for (int i = 0; i < 3; ++i)
        if (bm.multiplyColor[i] != tinted[i])
            bm.multiplyColor[i] = tinted[i], bm.dirty = true;

    PlaceInnerPart(TextPart(), x + float(model.listValueA), y + float(model.listValueB));
    TextPart()->MakePartsView()->SetPassCursor(true);
    TakeOuterLook(TextPart());

    // Starts where the box ends, at the same width less 16 that Rebuild used for the box.
    PlaceInnerPart(DropButton(), x + float(Held(0LL + model.width - kButtonWidth)), y);
    TakeOuterLook(DropButton());
}

// Gives the index shared by the part list and hover_, or -1 for a sender that is none of the
// three.
int CGUIComboBoxView::InnerIndex(IEventSender* sender) const
{
    for (int i = 0; i < 3; ++i)
        if (sender == static_cast<IEventSender*>(InnerParts()[std::size_t(i)]))
            return i;
    return -1;
}

int CGUIComboBoxView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    switch (event.slot) {
    case kEvent0:
    case kCursorEnter:
    case kFocusGain:
    case kFocusLose:
    case kEvent20:
    case kEditFinish:
    case kCheckChange:
    case kSelectChange: return 0; // the combo box sends its own
    case kCursorLeave:
    case kHover: {
        const int i = InnerIndex(sender);
        // Without this check an unknown sender would index hover_ with -1.
        if (i < 0)
            return 0;
        // The value is only noted here; Update turns the three into a single hover report.
        NoteInnerHover(hover_[i], event);
        return 0;
    }
    default: return CGUIView::OnEvent(sender, event);
    }
}

// Fields are written bare, so Load must read them in this same order.
bool CGUIComboBoxView::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(model.width).WriteInt(model.height).WriteInt(model.listValueA).WriteInt(model.listValueB);
    image.WriteString(model.cgName.c_str());
    image.WriteString(model.text.c_str());
    WriteTextStyleRecord(image, model.style);
    image.WriteInt(model.scriptValue);
    return true;
}

bool CGUIComboBoxView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    CGUIComboBoxModel m;
    static_cast<CGUIWidgetModel&>(m) = CGUIWidgetModel::ForType(kComboBoxView);
    const bool ok = image.ReadInt(m.width) && image.ReadInt(m.height) && image.ReadInt(m.listValueA) &&
        image.ReadInt(m.listValueB) && image.ReadString(m.cgName) && image.ReadString(m.text) &&
        ReadTextStyleRecord(image, m.style) && image.ReadInt(m.scriptValue);
    if (!ok)
        return record.Close(false);
    // The assignment copies the observer too, so it has to point to this view beforehand.
    m.observer = this;
    static_cast<CGUIWidgetModel&>(Model()) = m;
    OnModelUpdate();
    OnModelUpdate();
    return record.Close(true);
}

} // namespace partsengine
