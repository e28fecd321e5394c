/*
 * Checks the arithmetic that converts between client and window sizes, corrects a rectangle while
 * an edge is dragged, counts wheel notches and places a fitted window. The tests work on plain
 * numbers and open no window. Limits and aspect apply to the client part, and the frame is added
 * back afterwards, so expected rectangles are 8 wider and 48 higher than the client sizes behind
 * them.
 */
#include <gtest/gtest.h>

#include "platform/window/messages.h"
#include "startup/window_geometry.h"

namespace {

using kelp0::PixelSize;
using platform::window::Rect;
namespace pw = platform::window;

// A framed window: 4-pixel borders, 20-pixel caption and menu (8 wide, 48 high in all).
kelp0::WindowMetrics Framed()
{
    kelp0::WindowMetrics m;
    m.frameX = 4;
    m.frameY = 4;
    m.caption = 20;
    m.menu = 20;
    return m;
}

::testing::AssertionResult SameRect(const Rect& a, const Rect& b)
{
    if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                         << "} != {" << b.left << "," << b.top << "," << b.right << "," << b.bottom
                                         << "}";
}

TEST(WindowGeometryTest, WindowAndClientSizesConvertBothWays)
{
    const auto m = Framed();
    EXPECT_EQ(kelp0::ComputeWindowSize(1024, 768, m), (PixelSize{1032, 816}));
    EXPECT_EQ(kelp0::ClientSizeFromWindowSize(1032, 816, m), (PixelSize{1024, 768}));

    pw::Metrics strip;
    strip.menuStripHeight = 22;
    EXPECT_EQ(kelp0::ComputeWindowSize(1024, 768, kelp0::WindowMetrics::FromPlatform(strip)), (PixelSize{1024, 790}));
}

// A side edge lets the width lead, top or bottom the height, and a corner whichever asks for the
// larger client. For example, 808 x 528 is a client of 800 x 480; led by the width at 4:3 the
// height becomes 600, so the bottom is 648. The edges opposite the dragged ones stay: the minimum
// at the top left gives 808 - 648 = 160 and 748 - 528 = 220.
TEST(WindowGeometryTest, SizingKeepsMinimumAndAspect)
{
    // Base 640 x 480; the rectangles are whole windows (client + 8 wide, + 48 high).
    const struct {
        const char* name;
        std::uint32_t edge;
        Rect proposed;
        // When set, the minimum of 640 x 480 no longer applies: a client 300 wide stays so and
        // gets a height of 225.
        bool viewFollows;
        Rect expected;
    } cases[] = {
        {"right: height follows", pw::WMSZ_RIGHT, {0, 0, 808, 528}, false, {0, 0, 808, 648}},
        {"left: bottom moves", pw::WMSZ_LEFT, {100, 100, 908, 628}, false, {100, 100, 908, 748}},
        {"top: width follows", pw::WMSZ_TOP, {100, 100, 748, 700}, false, {100, 100, 844, 700}},
        {"bottom: width follows", pw::WMSZ_BOTTOM, {100, 100, 748, 700}, false, {100, 100, 844, 700}},
        {"minimum on the right", pw::WMSZ_RIGHT, {100, 100, 408, 248}, false, {100, 100, 748, 628}},
        {"minimum at top left", pw::WMSZ_TOPLEFT, {500, 500, 808, 748}, false, {160, 220, 808, 748}},
        {"corner, width wins", pw::WMSZ_BOTTOMRIGHT, {0, 0, 1008, 548}, false, {0, 0, 1008, 798}},
        {"corner, height wins", pw::WMSZ_BOTTOMRIGHT, {0, 0, 708, 948}, false, {0, 0, 1208, 948}},
        {"top left, height wins", pw::WMSZ_TOPLEFT, {1000, 1000, 1708, 1948}, false, {500, 1000, 1708, 1948}},
        {"bottom left, width wins", pw::WMSZ_BOTTOMLEFT, {1000, 0, 2008, 548}, false, {1000, 0, 2008, 798}},
        {"top right, width wins", pw::WMSZ_TOPRIGHT, {0, 1000, 1008, 1548}, false, {0, 750, 1008, 1548}},
        {"off the virtual screen", pw::WMSZ_RIGHT, {-50, -20, 758, 508}, false, {0, 0, 808, 648}},
        {"view follows: no minimum", pw::WMSZ_RIGHT, {100, 100, 408, 248}, true, {100, 100, 408, 373}},
        {"unknown edge as right", 0, {0, 0, 808, 528}, false, {0, 0, 808, 648}},
    };
    for (const auto& c : cases) {
        Rect rect = c.proposed;
        EXPECT_TRUE(kelp0::ApplySizingRule(c.edge, rect, 640, 480, c.viewFollows, Framed())) << c.name;
        EXPECT_TRUE(SameRect(rect, c.expected)) << c.name;
    }
}

TEST(WindowGeometryTest, SizingCutsToTheMaximumTrackingSize)
{
    auto m = Framed();
    m.maxTrackWidth = 1288;
    m.maxTrackHeight = 1100;
    const struct {
        std::uint32_t edge;
        Rect proposed;
        Rect expected;
    } cases[] = {
        // Width cut to 1280 client, height recomputed to 960.
        {pw::WMSZ_BOTTOMRIGHT, {0, 0, 1608, 1248}, {0, 0, 1288, 1008}},
        {pw::WMSZ_TOPLEFT, {100, 100, 1708, 1348}, {420, 340, 1708, 1348}},
        // Height cut to 1052 client, width recomputed to 1402 (then within the width).
        {pw::WMSZ_BOTTOM, {0, 0, 100, 1248}, {0, 0, 1410, 1100}},
    };
    // The height case ends 1410 wide, above the 1288 allowed in the other cases, so it needs a
    // wider limit to show the height cut alone. 1052 * 4 / 3 is rounded down to 1402.
    auto tall = m;
    tall.maxTrackWidth = 2000;
    for (const auto& c : cases) {
        Rect rect = c.proposed;
        ASSERT_TRUE(kelp0::ApplySizingRule(c.edge, rect, 640, 480, false, c.edge == pw::WMSZ_BOTTOM ? tall : m));
        EXPECT_TRUE(SameRect(rect, c.expected)) << c.edge;
    }
}

TEST(WindowGeometryTest, SizingWithoutABaseSizeLeavesTheRectangle)
{
    // A base width of 0 gives no aspect ratio, so the rule returns false and must not touch the
    // rectangle.
    Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(kelp0::ApplySizingRule(pw::WMSZ_RIGHT, rect, 0, 480, false, Framed()));
    EXPECT_TRUE(SameRect(rect, {1, 2, 3, 4}));
}

TEST(WindowGeometryTest, WheelCountsWholeNotches)
{
    const struct {
        std::vector<int> deltas;
        int forward, backward, remainder;
    } cases[] = {
        {{60, 60}, 1, 0, 0},
        {{-240}, 0, 2, 0},
        {{119}, 0, 0, 119},
        {{-130, 20}, 0, 1, 10},
        {{32767, -32768}, 273, 273, -1},
    };
    for (const auto& c : cases) {
        // The remainder carries over between calls, with 120 to a notch. -130 gives one notch back
        // and leaves -10, then 20 brings it to 10. In the last row 32767 is 273 notches and 7,
        // then 7 - 32768 is 273 notches back and -1; the forward count must survive that second
        // call.
        int remainder = 0, forward = 0, backward = 0;
        for (int delta : c.deltas)
            kelp0::ApplyWheelDelta(remainder, delta, forward, backward);
        EXPECT_EQ(forward, c.forward);
        EXPECT_EQ(backward, c.backward);
        EXPECT_EQ(remainder, c.remainder);
    }
}

TEST(WindowGeometryTest, FitWindowTargetsAndPlaces)
{
    kelp0::FitWindowInput in;
    in.baseClient = {1024, 768};
    in.lastClient = {800, 900};
    in.currentClient = {1000, 700};
    in.currentWindow = {1008, 748};
    in.screen = {1920, 1080};
    in.lastLeft = 30;
    in.lastTop = -5;

    // Restoring takes the larger of base and last size on each axis, 1024 and 900. The frame is
    // the current window less the current client, 8 x 48, and the saved top of -5 is raised to 0.
    in.restorePlacement = true;
    PixelSize target = kelp0::FitTargetClientSize(in);
    EXPECT_EQ(target, (PixelSize{1024, 900}));
    EXPECT_TRUE(SameRect(kelp0::FitWindowRect(in, target), {30, 0, 1062, 948}));

    // Centring wins over the restore flag, which is still set: the base size is used and the left
    // edge is (1920 - 1032) / 2 = 444.
    in.centre = true;
    target = kelp0::FitTargetClientSize(in);
    EXPECT_EQ(target, (PixelSize{1024, 768}));
    EXPECT_TRUE(SameRect(kelp0::FitWindowRect(in, target), {444, 132, 1476, 948}));

    in.screen = {800, 600}; // larger than the screen: the top stays on it, the left may not
    EXPECT_TRUE(SameRect(kelp0::FitWindowRect(in, target), {-116, 0, 916, 816}));

    // Full screen overrides both earlier flags and keeps the current size, placed at the origin.
    in.fullScreen = true;
    target = kelp0::FitTargetClientSize(in);
    EXPECT_EQ(target, (PixelSize{1000, 700}));
    EXPECT_TRUE(SameRect(kelp0::FitWindowRect(in, target), {0, 0, 1008, 748}));
}

} // namespace
