/*
 * Runs a one-line edit field built from three inner parts, with the text and caret kept in a
 * CTextEditCore that calls back through the host interface. Input events change the core at once;
 * on a shown frame Update then pulls in the model's text, places the parts, scrolls to the caret,
 * takes IME input, refreshes the text sprite and writes the text back. Drawing, clicking and
 * deleting share scroll_, the pixel offset of the text's start, which is zero or negative once
 * ClampScroll has run. Widths are measured in the engine's current text style, so UseTextStyle has
 * to come before measuring.
 */
#include "parts/widgets/gui_text_box_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/text_sprite.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {

namespace {

// A screen point as a whole number, held to int.
int ToInt(float v) { return v == v ? int(std::clamp<double>(std::trunc(double(v)), INT32_MIN, INT32_MAX)) : 0; }

} // namespace

CGUITextBoxView::CGUITextBoxView(CGUIComponent* component) : CGUIWidgetViewOf(component)
{
    // Background(), Caret() and TextPart() index these parts as 0, 1 and 2, so all three must
    // exist before OnModelUpdate leads to Rebuild.
    AddInnerPart();
    AddInnerPart();
    AddInnerPart();
    OnModelUpdate();
}

bool CGUITextBoxView::HasFocus() const
{
    return PartHasFocus(Background()) || PartHasFocus(Caret()) || PartHasFocus(TextPart());
}

void CGUITextBoxView::SetFocus()
{
    CGUIPartsView* view = Background()->MakePartsView();
    if (!view->Controller().hasFocus)
        view->Controller().SetFocus();
}

CTextSprite* CGUITextBoxView::EditTextSprite() { return TextPart()->MakePartsView()->Parts().GetTextSprite(1); }

// Moves the text right by the removed width, so that a scrolled text fills the gap: with scroll_
// at -40 and 12 pixels removed it becomes -28. The result may rise above zero; ClampScroll brings
// it back on the next focused frame.
void CGUITextBoxView::OnCharsDeleted(const std::string& removed)
{
    UseTextStyle(model.style);
    scroll_ = int(std::clamp<long long>(0LL + scroll_ + MeasureSjisTextWidth(removed), INT32_MIN, INT32_MAX));
}

// Changes the scroll only when the caret would leave the visible width. With width 200, margin 6
// and scroll 0, a caret at 250 gives 200 - 6 - 250 - 1 = -57, which puts its one pixel at the
// right edge. Going back to caret 20 from there gives 3 - 20 = -17, half a margin in from the
// left.
void CGUITextBoxView::ClampScroll(int caretX)
{
    const long long x = caretX, m = model.margin;
    long long offset = scroll_;
    if (x + offset < 0)
        offset = m / 2 - x;
    if (model.width - m < x + offset + 1)
        offset = model.width - m - x - 1;
    // The upper limit of 0 keeps the text from starting to the right of its origin, as m / 2 - x
    // would have it for a caret at 0.
    scroll_ = int(std::clamp<long long>(offset, INT32_MIN, 0));
}

void CGUITextBoxView::PlaceCaretAtX()
{
    int cx = 0, cy = 0;
    CIbisInputWrapper().GetCursorPos(cx, cy);
    // The click is taken relative to the text's origin, half a margin inside the box; the scroll
    // is accounted for by starting pos at scroll_.
    const long long clickX = 0LL + cx - model.margin / 2 - ToInt(GetLeft(1));
    UseTextStyle(model.style);
    const long long quarter = model.style.GetCharCellSize() / 4;
    long long pos = scroll_;
    std::string rest = core_.Text();
    std::size_t at = 0;
    for (platform::text::CSjisCursor c(rest); !c.AtEnd(); c.Next()) {
        // With a cell of 16, characters 8 wide and no scroll, a click at 10 passes the edge at 0
        // (4 < 10) and stops at the edge at 8 (12 >= 10), so the caret lands after the first
        // character. A click beyond the last edge puts it at the end.
        if (quarter + pos >= clickX)
            break;
        pos += MeasureSjisChar(c.Char());
        at = c.Offset() + c.Length();
    }
    // The anchor is left alone: a press sets it afterwards, while a drag relies on it staying put
    // to form the selection.
    core_.left = rest.substr(0, at);
    core_.right = rest.substr(at);
}

void CGUITextBoxView::Update(int elapsed, bool fast, bool messageWindow)
{
    core_.AdvanceBlink(elapsed);
    CGUIComponent* outer = GetComponent();
    const bool shown = outer->IsTotalShow(messageWindow);
    if (shown) {
        // Comes before any measuring or drawing, so that a text set on the model from outside is
        // what this frame works with.
        core_.SyncFromModel();
        const float left = GetLeft(1), top = GetTop(1);
        const int half = model.margin / 2;
        SyncInnerPartAt(Background(), true, left, top);
        SyncInnerPartAt(TextPart(), true, left + float(half), top + float(half));
        CTextSprite* text = EditTextSprite();
        text->SetCharSpriteProperty(model.style);
        if (HasFocus()) {
            UseTextStyle(model.style);
            const int caretX = MeasureSjisTextWidth(core_.left);
            // The caret's position below uses scroll_, so the scroll has to be settled first.
            ClampScroll(caretX);
            const float x = left + float(half) + float(scroll_) + float(caretX), y = top + float(half);
            SyncInnerPartAt(Caret(), core_.CaretBlinkOn(), x, y);
            // Called for a read-only box too: the input is then refused but still cleared. Text
            // accepted here is shown in this same frame, because SetText follows.
            core_.TakeIMEInput(ToInt(x), ToInt(y), !model.readOnly);
        } else {
            SyncInnerPartAt(Caret(), false, 0, 0);
        }
        text->SetText(core_.Text());
        core_.UpdateSelectionHighlight();
        const long long clipWidth = 0LL + model.width - model.margin, clipHeight = 0LL + model.height - model.margin;
        // The text sprite stays in place and scrolling shifts its clip instead: scroll_ at -57
        // starts the clip 57 pixels into the text. The negation is done in 64 bits because that of
        // INT32_MIN does not fit an int.
        if (scroll_ <= 0 && clipWidth >= 0 && clipHeight >= 0)
            text->SetClipRect(int(std::min(-static_cast<long long>(scroll_), 0LL + INT32_MAX)), 0, int(clipWidth),
                              int(clipHeight));
        // The model may cut the text to its limit; the core picks up the cut text through
        // SyncFromModel on the next shown frame.
        core_.SyncModel();
    } else {
        for (CGUIComponent* inner : InnerParts())
            SyncInnerPartAt(inner, false, 0, 0);
    }
    // Outside the shown branch, so an edit made by an event is reported even if the box has been
    // hidden since.
    if (core_.TakeTextChange())
        ReportEdit();
    Background()->Update(elapsed, fast, messageWindow);
    Caret()->Update(elapsed, fast, messageWindow);
    TextPart()->Update(elapsed, fast, messageWindow);
    SendFirstUpdateEvent();
}

// The shared counter passes through background, text and caret in that order, which differs from
// their index order. Hidden or fully transparent parts take no number.
void CGUITextBoxView::AssignZ(int& counter)
{
    for (CGUIComponent* inner : {Background(), TextPart(), Caret()})
        if (inner->Model().show && inner->Model().alpha != 0)
            inner->AssignZ(counter);
}

void CGUITextBoxView::CollectInputControllers(std::vector<CPartsController*>& out)
{
    for (CGUIComponent* inner : {Background(), TextPart(), Caret()})
        if (inner->Model().show && inner->Model().alpha != 0 && inner->GetView())
            inner->GetView()->CollectInputControllers(out);
}

// The background alone decides, so the caret and text never extend the area that can be hit.
bool CGUITextBoxView::HitTest(int x, int y, bool useState)
{
    CGUIView* view = Background()->GetView();
    return view && view->HitTest(x, y, useState);
}

// The base class handles each event first and its result is what is returned. Key events are kept
// from the core while the IME is composing, since those keys belong to the composition.
int CGUITextBoxView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    const int key = event.args[0];
    switch (event.slot) {
    case kHover: hovered_ = true; break;
    case kKeyDown: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (core_.IsComposing())
            return result;
        // A plain press starts an empty selection at the new caret, and holding the button then
        // moves only the caret away from the anchor. With Shift held the press is skipped, so the
        // hold extends the selection from the existing anchor.
        if (key == CTextEditCore::kLeftButton && !core_.shiftHeld) {
            PlaceCaretAtX();
            core_.anchor = core_.CaretIndex();
        } else if (key == CTextEditCore::kEnter) {
            ReportEdit();
        }
        return result;
    }
    case kKeyHold: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (core_.IsComposing())
            return result;
        if (key == CTextEditCore::kLeftButton) {
            PlaceCaretAtX();
            core_.blinkTimer = 0;
        } else {
            core_.KeyHeld(key);
        }
        return result;
    }
    case kKeyStroke: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (!core_.IsComposing())
            core_.KeyDown(key);
        return result;
    }
    case kKeyUp: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (!core_.IsComposing())
            core_.KeyUp(key);
        else if (key == CTextEditCore::kShift)
            core_.shiftHeld = false;
        return result;
    }
    case kFocusGain: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        core_.FocusGained();
        return result;
    }
    case kFocusLose: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        // Reported before FocusLost drops the selection and the modifier keys.
        ReportEdit();
        core_.FocusLost();
        return result;
    }
    default: break;
    }
    return CGUIWidgetView::OnEvent(sender, event);
}

// Recreates the pictures from the model's size, colours and CG name. With a width or height of
// zero or less the earlier pictures stay, but the parts' flags are still set.
void CGUITextBoxView::Rebuild()
{
    dirty = true;
    CGUIPartsView* background = Background()->MakePartsView();
    CGUIPartsView* caret = Caret()->MakePartsView();
    CGUIPartsView* text = TextPart()->MakePartsView();
    text->Parts().GetTextSprite(1);
    const int w = model.width, h = model.height;
    if (w > 0 && h > 0) {
        CConstructionSprite* s = background->Parts().GetConstructionSprite(1);
        // Steps accumulate in the sprite, so the old ones are removed before a new picture is
        // described.
        s->processes.clear();
        if (model.cgName.empty()) {
            const int c = model.readOnly ? 150 : 255;
            s->AddCreatePixelOnlyProcess(w, h);
            s->AddFillProcess(0, 0, w, h, c, c, c);
            s->AddRectangleProcess(1, 1, w - 2, h - 2, 150, 150, 150);
            s->AddRectangleProcess(0, 0, w, h, 100, 100, 100);
        } else {
            CSpriteEngineWrapper engine;
            const int cw = engine.GetCGWidth(model.cgName), ch = engine.GetCGHeight(model.cgName);
            // The canvas takes the larger size on each axis, and the CG is copied unscaled: a box
            // of 200 by 24 with a CG of 180 by 30 gives 200 by 30.
            s->AddCreateProcess(std::max(w, cw), std::max(h, ch));
            s->AddCopyCGPartProcess(model.cgName, 0, 0, cw, ch, 0, 0, cw, ch, 1);
        }
        s->Build();
        CConstructionSprite* bar = caret->Parts().GetConstructionSprite(1);
        bar->processes.clear();
        // The bar leaves out the margin, half of which Update puts above it: height 24 with margin
        // 6 gives a bar of 18.
        bar->AddCreatePixelOnlyProcess(1, h - model.margin);
        bar->AddFillProcess(0, 0, 1, h - model.margin, 0, 0, 0);
        bar->Build();
    }
    for (CGUIPartsView* view : {background, caret, text})
        view->SetReportClick(false);
    // Caret and text let the cursor through to the background, which is the part SetFocus gives
    // the focus to.
    caret->SetPassCursor(true);
    text->SetPassCursor(true);
}

// The order and width of these fields are the record's format, and Load reads them in the same
// order, so both must change together. Scroll, caret and selection are not saved.
bool CGUITextBoxView::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(model.width).WriteInt(model.height);
    WriteTextStyleRecord(image, model.style);
    image.WriteU8(model.readOnly);
    image.WriteString(model.text.c_str());
    image.WriteInt(model.maxLength);
    image.WriteInt(model.color[0]).WriteInt(model.color[1]).WriteInt(model.color[2]);
    image.WriteString(model.cgName.c_str());
    image.WriteInt(model.scriptValue);
    return true;
}

bool CGUITextBoxView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    // Read straight into the model, with no observer: a short record keeps what came before its end.
    model.observer = nullptr;
    CGUITextBoxModel& m = Model();
    // Reading stops at the first field that fails, and the fields after it keep their earlier
    // values.
    const bool ok = image.ReadInt(m.width) && image.ReadInt(m.height) && ReadTextStyleRecord(image, m.style) &&
        image.ReadBool(m.readOnly) && image.ReadString(m.text) && image.ReadInt(m.maxLength) &&
        image.ReadInt(m.color[0]) && image.ReadInt(m.color[1]) && image.ReadInt(m.color[2]) &&
        image.ReadString(m.cgName) && image.ReadInt(m.scriptValue);
    if (!ok) {
        // The observer has to be put back on this path too, or later model changes would no longer
        // reach the view.
        model.observer = this;
        return record.Close(false);
    }
    // Not in the record, so it is derived again: height 24 with margin 6 gives 18.
    m.innerHeight = int(std::clamp<long long>(0LL + m.height - m.margin, INT32_MIN, INT32_MAX));
    TruncateSjisString(m.text, m.maxLength);
    // The editing state starts anew and takes the model's text at the first shown frame.
    core_.Reset();
    scroll_ = 0;
    model.observer = this;
    // Makes up for the notifications held back while the observer was null.
    OnModelUpdate();
    return record.Close(true);
}

} // namespace partsengine
