#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/dev_window.h"

// Platform-internal: what the drawn and headless forms of the developer
// windows read of the panes, and how they show a window.
namespace platform::ui::devwindow {

struct Picture {
    std::vector<std::uint8_t> bits; // 32-bit, blue first, rows of width * 4 bytes
    int width = 0, height = 0;
    std::uint32_t serial = 0; // changes with every new picture
};

// One scroll bar as it shows.
struct BarView {
    bool shown = false;
    bool enabled = false;
    ScrollInfo info;
    window::Rect whole, before, after, track, thumb; // window client coordinates
    bool operator==(const BarView&) const = default;
};

// One visible pane, in drawing order (parents before their children).
struct PaneView {
    PaneHandle pane;
    window::Rect outer;  // window client coordinates
    window::Rect client; // window client coordinates
    window::Rect clip;   // what of the pane its parents let show
    int border = 0;
    const Picture* picture = nullptr;
    BarView bars[2]; // SB_HORZ, SB_VERT
    const std::vector<PaneTip>* tips = nullptr;
};

struct WindowView {
    int width = 0, height = 0; // client size
    std::uint32_t background = 0;
    std::vector<PaneView> panes;
};

// What two rectangles share: of no width or height when they do not meet.
window::Rect Intersect(const window::Rect& a, const window::Rect& b);
// The window's visible panes now; false for a window that is no developer window.
bool ViewOf(window::Handle window, WindowView& view);
// The position a held thumb stands at (GetPaneScrollInfo's trackPos).
void SetTrackPosition(PaneHandle pane, std::uint32_t bar, int position);

// How a developer window is shown: drawn on a display, or only counted.
class IDevWindowPresenter {
public:
    virtual void Attach(window::Handle window) = 0;
    virtual void Present(window::Handle window) = 0;
    virtual void ShowCursor(CursorShape shape) = 0;
    virtual ~IDevWindowPresenter() = default;
};
IDevWindowPresenter& DrawnDevWindowPresenter();
IDevWindowPresenter& HeadlessDevWindowPresenter();

// One frame of the window's panes in the current Dear ImGui context, which
// spans the whole window; `top` is the client area's offset in it (the menu
// strip). Scroll-bar actions are posted to their panes. Answers whether a bar
// is being held (its presses and releases are the bar's), and tells through
// tipWaiting whether a tip waits for the mouse to rest; in both cases the
// caller keeps the frames coming.
using TextureOf = std::function<void*(const PaneView&)>;
bool DrawDevWindowFrame(window::Handle window, float top, const TextureOf& texture, bool* tipWaiting = nullptr);

} // namespace platform::ui::devwindow
