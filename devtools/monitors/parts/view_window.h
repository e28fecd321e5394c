#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/kit/last_drawn.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/list_widgets.h"
#include "devtools/monitors/parts/pixel_view.h"
#include "devtools/monitors/parts/scrolling_pane.h"

namespace dpparts {

// The zoomed pixel view of one engine sprite with its tool bar and read-out:
// the picture alone, or the sprite at its place on the game screen. Double
// clicks below the tool bar zoom in (left) and out (right).
class CViewWindow final : public CScrollingPane {
public:
    static constexpr int kToolbarHeight = SViewLayout::kToolbarHeight;
    static constexpr int kReadOutHeight = SViewLayout::kReadOutHeight;
    static constexpr int kButtonWidth = 27, kButtonHeight = 22, kSeparatorWidth = 8;
    enum Button { kAlpha, kColour, kScreen };

    // The settings come from the registry at once.
    CViewWindow();
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // Copies the sprite's pixels; false, the copy emptied, without a picture.
    bool SetTarget(int number);
    void BuildPicture();
    // One tick: the tool bar read, the picture or screen drawn, the read-out.
    void Redraw() override;
    void LoadSettings();
    void SaveSettings() const;
    // The tool bar entry (0 to 6) under a point of the pane, -1 for none.
    static int ButtonAt(int x, int y);

    int target = 0;
    bool checked[3] = {true, true, true}; // alpha, colour, screen position
    SViewToolbar toolbar;
    std::uint32_t background = 0xFF00FF; // COLORREF
    const CPixelController& Copy() const { return copy_; }
    const std::vector<std::string>& ReadOutLines() const { return readOut_; }
    int HorizontalPosition() const { return scroll_.hbar.GetPosition(); }
    int VerticalPosition() const { return scroll_.vbar.GetPosition(); }

private:
    void OnSize(int width, int height);
    void DrawToolbar();
    void Paint();

    // What the pane was last drawn from.
    struct SDrawnFrom {
        int picture = 0;
        bool screen = false;
        float zoom = 0;
        int hx = 0, vy = 0, sx = 0, sy = 0, gameWidth = 0, gameHeight = 0;
        std::uint32_t background = 0;
        bool checked[3] = {};
        int pressed = -1;
        std::vector<std::string> readOut;
        bool operator==(const SDrawnFrom&) const = default;
    };

    CPixelController copy_;
    int pictureVersion_ = 0; // goes up with every new copy or picture
    devkit::CLastDrawn<SDrawnFrom> drawn_;
    win32only::CDIBSurface picture_;
    win32only::CDIBSurface back_;
    win32only::CDIBSurface whole_;
    int pressed_ = -1; // a zoom button held
    devkit::CCellText font_;
    devkit::CCellText small_;
    std::vector<std::string> readOut_;
};

} // namespace dpparts
