/*
 * Carries script calls over to the widgets of parts. A handler first asks the call for the widget
 * of the type it serves and does nothing when it gets null, so a wrong part is ignored. Most of
 * the work then lands in the widget's model, through its methods or, for a few fields, by direct
 * assignment followed by Notify. Getters answer through Return or write text into an argument of
 * the call.
 */
#include "parts/engine/library/widget_rows.h"

#include <algorithm>

#include "parts/engine/library/library_rows.h"
#include "parts/widgets/gui_list_box_view.h"

namespace partsengine::rows {

// Widget update locks; a plain part has no pictures of its own to hold back.
void PartsLockWidgetUpdate(C& c)
{
    if (CGUIComponent* part = c.Part(); part && part->GetWidgetView())
        part->GetWidgetView()->LockUpdate();
}

void PartsSetTypeAndLockUpdate(C& c)
{
    // The widget view is fetched after SetType, so the lock lands on the view that belongs to the
    // new type. Locking before the change could hold back the old view instead.
    CGUIComponent* part = c.Part();
    if (!part)
        return;
    part->SetType(c.Int(1), 1);
    if (CGUIWidgetView* widget = part->GetWidgetView())
        widget->LockUpdate();
}

void PartsUnlockWidgetUpdate(C& c)
{
    if (CGUIComponent* part = c.Part(); part && part->GetWidgetView())
        part->GetWidgetView()->UnlockUpdate();
}

// Check boxes.
void PartsSetCheckBoxChecked(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kCheckBoxView))
        w->SetChecked(c.Bool(1));
}

// Vertical scroll bars.
void PartsSetVScrollbarTotal(C& c)
{
    // SetRange takes total and visible together, so this row passes the current visible amount
    // along unchanged. With 100 total and 10 visible, a new total of 50 becomes SetRange(50, 10).
    if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
        w->model.SetRange(c.Int(1), w->model.visible);
}

void PartsSetVScrollbarVisible(C& c)
{
    // The counterpart of the total row: the stored total is kept and the visible amount replaced.
    if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
        w->model.SetRange(w->model.total, c.Int(1));
}

void PartsSetVScrollbarPos(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
        w->model.SetPosition(c.Int(1));
}

void PartsSetVScrollbarRatio(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kVScrollbarView))
        w->model.SetPositionRatio(c.Float(1));
}

// Horizontal scroll bars.
void PartsSetHScrollbarTotal(C& c)
{
    // Same pairing as for vertical bars; the widget type asked for is the only difference.
    if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
        w->model.SetRange(c.Int(1), w->model.visible);
}

void PartsSetHScrollbarVisible(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
        w->model.SetRange(w->model.total, c.Int(1));
}

void PartsSetHScrollbarPos(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
        w->model.SetPosition(c.Int(1));
}

void PartsSetHScrollbarRatio(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kHScrollbarView))
        w->model.SetPositionRatio(c.Float(1));
}

// Text boxes.
void PartsSetTextBoxText(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kTextBoxView))
        w->model.SetLimitedText(c.Text(1));
}

void PartsSetTextBoxMaxLength(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kTextBoxView))
        w->model.SetMaxLength(c.Int(1));
}

void PartsOpenTextBoxIME(C& c)
{
    // The widget serves only as a check that the part is a text box. The IME is opened through a
    // temporary wrapper, which is not told which box asked.
    if (c.Widget(kTextBoxView))
        CInputStringWrapper().OpenIME();
}

void PartsCloseTextBoxIME(C& c)
{
    if (c.Widget(kTextBoxView))
        CInputStringWrapper().CloseIME();
}

// List boxes.
void PartsSetListBoxSize(C& c)
{
    CGUIWidgetView* w = c.Widget(kListBoxView);
    // One negative size rejects the pair: 200 by -1 leaves both dimensions as they were, while 0
    // is accepted.
    if (w && c.Int(1) >= 0 && c.Int(2) >= 0)
        w->model.SetSize(c.Int(1), c.Int(2));
}

void PartsSetListBoxItemHeight(C& c)
{
    // Heights below 1 are raised, so 0 and -5 both give 1. The model's Set receives the field and
    // its new value.
    if (CGUIWidgetView* w = c.Widget(kListBoxView))
        w->model.Set(w->model.itemHeight, std::max(c.Int(1), 1));
}

void PartsSetListBoxScrollPos(C& c)
{
    // The bar holds the position to its range; the list keeps the value as given.
    if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
        w->SetTopIndex(c.Int(1));
}

void PartsAddListBoxItem(C& c)
{
    // Inserting at the current item count appends: with 3 items the new one gets index 3.
    if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
        w->Model().InsertItem(int(w->model.items.size()), c.Text(1));
}

void PartsInsertListBoxItem(C& c)
{
    if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
        w->Model().InsertItem(c.Int(1), c.Text(2));
}

void PartsSetListBoxItemText(C& c)
{
    if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
        w->Model().SetItemText(c.Int(1), c.Text(2));
}

void PartsGetListBoxItemCount(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kListBoxView))
        c.Return(int(w->model.items.size()));
}

void PartsGetListBoxItemText(C& c)
{
    // Argument 1 is the index and argument 2 receives the text; nothing goes through Return.
    if (CGUIWidgetView* w = c.Widget(kListBoxView))
        WriteText(c, 2, ItemText(w->model, c.Int(1)));
}

void PartsRemoveListBoxItem(C& c)
{
    if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
        w->Model().RemoveItem(c.Int(1));
}

void PartsClearListBoxItems(C& c)
{
    // The items are cleared directly in the container, so Notify has to follow to announce the
    // change.
    if (CGUIWidgetView* w = c.Widget(kListBoxView))
        w->model.items.clear(), w->model.Notify();
}

void PartsGetListBoxCursorItemText(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kListBoxView))
        WriteText(c, 1, ItemText(w->model, w->model.cursorIndex));
}

void PartsSetListBoxSelection(C& c)
{
    if (CGUIListBoxView* w = WidgetAs<CGUIListBoxView>(c))
        w->SetSelection(c.Int(1));
}

// Multi-line text boxes.
void PartsSetMultiTextBoxText(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kMultiTextBoxView))
        w->model.SetLimitedText(c.Text(1));
}

void PartsSetMultiTextBoxMaxLength(C& c)
{
    if (CGUIWidgetView* w = c.Widget(kMultiTextBoxView))
        w->model.SetMaxLength(c.Int(1));
}

// Layout boxes.
void PartsSetLayoutBoxWrap(C& c)
{
    CGUIWidgetView* w = c.Widget(kLayoutBoxView);
    // Wrap and limit are compared together, and Notify runs once after both are stored. Repeating
    // the current settings therefore triggers no notification.
    if (w && (w->model.wrap != c.Bool(1) || w->model.lengthLimit != c.Int(2)))
        w->model.wrap = c.Bool(1), w->model.lengthLimit = c.Int(2), w->model.Notify();
}

} // namespace partsengine::rows
