/*
 * Works out window rectangles and client sizes from plain numbers, without touching a window
 * itself. ComputeWindowSize and ClientSizeFromWindowSize are inverses, and the sizing rule relies
 * on that to switch between outer and client size. When fitting a window, FitTargetClientSize
 * picks the client size and FitWindowRect turns such a size into a placed rectangle. Wheel
 * movement is gathered here too.
 */
#include "startup/window_geometry.h"

#include <cstdint>

namespace kelp0 {

using platform::window::Rect;
namespace pw = platform::window;

namespace {

// Moves the rectangle without resizing it: with the screen starting at 0, left -30 and right 610
// become 0 and 640. Only the left and top limits are checked.
void KeepOnVirtualScreen(Rect& rect, const WindowMetrics& metrics)
{
    if (rect.left < metrics.virtualScreenX) {
        rect.right += metrics.virtualScreenX - rect.left;
        rect.left = metrics.virtualScreenX;
    }
    if (rect.top < metrics.virtualScreenY) {
        rect.bottom += metrics.virtualScreenY - rect.top;
        rect.top = metrics.virtualScreenY;
    }
}

} // namespace

WindowMetrics WindowMetrics::FromPlatform(const pw::Metrics& metrics)
{
    WindowMetrics result;
    result.menu = metrics.menuStripHeight;
    result.maxTrackWidth = metrics.maxTrackWidth;
    result.maxTrackHeight = metrics.maxTrackHeight;
    result.virtualScreenX = metrics.virtualScreenX;
    result.virtualScreenY = metrics.virtualScreenY;
    return result;
}

PixelSize ComputeWindowSize(int clientWidth, int clientHeight, const WindowMetrics& metrics)
{
    return {clientWidth + 2 * metrics.frameX, clientHeight + metrics.caption + metrics.menu + 2 * metrics.frameY};
}

PixelSize ClientSizeFromWindowSize(int windowWidth, int windowHeight, const WindowMetrics& metrics)
{
    return {windowWidth - 2 * metrics.frameX, windowHeight - metrics.caption - metrics.menu - 2 * metrics.frameY};
}

bool ApplySizingRule(std::uint32_t edge, Rect& rect, int baseWidth, int baseHeight, bool viewFollowsWindow,
                     const WindowMetrics& metrics)
{
    if (baseWidth <= 0 || baseHeight <= 0)
        return false;
    KeepOnVirtualScreen(rect, metrics);

    const bool leftSide = edge == pw::WMSZ_LEFT || edge == pw::WMSZ_TOPLEFT || edge == pw::WMSZ_BOTTOMLEFT;
    const bool topSide = edge == pw::WMSZ_TOP || edge == pw::WMSZ_TOPLEFT || edge == pw::WMSZ_TOPRIGHT;
    const auto setClientWidth = [&](int width, bool moveLeft) {
        const int windowWidth = ComputeWindowSize(width, 0, metrics).width;
        if (moveLeft)
            rect.left = rect.right - windowWidth;
        else
            rect.right = rect.left + windowWidth;
    };
    const auto setClientHeight = [&](int height, bool moveTop) {
        const int windowHeight = ComputeWindowSize(0, height, metrics).height;
        if (moveTop)
            rect.top = rect.bottom - windowHeight;
        else
            rect.bottom = rect.top + windowHeight;
    };
    const auto widthFor = [&](int height) { return MulDiv(height, baseWidth, baseHeight); };
    const auto heightFor = [&](int width) { return MulDiv(width, baseHeight, baseWidth); };

    PixelSize client = ClientSizeFromWindowSize(rect.Width(), rect.Height(), metrics);
    // When the view does not follow the window, the base size is the minimum. The helpers change
    // only rect, so client has to be updated alongside.
    if (!viewFollowsWindow) {
        if (client.width < baseWidth) {
            setClientWidth(baseWidth, leftSide);
            client.width = baseWidth;
        }
        if (client.height < baseHeight) {
            setClientHeight(baseHeight, topSide);
            client.height = baseHeight;
        }
    }

    // Top and bottom drags let the height lead, left and right drags the width. At a corner the
    // side asking for the larger picture wins: with a 640x480 base, a client of 800x500 becomes
    // 800x600, and 700x600 also becomes 800x600, since 700 wide would need only 525.
    switch (edge) {
    case pw::WMSZ_TOP:
    case pw::WMSZ_BOTTOM: setClientWidth(widthFor(client.height), false); break;
    case pw::WMSZ_TOPLEFT:
    case pw::WMSZ_TOPRIGHT:
    case pw::WMSZ_BOTTOMLEFT:
    case pw::WMSZ_BOTTOMRIGHT:
        if (heightFor(client.width) < client.height)
            setClientWidth(widthFor(client.height), leftSide);
        else
            setClientHeight(heightFor(client.width), topSide);
        break;
    default: setClientHeight(heightFor(client.width), false); break;
    }

    // The dragged edges give way, so the opposite corner stays where the user left it.
    if (metrics.maxTrackWidth > 0 && rect.Width() > metrics.maxTrackWidth) {
        const int width = ClientSizeFromWindowSize(metrics.maxTrackWidth, 0, metrics).width;
        setClientWidth(width, leftSide);
        setClientHeight(heightFor(width), topSide);
    }
    // Measured after the width limit has been applied, so both cuts can happen. With no frame,
    // caption or menu, a 4:3 window of 2000x1500 under limits of 1600x1000 goes to 1600x1200, then
    // to 1333x1000.
    if (metrics.maxTrackHeight > 0 && rect.Height() > metrics.maxTrackHeight) {
        const int height = ClientSizeFromWindowSize(0, metrics.maxTrackHeight, metrics).height;
        setClientHeight(height, topSide);
        setClientWidth(widthFor(height), leftSide);
    }
    KeepOnVirtualScreen(rect, metrics);
    return true;
}

void ApplyWheelDelta(int& remainder, int delta, int& forward, int& backward)
{
    // Whole notches at once: the same counts as stepping by 120, in bounded time.
    std::int64_t total = std::int64_t(remainder) + delta;
    // The counts are added to, not reset, and the rest is carried to the next call. A remainder of
    // 100 plus a delta of 50 gives one notch forward and leaves 30; a total of -250 gives two
    // backward and leaves -10.
    if (total >= 120) {
        forward += static_cast<int>(total / 120);
        total %= 120;
    } else if (total <= -120) {
        backward += static_cast<int>(-total / 120);
        total = -(-total % 120);
    }
    remainder = static_cast<int>(total);
}

PixelSize FitTargetClientSize(const FitWindowInput& input)
{
    if (input.fullScreen)
        return input.currentClient;
    if (input.centre || !input.restorePlacement)
        return input.baseClient;
    // The larger value is taken for each side separately: base 800x600 and last 1024x500 give
    // 1024x600.
    return {input.baseClient.width > input.lastClient.width ? input.baseClient.width : input.lastClient.width,
            input.baseClient.height > input.lastClient.height ? input.baseClient.height : input.lastClient.height};
}

Rect FitWindowRect(const FitWindowInput& input, PixelSize target)
{
    // Window minus client is what the borders, caption and menu take up now, and it is added to
    // the target. A window of 816x639 around a client of 800x600 turns a 1024x768 target into
    // 1040x807.
    const int width = target.width + input.currentWindow.width - input.currentClient.width;
    const int height = target.height + input.currentWindow.height - input.currentClient.height;
    int left = 0;
    int top = 0;
    if (!input.fullScreen) {
        if (input.centre || !input.restorePlacement) {
            left = (input.screen.width - width) / 2;
            top = (input.screen.height - height) / 2;
        } else {
            left = input.lastLeft;
            top = input.lastTop;
        }
        // Centring a window 1200 high on a screen 1080 high gives -60, which would put the caption
        // out of reach above the screen.
        if (top < 0)
            top = 0;
    }
    return {left, top, left + width, top + height};
}

} // namespace kelp0
