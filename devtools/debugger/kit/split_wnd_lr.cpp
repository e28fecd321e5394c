#include "devtools/debugger/kit/split_wnd_lr.h"

#include <algorithm>
#include <cstdint>

#include "devtools/kit/cell_text.h"

namespace debuggerkit {

namespace ui = platform::ui;
namespace win = platform::window;

bool CSplitWndLR::Create(PaneHandle parent, const std::string& classPrefix)
{
    className = UniqueClassName(classPrefix);
    x = y = 0;
    laidOut_ = false;
    return CreateIn(parent);
}

std::intptr_t CSplitWndLR::OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    const int w = int(lparam & 0xFFFF), h = int((lparam >> 16) & 0xFFFF);
    win::Rect left;
    if (!ui::GetPaneRect(left_, left))
        return 0;
    int leftWidth = std::max(left.Width(), kMinLeft);
    // At the first layout, two panes made with widths that do not both fit
    // share the room in the proportion of those widths: the left one keeping
    // its own would leave the right one too narrow to read a row (the
    // debugger's source view and breakpoint list, 600 and 200, in a frame of
    // 800). Later the left pane keeps its width.
    win::Rect right;
    if (!laidOut_ && w > 0) {
        laidOut_ = true;
        if (ui::GetPaneRect(right_, right) && right.Width() > 0 && leftWidth + kBar + right.Width() > w)
            leftWidth = std::max(kMinLeft, int(std::int64_t(w - kBar) * leftWidth / (leftWidth + right.Width())));
    }
    ui::MovePane(left_, win::Rect{0, 0, leftWidth, h});
    ui::MovePane(right_, win::Rect{leftWidth + kBar, 0, w, h});
    return 0;
}

void CSplitWndLR::DragTo(int px)
{
    int w = 0, h = 0;
    GetClientSize(w, h);
    const int leftWidth = std::min(std::max(px, kMinLeft), w - kMinRightRoom);
    win::Rect left, right;
    ui::GetPaneRect(left_, left);
    ui::GetPaneRect(right_, right);
    ui::MovePane(left_, win::Rect{left.left, left.top, left.left + leftWidth, left.bottom});
    ui::MovePane(right_, win::Rect{leftWidth + kBar, right.top, w, right.top + right.Height()});
}

std::intptr_t CSplitWndLR::OnLButtonDown(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    if (!dragging_) {
        ui::SetPaneCapture(w);
        dragging_ = true;
    }
    return 0;
}

std::intptr_t CSplitWndLR::OnMouseMove(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam)
{
    ui::SetCursorShape(ui::CursorShape::SizeWE);
    if (wparam == win::MK_LBUTTON && dragging_)
        DragTo(win::PointX(lparam));
    return 0;
}

std::intptr_t CSplitWndLR::OnLButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    if (dragging_) {
        ui::ReleasePaneCapture(w.window);
        dragging_ = false;
        DragTo(win::PointX(lparam));
    }
    return 0;
}

std::intptr_t CSplitWndLR::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    if (cw > 0 && ch > 0 && (back_.GetWidth() != cw || back_.GetHeight() != ch) && !back_.Create(cw, ch, 32))
        return 0;
    if (!back_.HasPixel())
        return 0;
    devkit::FillRect(back_, 0, 0, cw, ch, kFaceColour);
    ui::ShowPanePicture(w, back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(), back_.GetPitch());
    return 0;
}

std::intptr_t CSplitWndLR::OnDestroy(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    if (dragging_) {
        ui::ReleasePaneCapture(w.window);
        dragging_ = false;
    }
    return 0;
}

} // namespace debuggerkit
