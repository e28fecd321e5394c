/*
 * Draws a strip of tabs and shows the active tab's pane below it. Adding, selecting, hovering and
 * resizing all end in Rebuild, which measures the captions, draws the tabs into row_ and copies
 * them onto strip_; OnPaint then shows strip_. HitTest works from the widths Rebuild measured, so
 * a change to the tabs or to the active one needs a Rebuild before the next hit test. The pane's
 * width is read from the registry in Create and written back in OnDestroy when a key is given.
 */
#include "devtools/debugger/kit/tab_window.h"

#include <algorithm>

#include "base/win32only/registry.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "platform/registry/registry_store.h"

namespace debuggerkit {

namespace ui = platform::ui;
namespace win = platform::window;

namespace {
constexpr std::uint32_t kShadow = 0xA0A0A0, kFace = kFaceColour, kLight = 0xE3E3E3, kHighlight = 0xFFFFFF;
constexpr std::uint32_t kHover = 0xFFFFC0, kBlack = 0x000000;
constexpr int kFontHeight = 16;
} // namespace

bool CTabWindow::Create(PaneHandle parent)
{
    tabs_.clear();
    // With active_ left at 0 from an earlier window, Select(0) for the first new tab would return
    // early.
    active_ = hovered_ = -1;
    className = options_.className;
    x = y = 0;
    width = options_.width;
    height = options_.height;
    if (!options_.registryKey.empty()) {
        win32only::CRegistry registry;
        std::uint32_t stored = 0;
        // A stored width replaces the option's; if the key or value cannot be read, the option
        // stands. The cap is applied while the value is unsigned: 0xFFFFFFFF becomes 32767 instead
        // of -1.
        if (registry.Open(win32only::HKEY_CURRENT_USER, options_.registryKey.c_str()) &&
            registry.ReadDWORD("TabWndWidth", &stored))
            width = int(std::min<std::uint32_t>(stored, 0x7FFF));
    }
    return CreateIn(parent);
}

std::intptr_t CTabWindow::OnCreate(PaneHandle, std::uintptr_t, std::intptr_t)
{
    // -1 is the Win32 answer to WM_CREATE that refuses the window.
    if (!normal_.Create(kFontHeight, 400) || !bold_.Create(kFontHeight, 700))
        return -1;
    // Works this early because CreateIn's lambda has already stored the handle.
    StartTimer(kHoverTimer, kHoverPeriodMs);
    return 0;
}

PaneHandle CTabWindow::GetTabWindow(int index) const
{
    return index >= 0 && index < GetTabCount() ? tabs_[std::size_t(index)].window : PaneHandle{};
}

void CTabWindow::AddTab(const std::string& caption, PaneHandle window)
{
    tabs_.push_back(Tab{window, caption, 0});
    if (tabs_.size() == 1)
        Select(0);
    else
        ui::ShowPane(window, false); // only the active tab's window shows
    // Until this runs the new tab has width 0, and HitTest would count only its margins.
    Rebuild();
    Invalidate();
}

int CTabWindow::HitTest(int px, int py) const
{
    int rowWidth = 0;
    for (const Tab& tab : tabs_)
        rowWidth += tab.width + 2 * kCaptionMargin;
    // The row is drawn 2 pixels into the strip. With a row 100 wide, x from 2 to 101 hits a tab;
    // 0, 1 and 102 onwards give -1.
    if (py < 0 || py >= kStripHeight || px < 0 || px >= rowWidth + 2)
        return -1;
    int start = 2;
    for (int i = 0; i < GetTabCount(); ++i) {
        const int end = start + tabs_[std::size_t(i)].width + 2 * kCaptionMargin;
        if (px >= start && px < end)
            return i;
        start = end;
    }
    return -1;
}

void CTabWindow::Select(int index)
{
    // Also makes the repeated Select(0) from OnTimer free once that tab is active.
    if (index == active_ || index < 0 || index >= GetTabCount())
        return;
    active_ = index;
    for (int i = 0; i < GetTabCount(); ++i)
        ui::ShowPane(tabs_[std::size_t(i)].window, i == active_);
    const PaneHandle shown = tabs_[std::size_t(active_)].window;
    if (options_.focusOnSelect)
        ui::SetPaneFocus(shown);
    // OnSize moves only the active pane, so one that was hidden may still have an old size and is
    // fitted here. The max keeps its height at 0 instead of negative when the client area is lower
    // than the strip.
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    ui::MovePane(shown, win::Rect{0, kStripHeight, cw, std::max(ch, kStripHeight)});
    Rebuild();
    Invalidate();
}

void CTabWindow::Rebuild()
{
    int rowWidth = 0;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        // The active caption is measured in bold, so a change of tab shifts the edges of the tabs
        // after it.
        tabs_[i].width = (int(i) == active_ ? bold_ : normal_).Width(tabs_[i].caption);
        rowWidth += tabs_[i].width + 2 * kCaptionMargin;
    }
    const int stripWidth = strip_.GetWidth();
    // Before the first OnSize there is no picture to draw on, but the widths above are already up
    // to date.
    if (stripWidth <= 0)
        return;
    if (rowWidth > 0 && row_.Create(rowWidth, kTabHeight, 32)) {
        devkit::FillRect(row_, 0, 0, rowWidth, kTabHeight, kShadow);
        int at = 0;
        for (int i = 0; i < GetTabCount(); ++i) {
            const Tab& tab = tabs_[std::size_t(i)];
            const bool active = i == active_;
            const int w = tab.width + 2 * kCaptionMargin;
            const int top = active ? 1 : kTopMargin, faceHeight = active ? 19 : 18;
            devkit::FillRect(row_, at, top, at + w, top + faceHeight, i == hovered_ ? kHover : kFace);
            (active ? bold_ : normal_).Draw(row_, at + kCaptionMargin, top + 2, tab.caption, active ? kBlack : kShadow);
            devkit::FillRect(row_, at, top, at + w, top + 1, kHighlight);
            devkit::FillRect(row_, at, top, at + 1, top + faceHeight, kHighlight);
            // Only inactive tabs get a line along the foot; the active one stays open towards its
            // window.
            if (!active)
                devkit::FillRect(row_, at, kTabHeight - 1, at + w, kTabHeight, kShadow);
            devkit::FillRect(row_, at + w - 1, top, at + w, top + faceHeight, kBlack);
            at += w;
        }
    }
    // The background and edges come first, because the row of tabs is laid over them.
    devkit::FillRect(strip_, 0, 0, stripWidth, kStripHeight, kShadow);
    devkit::FillRect(strip_, 0, 0, stripWidth, 1, kBlack);
    devkit::FillRect(strip_, 0, 0, 1, 22, kBlack);
    devkit::FillRect(strip_, 0, 21, stripWidth, kStripHeight, kLight);
    devkit::FillRect(strip_, stripWidth - 1, 0, stripWidth, 22, kLight);
    if (rowWidth > 0 && row_.HasPixel())
        devkit::Blit(row_, strip_, 2, 1);
    // Called once the strip is complete, and not at all while it has no size.
    StripRebuilt();
}

int CTabWindow::GetRowWidth() const
{
    int rowWidth = 0;
    for (const Tab& tab : tabs_)
        rowWidth += tab.width + 2 * kCaptionMargin;
    return rowWidth;
}

std::intptr_t CTabWindow::OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    const int w = int(lparam & 0xFFFF), h = int((lparam >> 16) & 0xFFFF);
    // An empty size keeps the last picture and pane layout.
    if (w == 0 || h == 0)
        return 0;
    // With fillWhenEmpty the picture covers the whole client area, not just the strip.
    const int pictureHeight = options_.fillWhenEmpty ? std::max(h, kStripHeight) : kStripHeight;
    if (strip_.GetWidth() != w || strip_.GetHeight() != pictureHeight)
        strip_.Create(w, pictureHeight, 32);
    Rebuild();
    if (const PaneHandle shown = GetTabWindow(active_))
        ui::MovePane(shown, win::Rect{0, kStripHeight, w, std::max(h, kStripHeight)});
    Invalidate();
    return 0;
}

std::intptr_t CTabWindow::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    if (!strip_.HasPixel())
        return 0;
    // Rebuild paints only the top kStripHeight rows, so the rest is filled here.
    if (options_.fillWhenEmpty)
        devkit::FillRect(strip_, 0, kStripHeight, strip_.GetWidth(), strip_.GetHeight(), kFace);
    ui::ShowPanePicture(w, strip_.GetPixelAddress(0, 0), strip_.GetWidth(), strip_.GetHeight(), strip_.GetPitch());
    return 0;
}

void CTabWindow::Hover(int index)
{
    // Mouse moves and timer ticks come here constantly; only a real change is worth a redraw.
    if (index == hovered_)
        return;
    hovered_ = index;
    Rebuild();
    Invalidate();
}

std::intptr_t CTabWindow::OnMouseMove(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    Hover(HitTest(win::PointX(lparam), win::PointY(lparam)));
    return 0;
}

std::intptr_t CTabWindow::OnTimer(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    if (options_.selectLoneTab && GetTabCount() == 1)
        Select(0);
    // Mouse moves stop once the cursor has left the pane, so the timer clears the highlight:
    // without a position, (-1, -1) makes HitTest return -1.
    int px = -1, py = -1;
    if (!ui::GetPaneCursorPos(w, px, py))
        px = py = -1;
    Hover(HitTest(px, py));
    return 0;
}

std::intptr_t CTabWindow::OnLButtonUp(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    const int hit = HitTest(win::PointX(lparam), win::PointY(lparam));
    if (hit >= 0)
        Select(hit);
    return 0;
}

std::intptr_t CTabWindow::OnDestroy(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    if (!options_.registryKey.empty()) {
        win::Rect rect;
        // The width is read while the pane still exists. The root key is part of the path here,
        // unlike in Create, where it is passed separately.
        if (ui::GetPaneRect(w, rect))
            platform::registry::WriteDWORD("HKEY_CURRENT_USER\\" + options_.registryKey, "TabWndWidth",
                                           std::uint32_t(rect.Width()));
    }
    StopTimer(kHoverTimer);
    return 0;
}

} // namespace debuggerkit
