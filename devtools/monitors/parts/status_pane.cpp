/*
 * Draws one line of text into an off-screen picture and shows that picture at each paint. A
 * changed text or a new size redraws the picture. A text set before the window has a size is
 * stored and appears once the picture can be made.
 */
#include "devtools/monitors/parts/status_pane.h"

#include "devtools/monitors/parts/lines_pane.h"

namespace dpparts {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;

CStatusPane::CStatusPane() : inspectorkit::CWindow("DPPartsStatusBar") {}

std::intptr_t CStatusPane::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE: font_.Create(CLinesPane::kLineHeight); return 0;
    case win::WM_SIZE: {
        const int width = inspectorkit::SizeWidth(lparam), height = inspectorkit::SizeHeight(lparam);
        if (width > 0 && height > 0 && picture_.Create(width, height, 32))
            Draw();
        return 0;
    }
    case win::WM_PAINT: inspectorkit::ShowBackBuffer(window, picture_); return 0;
    case win::WM_DESTROY: return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

void CStatusPane::SetText(const std::string& text)
{
    // Setting the same text again costs no redraw, so it may be done at every tick.
    if (text == text_)
        return;
    text_ = text;
    Draw();
}

void CStatusPane::Draw()
{
    if (!picture_.HasPixel())
        return;
    devkit::FillRect(picture_, 0, 0, picture_.GetWidth(), picture_.GetHeight(), 0xF0F0F0);
    // FillRect takes right and bottom edges, not sizes: this is a line one pixel high along the
    // top.
    devkit::FillRect(picture_, 0, 0, picture_.GetWidth(), 1, 0xA0A0A0);
    font_.Draw(picture_, 4, (picture_.GetHeight() - font_.Height()) / 2, text_, 0x000000);
    ui::InvalidatePane(GetHandle());
}

} // namespace dpparts
