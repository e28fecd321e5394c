/*
 * Draws an inspector list's caption row and text rows into back buffers, and keeps the mouse state
 * of the list window. Fonts and surfaces have to be made first; without pixels a Draw returns
 * false. Each Draw works out the backgrounds from selection and mouse, compares the outcome with
 * what it last drew and paints only on a difference, so true means that the picture is new.
 */
#include "devtools/monitors/kit/list_widgets.h"

#include <algorithm>

namespace inspectorkit {

namespace ui = platform::ui;
namespace win = platform::window;
using devkit::FillRect;

namespace {
constexpr std::uint32_t kSelectedTab = 0xF0F0F0, kHoverTab = 0xDCDCDC, kBlack = 0x000000, kWhite = 0xFFFFFF;

bool MakeSurface(win32only::CDIBSurface& back, int width, int height) { return back.Create(width, height, 32); }
} // namespace

bool CListHeader::CreateFont() { return font_.Create(fontHeight); }

void CListHeader::AddTab(const std::string& caption)
{
    // An empty caption counts as blank too, since nothing is found in it.
    if (skipBlankCaptions && caption.find_first_not_of(' ') == std::string::npos)
        return;
    CListHeaderTab tab;
    tab.caption = caption;
    tabs.push_back(tab);
}

void CListHeader::SetTabVisible(const std::string& caption, bool visible)
{
    for (CListHeaderTab& tab : tabs)
        if (tab.caption == caption)
            tab.visible = visible;
}

bool CListHeader::CreateSurface(PaneHandle, int width, int height)
{
    // The old picture is gone with the old surface, so an unchanged key must not hold back the
    // next drawing.
    drawn_.Forget();
    return MakeSurface(back_, width, height);
}

bool CListHeader::Draw(int scroll, bool inside, int mx, int my)
{
    if (!back_.HasPixel())
        return false;
    const int width = back_.GetWidth(), height = back_.GetHeight();
    // A caption takes half the font height per byte: at height 16, "Name" is 32 pixels wide.
    const int y = (height - textHeight) / 2, cw = font_.Height() / 2;
    std::vector<std::pair<std::string, std::uint32_t>> shown;
    // This pass only settles the backgrounds. It must advance x just as the painting pass and
    // HitTest do, or highlight, picture and clicks drift apart.
    for (int i = 0, x = leftMargin; i < int(tabs.size()); ++i) {
        const CListHeaderTab& tab = tabs[std::size_t(i)];
        if (!tab.visible)
            continue;
        const int n = int(tab.caption.size());
        std::uint32_t back = i == selected ? kSelectedTab : RgbOf(background);
        // Tab positions are unscrolled, so the scroll is added to the mouse. Hover wins over the
        // selected background.
        if (inside && my < height && x < scroll + mx && scroll + mx < x + n * cw)
            back = kHoverTab;
        shown.emplace_back(tab.caption, back);
        x += n * cw;
    }
    // The backgrounds alone would not do as a key: a hovered tab has the same one whether selected
    // or not, yet its caption colour differs.
    const int selectedShown =
        selected >= 0 && selected < int(tabs.size()) && tabs[std::size_t(selected)].visible ? selected : -1;
    if (!drawn_.Changed({scroll, selectedShown, background, lineColour, shown}))
        return false;
    FillRect(back_, 0, 0, width, height, RgbOf(background));
    int x = leftMargin;
    for (int i = 0, at = 0; i < int(tabs.size()); ++i) {
        const CListHeaderTab& tab = tabs[std::size_t(i)];
        if (!tab.visible)
            continue;
        const int n = int(tab.caption.size());
        // shown holds visible tabs only, so it is walked with its own index.
        FillRect(back_, x - scroll, y, x - scroll + n * cw, y + font_.Height(), shown[std::size_t(at++)].second);
        font_.Draw(back_, x - scroll, y, tab.caption, i == selected ? kBlack : kWhite);
        x += n * cw;
    }
    FillRect(back_, 0, height - 1, width, height, RgbOf(lineColour));
    return true;
}

int CListHeader::HitTest(int scroll, int mx, int my)
{
    const int height = back_.GetHeight(), cw = font_.Height() / 2;
    int x = leftMargin;
    for (int i = 0; i < int(tabs.size()); ++i) {
        const CListHeaderTab& tab = tabs[std::size_t(i)];
        if (!tab.visible)
            continue;
        const int n = int(tab.caption.size());
        // Both edges are exclusive: an unscrolled 32-pixel tab at 0 takes mx from 1 to 31.
        if (my < height && x < scroll + mx && scroll + mx < x + n * cw) {
            selected = i;
            return i;
        }
        x += n * cw;
    }
    return -1;
}

bool CListView::CreateFont() { return font_.Create(kFontHeight); }

bool CListView::CreateSurface(PaneHandle, int width, int height)
{
    drawn_.Forget();
    return MakeSurface(back_, width, height);
}

bool CListView::Draw(const std::vector<std::string>& rows, int scroll, int my, bool down)
{
    if (!back_.HasPixel())
        return false;
    // At least 1, because it divides below.
    const int line = std::max(font_.Height(), 1);
    const int clicked = (clickY - margin) / line, mouse = (my - margin) / line;
    std::vector<std::uint32_t> backs;
    for (int i = 0; i < int(rows.size()); ++i) {
        std::uint32_t back = RgbOf(kBackground);
        if (i == selected)
            back = RgbOf(kSelectedColour);
        if (down && i == clicked) {
            selected = i;
            back = RgbOf(kSelectedColour);
        }
        // Tested last, so hover covers the selected colour.
        if (i == mouse)
            back = RgbOf(kHoveredColour);
        // Rows starting below the picture are left out: with margin 0, 16-pixel lines and a height
        // of 40, rows 0 to 2 remain.
        if (margin + i * line >= back_.GetHeight())
            break;
        backs.push_back(back);
    }
    // Only the remaining rows enter the key, so a change further down causes no drawing.
    std::vector<std::string> drawn(rows.begin(), rows.begin() + std::ptrdiff_t(backs.size()));
    if (!drawn_.Changed({scroll, std::move(drawn), backs}))
        return false;
    FillRect(back_, 0, 0, back_.GetWidth(), back_.GetHeight(), RgbOf(kBackground));
    for (int i = 0; i < int(backs.size()); ++i) {
        const int x = margin - scroll, y = margin + i * line;
        FillRect(back_, x, y, x + font_.Width(rows[std::size_t(i)]), y + line, backs[std::size_t(i)]);
        font_.Draw(back_, x, y, rows[std::size_t(i)], kBlack);
    }
    return true;
}

void CMouse::OnMessage(PaneHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam)
{
    switch (message) {
    case win::WM_MOUSEMOVE:
        // Asked for once per entry; WM_MOUSELEAVE clears inside, so the next move asks again.
        if (!inside)
            ui::TrackPaneMouseLeave(window);
        previousX = x;
        previousY = y;
        x = win::PointX(lparam);
        y = win::PointY(lparam);
        inside = true;
        break;
    case win::WM_LBUTTONDOWN:
        wasDown = down;
        down = true;
        break;
    case win::WM_LBUTTONUP:
        wasDown = down;
        down = false;
        break;
    case win::WM_MOUSELEAVE: inside = false; break;
    case win::WM_MOUSEWHEEL: {
        if (!inside)
            break;
        // The high word is signed: 0xFF88 is -120, one notch back, and raises the position by 3. A
        // delta of 60 divides to 0.
        const int delta = std::int16_t(std::uint16_t((wparam >> 16) & 0xFFFF));
        ui::ScrollInfo info;
        if (!ui::GetPaneScrollInfo(window, win::SB_VERT, info))
            break;
        info.pos -= delta / 120 * 3;
        ui::SetPaneScrollInfo(window, win::SB_VERT, info, win::SIF_POS);
        ui::InvalidatePane(window);
        break;
    }
    default: break;
    }
}

} // namespace inspectorkit
