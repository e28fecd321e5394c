/*
 * Lays out a grid of panes with bars between them and lets the user drag the bars. A bar's window
 * procedure just records the press, the hot state and the shared dragging and released flags;
 * UpdateDrag, called from the owner's timer, reads those flags, picks the hot bar and resizes the
 * panes on both sides of it. Positions flow from left to right and top to bottom: a column or row
 * starts where the pane before it ends, and the bar between them moves along. Create comes first,
 * then SetPane, then OnParentSize, which gives the bars their length.
 */
#include "devtools/monitors/kit/split_window.h"

#include <algorithm>
#include <cstdio>

#include "devtools/kit/cell_text.h"

namespace inspectorkit {

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

// Shades of the bar colour, wrapping in each byte as the bytes do.
std::uint32_t Shade(std::uint32_t rgb, int by)
{
    // Each byte is cut back to 8 bits on its own, so nothing carries into the next colour. For
    // 0xFFFFFF and -20 each byte becomes 235, giving 0xEBEBEB.
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::uint32_t(std::uint8_t(int((rgb >> shift) & 0xFF) + by)) << shift;
    return out;
}

std::string Name(const char* format, const std::string& name, int i, int j = 0)
{
    // A format with one %d ignores the extra j. The longest format, _c_%d_%d with two ten-digit
    // numbers, needs 25 bytes with its end.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, i, j);
    return name + buffer;
}

} // namespace

void CSplitWindowBorder::Attach(bool* dragging, bool* released, int thickness, std::uint32_t rgb)
{
    // The two flags belong to the split window and are shared by all its bars; they must live as
    // long as the bar's window can receive messages.
    dragging_ = dragging;
    released_ = released;
    thickness_ = thickness;
    colour_ = rgb;
}

std::intptr_t CSplitWindowBorder::WindowProc(PaneHandle w, std::uint32_t message, std::uintptr_t wparam,
                                             std::intptr_t lparam)
{
    switch (message) {
    case win::WM_SIZE: {
        // The picture is made again to match the window's size. A size with a zero side leaves
        // both the old picture and the failure flag as they were.
        const int width = int(lparam & 0xFFFF), height = int((lparam >> 16) & 0xFFFF);
        if (width > 0 && height > 0)
            backFailed_ = !back_.Create(width, height, 32);
        return 0;
    }
    case win::WM_PAINT: return OnPaint(w, wparam, lparam);
    case win::WM_MOUSEMOVE: return OnMouseMove(w, wparam, lparam);
    case win::WM_LBUTTONDOWN:
        // A press alone starts no drag; the next move over the grab zone does. The capture keeps
        // moves and the release coming here after the pointer has left the thin bar.
        buttonDown_ = true;
        ui::SetPaneCapture(w);
        return 0;
    case win::WM_LBUTTONUP:
        buttonDown_ = false;
        // UpdateDrag clears this flag at its next successful step, so a release between two timer
        // steps is not lost.
        if (released_)
            *released_ = true;
        if (dragging_)
            *dragging_ = false;
        // The hot state ends here too: a press, move and release between two
        // drag steps would otherwise leave the bar hot with no drag to clear it.
        hot_ = false;
        ui::ReleasePaneCapture(w.window);
        return 0;
    default: return DefWindowProc(w, message, wparam, lparam);
    }
}

std::intptr_t CSplitWindowBorder::OnMouseMove(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    // During a drag UpdateDrag follows the cursor by itself, so moves have nothing to add.
    if (dragging_ && *dragging_)
        return 1;
    const int width = GetWidth(), height = GetHeight();
    // With the mouse captured the pointer can be left of or above the bar, so the offsets must be
    // read as signed 16-bit values.
    const auto offsetX = std::int16_t(win::PointX(lparam)), offsetY = std::int16_t(win::PointY(lparam));
    bool inside = !(hot_ && buttonDown_) && thickness_ != 0;
    // A column bar tests x alone and a row bar y alone; a cross has no position test. With a width
    // and thickness of 4, a column bar accepts x from -5 to 9.
    if (inside && kind_ == Kind::Column)
        inside =
            std::int16_t(width - thickness_ - kGrabMargin) <= offsetX && offsetX <= std::int16_t(width + kGrabMargin);
    if (inside && kind_ == Kind::Row)
        inside =
            std::int16_t(height - thickness_ - kGrabMargin) <= offsetY && offsetY <= std::int16_t(height + kGrabMargin);
    // Hovering changes the cursor shape; with the button down the same test also starts the drag.
    // The hot flag is how the Begin methods find out which bar was taken.
    if (!hot_ && inside) {
        ui::SetCursorShape(kind_ == Kind::Column    ? ui::CursorShape::SizeWE
                               : kind_ == Kind::Row ? ui::CursorShape::SizeNS
                                                    : ui::CursorShape::SizeNWSE);
        if (buttonDown_) {
            if (dragging_)
                *dragging_ = true;
            hot_ = true;
        }
    }
    return 0;
}

std::intptr_t CSplitWindowBorder::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    // There is nothing to show until a WM_SIZE with two nonzero sides has made the picture.
    if (!back_.HasPixel())
        return 0;
    const int r = back_.GetWidth(), b = back_.GetHeight();
    const std::uint32_t light = Shade(colour_, 20), dark = Shade(colour_, -20);
    devkit::FillRect(back_, 0, 0, r, b, colour_);
    // The light edge takes the first quarter and the dark edge the last, which makes the bar look
    // raised. A column bar 8 wide is light for 2 pixels and dark from x = 6; the middle keeps the
    // plain colour.
    switch (kind_) {
    case Kind::Column:
        devkit::FillRect(back_, 3 * (r / 4), 0, r, b, dark);
        devkit::FillRect(back_, 0, 0, r / 4, b, light);
        break;
    case Kind::Row:
        devkit::FillRect(back_, 0, 3 * (b / 4), r, b, dark);
        devkit::FillRect(back_, 0, 0, r, b / 4, light);
        break;
    case Kind::Cross:
        devkit::FillRect(back_, 0, 0, r / 4, b / 4, light);
        devkit::FillRect(back_, 3 * r / 4, 3 * b / 4, 5 * r / 4, 5 * b / 4, dark);
        break;
    }
    ui::ShowPanePicture(w, back_.GetPixelAddress(0, 0), r, b, back_.GetPitch());
    return 0;
}

CSplitWindow::~CSplitWindow() { DestroyBars(); }

void CSplitWindow::DestroyBars()
{
    // The windows go before the objects that handle their messages are freed.
    for (auto& bar : columnBars_)
        bar->Destroy();
    for (auto& bar : rowBars_)
        bar->Destroy();
    for (auto& column : crosses_)
        for (auto& cross : column)
            cross->Destroy();
    columnBars_.clear();
    rowBars_.clear();
    crosses_.clear();
}

bool CSplitWindow::Create(const std::string& name, PaneHandle parent, int columns, int rows, int thickness,
                          std::uint32_t colorref)
{
    // Bars of an earlier Create go first, so that their names are free again when the same name is
    // used.
    DestroyBars();
    dragging_ = wasDragging_ = released_ = false;
    activeColumn_ = activeRow_ = -1;
    name_ = name;
    parent_ = parent;
    thickness_ = thickness;
    colour_ = RgbOf(colorref);
    // At least one cell exists, and each cell starts with an empty handle until SetPane fills it.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    panes_.assign(std::size_t(columns), std::vector<PaneHandle>(std::size_t(rows)));
    bool ok = true;
    auto make = [&](CSplitWindowBorder& bar, int w, int h, int x, int y) {
        // The window is made before ok is tested, so one failure does not keep the remaining bars
        // from being tried, and they all exist for later index use.
        ok = bar.cleateWindow(w, h, bar.GetClassName(), 0, x, y, parent) && ok;
        bar.Attach(&dragging_, &released_, thickness_, colour_);
    };
    // There is one bar fewer than columns: 3 columns and 2 rows make 2 column bars, 1 row bar and
    // 2 crosses. The places given here are provisional, and the bars have no length until
    // LayoutBorders.
    for (int i = 0; i + 1 < columns; ++i) {
        columnBars_.push_back(std::make_unique<CSplitWindowBorderWidthTuning>(Name("_x_%d", name, i)));
        make(*columnBars_.back(), thickness, 0, thickness * i, 0);
    }
    for (int j = 0; j + 1 < rows; ++j) {
        rowBars_.push_back(std::make_unique<CSplitWindowBorderHeightTuning>(Name("_y_%d", name, j)));
        make(*rowBars_.back(), 0, thickness, 0, thickness * j);
    }
    // The outer index is the column bar and the inner one the row bar; PositionColumn and
    // PositionRow depend on that order.
    crosses_.resize(columnBars_.size());
    for (int i = 0; i < GetColumnBarCount(); ++i)
        for (int j = 0; j < GetRowBarCount(); ++j) {
            crosses_[std::size_t(i)].push_back(
                std::make_unique<CSplitWindowBorderCrossTuning>(Name("_c_%d_%d", name, i, j)));
            make(*crosses_[std::size_t(i)].back(), thickness, thickness, thickness * i, thickness * j);
        }
    return ok;
}

CSplitWindowBorder* CSplitWindow::GetColumnBar(int i) const
{
    // Null for an index outside the grid. The bar stays owned here, and the pointer ends with the
    // next Create or the destructor.
    return i >= 0 && i < GetColumnBarCount() ? columnBars_[std::size_t(i)].get() : nullptr;
}

CSplitWindowBorder* CSplitWindow::GetRowBar(int j) const
{
    return j >= 0 && j < GetRowBarCount() ? rowBars_[std::size_t(j)].get() : nullptr;
}

CSplitWindowBorder* CSplitWindow::GetCross(int i, int j) const
{
    return i >= 0 && i < GetColumnBarCount() && j >= 0 && j < GetRowBarCount()
        ? crosses_[std::size_t(i)][std::size_t(j)].get()
        : nullptr;
}

PaneHandle CSplitWindow::PaneAt(int column, int row) const
{
    // An empty handle stands both for a cell outside the grid and for one not yet filled; callers
    // test for it.
    if (column < 0 || row < 0 || column >= int(panes_.size()) || row >= int(panes_[std::size_t(column)].size()))
        return {};
    return panes_[std::size_t(column)][std::size_t(row)];
}

namespace {
win::Rect RectOf(PaneHandle pane)
{
    win::Rect r;
    ui::GetPaneRect(pane, r);
    return r;
}
void MoveKeepingSize(PaneHandle pane, int x, int y)
{
    const win::Rect r = RectOf(pane);
    ui::MovePane(pane, win::Rect{x, y, x + r.Width(), y + r.Height()});
}
void SizeKeepingPlace(PaneHandle pane, int w, int h)
{
    // Left and top are kept, so the right and bottom edges move. The Position methods measure from
    // those edges afterwards.
    const win::Rect r = RectOf(pane);
    ui::MovePane(pane, win::Rect{r.left, r.top, r.left + w, r.top + h});
}
} // namespace

bool CSplitWindow::SetPane(PaneHandle pane, int column, int row)
{
    // Before Create there are no bars, so column 0 passes the bar count test; the last test
    // catches it because panes_ is still empty.
    if (column < 0 || row < 0 || column > GetColumnBarCount() || row > GetRowBarCount() || column >= int(panes_.size()))
        return false;
    panes_[std::size_t(column)][std::size_t(row)] = pane;
    // The pane's own left counts as an offset from the end of the bar: a bar at 100, thickness 4
    // and a pane at 10 put the pane at 114. The bar must therefore be in place before the pane is
    // set.
    if (column > 0) {
        const win::Rect r = RectOf(pane);
        MoveKeepingSize(pane, columnBars_[std::size_t(column - 1)]->GetLeft() + thickness_ + r.left, r.top);
    }
    if (row > 0) {
        // The rectangle is read again because the column step may have moved the pane.
        const win::Rect r = RectOf(pane);
        MoveKeepingSize(pane, r.left, rowBars_[std::size_t(row - 1)]->GetTop() + thickness_ + r.top);
    }
    return true;
}

int CSplitWindow::GetPanesRight() const
{
    // The edges are known once the top pane of the last column and the left pane of the last row
    // are set; until then the answer is 0.
    const PaneHandle first = PaneAt(int(panes_.size()) - 1, 0);
    const PaneHandle last = PaneAt(0, panes_.empty() ? 0 : int(panes_[0].size()) - 1);
    if (!first || !last)
        return 0;
    return RectOf(first).right;
}

int CSplitWindow::GetPanesBottom() const
{
    const PaneHandle first = PaneAt(int(panes_.size()) - 1, 0);
    const PaneHandle last = PaneAt(0, panes_.empty() ? 0 : int(panes_[0].size()) - 1);
    if (!first || !last)
        return 0;
    return RectOf(last).bottom;
}

void CSplitWindow::PositionColumn(int c)
{
    int x = 0;
    if (c > 0) {
        // The pane in row 0 of the column before gives the edge for the whole column, so it must
        // be set and already have its final width.
        x = RectOf(PaneAt(c - 1, 0)).right;
        CSplitWindowBorder& bar = *columnBars_[std::size_t(c - 1)];
        bar.MoveTo(x, bar.GetTop());
        for (auto& cross : crosses_[std::size_t(c - 1)])
            cross->MoveTo(x, cross->GetTop());
        x += thickness_;
    }
    for (const PaneHandle& pane : panes_[std::size_t(c)])
        if (pane)
            MoveKeepingSize(pane, x, RectOf(pane).top);
}

void CSplitWindow::PositionRow(int r)
{
    int y = 0;
    if (r > 0) {
        // The pane in column 0 of the row above gives the edge, so it must be set and already have
        // its final height.
        y = RectOf(PaneAt(0, r - 1)).bottom;
        CSplitWindowBorder& bar = *rowBars_[std::size_t(r - 1)];
        bar.MoveTo(bar.GetLeft(), y);
        for (auto& column : crosses_)
            column[std::size_t(r - 1)]->MoveTo(column[std::size_t(r - 1)]->GetLeft(), y);
        y += thickness_;
    }
    for (auto& column : panes_)
        if (const PaneHandle pane = column[std::size_t(r)])
            MoveKeepingSize(pane, RectOf(pane).left, y);
}

void CSplitWindow::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= int(panes_.size()))
        return;
    for (const PaneHandle& pane : panes_[std::size_t(column)])
        if (pane)
            SizeKeepingPlace(pane, width, RectOf(pane).Height());
    // This moves the bar before the column, not the one after it. The bar after it follows when
    // the next column is sized or positioned.
    PositionColumn(column);
}

void CSplitWindow::SetRowHeight(int row, int height)
{
    if (row < 0 || panes_.empty() || row >= int(panes_[0].size()))
        return;
    for (auto& column : panes_)
        if (const PaneHandle pane = column[std::size_t(row)])
            SizeKeepingPlace(pane, RectOf(pane).Width(), height);
    PositionRow(row);
}

void CSplitWindow::LayoutBorders()
{
    // The lengths come from the outer edges of the panes, so the panes must have their sizes
    // first. Crosses then go where the bars meet.
    for (auto& bar : columnBars_)
        bar->Resize(thickness_, GetPanesBottom());
    for (auto& bar : rowBars_)
        bar->Resize(GetPanesRight(), thickness_);
    for (int i = 0; i < GetColumnBarCount(); ++i)
        for (int j = 0; j < GetRowBarCount(); ++j)
            crosses_[std::size_t(i)][std::size_t(j)]->MoveTo(columnBars_[std::size_t(i)]->GetLeft(),
                                                             rowBars_[std::size_t(j)]->GetTop());
}

void CSplitWindow::OnParentSize(int width, int height)
{
    const int lastColumn = int(panes_.size()) - 1, lastRow = panes_.empty() ? -1 : int(panes_[0].size()) - 1;
    const PaneHandle first = PaneAt(lastColumn, 0), last = PaneAt(0, lastRow);
    if (!first || !last)
        return;
    const win::Rect f = RectOf(first), l = RectOf(last);
    // The last column and row take up the whole change. A pane from 204 to 300 in a parent now 400
    // wide gets 96 + 400 - 300 = 196.
    int columnWidth = f.Width() + width - GetPanesRight();
    // When too little room is left the minimum wins and the pane runs past the parent's edge.
    if (f.left + minimumPaneWidth > width)
        columnWidth = minimumPaneWidth;
    int rowHeight = l.Height() + height - GetPanesBottom();
    if (l.top + minimumPaneHeight > height)
        rowHeight = minimumPaneHeight;
    SetColumnWidth(lastColumn, columnWidth);
    SetRowHeight(lastRow, rowHeight);
    LayoutBorders();
}

void CSplitWindow::ColumnLimits(int i)
{
    // The limits are for the bar's left edge. For the first bar, with the next edge at 300,
    // thickness 4 and a minimum of 50, it may go from 50 to 246, so both neighbours keep their
    // minimum.
    const int next = i + 1 < GetColumnBarCount() ? columnBars_[std::size_t(i + 1)]->GetLeft() : GetPanesRight();
    maxX_ = next - thickness_ - minimumPaneWidth;
    minX_ = i == 0
        ? minimumPaneWidth
        : columnBars_[std::size_t(i - 1)]->GetLeft() + columnBars_[std::size_t(i - 1)]->GetWidth() + minimumPaneWidth;
    accX_ = columnBars_[std::size_t(i)]->GetLeft();
}

void CSplitWindow::RowLimits(int j)
{
    const int next = j + 1 < GetRowBarCount() ? rowBars_[std::size_t(j + 1)]->GetTop() : GetPanesBottom();
    maxY_ = next - thickness_ - minimumPaneHeight;
    minY_ = j == 0
        ? minimumPaneHeight
        : rowBars_[std::size_t(j - 1)]->GetTop() + rowBars_[std::size_t(j - 1)]->GetHeight() + minimumPaneHeight;
    // The travel starts from the bar's present place, not from the pointer, so the bar does not
    // jump when it is taken.
    accY_ = rowBars_[std::size_t(j)]->GetTop();
}

void CSplitWindow::BeginColumnDrag()
{
    // The first Begin method to find a hot bar wins; the later ones see an active index and leave
    // it alone.
    if (activeColumn_ >= 0 || activeRow_ >= 0)
        return;
    for (int i = 0; i < GetColumnBarCount(); ++i)
        if (columnBars_[std::size_t(i)]->IsHot()) {
            activeColumn_ = i;
            ColumnLimits(i);
            return;
        }
}

void CSplitWindow::BeginRowDrag()
{
    if (activeColumn_ >= 0 || activeRow_ >= 0)
        return;
    for (int j = 0; j < GetRowBarCount(); ++j)
        if (rowBars_[std::size_t(j)]->IsHot()) {
            activeRow_ = j;
            RowLimits(j);
            return;
        }
}

void CSplitWindow::BeginCrossDrag()
{
    if (activeColumn_ >= 0 || activeRow_ >= 0)
        return;
    for (int i = 0; i < GetColumnBarCount(); ++i)
        for (int j = 0; j < GetRowBarCount(); ++j)
            if (crosses_[std::size_t(i)][std::size_t(j)]->IsHot()) {
                // With both indexes set, DragColumnBorder and DragRowBorder both act in the same
                // step.
                activeColumn_ = i;
                activeRow_ = j;
                ColumnLimits(i);
                RowLimits(j);
                return;
            }
}

bool CSplitWindow::DragColumnBorder(int x)
{
    if (activeColumn_ < 0)
        return true;
    const int i = activeColumn_;
    // The far edge of the right-hand column stays fixed while the two columns share the space.
    // With panes 0 to 100 and 104 to 300, x = 120 gives widths 120 and 300 - 4 - 120 = 176.
    const int right = i + 1 < GetColumnBarCount() ? columnBars_[std::size_t(i + 1)]->GetLeft() : GetPanesRight();
    SetColumnWidth(
        i, i == 0 ? x : x - (columnBars_[std::size_t(i - 1)]->GetLeft() + columnBars_[std::size_t(i - 1)]->GetWidth()));
    // Sizing the right-hand column also moves the dragged bar and its crosses, through
    // PositionColumn.
    SetColumnWidth(i + 1, right - thickness_ - x);
    if (columnBars_[std::size_t(i)]->BackBufferFailed())
        return false;
    ui::InvalidatePane(columnBars_[std::size_t(i)]->GetHandle());
    return true;
}

bool CSplitWindow::DragRowBorder(int y)
{
    // No active row bar is a success, so a drag of a column bar alone passes through here
    // unchanged.
    if (activeRow_ < 0)
        return true;
    const int j = activeRow_;
    const int bottom = j + 1 < GetRowBarCount() ? rowBars_[std::size_t(j + 1)]->GetTop() : GetPanesBottom();
    SetRowHeight(j,
                 j == 0 ? y : y - (rowBars_[std::size_t(j - 1)]->GetTop() + rowBars_[std::size_t(j - 1)]->GetHeight()));
    SetRowHeight(j + 1, bottom - thickness_ - y);
    if (rowBars_[std::size_t(j)]->BackBufferFailed())
        return false;
    ui::InvalidatePane(rowBars_[std::size_t(j)]->GetHandle());
    return true;
}

bool CSplitWindow::UpdateDrag()
{
    int cx = 0, cy = 0;
    win::GetCursorScreenPos(cx, cy);
    // This is the movement since the last successful step. That position is also kept up to date
    // while nothing is dragged, so the timer must keep calling between drags.
    const int dx = std::int16_t(std::uint16_t(cx - lastX_)), dy = std::int16_t(std::uint16_t(cy - lastY_));
    // The old indexes are cleared just here and in Create, so after a release they still name the
    // last bar dragged.
    if (dragging_ && !wasDragging_) {
        activeColumn_ = activeRow_ = -1;
        BeginColumnDrag();
        BeginRowDrag();
        BeginCrossDrag();
    }
    bool ok = true;
    if (dragging_) {
        // The sum is kept unclamped: with a limit of 246 and a sum of 270 the bar stands at 246,
        // and moving back by 10 does not shift it yet. That keeps bar and pointer together.
        accX_ += dx;
        accY_ += dy;
        // When the limits cross, the minimum wins.
        const int x = std::max(std::min(accX_, maxX_), minX_), y = std::max(std::min(accY_, maxY_), minY_);
        ok = DragColumnBorder(x) && DragRowBorder(y);
    }
    // The release is handled when the step before it was part of a drag; a plain click leaves
    // nothing to undo here.
    if (ok && released_ && wasDragging_) {
        if (activeColumn_ >= 0 && activeRow_ >= 0)
            crosses_[std::size_t(activeColumn_)][std::size_t(activeRow_)]->SetHot(false);
        else if (activeColumn_ >= 0)
            columnBars_[std::size_t(activeColumn_)]->SetHot(false);
        else if (activeRow_ >= 0)
            rowBars_[std::size_t(activeRow_)]->SetHot(false);
    }
    if (!ok)
        return false;
    lastX_ = cx;
    lastY_ = cy;
    wasDragging_ = dragging_;
    released_ = false;
    return true;
}

} // namespace inspectorkit
