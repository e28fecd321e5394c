/*
 * Edits, lays out and scrolls a block of text, measured in pixels. The edit core keeps the text as
 * two strings, left and right of the caret; input events change these strings and the bars'
 * positions. Update then syncs the core with the model, places the inner parts, and clips the text
 * sprite at the bars' positions. Rebuild draws the background and caret pictures and gives the
 * bars their ranges from the measured text, so a stored scroll position must be set after the
 * ranges. The caret part holds a screen position that Update refreshes, and both the visibility
 * test and the scrolling read it from there.
 */
#include "parts/widgets/gui_multi_text_box_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_hscrollbar_view.h"
#include "parts/widgets/gui_vscrollbar_view.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {

namespace {

// A screen point as a whole number, held to int (a NaN reads 0).
int ToInt(float v) { return v == v ? int(std::clamp<double>(std::trunc(double(v)), INT32_MIN, INT32_MAX)) : 0; }

// The shake offset is part of the position, so areas and caret tests built on these values follow
// a shaking part.
float PartX(const CGUIComponent* part) { return part->Model().x + float(part->Model().shakeX); }
float PartY(const CGUIComponent* part) { return part->Model().y + float(part->Model().shakeY); }

// A part without a view measures 0, so callers need no check of their own.
int ViewWidth(const CGUIComponent* part) { return part->GetView() ? part->GetView()->GetStateWidth(1) : 0; }
int ViewHeight(const CGUIComponent* part) { return part->GetView() ? part->GetView()->GetStateHeight(1) : 0; }

// A bar's position moved by a whole number of pixels; the bar holds it to its range.
void MoveBar(CGUIWidgetView* bar, float delta)
{
    // The clamp comes before the cast because a float outside the range of long long has no
    // defined conversion. Truncation goes toward zero: 3.9 moves the bar by 3 and -3.9 by -3.
    const double d = std::trunc(std::clamp<double>(delta, -2e9, 2e9));
    bar->model.SetPosition(Held(static_cast<long long>(bar->model.position) + static_cast<long long>(d)));
}

} // namespace

// The five inner parts must exist before anything builds or draws them, since the accessors index
// InnerParts() directly with no check.
CGUIMultiTextBoxView::CGUIMultiTextBoxView(CGUIComponent* component) : CGUIWidgetViewOf(component)
{
    for (int i = 0; i < 5; ++i)
        AddInnerPart();
    OnModelUpdate();
}

CGUIWidgetView* CGUIMultiTextBoxView::VerticalBar() { return VBarPart()->MakeVScrollbarView(); }
CGUIWidgetView* CGUIMultiTextBoxView::HorizontalBar() { return HBarPart()->MakeHScrollbarView(); }

// Focus on any of the five parts counts, bars included, so dragging a scroll bar does not end the
// editing.
bool CGUIMultiTextBoxView::HasFocus() const
{
    for (const CGUIComponent* inner : InnerParts())
        if (PartHasFocus(inner))
            return true;
    return false;
}

// The background takes the focus for the whole box. Only its own controller is checked, so focus
// held by another inner part moves to it.
void CGUIMultiTextBoxView::SetFocus()
{
    CGUIPartsView* view = Background()->MakePartsView();
    if (!view->Controller().hasFocus)
        view->Controller().SetFocus();
}

CTextSprite* CGUIMultiTextBoxView::EditTextSprite() { return TextPart()->MakePartsView()->Parts().GetTextSprite(1); }

// The result follows the order of the inner parts: 0 background, 1 caret, 2 text, 3 vertical bar,
// 4 horizontal bar. It is -1 for another sender, and OnEvent must test for that before indexing
// hover_.
int CGUIMultiTextBoxView::InnerIndex(IEventSender* sender) const
{
    for (std::size_t i = 0; i < InnerParts().size(); ++i)
        if (sender == static_cast<IEventSender*>(InnerParts()[i]))
            return int(i);
    return -1;
}

bool CGUIMultiTextBoxView::FromBar(IEventSender* sender) const
{
    const int i = InnerIndex(sender);
    return i == 3 || i == 4;
}

// An entry of hover_ starts at -1 and takes the third argument of a hover event. State 2 needs a
// value of at least 1, so a part that has just reported 0 still shows state 1.
int CGUIMultiTextBoxView::GetDisplayState() const
{
    return *std::max_element(hover_.begin(), hover_.end()) >= 1 ? 2 : 1;
}

// Measures only what is left of the caret. For a left side of "ab\nc", y is one cell and x is the
// width of "c". The scroll position is not included; Update subtracts it.
void CGUIMultiTextBoxView::GetCaretTextPosition(int& x, int& y)
{
    // MeasureSjisChar takes no style, so the box's own style has to be put in use before
    // measuring.
    UseTextStyle(model.style);
    const long long cell = model.style.GetCharCellSize();
    // Each line feed starts a line (a line feed is never a second byte), so
    // only the caret's own line is measured.
    const std::string& left = core_.left;
    const std::size_t lf = left.rfind('\n');
    const std::size_t lineStart = lf == std::string::npos ? 0 : lf + 1;
    long long cx = 0;
    const long long cy = cell * static_cast<long long>(std::count(left.begin(), left.end(), '\n'));
    for (platform::text::CSjisCursor c(left, lineStart); !c.AtEnd(); c.Next()) {
        // A lead byte whose second byte is missing has no width to add, so measuring stops there.
        if (c.IsLoneLead())
            break;
        cx += MeasureSjisChar(c.Char());
    }
    x = Held(cx);
    y = Held(cy);
}

// The height is one cell more than the number of line feeds, so a trailing line feed counts as an
// empty line: "a\n" with a cell of 20 is 40 high. That leaves room to scroll to a caret on the
// last, empty line.
void CGUIMultiTextBoxView::MeasureMultilineText(const std::string& text, int& width, int& height)
{
    width = height = 0;
    if (text.empty())
        return;
    UseTextStyle(model.style);
    const long long cell = model.style.GetCharCellSize();
    long long h = cell, line = 0, widest = 0;
    for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next()) {
        if (c.Byte() == '\n') {
            h += cell;
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += MeasureSjisChar(c.Char());
        }
    }
    // The last line has no line feed to close it, so its width is compared here.
    width = Held(std::max(widest, line));
    height = Held(h);
}

// The screen rectangle in which text shows: the background less a margin on each side and less the
// bar at the right or bottom. With a width of 200, a margin of 3 and a bar of 16, it is 178 wide.
// The leading 0LL makes the sum 64-bit, so it cannot overflow before it is held to int.
CGUIMultiTextBoxView::Area CGUIMultiTextBoxView::TextArea() const
{
    const CGUIComponent* background = Background();
    const float m = float(margin_);
    Area a;
    a.left = PartX(background) + m;
    a.top = PartY(background) + m;
    a.right = a.left + float(Held(0LL + ViewWidth(background) - 2LL * margin_ - barWidth_));
    a.bottom = a.top + float(Held(0LL + ViewHeight(background) - 2LL * margin_ - barHeight_));
    return a;
}

// The caret counts as inside while it overlaps or just touches the text area. Beyond that it shows
// only with the focus and in the lit half of the blink.
bool CGUIMultiTextBoxView::IsCaretVisible() const
{
    const CGUIComponent* caret = Caret();
    const float x = PartX(caret), y = PartY(caret);
    const float w = float(ViewWidth(caret)), h = float(ViewHeight(caret));
    const Area a = TextArea();
    if (x > a.right || x + w < a.left || y > a.bottom || y + h < a.top)
        return false;
    return HasFocus() && core_.CaretBlinkOn();
}

// Moves each bar by the distance the caret stands outside the text area, and leaves it alone when
// the caret is inside. It works from the caret part's current position, which Update sets.
void CGUIMultiTextBoxView::ScrollCaretIntoView()
{
    // Tests for the bars' views without making them: a bar not yet built has no range to scroll
    // in.
    if (!VBarPart()->GetWidgetView() || !HBarPart()->GetWidgetView())
        return;
    const CGUIComponent* caret = Caret();
    const int h = ViewHeight(caret);
    // A caret less than 2 pixels high, or one with no picture yet (height 0), gives no usable
    // position to scroll to.
    if (h / 2 < 1)
        return;
    const float x = PartX(caret), y = PartY(caret), w = float(ViewWidth(caret));
    const Area a = TextArea();
    if (x < a.left)
        MoveBar(HorizontalBar(), -(a.left - x));
    else if (x + w > a.right)
        MoveBar(HorizontalBar(), x + w - a.right);
    if (y < a.top)
        MoveBar(VerticalBar(), -(a.top - y));
    else if (y + float(h) > a.bottom)
        MoveBar(VerticalBar(), y + float(h) - a.bottom);
}

// Walks the text from its start and puts the caret before the first character whose left edge,
// plus a quarter cell, reaches the click. With a cell of 16 and characters 8 wide, a click at x 11
// passes the first character (0 + 4) and stops at the second (8 + 4). The current bar positions
// are subtracted, so the click is compared with the text as scrolled.
void CGUIMultiTextBoxView::PlaceCaretAtPoint()
{
    int cursorX = 0, cursorY = 0;
    CIbisInputWrapper().GetCursorPos(cursorX, cursorY);
    const auto relative = [](int cursor, float origin) {
        return static_cast<long long>(std::trunc(std::clamp<double>(double(cursor) - double(origin), -4e9, 4e9)));
    };
    const long long clickX = relative(cursorX, GetLeft(1)) - margin_;
    const long long clickY = relative(cursorY, GetTop(1)) - margin_;
    UseTextStyle(model.style);
    const long long cell = model.style.GetCharCellSize(), quarter = cell / 4;
    const long long hpos = HorizontalBar()->model.position, vpos = VerticalBar()->model.position;
    // The lower edge of a line also gets a quarter cell of slack, so a click just below a line
    // still belongs to it. A click above the text falls on the first line.
    long long x = -hpos, lineBottom = cell - vpos + quarter;
    const std::string rest = core_.Text();
    // The default is the end of the text, which serves clicks below the last line or right of its
    // end.
    std::size_t at = rest.size();
    for (platform::text::CSjisCursor c(rest); !c.AtEnd(); c.Next()) {
        if (quarter + x >= clickX && lineBottom >= clickY) {
            at = c.Offset();
            break;
        }
        if (c.Byte() == '\n') {
            // A click right of a line's end puts the caret at that end.
            if (lineBottom >= clickY) {
                at = c.Offset();
                break;
            }
            lineBottom += cell;
            x = -hpos;
        } else {
            x += MeasureSjisChar(c.Char());
        }
    }
    core_.left = rest.substr(0, at);
    core_.right = rest.substr(at);
}

// Both halves are cut from the same full string, so no byte is lost. If a two-byte character fills
// bytes 0 and 1 and position 1 is asked for, the cursor steps from 0 to 2 and the caret goes to 2.
void CGUIMultiTextBoxView::SetCaretByte(const std::string& full, std::size_t position, std::size_t lineStart)
{
    platform::text::CSjisCursor c(full, lineStart);
    while (!c.AtEnd() && c.Offset() < position)
        c.Next();
    // Stepping by characters from the line's start passes a position inside a two-byte character.
    position = std::max(position, std::min(c.Offset(), full.size()));
    core_.left = full.substr(0, position);
    core_.right = full.substr(position);
}

// Moves by byte columns, as the lines are laid out; the split fix keeps a two-byte character whole.
void CGUIMultiTextBoxView::MoveCaretUp()
{
    const std::string& left = core_.left;
    const long long b = static_cast<long long>(left.size());
    const std::size_t lf = left.rfind('\n');
    if (lf == std::string::npos)
        return;
    const long long n = static_cast<long long>(lf);
    const std::size_t before = n > 0 ? left.rfind('\n', lf - 1) : std::string::npos;
    const long long p = before == std::string::npos ? -1 : static_cast<long long>(before);
    const long long position = n - p > b - n ? p + b - n : n;
    const std::string full = core_.Text();
    SetCaretByte(full, std::size_t(position), std::size_t(p + 1));
}

// Here i is the line feed before the caret's line, j the one that ends it, and k the end of the
// line below. In "abcd\nxy" with the caret at 1, i is -1, j is 4 and k is 7; 2 < 3, so the
// position is 6, after "x". From 3 the column does not fit (4 against 3) and the caret goes to the
// end, 7. On the last line nothing moves.
void CGUIMultiTextBoxView::MoveCaretDown()
{
    const std::string full = core_.Text();
    const long long b = static_cast<long long>(core_.left.size());
    const std::size_t lastLf = core_.left.rfind('\n');
    const long long i = lastLf == std::string::npos ? -1 : static_cast<long long>(lastLf);
    const std::size_t jj = full.find('\n', std::size_t(b));
    if (jj == std::string::npos)
        return;
    const long long j = static_cast<long long>(jj);
    const std::size_t kk = full.find('\n', jj + 1);
    const long long k = kk == std::string::npos ? static_cast<long long>(full.size()) : static_cast<long long>(kk);
    const long long position = b - i < k - j ? j + b - i : k;
    SetCaretByte(full, std::size_t(position), std::size_t(j + 1));
}

void CGUIMultiTextBoxView::Update(int elapsed, bool fast, bool messageWindow)
{
    // The blink advances even while the box is hidden.
    core_.AdvanceBlink(elapsed);
    CGUIComponent* outer = GetComponent();
    const bool shown = outer->IsTotalShow(messageWindow);
    if (shown) {
        // The core is synced before anything is measured or drawn, because the caret position and
        // the sprite's text both come from it.
        core_.SyncFromModel();
        const float left = GetLeft(1), top = GetTop(1);
        CGUIWidgetView* vbar = VerticalBar();
        CGUIWidgetView* hbar = HorizontalBar();
        const float m = float(margin_);
        SyncInnerPartAt(Background(), true, left, top);
        SyncInnerPartAt(TextPart(), true, left + m, top + m);
        SyncInnerPartAt(VBarPart(), true, left + float(Held(0LL + model.width - barWidth_)), top);
        SyncInnerPartAt(HBarPart(), true, left, top + float(Held(0LL + model.height - barHeight_)));
        CTextSprite* text = EditTextSprite();
        text->SetSpaceAtLineBreak(true);
        text->SetCharSpriteProperty(model.style);
        if (HasFocus()) {
            int cx = 0, cy = 0;
            GetCaretTextPosition(cx, cy);
            CGUIModel& caret = Caret()->Model();
            const float x = left + m - float(hbar->model.position) + float(cx);
            const float y = top + m - float(vbar->model.position) + float(cy);
            // The position goes into the caret part before the sync call, because IsCaretVisible,
            // evaluated as an argument of that call, reads it from there. Otherwise it would judge
            // the previous place.
            if (caret.x != x || caret.y != y)
                caret.x = x, caret.y = y, caret.dirty = true;
            SyncInnerPartAt(Caret(), IsCaretVisible(), x, y);
            const float barX = PartX(VBarPart()), barY = PartY(HBarPart());
            // The input window's anchor stays in the box even when the caret is scrolled out of
            // it. The left and top limits are applied last, so they win when the box is too small
            // for both limits.
            const float imeX = std::max(std::min(x, barX), left);
            const float imeY = std::max(std::min(y, barY - float(ViewHeight(Caret()))), top);
            core_.TakeIMEInput(ToInt(imeX), ToInt(imeY), true);
            // Scrolling waits until the caret is placed, since it measures that position. The clip
            // rectangle below then uses the moved bars. Without focus a request stays pending.
            if (scrollRequest_) {
                scrollRequest_ = false;
                ScrollCaretIntoView();
            }
        } else {
            SyncInnerPartAt(Caret(), false, 0, 0);
        }
        // The text is set after input has been taken, so newly entered characters show in the same
        // update.
        text->SetText(core_.Text());
        core_.UpdateSelectionHighlight();
        text->SetClipRect(hbar->model.position, vbar->model.position,
                          Held(0LL + model.width - 2LL * margin_ - barWidth_),
                          Held(0LL + model.height - 2LL * margin_ - barHeight_));
        core_.SyncModel();
        // Copied after scrolling, so Save writes the positions in use.
        model.position = vbar->model.position;
        model.scrollPos = hbar->model.position;
    } else {
        for (CGUIComponent* inner : InnerParts())
            SyncInnerPartAt(inner, false, 0, 0);
    }
    // Edits are gathered into one flag, so several changes between two updates send one event.
    // This also runs while the box is hidden.
    if (core_.TakeTextChange())
        Subject().Notify(MakeEvent(kEditFinish));
    for (CGUIComponent* inner : {VBarPart(), HBarPart(), Background(), Caret(), TextPart()})
        inner->Update(elapsed, fast, messageWindow);
    UpdateHover();
    UpdateFocus();
    SendFirstUpdateEvent();
}

void CGUIMultiTextBoxView::UpdateHover()
{
    bool over = false;
    long long time = 0;
    SumHover(hover_, over, time);
    ReportHover(over, time);
}

// The core hears of the focus only when ReportFocus returns true, and focused_ then picks the
// call.
void CGUIMultiTextBoxView::UpdateFocus()
{
    if (ReportFocus(HasFocus()))
        focused_ ? core_.FocusGained() : core_.FocusLost();
}

// The counter is handed on in this order, with the background first and the bars last. Hidden
// parts and parts with alpha 0 take no place in it.
void CGUIMultiTextBoxView::AssignZ(int& counter)
{
    for (CGUIComponent* inner : {Background(), TextPart(), Caret(), VBarPart(), HBarPart()})
        if (inner->Model().show && inner->Model().alpha != 0)
            inner->AssignZ(counter);
}

// Uses the same order and the same test as AssignZ, so a caret hidden by its blink takes no input
// in that moment.
void CGUIMultiTextBoxView::CollectInputControllers(std::vector<CPartsController*>& out)
{
    for (CGUIComponent* inner : {Background(), TextPart(), Caret(), VBarPart(), HBarPart()})
        if (inner->Model().show && inner->Model().alpha != 0 && inner->GetView())
            inner->GetView()->CollectInputControllers(out);
}

// The caret and the text are left out because the text area is cut from the background, which is
// tested.
bool CGUIMultiTextBoxView::HitTest(int x, int y, bool useState)
{
    for (CGUIComponent* inner : {Background(), VBarPart(), HBarPart()})
        if (inner->GetView() && inner->GetView()->HitTest(x, y, useState))
            return true;
    return false;
}

// Handles events from the inner parts. The key cases call the base handler first and return its
// result, whatever the editing does afterwards. While an input method is composing, keys are kept
// from the text.
int CGUIMultiTextBoxView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    const int key = event.args[0];
    const int index = InnerIndex(sender);
    const bool fromBar = index == 3 || index == 4;
    switch (event.slot) {
    // These inner events stop here. The box reports its own hover and focus from Update, combined
    // over its five parts.
    case kEvent0:
    case kCursorEnter:
    case kFocusGain:
    case kFocusLose:
    case kEvent20:
    case kEditFinish:
    case kCheckChange:
    case kSelectChange: return 0;
    case kCursorLeave:
        if (index >= 0)
            ForgetInnerHover(hover_[std::size_t(index)]);
        return 0;
    case kHover:
        if (index >= 0)
            hover_[std::size_t(index)] = event.args[2];
        return 0;
    // One notch scrolls three lines: with a cell of 20, arguments 0 and 1 move the vertical bar
    // down by 60 pixels. The event then still goes to the base handler.
    case kWheel: {
        const long long notches = 0LL + event.args[1] - event.args[0];
        const long long step = 3LL * model.style.GetCharCellSize();
        CGUIWidgetView* bar = VerticalBar();
        bar->model.SetPosition(
            Held(bar->model.position + std::clamp<long long>(notches * step, -1LL << 40, 1LL << 40)));
        break;
    }
    case kKeyDown: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (IsComposing())
            return result;
        // A click sets the caret and the anchor together, so the selection starts empty. With
        // shift held both stay, and the hold event then moves only the caret, which extends the
        // selection from the old anchor.
        if (key == CTextEditCore::kLeftButton && !fromBar && !core_.shiftHeld) {
            PlaceCaretAtPoint();
            core_.anchor = core_.CaretIndex();
        }
        return result;
    }
    case kKeyHold: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (IsComposing())
            return result;
        if (key == CTextEditCore::kLeftButton) {
            // Dragging moves the caret and leaves the anchor, which makes the selection. The
            // scroll is left to the next Update, when the caret part has its new place.
            if (!fromBar) {
                PlaceCaretAtPoint();
                scrollRequest_ = true;
            }
            return result;
        }
        core_.KeyHeld(key);
        switch (key) {
        case CTextEditCore::kLeft:
        case CTextEditCore::kRight:
        case CTextEditCore::kUp:
        case CTextEditCore::kDown:
        case CTextEditCore::kBackspace:
        case CTextEditCore::kDelete:
        case CTextEditCore::kEnter: scrollRequest_ = true; break;
        default: break;
        }
        return result;
    }
    case kKeyStroke: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (IsComposing())
            return result;
        switch (key) {
        case CTextEditCore::kEnter: core_.InsertText("\n"); break;
        // Up and down are handled here because they depend on the lines. On the first line the
        // caret stays, but the selection is still dropped unless shift is held.
        case CTextEditCore::kUp:
            if (!core_.left.empty()) {
                MoveCaretUp();
                if (!core_.shiftHeld)
                    core_.ClearSelection();
            }
            break;
        case CTextEditCore::kDown:
            if (!core_.right.empty()) {
                MoveCaretDown();
                if (!core_.shiftHeld)
                    core_.ClearSelection();
            }
            break;
        case CTextEditCore::kLeftButton:
            if (!fromBar)
                core_.blinkTimer = 0;
            break;
        default: core_.KeyDown(key); break;
        }
        // Any stroke brings the caret back into view, except a click on a bar: that would undo the
        // scrolling the user is doing.
        if (!(key == CTextEditCore::kLeftButton && fromBar))
            ScrollCaretIntoView();
        return result;
    }
    case kKeyUp: {
        const int result = CGUIWidgetView::OnEvent(sender, event);
        if (IsComposing()) {
            // Shift being released is noted even while composing. If it were missed, shiftHeld
            // would stay set and later caret moves would go on extending the selection.
            if (key == CTextEditCore::kShift)
                core_.shiftHeld = false;
            return result;
        }
        if (!(key == CTextEditCore::kLeftButton && fromBar))
            core_.KeyUp(key);
        return result;
    }
    default: break;
    }
    return CGUIView::OnEvent(sender, event);
}

// Draws the background and caret pictures, then sizes both bars. The bars' thickness is found
// first, since each bar's length and visible range depend on the other's thickness.
void CGUIMultiTextBoxView::Rebuild()
{
    dirty = true;
    CGUIPartsView* background = Background()->MakePartsView();
    CGUIPartsView* caret = Caret()->MakePartsView();
    CGUIPartsView* text = TextPart()->MakePartsView();
    text->Parts().GetTextSprite(1);
    CSpriteEngineWrapper engine;
    // The names are 0 for the horizontal bar, 1 for the vertical bar and 2 for the background. A
    // list that is too short reads as empty names.
    const auto name = [&](std::size_t i) { return i < model.partNames.size() ? model.partNames[i] : std::string(); };
    const int w = model.width, h = model.height;
    if (w > 0 && h > 0) {
        CConstructionSprite* s = background->Parts().GetConstructionSprite(1);
        s->processes.clear();
        if (const std::string cg = name(2); !cg.empty()) {
            const int cw = engine.GetCGWidth(cg), ch = engine.GetCGHeight(cg);
            // The surface is at least as large as the picture, which is copied unscaled to the top
            // left corner.
            s->AddCreateProcess(std::max(w, cw), std::max(h, ch));
            s->AddCopyCGPartProcess(cg, 0, 0, cw, ch, 0, 0, cw, ch, 1);
        } else {
            s->AddCreateProcess(w, h);
            // Without a picture the box is white with two nested one-pixel frames, the darker one
            // outside.
            s->AddFillWithAlphaProcess(0, 0, w, h, 255, 255, 255, 255);
            s->AddRectangleProcess(1, 1, w - 2, h - 2, 150, 150, 150);
            s->AddRectangleProcess(0, 0, w, h, 100, 100, 100);
        }
        s->Build();
        const int cell = model.style.GetCharCellSize();
        CConstructionSprite* bar = caret->Parts().GetConstructionSprite(1);
        bar->processes.clear();
        // The caret is one pixel wide and one cell high, and this height is what ViewHeight later
        // returns for it.
        bar->AddCreateProcess(1, cell);
        bar->AddFillWithAlphaProcess(0, 0, 1, cell, 0, 0, 0, 255);
        bar->Build();
    }
    int textWidth = 0, textHeight = 0;
    MeasureMultilineText(model.text, textWidth, textHeight);
    // The thickness comes from the name the bar is given now, so a new CG
    // name takes effect at once.
    const std::string hName = name(0), vName = name(1);
    const std::string backSuffix = platform::text::Sjis("／背景");
    const int vW = engine.GetCGWidth(vName + backSuffix), hH = engine.GetCGHeight(hName + backSuffix);
    // A picture that gives no size leaves the default thickness.
    barWidth_ = vW > 0 ? vW : barThickness_;
    barHeight_ = hH > 0 ? hH : barThickness_;
    // The arrows step a line (and a cell sideways), as the wheel steps three:
    // the bars count pixels, and their own step of 1 moved the text a pixel.
    const int lineStep = std::max(model.style.GetCharCellSize(), 1);
    CGUIVScrollbarView* vbar = VBarPart()->MakeVScrollbarView();
    CGUIVScrollbarModel& vm = vbar->Model();
    // Each bar stops short of the other, which keeps the corner free: a box 200 high with a
    // horizontal bar of 16 gets a vertical bar 184 long.
    vm.SetSize(barWidth_, Held(0LL + h - barHeight_));
    vm.Set(vm.buttonLength1, barWidth_);
    vm.Set(vm.buttonLength2, barWidth_);
    vm.Set(vm.step, lineStep, false);
    // A box smaller than its margins and bars shows nothing: visible 0, so the bar's range stays in int.
    vm.SetRange(std::max(textHeight, 0), std::max(Held(0LL + h - 2LL * margin_ - barHeight_), 0));
    vm.SetCGName(vName);
    CGUIHScrollbarView* hbar = HBarPart()->MakeHScrollbarView();
    CGUIHScrollbarModel& hm = hbar->Model();
    hm.SetSize(Held(0LL + w - barWidth_), barHeight_);
    hm.Set(hm.buttonLength1, barHeight_);
    hm.Set(hm.buttonLength2, barHeight_);
    hm.Set(hm.step, lineStep, false);
    hm.SetRange(std::max(textWidth, 0), std::max(Held(0LL + w - 2LL * margin_ - barWidth_), 0));
    hm.SetCGName(hName);
    for (CGUIPartsView* view : {background, caret, text})
        view->SetReportClick(false);
}

// The order of the fields is the record's format, and Load must read them in the same order.
bool CGUIMultiTextBoxView::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(model.width).WriteInt(model.height);
    WriteTextStyleRecord(image, model.style);
    image.WriteString(model.text.c_str());
    image.WriteInt(model.maxLength);
    image.WriteInt(model.color[0]).WriteInt(model.color[1]).WriteInt(model.color[2]);
    image.WriteInt(model.position).WriteInt(model.scrollPos);
    image.WriteString(model.cgName.c_str());
    image.WriteInt(model.scriptValue).WriteInt(model.scriptValue2);
    return true;
}

bool CGUIMultiTextBoxView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    // The observer is detached while fields are read, so a half-read model triggers no update. It
    // is put back before the failure return too.
    model.observer = nullptr;
    CGUIMultiTextBoxModel& m = Model();
    std::string cgName;
    const bool ok = image.ReadInt(m.width) && image.ReadInt(m.height) && ReadTextStyleRecord(image, m.style) &&
        image.ReadString(m.text) && image.ReadInt(m.maxLength) && image.ReadInt(m.color[0]) &&
        image.ReadInt(m.color[1]) && image.ReadInt(m.color[2]) && image.ReadInt(m.position) &&
        image.ReadInt(m.scrollPos) && image.ReadString(cgName) && image.ReadInt(m.scriptValue) &&
        image.ReadInt(m.scriptValue2);
    if (ok)
        m.SetCGName(cgName);
    model.observer = this;
    if (!ok)
        return record.Close(false);
    // The old caret, selection and pending scroll belong to the text that was replaced, so they go
    // before the new model is used.
    core_.Reset();
    scrollRequest_ = false;
    OnModelUpdate();
    // The positions are set last because a bar holds its position to its range, and that range
    // must first fit the loaded text.
    VerticalBar()->model.SetPosition(model.position);
    HorizontalBar()->model.SetPosition(model.scrollPos);
    return record.Close(true);
}

} // namespace partsengine
