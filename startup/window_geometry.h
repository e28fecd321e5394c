#pragma once
#include <cstdint>

#include "platform/window/window.h"
#include "render/graphics/view_fit.h"

// The game window's size arithmetic, free of any window: frame metrics come in
// as values so the rules hold for any frame (a window manager's frame is 0).
namespace kelp0 {

struct WindowMetrics {
    int frameX = 0; // one side's sizing border
    int frameY = 0;
    int caption = 0;
    int menu = 0;          // menu bar (our menu strip)
    int maxTrackWidth = 0; // largest window; 0 is no limit
    int maxTrackHeight = 0;
    int virtualScreenX = 0; // origin of the desktop spanning every display
    int virtualScreenY = 0;

    static WindowMetrics FromPlatform(const platform::window::Metrics& metrics);
};

PixelSize ComputeWindowSize(int clientWidth, int clientHeight, const WindowMetrics& metrics);
PixelSize ClientSizeFromWindowSize(int windowWidth, int windowHeight, const WindowMetrics& metrics);

// The rule for a border drag (WMSZ_* edge): moves the rectangle onto the virtual
// screen, keeps the client at least the base size unless the view follows the
// window, restores the base aspect ratio and cuts to the maximum tracking size.
// False (rectangle untouched) when the base size is not positive.
bool ApplySizingRule(std::uint32_t edge, platform::window::Rect& rect, int baseWidth, int baseHeight,
                     bool viewFollowsWindow, const WindowMetrics& metrics);

// Adds a wheel delta to the remainder and counts whole notches of 120.
void ApplyWheelDelta(int& remainder, int delta, int& forward, int& backward);

// What placing the window to fit its target client size needs to know.
struct FitWindowInput {
    bool fullScreen = false;
    bool centre = false;
    bool restorePlacement = false;
    PixelSize baseClient;
    PixelSize lastClient;
    PixelSize currentClient; // the client size now
    PixelSize currentWindow; // the whole window's size now
    PixelSize screen;
    int lastLeft = 0;
    int lastTop = 0;
};
PixelSize FitTargetClientSize(const FitWindowInput& input);
// Screen rectangle that should give the target client size, from the current frame.
platform::window::Rect FitWindowRect(const FitWindowInput& input, PixelSize target);

} // namespace kelp0
