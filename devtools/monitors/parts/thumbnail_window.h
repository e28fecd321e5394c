#pragma once
#include <cstdint>

#include "base/win32only/dib_surface.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/parts/pixel_view.h"

namespace dpparts {

// The sprite under the mouse in the sprite list, reduced to fit.
class CThumbnailWindow final : public inspectorkit::CWindow {
public:
    CThumbnailWindow();
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    // A sprite with a picture replaces the shown one; another keeps it.
    void SetSprite(int number);
    void Redraw();
    int sprite = 0;
    std::uint32_t background = 0xFF00FF; // COLORREF
    const CPixelController& Copy() const { return copy_; }

private:
    CPixelController copy_;
    win32only::CDIBSurface picture_;
    win32only::CDIBSurface back_;
};

} // namespace dpparts
