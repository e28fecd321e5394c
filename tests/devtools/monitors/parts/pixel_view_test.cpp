// The parts inspector's pixel copy of an engine sprite and the view's and
// thumbnail's maths: zoom, tool bar, layouts, read-out and the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/monitors/parts/pixel_view.h"
#include "devtools/monitors/parts/view_window.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"
#include "tests/support/test_support.h"

namespace dpparts {
namespace {

// A surface that says what a test makes it say.
struct StatedSurface final : ISurface {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(64, 7);
    int width = 2, height = 2, depth = 32, pitch = 8;
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    unsigned char* GetPixelAddress(int x, int y) override { return bytes.data() + y * pitch + x * depth / 8; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    int GetBitsPerPixel() override { return depth; }
    int GetPitch() override { return pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAlpha() override { return depth == 32; }
};

std::vector<int> Pixel(const CPixelController& copy, std::uint32_t y, std::uint32_t x)
{
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
    if (!copy.GetPixel(y, x, b, g, r, a))
        return {};
    return {b, g, r, a};
}

TEST(PixelCopy, CreateAndPixels)
{
    CPixelController copy;
    EXPECT_FALSE(copy.Create(0, 5));
    EXPECT_FALSE(copy.IsValid());
    ASSERT_TRUE(copy.Create(5, 3));
    EXPECT_EQ(copy.Pitch(), 32u); // 20 bytes rounded up to 16
    EXPECT_EQ(Pixel(copy, 2, 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(Pixel(copy, 3, 0).empty());
    EXPECT_TRUE(Pixel(copy, 0, 5).empty());
    copy.Clear();
    EXPECT_TRUE(Pixel(copy, 0, 0).empty());
}

// Before, any surface that was not 32 bits was read at 3 bytes a pixel,
// whatever its depth, size or pitch said.
TEST(PixelCopy, SurfacesItsRowsDoNotHoldAreRefused)
{
    struct Case {
        const char* what;
        int width, height, depth, pitch;
        bool copies;
    };
    const Case cases[] = {
        {"32 bits", 2, 2, 32, 8, true},           {"24 bits", 2, 2, 24, 6, true},
        {"16 bits", 2, 2, 16, 4, false},          {"8 bits", 2, 2, 8, 4, false},
        {"pitch too short", 2, 2, 32, 7, false},  {"no width", 0, 2, 32, 8, false},
        {"negative height", 2, -1, 32, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatedSurface surface;
        surface.width = c.width, surface.height = c.height, surface.depth = c.depth, surface.pitch = c.pitch;
        CPixelController copy;
        copy.Create(9, 9);
        EXPECT_EQ(copy.CopyFromSurface(&surface), c.copies);
        EXPECT_EQ(copy.IsValid(), c.copies);
    }
    CPixelController copy;
    EXPECT_FALSE(copy.CopyFromSurface(nullptr));
}

TEST(PixelCopy, SpritesOf24And32Bits)
{
    partstest::EngineHarness h;
    h.MakeCGPart(1, 0, 0, 5, 3);
    h.Frame({});
    const int number = h.SlotSprite(h.stack().FindComponent(1), 1)->GetNumber();
    CPixelController copy;
    ASSERT_TRUE(copy.CopyFromSprite(number));
    EXPECT_EQ(std::vector<std::uint32_t>({copy.Width(), copy.Height()}), std::vector<std::uint32_t>({5, 3}));
    ISurface* surface = h.Sprite(number)->GetSurface();
    const unsigned char* p = surface->GetPixelAddress(4, 2);
    EXPECT_EQ(Pixel(copy, 2, 4), (std::vector<int>{p[0], p[1], p[2], p[3]}));

    // A 24-bit picture: alpha 255.
    win32only::CDIBSurface rgb;
    ASSERT_TRUE(rgb.Create(3, 2, 24));
    rgb.FillColor(10, 20, 30);
    h.Sprite(number)->SetSurface(&rgb);
    ASSERT_TRUE(copy.CopyFromSprite(number));
    EXPECT_EQ(Pixel(copy, 1, 2), (std::vector<int>{30, 20, 10, 255}));
    h.Sprite(number)->SetSurface(nullptr);

    // No sprite, no picture, a number below 0: the copy is emptied.
    for (const int missing : {number, 987654, -1}) {
        copy.Create(2, 2);
        EXPECT_FALSE(copy.CopyFromSprite(missing));
        EXPECT_FALSE(copy.IsValid());
    }
}

TEST(PixelCopy, PicturesByDrawType)
{
    // One pixel of a width that is no multiple of four: the picture's rows
    // are narrower than the copy's.
    StatedSurface surface;
    surface.width = 3;
    surface.height = 2;
    surface.pitch = 12;
    for (int i = 0; i < 24; i += 4) {
        surface.bytes[std::size_t(i)] = 200;     // blue
        surface.bytes[std::size_t(i + 1)] = 100; // green
        surface.bytes[std::size_t(i + 2)] = 0;   // red
        surface.bytes[std::size_t(i + 3)] = 128; // alpha
    }
    CPixelController copy;
    ASSERT_TRUE(copy.CopyFromSurface(&surface));
    const std::uint32_t background = 0x0000FF; // COLORREF red
    struct Case {
        int drawType;
        std::vector<int> bgr;
    };
    const Case cases[] = {
        {0, {0, 0, 255}},
        {1, {128, 128, 128}},
        {2, {200, 100, 0}},
        // d + (a (s - d) >> 8), rounding toward minus infinity.
        {3, {0 + (128 * 200 >> 8), 0 + (128 * 100 >> 8), 255 + ((128 * -255) >> 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawType);
        win32only::CDIBSurface picture;
        ASSERT_TRUE(BuildPicture(copy, c.drawType, background, picture));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const unsigned char* p = picture.GetPixelAddress(x, y);
                EXPECT_EQ(std::vector<int>({p[0], p[1], p[2]}), c.bgr) << x << "," << y;
            }
    }
    EXPECT_EQ(cases[3].bgr[2], 127);
    win32only::CDIBSurface picture;
    EXPECT_FALSE(BuildPicture(CPixelController{}, 3, background, picture));
}

TEST(ViewZoom, ClampsWheelAndToolbar)
{
    EXPECT_EQ(ClampZoom(17.0f), 16.0f);
    EXPECT_EQ(ClampZoom(0.0f), 0.25f);
    auto wheel = [](int delta) { return std::uintptr_t(std::uint32_t(delta) << 16); };
    float zoom = 1.0f;
    for (int i = 0; i < 10; ++i)
        zoom = WheelZoom(zoom, wheel(-120));
    EXPECT_EQ(zoom, 0.25f);
    zoom = 1.0f;
    for (int i = 0; i < 60; ++i)
        zoom = WheelZoom(zoom, wheel(120));
    EXPECT_EQ(zoom, 16.0f);
    // Before, a delta from -119 to -1 zoomed in: the zoom follows the sign.
    EXPECT_EQ(WheelZoom(2.0f, wheel(-1)), 1.75f);
    EXPECT_EQ(WheelZoom(2.0f, wheel(-119)), 1.75f);
    EXPECT_EQ(WheelZoom(2.0f, wheel(30)), 2.25f);
    EXPECT_EQ(WheelZoom(2.0f, wheel(0)), 2.0f);

    SViewToolbar bar;
    EXPECT_TRUE(bar.Read(true, true, false, false));
    EXPECT_EQ(bar.drawType, 3);
    EXPECT_FALSE(bar.Read(true, true, false, false));
    EXPECT_TRUE(bar.Read(false, true, false, false));
    EXPECT_EQ(bar.drawType, 2);
    EXPECT_TRUE(bar.Read(true, false, false, false));
    EXPECT_EQ(bar.drawType, 1);
    // A held zoom button steps once; the draw type stays meanwhile.
    EXPECT_TRUE(bar.Read(true, false, true, false));
    EXPECT_FALSE(bar.Read(true, false, true, false));
    EXPECT_EQ(bar.zoom, 1.25f);
    EXPECT_EQ(bar.drawType, 1);
    EXPECT_TRUE(bar.Read(false, false, false, false));
    EXPECT_EQ(bar.drawType, 0);
    EXPECT_TRUE(bar.Read(false, false, false, true));
    EXPECT_EQ(bar.zoom, 1.0f);
}

// Double clicks as the view's window gets them: pairs of presses paired by the
// developer window itself.
TEST(ViewWindow, DoubleClicksBelowTheToolbarZoomInAndOutWithinTheLimits)
{
    namespace win = platform::window;
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Join("config"));
    struct Holder final : inspectorkit::CWindow {
        Holder() : inspectorkit::CWindow("PixelViewTestHolder") {}
        std::intptr_t WindowProc(inspectorkit::PaneHandle w, std::uint32_t m, std::uintptr_t wp,
                                 std::intptr_t lp) override
        {
            return DefWindowProc(w, m, wp, lp);
        }
    } holder;
    ASSERT_TRUE(holder.cleateWindow(300, 200, "holder", 0, 0, 0, {}));
    CViewWindow view;
    ASSERT_TRUE(view.cleateWindow(300, 200, "DPPartsViewWindow", 0, 0, 0, holder.GetHandle()));
    const auto doubleClick = [&](bool left, int x, int y) {
        for (int press = 0; press < 2; ++press) {
            const std::intptr_t at = win::MakeLong(std::uint32_t(x), std::uint32_t(y));
            win::SendMessage(holder.GetHandle().window, left ? win::WM_LBUTTONDOWN : win::WM_RBUTTONDOWN, 0, at);
            win::SendMessage(holder.GetHandle().window, left ? win::WM_LBUTTONUP : win::WM_RBUTTONUP, 0, at);
        }
    };
    struct Case {
        float from;
        bool left;
        int count;
        float to;
    };
    const Case cases[] = {
        {1.0f, true, 4, 2.0f}, {16.0f, true, 1, 16.0f}, {1.0f, false, 2, 0.5f}, {0.25f, false, 1, 0.25f}};
    for (const Case& c : cases) {
        view.toolbar.zoom = c.from;
        for (int i = 0; i < c.count; ++i)
            doubleClick(c.left, 150, 100);
        EXPECT_EQ(view.toolbar.zoom, c.to) << c.from << (c.left ? " left " : " right ") << c.count;
    }
    // On the tool bar the second press is a press: the alpha button goes off and on again.
    view.toolbar.zoom = 1.0f;
    doubleClick(true, 10, 10);
    EXPECT_TRUE(view.checked[CViewWindow::kAlpha]);
    doubleClick(false, 10, 10);
    EXPECT_EQ(view.toolbar.zoom, 1.0f);
}

TEST(ViewLayout, PictureAndScreenModes)
{
    const SViewLayout picture = PictureLayout(30, 20, 2.0f, 5, 7);
    EXPECT_EQ(std::vector<int>({picture.horizontalRange, picture.verticalRange}), std::vector<int>({60, 40}));
    EXPECT_EQ(picture.sprite, (SRect{-5, 34 - 7, 60, 40}));

    // A sprite at (100, 50) at zoom 2 on a 640 x 480 screen.
    const SViewLayout screen = ScreenLayout(30, 20, 2.0f, 10, 4, 100, 50, 640, 480);
    EXPECT_EQ(std::vector<int>({screen.horizontalRange, screen.verticalRange}), std::vector<int>({1280, 960}));
    EXPECT_EQ(screen.sprite, (SRect{200 - 10, 100 + 34 - 4, 60, 40}));
    EXPECT_EQ(screen.screen, (SRect{0, 34, 1280 - 10, 960 - 4}));

    // Before, a sprite a script placed far out overflowed the sums.
    const SViewLayout far = ScreenLayout(30, 20, 16.0f, -5, 7, INT32_MAX, INT32_MIN, 640, 480);
    EXPECT_EQ(far.sprite.x, INT32_MAX);
    EXPECT_EQ(far.sprite.y, INT32_MIN + 34 - 7);
}

TEST(ViewReadOut, PictureModeAtZoomTwoAndScreenMode)
{
    StatedSurface surface;
    surface.width = 4, surface.height = 4, surface.pitch = 16;
    for (int i = 0; i < 64; ++i)
        surface.bytes[std::size_t(i)] = std::uint8_t(i);
    CPixelController copy;
    ASSERT_TRUE(copy.CopyFromSurface(&surface));
    // The top-left pixel at zoom 2 with the bars at 0: below the tool bar and the strip.
    EXPECT_EQ(
        ReadOut(copy, 1, 62 + 1, 0, 0, 2.0f, false, 0, 0),
        (std::vector<std::string>{" [R:  2] [G:  1] [B:  0] [A:  3]", " [X:   0/   4] [Y:   0/   4] [Zoom:2.00]"}));
    EXPECT_EQ(ReadOut(copy, 7, 62 + 5, 0, 0, 2.0f, false, 0, 0)[1], " [X:   3/   4] [Y:   2/   4] [Zoom:2.00]");
    EXPECT_TRUE(ReadOut(copy, 8, 62, 0, 0, 2.0f, false, 0, 0).empty()); // right of the picture
    EXPECT_TRUE(ReadOut(copy, 0, 61, 0, 0, 2.0f, false, 0, 0).empty()); // above it, by one point
    EXPECT_TRUE(ReadOut(copy, -1, 62, 0, 0, 2.0f, false, 0, 0).empty());
    // Screen mode: counted from the sprite's corner at (100, 50).
    EXPECT_EQ(ReadOut(copy, 2 * 101, 62 + 2 * 52, 0, 0, 2.0f, true, 100, 50)[1],
              " [X:   1/   4] [Y:   2/   4] [Zoom:2.00]");
    EXPECT_TRUE(ReadOut(copy, 2 * 99, 62 + 2 * 52, 0, 0, 2.0f, true, 100, 50).empty());
    EXPECT_TRUE(ReadOut(CPixelController{}, 0, 62, 0, 0, 1.0f, false, 0, 0).empty());
    EXPECT_TRUE(ReadOut(copy, 0, 62, INT32_MAX, 0, 1.0f, true, INT32_MIN, INT32_MAX).empty());
}

TEST(Thumbnail, ReducedToFitNeverEnlarged)
{
    EXPECT_EQ(ThumbnailPlacement(200, 200, 400, 100), (SRect{0, 75, 200, 50}));
    EXPECT_EQ(ThumbnailPlacement(200, 200, 50, 20), (SRect{75, 90, 50, 20}));
    EXPECT_EQ(ThumbnailPlacement(200, 200, 0, 20), SRect{});
}

} // namespace
} // namespace dpparts
