/*
 * Shows a scrolling list of text items with a selected row and a row under the cursor. It has four
 * fixed inner parts (background, selection, hover highlight and scroll bar) and a pool of row
 * parts, one for each item that fits. Rebuild sizes the pool and pictures from the model. Each
 * frame Update gathers hover and focus over the parts, then Layout places them and fills the rows
 * from the scroll position. That position is held by the scroll bar, and the model's scrollPos
 * follows it. OnEvent turns clicks and wheel turns on the inner parts into selection and
 * scrolling.
 */
#include "parts/widgets/gui_list_box_view.h"

#include <algorithm>
#include <climits>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_vscrollbar_view.h"

namespace partsengine {

namespace {

constexpr int kScrollBarWidth = 16;
// Rows are numbered after the four fixed inner parts.
constexpr int kFirstRowNumber = 5;

// The item under a point of the rows, from the top of the list and the first
// visible item, worked out in float as the rows are laid out.
long long ItemAt(int y, float top, int rowHeight, int first)
{
    // With top 10, row height 20 and first item 3, y 75 gives 3.25 + 3, so item 6. The clamp keeps
    // the value inside what a long long can hold.
    return static_cast<long long>(std::clamp((float(y) - top) / float(rowHeight) + float(first), -1e18f, 1e18f));
}

} // namespace

CGUIListBoxView::CGUIListBoxView(CGUIComponent* component) : CGUIWidgetViewOf(component)
{
    // FixedIndex and fixedHover_ go by the order of these four parts.
    for (int i = 0; i < 4; ++i)
        AddInnerPart();
    OnModelUpdate();
}

// The rows are held in rows_ and not among the inner parts, so they are released here.
CGUIListBoxView::~CGUIListBoxView()
{
    while (!rows_.empty())
        ReleaseLastRow();
}

int CGUIListBoxView::GetFirstVisible() const
{
    CGUIWidgetView* bar = ScrollBar()->GetWidgetView();
    return bar ? bar->model.position : 0;
}

// Only whole rows count: a height of 110 with rows of 20 gives 5, or 3 if there are just 3 items.
int CGUIListBoxView::RowsShown() const
{
    const int fit = model.height / RowHeight();
    return std::max(0, std::min(fit, int(model.items.size())));
}

void CGUIListBoxView::SetSelection(int index)
{
    // The model changes first, so an observer of the event already finds the new selection.
    Model().Select(index);
    Subject().Notify(MakeEvent(kSelectChange, index));
}

void CGUIListBoxView::SetTopIndex(int index)
{
    // The bar is moved as well as the model, because Layout goes by the bar and copies its
    // position back into scrollPos.
    ScrollBar()->MakeVScrollbarView()->model.SetPosition(index);
    model.Set(model.scrollPos, index);
}

void CGUIListBoxView::AddRow()
{
    CGUIComponent* outer = GetComponent();
    // rowHover_ runs parallel to rows_: entry i belongs to row i, so both grow and shrink
    // together.
    rowHover_.push_back(-1);
    auto* row = new CGUIComponent(outer, kFirstRowNumber + int(rows_.size()), outer ? outer->GetList() : nullptr,
                                  outer ? outer->GetViewMaker() : nullptr);
    // The row's events reach OnEvent through this; ReleaseLastRow takes it back.
    row->AddObserver(this);
    rows_.push_back(row);
    CGUIPartsView* view = row->MakePartsView();
    view->SetClickable(true);
    view->SetReportClick(false);
}

// Moves the focus to the background when a highlight that holds it is being hidden. Nothing
// happens if the part has no plain parts view or no focus, or is the background itself.
void CGUIListBoxView::KeepFocusOf(CGUIComponent* inner)
{
    CGUIPartsView* view = inner->GetPartsView();
    CGUIPartsView* background = Background()->GetPartsView();
    if (!view || !background || view == background || !view->Controller().hasFocus)
        return;
    // Both events are the inner parts' own: the list as a whole keeps the focus.
    view->Controller().Subject().Notify(MakeEvent(kFocusLose));
    view->Controller().hasFocus = false;
    background->Controller().SetFocus();
}

void CGUIListBoxView::ReleaseLastRow()
{
    CGUIComponent* row = rows_.back();
    // The row leaves both lists and stops reporting here before it is released, so nothing walks
    // over or hears from a part that is going away.
    rows_.pop_back();
    rowHover_.pop_back();
    row->RemoveObserver(this);
    // Its clipper number is a copy: the outer part holds the use.
    row->Model().alphaClipper = 0;
    row->Release();
}

void CGUIListBoxView::Rebuild()
{
    dirty = true;
    const int rowHeight = RowHeight();
    const int inset = model.listValueB;
    const int shown = RowsShown();

    // A character cell fits the row inside the inset.
    CCharSpriteProperty rowStyle = model.style;
    // The size grows by the room left over in the row. With size 20, row height 30, inset 2 and a
    // character cell of 24, it becomes 20 + 30 - 4 - 24 = 22. The sum is made in 64 bits and then
    // brought back by Held.
    rowStyle.size = Held(0LL + model.style.size + rowHeight - 2LL * inset - model.style.GetCharCellSize());
    // Text of no size is not drawn: it never reaches the glyph renderer.
    rowTextDrawn_ = rowStyle.size >= 1;

    // Rows are added and removed only at the end, so the remaining ones keep their numbers and
    // hover entries.
    while (int(rows_.size()) < shown)
        AddRow();
    while (int(rows_.size()) > shown)
        ReleaseLastRow();
    const int clipWidth = Held(0LL + model.width - kScrollBarWidth);
    const int clipHeight = Held(0LL + rowHeight - 2LL * inset);
    for (CGUIComponent* row : rows_) {
        CGUIPartsView* view = row->GetPartsView();
        // A row that has lost its plain parts view gets a new one with the same settings as in
        // AddRow.
        if (!view) {
            view = row->MakePartsView();
            view->SetClickable(true);
            view->SetReportClick(false);
        }
        CTextSprite* text = view->Parts().GetTextSprite(1);
        // The old text goes before the style is set, so no text is left to draw at a size below 1.
        if (!rowTextDrawn_)
            text->SetText(std::string());
        if (text->GetStyle() != rowStyle)
            text->SetCharSpriteProperty(rowStyle);
        // The clip keeps long text out of the scroll bar's strip and inside the row's inset. A
        // negative size is not passed on.
        if (clipWidth >= 0 && clipHeight >= 0)
            text->SetClipRect(0, 0, clipWidth, clipHeight);
    }

    BuildHighlight(SelectionPart(), false, 255, 100, 100);
    BuildHighlight(HoverPart(), true, 255, 200, 200);

    CGUIWidgetModel& bar = ScrollBar()->MakeVScrollbarView()->model;
    // The bar counts in items, not pixels: the whole list against the rows that fit.
    bar.SetRange(int(model.items.size()), shown);
    bar.SetSize(kScrollBarWidth, model.height);
    bar.Set(bar.buttonLength1, kScrollBarWidth);
    bar.Set(bar.buttonLength2, kScrollBarWidth);

    BuildBackground();
}

// Draws one row-sized translucent bar that stops short of the scroll bar. Layout later moves the
// part to its row, so scrolling needs no new picture.
void CGUIListBoxView::BuildHighlight(CGUIComponent* part, bool button, int r, int g, int b)
{
    CGUIPartsView* view = part->MakePartsView();
    view->SetDraggable(false);
    view->SetReportClick(false);
    if (button)
        view->SetClickable(true);
    const int w = Held(0LL + model.width - kScrollBarWidth), h = RowHeight();
    CConstructionSprite* s = view->Parts().GetConstructionSprite(1);
    s->AddCreateProcess(w, h);
    s->AddFillWithAlphaProcess(0, 0, w, h, r, g, b, 200);
    s->Build();
}

void CGUIListBoxView::BuildBackground()
{
    CGUIPartsView* view = Background()->MakePartsView();
    view->SetDraggable(false);
    view->SetReportClick(false);
    CConstructionSprite* s = view->Parts().GetConstructionSprite(1);
    // An empty or unknown CG name falls back to a plain white box, again without the scroll bar's
    // strip.
    if (!model.cgName.empty() && CSpriteEngineWrapper().ExistsCG(model.cgName)) {
        s->AddCreateFromCGProcess(model.cgName);
    } else {
        const int w = Held(0LL + model.width - kScrollBarWidth);
        s->AddCreatePixelOnlyProcess(w, model.height);
        s->AddBlendFillProcess(0, 0, w, model.height, 255, 255, 255, 255);
    }
    s->Build();
}

// The order matters: hover is summed up before Layout, which uses it to find the item under the
// cursor, and the parts are updated after they have been placed.
void CGUIListBoxView::Update(int elapsed, bool fast, bool messageWindow)
{
    bool over = false;
    long long time = 0;
    SumHover(fixedHover_, over, time);
    SumHover(rowHover_, over, time);
    // Cleared before ReportHover, so whatever that reports already finds no item under the cursor.
    if (!over && hoverSum_ != -1)
        model.cursorIndex = -1;
    ReportHover(over, time);

    bool focused = false;
    // The list has the focus while one of its parts has it, so moving between rows doesn't count
    // as losing it.
    for (CGUIComponent* inner : InnerParts())
        focused = focused || PartHasFocus(inner);
    for (std::size_t i = 0; !focused && i < rows_.size(); ++i)
        focused = PartHasFocus(rows_[i]);
    ReportFocus(focused);

    Layout(messageWindow);

    for (CGUIComponent* inner : InnerParts())
        inner->Update(elapsed, fast, messageWindow);
    // A row's update may run script-visible events; walk by index.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->Update(elapsed, fast, messageWindow);
    SendFirstUpdateEvent();
}

void CGUIListBoxView::Layout(bool messageWindow)
{
    CGUIComponent* outer = GetComponent();
    const bool shown = outer->IsTotalShow(messageWindow);
    // A hidden list returns before the selection check, so a selection made meanwhile still
    // scrolls into view once the list is shown.
    if (!shown) {
        for (CGUIComponent* inner : InnerParts())
            ShowInnerPart(inner, false);
        for (CGUIComponent* row : rows_)
            ShowInnerPart(row, false);
        return;
    }
    const float x = GetLeft(1), y = GetTop(1);
    const int count = int(model.items.size());
    const int rowHeight = RowHeight();
    const int rows = int(rows_.size());
    const int rowsShown = RowsShown();

    // A new selection scrolls into view before anything is laid out, so that
    // the rows drawn this frame, the highlights, the bar and the next click
    // all go by one scroll position.
    if (model.selection != shownSelection_) {
        // The list scrolls no further than needed. With first item 4 and 5 rows, items 4 to 8
        // show; selecting 10 moves the first to 10 - 5 + 1 = 6, and selecting 2 moves it to 2.
        const int before = GetFirstVisible();
        CGUIWidgetModel& bar = ScrollBar()->MakeVScrollbarView()->model;
        if (model.selection < before)
            bar.SetPosition(model.selection);
        else if (0LL + model.selection >= 0LL + before + rowsShown)
            bar.SetPosition(Held(0LL + model.selection - rowsShown + 1));
        shownSelection_ = model.selection;
    }
    // Read again, because the selection may just have moved the bar.
    const int first = GetFirstVisible();
    const long long rowsBottom = 1LL * rows * rowHeight;

    // The item under the cursor.
    const bool over = hoverSum_ != -1;
    if (!over) {
        model.cursorIndex = -1;
    } else {
        int cx = 0, cy = 0;
        CIbisInputWrapper().GetCursorPos(cx, cy);
        if (float(cx) >= x && float(cx) <= x + float(Held(0LL + model.width - kScrollBarWidth)) && float(cy) >= y &&
            double(cy) <= double(y) + double(rowsBottom)) {
            const long long k = ItemAt(cy, y, rowHeight, first);
            if (k < count)
                model.cursorIndex = int(k);
        } else {
            model.cursorIndex = -1;
        }
    }

    // Shows a highlight only if its item is among the visible rows. Item 6 with first item 4 and
    // row height 20 lies 40 below the top. A hidden highlight gives up any focus it held.
    const auto placeHighlight = [&](CGUIComponent* part, int index, bool visible) {
        visible = visible && index >= first && 0LL + index < 0LL + first + rowsShown;
        ShowInnerPart(part, visible);
        if (visible)
            PlaceInnerPart(part, x, y + float(1LL * (index - first) * rowHeight));
        else
            KeepFocusOf(part);
    };
    placeHighlight(SelectionPart(), model.selection, true);
    placeHighlight(HoverPart(), model.cursorIndex, over);

    ShowInnerPart(ScrollBar(), true);
    ShowInnerPart(Background(), true);
    // The bar fills the strip that the rows and highlights leave free: at width 200 it starts 184
    // from the left.
    PlaceInnerPart(ScrollBar(), x + float(Held(0LL + model.width - kScrollBarWidth)), y);
    PlaceInnerPart(Background(), x, y);
    for (CGUIComponent* inner : InnerParts())
        TakeOuterLook(inner);

    const int inset = model.listValueB;
    for (int i = 0; i < rows; ++i) {
        CGUIComponent* row = rows_[std::size_t(i)];
        ShowInnerPart(row, true);
        if (CGUIPartsView* view = row->GetPartsView()) {
            // Rows stay in place and change their text as the list scrolls: with first item 4, row
            // 2 shows item 6. A row with no item gets empty text.
            const long long index = 0LL + first + i;
            static const std::string none;
            const std::string& item =
                rowTextDrawn_ && index >= 0 && index < count ? model.items[std::size_t(index)] : none;
            CTextSprite* text = view->Parts().GetTextSprite(1);
            // Text is set only when it differs, since this runs for each row on every frame.
            if (text->GetText() != item)
                text->SetText(item);
        }
        PlaceInnerPart(row, x + float(inset), y + float(1LL * i * rowHeight + inset));
        TakeOuterLook(row);
    }

    if (first != model.scrollPos)
        model.Set(model.scrollPos, first);
}

// The highlights are numbered before the rows, which keeps the text apart from and after them in
// the order. Parts that are hidden or have alpha 0 take no number.
void CGUIListBoxView::AssignZ(int& counter)
{
    for (CGUIComponent* inner : {Background(), SelectionPart(), HoverPart(), ScrollBar()})
        if (inner->Model().show && inner->Model().alpha != 0)
            inner->AssignZ(counter);
    for (CGUIComponent* row : rows_)
        if (row->Model().show && row->Model().alpha != 0)
            row->AssignZ(counter);
}

// Goes in the same order as AssignZ and skips the same parts, so what isn't drawn takes no input.
void CGUIListBoxView::CollectInputControllers(std::vector<CPartsController*>& out)
{
    const auto collect = [&](CGUIComponent* inner) {
        if (inner->Model().show && inner->Model().alpha != 0 && inner->GetView())
            inner->GetView()->CollectInputControllers(out);
    };
    for (CGUIComponent* inner : {Background(), SelectionPart(), HoverPart(), ScrollBar()})
        collect(inner);
    for (CGUIComponent* row : rows_)
        collect(row);
}

// Unlike CollectInputControllers, this includes rows that are hidden or have alpha 0.
void CGUIListBoxView::CollectAllInputControllers(std::vector<CPartsController*>& out)
{
    CGUIWidgetView::CollectAllInputControllers(out);
    for (CGUIComponent* row : rows_)
        if (row->GetView())
            row->GetView()->CollectAllInputControllers(out);
}

// The base class doesn't know the rows, so this and the next two methods pass the call on to them
// as well.
void CGUIListBoxView::ClearChanges()
{
    CGUIWidgetView::ClearChanges();
    for (CGUIComponent* row : rows_)
        row->ClearChanges();
}

void CGUIListBoxView::ForgetEngineSprites()
{
    CGUIWidgetView::ForgetEngineSprites();
    for (CGUIComponent* row : rows_)
        if (row->GetView())
            row->GetView()->ForgetEngineSprites();
}

void CGUIListBoxView::DropHeldSounds()
{
    CGUIWidgetView::DropHeldSounds();
    for (CGUIComponent* row : rows_)
        if (row->GetView())
            row->GetView()->DropHeldSounds();
}

// Rows and highlights aren't asked: a point over them counts only where the background or the bar
// is hit.
bool CGUIListBoxView::HitTest(int x, int y, bool useState)
{
    for (CGUIComponent* inner : {Background(), ScrollBar()})
        if (inner->GetView() && inner->GetView()->HitTest(x, y, useState))
            return true;
    return false;
}

// The inner part is cast to the sender's type so that both pointers name the same base. The result
// also indexes fixedHover_; -1 means another sender.
int CGUIListBoxView::FixedIndex(IEventSender* sender) const
{
    for (int i = 0; i < 4; ++i)
        if (sender == static_cast<IEventSender*>(InnerParts()[std::size_t(i)]))
            return i;
    return -1;
}

int CGUIListBoxView::RowIndex(IEventSender* sender) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (sender == static_cast<IEventSender*>(rows_[i]))
            return int(i);
    return -1;
}

// Returning 0 ends an inner part's event here, while breaking out of the switch lets the base
// class handle it too, as with wheel turns and clicks.
int CGUIListBoxView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    switch (event.slot) {
    case kEvent0:
    case kCursorEnter:
    case kFocusGain:
    case kFocusLose:
    case kEvent20:
    case kEditFinish:
    case kCheckChange:
    case kSelectChange: return 0; // the list box sends its own
    case kCursorLeave:
    case kHover: {
        // Hover is kept for each part on its own and summed in Update, so crossing from one row to
        // the next isn't taken for leaving the list.
        int* time = nullptr;
        if (const int fixed = FixedIndex(sender); fixed >= 0)
            time = &fixedHover_[fixed];
        else if (const int row = RowIndex(sender); row >= 0)
            time = &rowHover_[std::size_t(row)];
        if (!time)
            return 0;
        NoteInnerHover(*time, event);
        return 0;
    }
    case kWheel: {
        // Each notch moves three items; forward scrolls towards the first.
        CGUIWidgetModel& bar = ScrollBar()->MakeVScrollbarView()->model;
        // From position 10, a 1 in args[0] gives 7 and a 1 in args[1] gives 13.
        bar.SetPosition(Held(0LL + bar.position + 3LL * event.args[1] - 3LL * event.args[0]));
        break;
    }
    case kClick: {
        // Other clicks select nothing but still go on to the base class.
        if (event.args[2] != 1)
            break;
        const float x = GetLeft(1), y = GetTop(1);
        const int cx = event.args[0], cy = event.args[1];
        CGUIWidgetView* bar = ScrollBar()->GetWidgetView();
        const int barWidth = bar ? bar->model.width : 0;
        const long long rowsBottom = 1LL * int(rows_.size()) * RowHeight();
        if (float(cx) >= x && double(cx) <= double(x) + double(0LL + model.width - barWidth) && float(cy) >= y &&
            double(cy) <= double(y) + double(rowsBottom)) {
            const long long k = ItemAt(cy, y, RowHeight(), GetFirstVisible());
            // A click below the last item changes nothing. Otherwise the selection event goes out
            // before the click itself is passed on.
            if (k < 0LL + int(model.items.size())) {
                Model().Select(int(k));
                Subject().Notify(MakeEvent(kSelectChange, int(k)));
            }
        }
        break;
    }
    default: break;
    }
    return CGUIView::OnEvent(sender, event);
}

// Load reads the fields in exactly this order. The item count comes before the items, because Load
// needs it to know where they end.
bool CGUIListBoxView::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(model.width).WriteInt(model.itemHeight).WriteInt(model.height);
    image.WriteInt(model.listValueA).WriteInt(model.listValueB);
    image.WriteString(model.cgName.c_str());
    image.WriteInt(model.scrollPos);
    WriteTextStyleRecord(image, model.style);
    image.WriteInt(int(model.items.size()));
    for (const std::string& item : model.items)
        image.WriteString(item.c_str());
    image.WriteInt(model.selection).WriteInt(model.scriptValue);
    return true;
}

// Everything is read into a separate model first, so a failed record leaves the list as it was.
bool CGUIListBoxView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    CGUIListBoxModel m;
    static_cast<CGUIWidgetModel&>(m) = CGUIWidgetModel::ForType(kListBoxView);
    int count = 0;
    bool ok = image.ReadInt(m.width) && image.ReadInt(m.itemHeight) && image.ReadInt(m.height) &&
        image.ReadInt(m.listValueA) && image.ReadInt(m.listValueB) && image.ReadString(m.cgName) &&
        image.ReadInt(m.scrollPos) && ReadTextStyleRecord(image, m.style) && image.ReadInt(count) && count >= 0;
    // Each item takes at least its NUL: a count past the record fails at its end.
    for (int i = 0; ok && i < count; ++i) {
        std::string item;
        ok = image.ReadString(item);
        if (ok)
            m.items.push_back(std::move(item));
    }
    ok = ok && image.ReadInt(m.selection) && image.ReadInt(m.scriptValue);
    if (!ok)
        return record.Close(false);
    // Marks the loaded selection as already shown; otherwise the next Layout could scroll to it
    // and lose the saved scroll position.
    shownSelection_ = m.selection;
    m.observer = this;
    static_cast<CGUIWidgetModel&>(Model()) = m;
    OnModelUpdate();
    OnModelUpdate();
    // The bar must get the loaded position too, or Layout would write the bar's own back over
    // scrollPos.
    ScrollBar()->MakeVScrollbarView()->model.SetPosition(model.scrollPos);
    return record.Close(true);
}

} // namespace partsengine
