/*
 * Places a part's children in columns or rows and measures the area they cover. Both jobs go
 * through Children for the list and CellOf for each child's size with margins. Arrange asks for
 * the measured size first, because the starting corner depends on it, and then writes positions
 * into the children's models. The wrapping rule stands in both Size and Arrange, so a change to
 * one must be made in the other. Save and Load carry the layout settings but not the children.
 */
#include "parts/widgets/gui_layout_box_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"

namespace partsengine {

namespace {

// A child's cell: its size in state 1 with its own margins around it.
struct Cell {
    CGUIComponent* part;
    double width, height;
    int top, bottom, left, right;
};

// A child without a view counts as size 0, but its margins still take room. A child 40 wide with
// side margins 5 and 3 gives a cell 48 wide.
Cell CellOf(CGUIComponent* child)
{
    const CGUIModel& m = child->Model();
    const CGUIView* view = child->GetView();
    const double w = view ? view->GetStateWidth(1) : 0, h = view ? view->GetStateHeight(1) : 0;
    return {child,
            w + m.marginLeft + m.marginRight,
            h + m.marginTop + m.marginBottom,
            m.marginTop,
            m.marginBottom,
            m.marginLeft,
            m.marginRight};
}

// The value is clamped while still a double, because converting one outside the int range is
// undefined. 10.2 becomes 11.
int Ceiling(double v) { return int(std::clamp(std::ceil(v), double(INT32_MIN), double(INT32_MAX))); }

} // namespace

std::vector<CGUIComponent*> CGUILayoutBoxView::Children() const
{
    std::vector<CGUIComponent*> out;
    CGUIComponent* outer = GetComponent();
    CGUIComponentList* list = outer->GetList();
    if (!list)
        return out;
    // The list's order is the layout order. Numbers below 1 and numbers with no component are
    // skipped. The box itself is skipped too, since measuring it as its own child would never end.
    for (int number : outer->Model().children)
        if (number >= 1 && list->IsComponentExists(number))
            if (CGUIComponent* child = list->FindComponent(number); child && child != outer)
                out.push_back(child);
    return out;
}

void CGUILayoutBoxView::Size(double& width, double& height) const
{
    const CGUILayoutBoxModel& m = Model();
    const double top = m.margins[0], bottom = m.margins[1], left = m.margins[2], right = m.margins[3];
    width = height = 0;
    const std::vector<CGUIComponent*> children = Children();
    switch (m.layoutMode) {
    // Mode 0 leaves children where they are and measures the rectangle around them, starting from
    // the box's own position. With the box at x 100 and a 50 wide cell at 120, the width is 70
    // plus the side margins.
    case 0: {
        CGUIComponent* outer = GetComponent();
        double l = outer->GetTotalX(), r = l, t = outer->GetTotalY(), b = t;
        for (CGUIComponent* child : children) {
            const Cell c = CellOf(child);
            const double cl = child->GetTotalX(), ct = child->GetTotalY();
            l = std::min(l, cl), t = std::min(t, ct);
            r = std::max(r, cl + c.width), b = std::max(b, ct + c.height);
        }
        width = r - l + left + right;
        height = b - t + top + bottom;
        break;
    }
    case 1:
    case 2: {
        // Along: down a column (mode 1) or across a row (mode 2).
        const bool columns = m.layoutMode == 1;
        // The current run is measured by along and across; finished and longest hold the total
        // breadth and greatest length of the closed runs. Take mode 1 with a limit of 100 and
        // three cells 40 high and 30 wide: the third would reach 120, so it starts a second
        // column, and the result is 60 by 80 plus margins.
        double along = 0, across = 0, finished = 0, longest = 0;
        for (CGUIComponent* child : children) {
            const Cell c = CellOf(child);
            const double a = columns ? c.height : c.width, x = columns ? c.width : c.height;
            if (m.wrap && a + along > m.lengthLimit) {
                finished += across, across = 0;
                longest = std::max(along, longest), along = 0;
            }
            across = std::max(x, across);
            along += a;
        }
        // The last run is never closed inside the loop, so it is added here.
        const double acrossTotal = across + finished, alongTotal = std::max(along, longest);
        width = (columns ? acrossTotal : alongTotal) + left + right;
        height = (columns ? alongTotal : acrossTotal) + top + bottom;
        break;
    }
    default: break;
    }
}

int CGUILayoutBoxView::GetStateWidth(int) const
{
    double w = 0, h = 0;
    Size(w, h);
    return Ceiling(w);
}

int CGUILayoutBoxView::GetStateHeight(int) const
{
    double w = 0, h = 0;
    Size(w, h);
    return Ceiling(h);
}

// Works only in modes 1 and 2. The layout origin is read as a cell of a 3 by 3 grid: 1 to 3 are
// the top row, and 1, 4 and 7 the left column.
void CGUILayoutBoxView::Arrange()
{
    const CGUILayoutBoxModel& m = Model();
    if (m.layoutMode != 1 && m.layoutMode != 2)
        return;
    const bool columns = m.layoutMode == 1;
    const int c = m.layoutOrigin;
    const bool leftColumn = c == 1 || c == 4 || c == 7, rightColumn = c == 3 || c == 6 || c == 9;
    const bool topRow = c >= 1 && c <= 3, bottomRow = c >= 7 && c <= 9;
    const int outerMode = GetComponent()->Model().originMode;
    const int W = GetStateWidth(1), H = GetStateHeight(1);
    const double top = m.margins[0], bottom = m.margins[1], left = m.margins[2], right = m.margins[3];
    // The start is relative to the box's own origin. When the box and the layout use the same
    // origin, the two offsets cancel and just the margin remains.
    const double sx = (leftColumn ? left : -right) + OriginOffsetX(outerMode, W) - OriginOffsetX(c, W);
    const double sy = (topRow ? top : -bottom) + OriginOffsetY(outerMode, H) - OriginOffsetY(c, H);
    const double dx = rightColumn ? -1 : 1, dy = bottomRow ? -1 : 1;
    double x = sx, y = sy, across = 0;
    for (CGUIComponent* child : Children()) {
        CGUIModel& cm = child->Model();
        // The child takes the layout's origin, so that its x and y name the same corner the run is
        // counted from.
        if (cm.originMode != c)
            cm.originMode = c, cm.dirty = true;
        const Cell cell = CellOf(child);
        if (columns) {
            // The absolute distance from the run's start to the cell's far edge lets one test
            // serve both directions. Going up from 0, with y at -80 and a cell 40 high, it is 120.
            if (m.wrap && float(std::abs(cell.height * dy + y - sy)) > float(m.lengthLimit))
                x += across * dx, y = sy, across = 0;
        } else if (m.wrap && float(std::abs(cell.width * dx + x - sx)) > float(m.lengthLimit)) {
            y += across * dy, x = sx, across = 0;
        }
        const double ex = leftColumn ? cell.left : rightColumn ? -cell.right : 0;
        const double ey = topRow ? cell.top : bottomRow ? -cell.bottom : 0;
        const float px = float(x + ex), py = float(y + ey);
        // A child that hasn't moved isn't marked dirty, although this runs every frame.
        if (cm.x != px || cm.y != py)
            cm.x = px, cm.y = py, cm.dirty = true;
        if (columns)
            y += cell.height * dy, across = std::max(across, cell.width);
        else
            x += cell.width * dx, across = std::max(across, cell.height);
    }
}

// A hidden box skips the placing unless an alpha clipper is in its tree; the first update event is
// tried either way.
void CGUILayoutBoxView::Update(int, bool, bool messageWindow)
{
    CGUIComponent* outer = GetComponent();
    if (outer->IsTotalShow(messageWindow) || outer->IsAlphaClipperInTree())
        Arrange();
    SendFirstUpdateEvent();
}

bool CGUILayoutBoxView::Save(fileimage::CFileImageMaker& image) const
{
    const CGUILayoutBoxModel& m = Model();
    image.WriteInt(m.layoutMode).WriteU8(m.wrap).WriteInt(m.lengthLimit).WriteInt(m.layoutOrigin);
    for (int margin : m.margins)
        image.WriteInt(margin);
    return true;
}

// Reads in the order Save writes, into a separate model, so a record that fails partway leaves the
// live settings untouched.
bool CGUILayoutBoxView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    CGUILayoutBoxModel m;
    static_cast<CGUIWidgetModel&>(m) = CGUIWidgetModel::ForType(kLayoutBoxView);
    bool ok = image.ReadInt(m.layoutMode) && image.ReadBool(m.wrap) && image.ReadInt(m.lengthLimit) &&
        image.ReadInt(m.layoutOrigin);
    for (int& margin : m.margins)
        ok = ok && image.ReadInt(margin);
    if (!ok)
        return record.Close(false);
    // Set before the assignment, so that the model put in place has this view as its observer.
    m.observer = this;
    static_cast<CGUIWidgetModel&>(Model()) = m;
    dirty = true;
    return record.Close(true);
}

} // namespace partsengine
