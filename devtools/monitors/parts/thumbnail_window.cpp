/*
 * Shows one sprite's picture scaled into a small pane. SetSprite copies the sprite's pixels and
 * builds a picture from them, Redraw scales that picture into the back buffer, and the paint
 * message shows the buffer. SetSprite does not redraw, so its caller has to call Redraw for the
 * new sprite to appear. The background colour is read from the registry at construction and
 * written back when the window is destroyed.
 */
#include "devtools/monitors/parts/thumbnail_window.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "base/win32only/registry.h"
#include "devtools/kit/cell_text.h"
#include "devtools/monitors/parts/parts_engine_wrapper.h"
#include "devtools/monitors/parts/parts_list.h"
#include "platform/registry/registry_store.h"

namespace dpparts {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;

CThumbnailWindow::CThumbnailWindow() : inspectorkit::CWindow("ThumbnailWindow")
{
    win32only::CRegistry key;
    if (key.Open(win32only::HKEY_CURRENT_USER, kRegistryKey))
        key.ReadDWORD("CThumbnailWindowBGColor", &background);
}

std::intptr_t CThumbnailWindow::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE: return 0;
    case win::WM_DESTROY:
        platform::registry::WriteDWORD(std::string("HKEY_CURRENT_USER\\") + kRegistryKey, "CThumbnailWindowBGColor",
                                       background);
        return 0;
    case win::WM_SIZE: {
        const int width = inspectorkit::SizeWidth(lparam), height = inspectorkit::SizeHeight(lparam);
        if (width > 0 && height > 0 && back_.Create(width, height, 32))
            Redraw();
        return 0;
    }
    case win::WM_PAINT: inspectorkit::ShowBackBuffer(window, back_); return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

void CThumbnailWindow::SetSprite(int number)
{
    if (number < 0 || !CSpriteEngine::GetSpriteSurface(number))
        return;
    // The copy stays local until the picture has been built from it, so a failure at either step
    // leaves copy_ as it was.
    CPixelController copy;
    if (copy.CopyFromSprite(number) && BuildPicture(copy, 3, background, picture_))
        copy_ = std::move(copy);
}

void CThumbnailWindow::Redraw()
{
    // Before the first usable size there is no back buffer to draw into.
    if (!back_.HasPixel())
        return;
    devkit::FillRect(back_, 0, 0, back_.GetWidth(), back_.GetHeight(), 0xC8C8C8);
    if (picture_.HasPixel()) {
        const SRect r =
            ThumbnailPlacement(back_.GetWidth(), back_.GetHeight(), picture_.GetWidth(), picture_.GetHeight());
        // Nearest pixel: the thumbnail only reduces.
        for (int y = 0; y < r.height; ++y) {
            // For a picture 300 high shown at 100, row 50 reads source row 150 and the last row,
            // 99, reads 297, so the index stays inside the picture. The 64-bit product cannot
            // overflow.
            const int sy = int(std::int64_t(y) * picture_.GetHeight() / r.height);
            unsigned char* d = back_.GetPixelAddress(r.x, r.y + y);
            for (int x = 0; d && x < r.width; ++x) {
                const unsigned char* p =
                    picture_.GetPixelAddress(int(std::int64_t(x) * picture_.GetWidth() / r.width), sy);
                if (p)
                    std::copy(p, p + 4, d + 4 * x);
            }
        }
    }
    ui::InvalidatePane(GetHandle());
}

} // namespace dpparts
