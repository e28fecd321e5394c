/*
 * Keeps a tree of items in a map keyed by id and draws it as rows of equal height. GetShownItems
 * flattens the expanded part of the tree into a list, and scrolling, hit testing, keyboard
 * movement and painting all count rows in that list, so they agree on what lies where. Changes to
 * items, expansion or selection end in Changed, which renews the scroll range and asks for a
 * repaint. Activation and commands go to an optional callback, and a host pane sizes the tree and
 * reports its context menus.
 */
#include "devtools/debugger/kit/tree_view.h"

#include <algorithm>
#include <functional>

#include "devtools/debugger/kit/image_marks.h"
#include "devtools/debugger/kit/split_wnd_lr.h"

namespace debuggerkit {

namespace ui = platform::ui;
namespace win = platform::window;

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kLines = 0xA0A0A0, kSelected = 0x3399FF;
}

bool CTreeView::Create(PaneHandle parent, int controlId)
{
    controlId_ = controlId;
    // This is the class name of the Windows tree control, but rows, scrolling and painting come
    // from the handlers here.
    className = "SysTreeView32";
    // The tree starts without a size; CTreeViewWnd gives it one in OnSize.
    x = y = width = height = 0;
    paneStyle.border = 2;
    paneStyle.doubleClicks = true;
    font_.Create(kFontHeight);
    return CreateIn(parent);
}

void CTreeView::SetImageList(int count)
{
    imageCount_ = std::max(count, 0);
    Changed();
}

TreeItem CTreeView::InsertItem(TreeItem parent, const std::string& text, std::uintptr_t data, int image)
{
    // An unknown parent is refused with 0, which no item can have since ids start at 1.
    if (parent != 0 && !items_.count(parent))
        return 0;
    // Ids are not reused, even after DeleteAllItems, so an id kept past its item's deletion finds
    // nothing rather than a different item.
    const TreeItem item = next_++;
    items_[item] = Item{parent, text, data, image, false, {}};
    (parent ? items_[parent].children : roots_).push_back(item);
    Changed();
    return item;
}

bool CTreeView::DeleteItem(TreeItem item)
{
    const auto it = items_.find(item);
    if (it == items_.end())
        return false;
    // Walks a copy, because each nested call erases its child from the original list. The iterator
    // stays valid, as erasing other map entries does not disturb it.
    for (TreeItem child : std::vector<TreeItem>(it->second.children))
        DeleteItem(child);
    auto& siblings = it->second.parent ? items_[it->second.parent].children : roots_;
    // The id must leave both its sibling list and the map before Changed runs: GetShownItems looks
    // ids up with at(), which throws for one that is listed but no longer stored.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    items_.erase(item);
    // Nested calls make the same check, so deleting an ancestor of the selected item also clears
    // the selection. No neighbour is selected instead.
    if (selected_ == item)
        selected_ = 0;
    Changed();
    return true;
}

void CTreeView::DeleteAllItems()
{
    items_.clear();
    roots_.clear();
    selected_ = 0;
    Changed();
}

bool CTreeView::Expand(TreeItem item, bool expand)
{
    const auto it = items_.find(item);
    if (it == items_.end())
        return false;
    // The flag is kept for items without children too and takes effect once they get some.
    // Collapsing leaves the selection alone, even when it disappears from the rows.
    it->second.expanded = expand;
    Changed();
    return true;
}

bool CTreeView::IsExpanded(TreeItem item) const
{
    const auto it = items_.find(item);
    return it != items_.end() && it->second.expanded;
}

bool CTreeView::SelectItem(TreeItem item)
{
    // 0 is accepted and clears the selection.
    if (item != 0 && !items_.count(item))
        return false;
    selected_ = item;
    // A selected item is shown: its parents open.
    for (TreeItem p = GetParentItem(item); p; p = GetParentItem(p))
        items_[p].expanded = true;
    Changed();
    return true;
}

TreeItem CTreeView::GetParentItem(TreeItem item) const
{
    const auto it = items_.find(item);
    // Top-level and unknown items both give 0, which is what ends the loops that climb the tree.
    return it == items_.end() ? 0 : it->second.parent;
}

std::vector<TreeItem> CTreeView::GetChildren(TreeItem item) const
{
    if (item == 0)
        return roots_;
    const auto it = items_.find(item);
    return it == items_.end() ? std::vector<TreeItem>() : it->second.children;
}

std::string CTreeView::GetItemText(TreeItem item) const
{
    const auto it = items_.find(item);
    return it == items_.end() ? std::string() : it->second.text;
}

std::uintptr_t CTreeView::GetItemData(TreeItem item) const
{
    const auto it = items_.find(item);
    return it == items_.end() ? 0 : it->second.data;
}

int CTreeView::GetItemImage(TreeItem item) const
{
    const auto it = items_.find(item);
    return it == items_.end() ? -1 : it->second.image;
}

std::vector<TreeItem> CTreeView::GetShownItems() const
{
    std::vector<TreeItem> out;
    // A std::function, because the lambda has to call itself. Each item comes before its children:
    // with A open over C, and B after A, the order is A, C, B. Below a closed item nothing is
    // listed, though items there keep their own expanded flags.
    std::function<void(const std::vector<TreeItem>&)> walk = [&](const std::vector<TreeItem>& level) {
        for (TreeItem item : level) {
            out.push_back(item);
            const Item& i = items_.at(item);
            if (i.expanded)
                walk(i.children);
        }
    };
    walk(roots_);
    return out;
}

int CTreeView::LevelOf(TreeItem item) const
{
    // A top-level item is at level 0, its child at level 1.
    int level = 0;
    for (TreeItem p = GetParentItem(item); p; p = GetParentItem(p))
        ++level;
    return level;
}

bool CTreeView::GetLabelRect(TreeItem item, win::Rect& rect) const
{
    const std::vector<TreeItem> shown = GetShownItems();
    const auto at = std::find(shown.begin(), shown.end(), item);
    if (at == shown.end())
        return false;
    ui::ScrollInfo info;
    ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info);
    // Counted from the first visible row, so it is negative for an item scrolled off the top; such
    // an item still gets a rectangle and the answer true. The seventh item shown, at scroll
    // position 2, is in row 4 and starts at y = 64.
    const int row = int(at - shown.begin()) - info.pos;
    // Lines at the root: every level, the first included, has a button column; the image follows it.
    const int left = (LevelOf(item) + 1) * kIndent + (imageCount_ ? kImageSize + kImageGap : 0);
    // A level 1 label starts at 2 * 19 = 38, or at 56 with images. The 4 extra pixels are 2 on
    // each side of the text, matching the inset in OnPaint.
    rect = win::Rect{left, row * kRowHeight, left + font_.Width(GetItemText(item)) + 4, (row + 1) * kRowHeight};
    return true;
}

bool CTreeView::GetImageRect(TreeItem item, win::Rect& rect) const
{
    win::Rect label;
    if (!imageCount_ || !GetLabelRect(item, label))
        return false;
    // Takes back the room GetLabelRect left for the image: a label at 56 has its image at 38.
    const int left = label.left - kImageSize - kImageGap;
    rect = win::Rect{left, label.top, left + kImageSize, label.top + kImageSize};
    return true;
}

bool CTreeView::IsOnSelectedItem(int px, int py) const
{
    win::Rect own;
    // With no selected item among the rows there is nothing to test against, and the answer is
    // true; OnLButtonDblClk then offers the click to the callback wherever it fell.
    if (!selected_ || !GetLabelRect(selected_, own))
        return true;
    int parentLeft = 0;
    win::Rect parent;
    if (const TreeItem p = GetParentItem(selected_); p && GetLabelRect(p, parent))
        parentLeft = parent.left;
    // The area starts at the parent's label, or at 0 for a top-level item, so it takes in the
    // item's own button and image as well as its label.
    return px >= parentLeft && px < own.right && py >= own.top && py < own.bottom;
}

void CTreeView::UpdateScroll()
{
    if (!Exists())
        return;
    int w = 0, h = 0;
    GetClientSize(w, h);
    const int rows = int(GetShownItems().size());
    ui::ScrollInfo info;
    ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info);
    // The old position is passed back so that a change does not scroll the tree. The page is at
    // least 1 even when the pane is lower than a row; a height of 100 gives 6.
    ui::SetPaneScrollInfo(GetHandle(), win::SB_VERT, {0, rows - 1, std::max(h / kRowHeight, 1), info.pos, 0},
                          win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS);
}

void CTreeView::Changed()
{
    UpdateScroll();
    Invalidate();
}

std::intptr_t CTreeView::OnSize(PaneHandle, std::uintptr_t, std::intptr_t)
{
    Changed();
    return 0;
}

std::intptr_t CTreeView::OnVScroll(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    ui::ScrollInfo info;
    ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info);
    // The low word is the request. A dragged thumb is read from trackPos, and requests not listed,
    // such as the end of a scroll, change nothing.
    switch (wparam & 0xFFFF) {
    case win::SB_LINEUP: --info.pos; break;
    case win::SB_LINEDOWN: ++info.pos; break;
    case win::SB_PAGEUP: info.pos -= info.page; break;
    case win::SB_PAGEDOWN: info.pos += info.page; break;
    case win::SB_THUMBTRACK: info.pos = info.trackPos; break;
    default: return 0;
    }
    ui::SetPaneScrollInfo(GetHandle(), win::SB_VERT, info, win::SIF_POS);
    Invalidate();
    return 0;
}

std::intptr_t CTreeView::OnMouseWheel(PaneHandle w, std::uintptr_t wparam, std::intptr_t)
{
    // The high word is a signed delta; without the cast a turn towards the user would read as a
    // large positive number.
    const auto delta = std::int16_t(std::uint16_t((wparam >> 16) & 0xFFFF));
    for (int i = 0; i < 3; ++i)
        ui::SendPaneMessage(w, win::WM_VSCROLL, delta < 0 ? win::SB_LINEDOWN : win::SB_LINEUP, 0);
    return 0;
}

std::intptr_t CTreeView::OnLButtonDown(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    // Key messages go to the focused pane, so a click has to take the focus for the arrows and
    // Enter to work.
    ui::SetPaneFocus(w);
    const int px = win::PointX(lparam), py = win::PointY(lparam);
    ui::ScrollInfo info;
    ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info);
    const std::vector<TreeItem> shown = GetShownItems();
    const int row = py / kRowHeight + info.pos;
    // Negative y is tested by itself because division rounds towards zero: -5 / 16 is 0 and would
    // hit the first visible row.
    if (py < 0 || row < 0 || row >= int(shown.size()))
        return 0;
    const TreeItem item = shown[std::size_t(row)];
    // The button column of a level 1 item covers x from 19 to 37.
    const int buttonLeft = LevelOf(item) * kIndent;
    win::Rect label, image;
    GetLabelRect(item, label);
    // The image is part of the item, as its label is.
    const int itemLeft = GetImageRect(item, image) ? image.left : label.left;
    // The full column width and row height toggle the item, not just the small box drawn there.
    // For an item without children a click in that column does nothing.
    if (px >= buttonLeft && px < buttonLeft + kIndent && !GetChildren(item).empty())
        Expand(item, !IsExpanded(item));
    else if (px >= itemLeft && px < label.right)
        SelectItem(item);
    return 0;
}

std::intptr_t CTreeView::OnLButtonDblClk(PaneHandle w, std::uintptr_t wparam, std::intptr_t lparam)
{
    const int px = win::PointX(lparam), py = win::PointY(lparam);
    // A true answer from the callback ends the message here; otherwise the item may still open or
    // close below.
    if (callback_ && IsOnSelectedItem(px, py) && callback_->OnItemActivate(w, wparam, lparam))
        return 0;
    // As the control does alone: a double click on a label opens or closes its item.
    win::Rect label;
    if (selected_ && GetLabelRect(selected_, label) && px >= label.left && px < label.right && py >= label.top &&
        py < label.bottom)
        Expand(selected_, !IsExpanded(selected_));
    return 0;
}

std::intptr_t CTreeView::OnSetFocus(PaneHandle, std::uintptr_t, std::intptr_t)
{
    // Enter may already be down when the focus arrives, for instance from closing a dialog.
    // Remembering that keeps its release from activating an item here.
    enterHeldAtFocus_ = win::IsVirtualKeyHeld(int(kVkReturn));
    enterArmed_ = false;
    return 0;
}

std::intptr_t CTreeView::OnKeyDown(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    // A held key repeats its key-down message, so the flag from OnSetFocus has to block arming
    // until the key has been let go once.
    if (wparam == kVkReturn && !enterHeldAtFocus_)
        enterArmed_ = true;
    // Up and down move the selection through the rows shown.
    if (wparam == 0x26 || wparam == 0x28) {
        const std::vector<TreeItem> shown = GetShownItems();
        const auto at = std::find(shown.begin(), shown.end(), selected_);
        // The selection is empty or inside a closed branch, so either arrow starts at the first
        // row. From a shown item the movement stops at both ends without wrapping.
        if (at == shown.end()) {
            if (!shown.empty())
                SelectItem(shown.front());
        } else if (wparam == 0x26 && at != shown.begin()) {
            SelectItem(*(at - 1));
        } else if (wparam == 0x28 && at + 1 != shown.end()) {
            SelectItem(*(at + 1));
        }
    }
    return 0;
}

std::intptr_t CTreeView::OnKeyUp(PaneHandle w, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (wparam == kVkReturn) {
        const bool activate = enterArmed_ && !enterHeldAtFocus_;
        // Any release of Enter ends the wait, so the next press counts. Both flags are reset
        // before the callback runs, since it may move the focus and bring OnSetFocus back in.
        enterArmed_ = enterHeldAtFocus_ = false;
        if (activate && callback_)
            callback_->OnItemActivate(w, kVkReturn, lparam);
    }
    return 0;
}

std::intptr_t CTreeView::OnCommand(PaneHandle w, std::uintptr_t wparam, std::intptr_t lparam)
{
    // A high word of 0 marks a menu choice; accelerators carry 1 and are not passed on.
    if (((wparam >> 16) & 0xFFFF) == 0 && callback_)
        callback_->OnCommand(w, wparam, lparam);
    return 0;
}

// In a CTreeViewWnd the message reaches that pane's OnContextMenu, which calls the callback with
// the tree's handle.
std::intptr_t CTreeView::OnContextMenu(PaneHandle w, std::uintptr_t wparam, std::intptr_t lparam)
{
    // Not handled here: the host hears it, as a child window's parent does.
    return ui::SendPaneMessage(ui::GetParentPane(w), win::WM_CONTEXTMENU, wparam, lparam);
}

std::intptr_t CTreeView::OnDestroy(PaneHandle w, std::uintptr_t wparam, std::intptr_t lparam)
{
    // The callback runs while the items are still stored, so it can read them, for example to
    // release what their data refers to. Its answer is not used.
    if (callback_)
        callback_->OnTreeDestroy(w, wparam, lparam);
    back_.Destroy();
    return 0;
}

std::intptr_t CTreeView::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    // The buffer is remade only when the client size has changed; if that fails, nothing is
    // painted.
    if (cw <= 0 || ch <= 0 || ((back_.GetWidth() != cw || back_.GetHeight() != ch) && !back_.Create(cw, ch, 32)))
        return 0;
    devkit::FillRect(back_, 0, 0, cw, ch, kWhite);
    for (TreeItem item : GetShownItems()) {
        win::Rect label;
        // Skips rows wholly above or below the pane; partly visible ones are drawn.
        if (!GetLabelRect(item, label) || label.bottom <= 0 || label.top >= ch)
            continue;
        const int level = LevelOf(item);
        const int mid = label.top + kRowHeight / 2, buttonX = level * kIndent + kIndent / 2;
        win::Rect image;
        const bool hasImage = GetImageRect(item, image);
        // The line starts at the centre of the button column, so the button box has to be drawn
        // after it.
        devkit::FillRect(back_, buttonX, mid, hasImage ? image.left : label.left, mid + 1, kLines);
        const int picture = items_.at(item).image;
        // An image index outside the list leaves the square blank but keeps its space.
        if (hasImage && picture >= 0 && picture < imageCount_)
            DrawImageMark(back_, image.left, image.top, kImageSize, kImageSize, picture);
        if (!GetChildren(item).empty()) {
            // A 9-pixel square with a 7-pixel white inside leaves a one-pixel frame. The 5-pixel
            // bar is the minus of an open item, and the upright one added below makes it a plus.
            devkit::FillRect(back_, buttonX - 4, mid - 4, buttonX + 5, mid + 5, kLines);
            devkit::FillRect(back_, buttonX - 3, mid - 3, buttonX + 4, mid + 4, kWhite);
            devkit::FillRect(back_, buttonX - 2, mid, buttonX + 3, mid + 1, kBlack);
            if (!IsExpanded(item))
                devkit::FillRect(back_, buttonX, mid - 2, buttonX + 1, mid + 3, kBlack);
        }
        const bool selected = item == selected_;
        if (selected)
            devkit::FillRect(back_, label.left, label.top, label.right, label.bottom, kSelected);
        font_.Draw(back_, label.left + 2, label.top + (kRowHeight - kFontHeight) / 2, GetItemText(item),
                   selected ? kWhite : kBlack);
    }
    ui::ShowPanePicture(w, back_.GetPixelAddress(0, 0), cw, ch, back_.GetPitch());
    return 0;
}

bool CTreeViewWnd::Create(PaneHandle parent, int controlId)
{
    // Stored before CreateIn, because OnCreate needs it to create the tree.
    controlId_ = controlId;
    className = UniqueClassName("DPAnalysis_TreeViewWnd");
    x = y = 0;
    return CreateIn(parent);
}

std::intptr_t CTreeViewWnd::OnCreate(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    // Answering -1 to the creation message makes Windows give up creating the pane, so a host does
    // not exist without its tree.
    return tree_.Create(w, controlId_) ? 0 : -1;
}

std::intptr_t CTreeViewWnd::OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    tree_.Move(0, 0, int(lparam & 0xFFFF), int((lparam >> 16) & 0xFFFF));
    return 0;
}

std::intptr_t CTreeViewWnd::OnContextMenu(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam)
{
    // The callback gets the tree's handle, not that of this pane, so it can tell which tree was
    // meant.
    if (callback_)
        callback_->OnContextMenu(tree_.GetHandle(), wparam, lparam);
    return 0;
}

} // namespace debuggerkit
