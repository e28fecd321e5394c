/*
 * Draws a scrolling pane of text lines off screen and shows it when something changed. WindowProc
 * turns messages into scroll, mouse and size state; Redraw asks the derived pane for its lines
 * through PageLines, has view lay them out, and invalidates the window only if the header or the
 * lines were drawn anew; Paint then joins both in picture_. OnSize creates the surfaces, so there
 * is nothing to show before the first usable size. Once failed is set, Redraw returns at once.
 */
#include "devtools/monitors/parts/lines_pane.h"

#include <algorithm>
#include <utility>

#include "devtools/monitors/parts/parts_page.h"

namespace dpparts {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;
using inspectorkit::RgbOf;

CLinesPane::CLinesPane(std::string className, int headerHeight)
    : CScrollingPane(std::move(className)),
      headerHeight_(headerHeight)
{}

int CLinesPane::ViewHeight() const
{
    int width = 0, height = 0;
    ui::GetPaneClientSize(GetHandle(), width, height);
    return std::max(0, height - headerHeight_);
}

std::intptr_t CLinesPane::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE:
        scroll_.Attach(window);
        header.fontHeight = kLineHeight;
        header.textHeight = kLineHeight;
        header.leftMargin = kMargin;
        header.background = kHeaderBackground;
        // A pane without a header needs no header font, so there only the text font can fail.
        failed = !font_.Create(kLineHeight) || (headerHeight_ > 0 && !header.CreateFont());
        AddTabs();
        return 0;
    case win::WM_DESTROY: OnDestroyPane(); return 0;
    case win::WM_SIZE: OnSize(inspectorkit::SizeWidth(lparam), inspectorkit::SizeHeight(lparam)); return 0;
    case win::WM_PAINT: Paint(); return 0;
    case win::WM_LBUTTONDOWN:
        // The mouse state must take the message first, since the hit test and clickY below read
        // the position from it.
        scroll_.mouse.OnMessage(window, message, wparam, lparam);
        Activate();
        if (headerHeight_ > 0) {
            const int tab = header.HitTest(scroll_.hbar.GetPosition(), scroll_.mouse.x, scroll_.mouse.y);
            if (tab >= 0)
                OnHeaderClick(tab);
        }
        // Measured from the top of the lines: under a 24-pixel header a press at y 30 gives 6, and
        // a press in the header gives a negative value.
        view.clickY = scroll_.mouse.y - headerHeight_;
        return 0;
    default: return OtherMessage(window, message, wparam, lparam);
    }
}

void CLinesPane::OnSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The vertical page counts whole lines: a height of 124 with a header of 24 leaves 100 pixels,
    // so 8 lines.
    if (!scroll_.SetPages(GetHandle(), std::max(0, height - headerHeight_) / kLineHeight, width, width, height))
        return;
    // The new surfaces hold none of the old drawing; without this, Redraw could find the looks
    // unchanged and leave them unfilled.
    drawn_.Forget();
    const bool made = picture_.Create(width, height, 32) &&
        (height <= headerHeight_ || lines_.Create(width, height - headerHeight_, 32)) &&
        (headerHeight_ == 0 || header.CreateSurface(GetHandle(), width, headerHeight_));
    if (!made)
        failed = true;
    Redraw();
}

void CLinesPane::SetRanges(int vertical, int horizontal)
{
    if (scroll_.vbar.range == vertical && scroll_.hbar.range == horizontal)
        return;
    scroll_.vbar.range = vertical;
    scroll_.hbar.range = horizontal;
    scroll_.vbar.UpdateInfo();
    scroll_.hbar.UpdateInfo();
}

void CLinesPane::Redraw()
{
    if (failed || !HasWindow())
        return;
    const std::vector<std::string> page = PageLines(scroll_.vbar.GetPosition(), ViewHeight());
    std::vector<SLineLook> looks;
    OnLineClicked(view.Layout(page, scroll_.mouse.y - headerHeight_, scroll_.mouse.down, looks));
    // Read only after PageLines, which sets the scroll ranges.
    const int scroll = scroll_.hbar.GetPosition();
    bool drew = false;
    // The surface is tested first, so looks are not compared while there is nothing to draw them
    // on.
    if (lines_.HasPixel() && drawn_.Changed({scroll, looks})) {
        drew = true;
        const int width = lines_.GetWidth();
        devkit::FillRect(lines_, 0, 0, width, lines_.GetHeight(), RgbOf(CListToViewState::kWhite));
        for (int i = 0; i < int(looks.size()); ++i) {
            const SLineLook& look = looks[std::size_t(i)];
            const int y = view.margin + i * kLineHeight;
            devkit::FillRect(lines_, 0, y, width, y + kLineHeight, RgbOf(look.background));
            font_.Draw(lines_, kMargin - scroll, y, look.text, look.grey ? RgbOf(CListToViewState::kGrey) : 0);
        }
    }
    if (headerHeight_ > 0 && header.Draw(scroll, scroll_.mouse.inside, scroll_.mouse.x, scroll_.mouse.y))
        drew = true;
    if (drew)
        ui::InvalidatePane(GetHandle());
}

void CLinesPane::Paint()
{
    if (!picture_.HasPixel())
        return;
    if (headerHeight_ > 0)
        devkit::Blit(header.GetBackBuffer(), picture_, 0, 0);
    if (lines_.HasPixel())
        devkit::Blit(lines_, picture_, 0, headerHeight_);
    inspectorkit::ShowBackBuffer(GetHandle(), picture_);
}

void CLinesPane::Wheel(std::uintptr_t wheelWord)
{
    ui::ScrollInfo info;
    if (!ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info))
        return;
    info.pos = WheelScroll(info.pos, wheelWord);
    // Writes back the position alone; range and page stay as SetRanges and OnSize left them.
    ui::SetPaneScrollInfo(GetHandle(), win::SB_VERT, info, win::SIF_POS);
    Redraw();
}

} // namespace dpparts
