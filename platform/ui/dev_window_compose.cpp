// A developer window's whole picture composed without a display: the panes'
// pictures, borders and scroll bars as flat colours, for the headless form and
// the tests that read a window back.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/ui/dev_window.h"
#include "platform/ui/dev_window_internal.h"

namespace platform::ui {

namespace dw = devwindow;
using window::Handle;
using window::Rect;

namespace {

// Fills without clipping, so the rectangle must already lie inside the buffer; the callers see to
// that by intersecting with the window first. The top byte is forced to FF: 0x808080 is stored as
// 0xFF808080.
void FillRect(std::vector<std::uint32_t>& pixels, int width, const Rect& r, std::uint32_t rgb)
{
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(&pixels[std::size_t(y) * std::size_t(width) + std::size_t(r.left)], r.Width(), 0xFF000000u | rgb);
}

} // namespace

bool ComposeDevWindow(Handle window, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    dw::WindowView view;
    if (!dw::ViewOf(window, view))
        return false;
    width = view.width;
    height = view.height;
    pixels.assign(std::size_t(width) * std::size_t(height), 0xFF000000u | view.background);
    const Rect all{0, 0, width, height};
    // Parents come before their children, so a child's pixels replace its parent's.
    for (const dw::PaneView& v : view.panes) {
        const Rect clip = dw::Intersect(v.clip, all);
        // The whole visible part is painted grey and the client area goes over it, which leaves
        // grey only where the frame is.
        if (v.border > 0)
            FillRect(pixels, width, clip, 0x808080);
        const Rect client = dw::Intersect(v.client, clip);
        FillRect(pixels, width, client, view.background);
        if (const dw::Picture* picture = v.picture; picture && !picture->bits.empty()) {
            for (int y = client.top; y < client.bottom; ++y) {
                // Offsets count from the pane's uncut client origin: with v.client.left at -10,
                // window column 0 reads picture column 10.
                const int py = y - v.client.top;
                if (py >= picture->height)
                    break;
                for (int x = client.left; x < client.right; ++x) {
                    const int px = x - v.client.left;
                    if (px >= picture->width)
                        break;
                    // Blue comes first and the fourth byte is ignored: bytes 10 20 30 (hex) become
                    // 0xFF302010.
                    const std::uint8_t* s = &picture->bits[(std::size_t(py) * std::size_t(picture->width) + px) * 4];
                    pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                        0xFF000000u | (std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0];
                }
            }
        }
        for (const dw::BarView& bar : v.bars) {
            if (!bar.shown)
                continue;
            // Later fills cover earlier ones, so the thumb goes last. Bars are cut to the pane's
            // clip because they lie outside its client area.
            FillRect(pixels, width, dw::Intersect(bar.whole, clip), 0xF0F0F0);
            FillRect(pixels, width, dw::Intersect(bar.before, clip), 0xDCDCDC);
            FillRect(pixels, width, dw::Intersect(bar.after, clip), 0xDCDCDC);
            FillRect(pixels, width, dw::Intersect(bar.thumb, clip), 0xC0C0C0);
        }
    }
    return true;
}

} // namespace platform::ui
