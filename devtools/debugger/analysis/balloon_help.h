#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/debugger/kit/kit_window.h"
#include "devtools/kit/cell_text.h"

namespace dpanalysis {

// The value pop-up: lines of text on one of five backgrounds, 20 pixels
// right of and below the mouse; a click takes it away.
class CBalloonHelp final : public debuggerkit::CWindow {
public:
    static constexpr int kLineHeight = 12, kMargin = 2, kOffset = 20;
    static constexpr std::uint32_t kBackgrounds[5] = {0xFFFFE0, 0xFFE0FF, 0xFFE0E0, 0xE0FFFF, 0xE0FFE0};

    // Made anew over the view at the mouse position (client coordinates of the view).
    bool Show(debuggerkit::PaneHandle view, int mouseX, int mouseY, const std::string& text, int colourIndex);
    // A balloon already shown takes the text and follows the mouse.
    void Update(int mouseX, int mouseY, const std::string& text, int colourIndex);
    const std::string& Text() const { return text_; }
    int ColourIndex() const { return colour_; }

protected:
    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    void Measure(const std::string& text);

    std::string text_;
    std::vector<std::string> lines_;
    int colour_ = 0;
    bool fontMade_ = false;
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

} // namespace dpanalysis
