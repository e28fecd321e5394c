#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "render/transitions/dx_transition.h"
#include "tests/render/graphics/engine_fixture.h"

namespace {

using enginetest::EngineTest;

constexpr std::uint32_t kOut = 0xFFFF0000; // red
constexpr std::uint32_t kIn = 0xFF0000FF;  // blue
constexpr std::uint32_t kGreen = 0xFF00FF00;

int Channel(std::uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }
int Red(std::uint32_t argb) { return Channel(argb, 16); }
int Green(std::uint32_t argb) { return Channel(argb, 8); }
int Blue(std::uint32_t argb) { return Channel(argb, 0); }

// A picture drawn into a capture: a solid colour, or a pattern by pixel.
using Picture = std::function<std::uint32_t(int x, int y)>;
Picture Solid(std::uint32_t argb)
{
    return [argb](int, int) { return argb; };
}

// gl-tests: TransitionTest.*
class TransitionTest : public EngineTest {
protected:
    void TearDown() override
    {
        if (transition_)
            transition_->Release();
        EngineTest::TearDown();
    }

    void Make(int width, int height)
    {
        width_ = width;
        height_ = height;
        transition_ = viewtrans::CreateDXTransition();
        ASSERT_TRUE(transition_->Init(engine_, width, height, 0));
    }

    // Fills the current target with the picture: a clear for a solid colour, else a texture drawn 1:1.
    void Paint(const Picture& picture)
    {
        ISurface* s = enginetest::NewSurface(width_, height_, true, true);
        bool solid = true;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                enginetest::Put(s, x, y, picture(x, y));
                solid = solid && picture(x, y) == picture(0, 0);
            }
        engine_->ClearTargetAndDepth(picture(0, 0), 1.0f);
        if (!solid) {
            ITexture* texture = engine_->CreateTexture();
            ASSERT_TRUE(texture->CreateFromSurface(s, false));
            IVertexBuffer* quad = ScreenQuad(0, 0, float(width_), float(height_));
            ASSERT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            texture->SetToStage(0);
            engine_->SetTextureFilter(0, 0, false);
            engine_->SetColorOperation(0, 1);
            EXPECT_TRUE(quad->SetStream());
            EXPECT_TRUE(quad->DrawStrip());
            engine_->EndScene();
            engine_->ResetStates();
            quad->Release();
            texture->Release();
        }
        s->Release();
    }

    // One frame as the scene renderer makes it: both captures, the progress and the composite.
    std::vector<std::uint32_t> Frame(float t, const Picture& out = Solid(kOut), const Picture& in = Solid(kIn))
    {
        EXPECT_TRUE(transition_->BeginCaptureOut(engine_));
        Paint(out);
        EXPECT_TRUE(transition_->EndCaptureOut());
        EXPECT_TRUE(transition_->BeginCaptureIn(engine_));
        Paint(in);
        EXPECT_TRUE(transition_->EndCaptureIn());
        transition_->SetProgress(t);
        IRenderTexture* target = Target(width_, height_, 0xFF123456);
        EXPECT_TRUE(target->BeginRender());
        EXPECT_TRUE(engine_->BeginScene());
        EXPECT_TRUE(transition_->Draw(engine_));
        EXPECT_TRUE(engine_->EndScene());
        EXPECT_TRUE(target->EndRender());
        auto pixels = Read(target);
        target->Release();
        engine_->CollectGarbage();
        return pixels;
    }

    std::vector<std::uint32_t> FrameOf(int type, float t, const Picture& out = Solid(kOut),
                                       const Picture& in = Solid(kIn))
    {
        EXPECT_TRUE(transition_->Start(type)) << "type " << type;
        auto pixels = Frame(t, out, in);
        EXPECT_TRUE(transition_->End());
        return pixels;
    }

    std::uint32_t At(const std::vector<std::uint32_t>& p, int x, int y) const
    {
        return p[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    }
    int Count(const std::vector<std::uint32_t>& p, std::uint32_t argb) const
    {
        return int(std::count(p.begin(), p.end(), argb));
    }

    IViewTransitionD3D9* transition_ = nullptr;
    int width_ = 0, height_ = 0;
};

TEST_F(TransitionTest, StartsOnlyKnownTypesOneAtATime)
{
    IViewTransitionD3D9* fresh = viewtrans::CreateDXTransition();
    EXPECT_FALSE(fresh->Start(1)) << "not initialised";
    EXPECT_FALSE(fresh->Init(engine_, 0, 32, 0));
    EXPECT_FALSE(fresh->BeginCaptureIn(engine_));
    EXPECT_FALSE(fresh->Draw(engine_));
    fresh->Release();

    Make(64, 32);
    for (int type : {53, 0, 61, -1, 1000})
        EXPECT_FALSE(transition_->Start(type)) << type;
    EXPECT_FALSE(transition_->IsRunning());
    EXPECT_FALSE(transition_->End());
    ASSERT_TRUE(transition_->Start(1));
    EXPECT_TRUE(transition_->IsRunning());
    EXPECT_FALSE(transition_->Start(2)) << "a second start while running";
    EXPECT_TRUE(transition_->End());
    EXPECT_FALSE(transition_->BeginCaptureOut(engine_));
    EXPECT_TRUE(transition_->Start(2));

    // The same sizes and extra keep the running transition; new ones end it.
    EXPECT_TRUE(transition_->Init(engine_, 64, 32, 0));
    EXPECT_TRUE(transition_->IsRunning());
    EXPECT_TRUE(transition_->Init(engine_, 64, 32, 1));
    EXPECT_FALSE(transition_->IsRunning());
    for (int type = 1; type <= 60; ++type) {
        if (type == 53)
            continue;
        ASSERT_TRUE(transition_->Start(type)) << type;
        EXPECT_TRUE(transition_->End());
    }
}

TEST_F(TransitionTest, EveryTypeShowsTheOutgoingScreenAtTheStartAndTheIncomingAtTheEnd)
{
    Make(64, 32);
    for (int type = 1; type <= 60; ++type) {
        if (type == 53)
            continue;
        SCOPED_TRACE(type);
        const auto start = FrameOf(type, 0.0f);
        const auto end = FrameOf(type, 1.0f);
        if (type == 7 || type == 8 || type == 9) {
            // Blinds start with one line of the incoming screen.
            EXPECT_GE(Count(start, kOut), (64 - 1) * (32 - 1));
        } else if (type == 34) {
            // Pieces meet along cut edges.
            EXPECT_GE(Count(start, kOut), 64 * 32 * 98 / 100);
        } else {
            EXPECT_EQ(Count(start, kOut), 64 * 32);
        }
        EXPECT_EQ(Count(end, kIn), 64 * 32);
    }
}

TEST_F(TransitionTest, CrossFadeBlendsByProgress)
{
    Make(64, 32);
    for (float t : {0.25f, 0.5f}) {
        const auto p = FrameOf(1, t);
        const int alpha = int(255 * t);
        EXPECT_NEAR(Blue(At(p, 10, 10)), alpha, 1);
        EXPECT_NEAR(Red(At(p, 10, 10)), 255 - alpha, 1);
        EXPECT_EQ(Count(p, At(p, 0, 0)), 64 * 32) << "uniform";
    }
    // Progress outside 0–1 (or not a number) is held at the nearer end.
    ASSERT_TRUE(transition_->Start(1));
    EXPECT_EQ(Count(Frame(std::numeric_limits<float>::quiet_NaN()), kOut), 64 * 32);
    EXPECT_EQ(Count(Frame(-3.0f), kOut), 64 * 32);
    EXPECT_EQ(Count(Frame(7.0f), kIn), 64 * 32);
}

TEST_F(TransitionTest, SoftWipesCarryA254PixelEdge)
{
    // At t = 0.1 over 640 pixels, b = 89: alpha 89 at the near edge, 0 from 89 pixels in.
    struct Case {
        int type;
        bool vertical, reversed;
    } cases[] = {{45, false, false}, {46, false, true}, {12, true, false}, {13, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        if (transition_)
            transition_->Release();
        transition_ = nullptr;
        Make(c.vertical ? 4 : 640, c.vertical ? 640 : 4);
        const auto p = FrameOf(c.type, 0.1f);
        auto along = [&](int i) {
            const int a = c.reversed ? 639 - i : i;
            return c.vertical ? At(p, 2, a) : At(p, a, 2);
        };
        EXPECT_NEAR(Blue(along(0)), 89, 1);
        EXPECT_NEAR(Blue(along(44)), 89 - 44, 1);
        EXPECT_LE(Blue(along(88)), 1);
        EXPECT_EQ(along(89), kOut);
        EXPECT_EQ(along(639), kOut);
    }
    // Past the half-way point the edge is 254 pixels wide behind a fully incoming part.
    transition_->Release();
    transition_ = nullptr;
    Make(640, 4);
    const auto p = FrameOf(45, 0.5f); // b = 447, c = 193
    EXPECT_EQ(At(p, 192, 1), kIn);
    EXPECT_NEAR(Blue(At(p, 193 + 127, 1)), 128, 2);
    EXPECT_EQ(At(p, 193 + 254, 1), kOut);
}

TEST_F(TransitionTest, BlindsOpenStripsAheadOfTheFront)
{
    Make(64, 32);
    // t = 0: one column (row) of the incoming screen.
    auto p = FrameOf(8, 0.0f);
    EXPECT_EQ(At(p, 0, 5), kIn);
    EXPECT_EQ(At(p, 1, 5), kOut);
    p = FrameOf(7, 0.0f);
    EXPECT_EQ(At(p, 5, 0), kIn);
    EXPECT_EQ(At(p, 5, 1), kOut);
    p = FrameOf(9, 0.0f);
    EXPECT_EQ(At(p, 0, 5), kIn);
    EXPECT_EQ(At(p, 5, 0), kIn);
    EXPECT_EQ(At(p, 5, 5), kOut);

    // t = 0.5 over 64 columns: front 144, base -80; strips of 10, 9, 8 and 7 at 0, 16, 32 and 48.
    p = FrameOf(8, 0.5f);
    const int open[][2] = {{0, 10}, {16, 25}, {32, 40}, {48, 55}};
    for (int x = 0; x < 64; ++x) {
        bool in = false;
        for (const auto& range : open)
            in = in || (x >= range[0] && x < range[1]);
        EXPECT_EQ(At(p, x, 7), in ? kIn : kOut) << x;
    }
}

TEST_F(TransitionTest, StretchSqueezesBothPicturesSideBySide)
{
    Make(64, 32);
    auto p = FrameOf(43, 0.25f); // in [0, 16), out [16, 64)
    EXPECT_EQ(At(p, 15, 3), kIn);
    EXPECT_EQ(At(p, 16, 3), kOut);
    p = FrameOf(44, 0.25f); // out [0, 48), in [48, 64)
    EXPECT_EQ(At(p, 47, 3), kOut);
    EXPECT_EQ(At(p, 48, 3), kIn);
    // The whole incoming picture, green left half and blue right half, fits into [0, 32).
    const Picture halves = [](int x, int) { return x < 32 ? kGreen : kIn; };
    p = FrameOf(43, 0.5f, Solid(kOut), halves);
    EXPECT_EQ(At(p, 4, 3), kGreen);
    EXPECT_EQ(At(p, 28, 3), kIn);
    EXPECT_EQ(At(p, 40, 3), kOut);
}

TEST_F(TransitionTest, CardFlipShowsOneSideAtATime)
{
    Make(64, 32);
    for (int type : {25, 26, 28, 29}) {
        SCOPED_TRACE(type);
        for (float t : {0.1f, 0.3f, 0.49f}) {
            const auto p = FrameOf(type, t);
            EXPECT_EQ(Count(p, kIn), 0);
            if (t < 0.4f) { // nearly edge-on the quad may leave the centre column
                EXPECT_EQ(At(p, 32, 16), kOut);
            }
        }
        for (float t : {0.5f, 0.7f, 0.9f}) {
            const auto p = FrameOf(type, t);
            EXPECT_EQ(Count(p, kOut), 0);
            if (t > 0.5f) {
                EXPECT_EQ(At(p, 32, 16), kIn);
            }
        }
        // Turned part of the way, the quad leaves black at one pair of edges.
        const auto p = FrameOf(type, 0.3f);
        EXPECT_GT(Count(p, 0xFF000000u), 0);
    }
}

TEST_F(TransitionTest, SpinTurnsAndScalesAboutTheCentre)
{
    Make(64, 32);
    // Half-way a shrinking spin is a half-size picture turned 180 degrees: "out" in the middle.
    for (int type : {20, 22}) {
        const auto p = FrameOf(type, 0.5f);
        EXPECT_EQ(At(p, 32, 16), kOut);
        EXPECT_EQ(At(p, 2, 2), kIn);
        EXPECT_EQ(At(p, 61, 29), kIn);
    }
    // Turned by 90 degrees (t = 0.25) the growing picture's long side stands upright.
    const auto p = FrameOf(23, 0.25f); // 16 × 8 turned: 8 wide, 16 high about (32, 16)
    EXPECT_EQ(At(p, 32, 10), kIn);
    EXPECT_EQ(At(p, 38, 16), kOut);
    // Which way it turns shows on an asymmetric picture: a green top-left quarter.
    const Picture corner = [](int x, int y) { return x < 32 && y < 16 ? kGreen : kIn; };
    const auto clockwise = FrameOf(23, 0.25f, Solid(kOut), corner);
    const auto anticlockwise = FrameOf(21, 0.25f, Solid(kOut), corner);
    EXPECT_EQ(At(clockwise, 34, 12), kGreen) << "top-left turned clockwise lies top-right";
    EXPECT_EQ(At(anticlockwise, 30, 20), kGreen) << "and anticlockwise bottom-left";
}

TEST_F(TransitionTest, ZoomCrossFadeEnlargesTheFadingScreen)
{
    Make(64, 32);
    const auto p = FrameOf(48, 0.5f);
    const int alpha = 255 - 127;
    EXPECT_NEAR(Red(At(p, 32, 16)), alpha, 1);
    EXPECT_NEAR(Blue(At(p, 32, 16)), 255 - alpha, 1);
    // Enlarged by W t² = 16: a green left edge column of "out" moves 8 pixels past the screen edge.
    const Picture edged = [](int x, int) { return x < 16 ? kGreen : kOut; };
    const auto q = FrameOf(48, 0.5f, edged, Solid(kIn));
    EXPECT_GT(Green(At(q, 2, 16)), 100);
    EXPECT_EQ(Green(At(q, 14, 16)), 0) << "16 source columns now span 0 to 12";
}

TEST_F(TransitionTest, StarOpensOnTheCentre)
{
    Make(64, 32);
    for (int type : {14, 16}) {
        const auto p = FrameOf(type, 0.5f);
        EXPECT_EQ(At(p, 32, 16), kIn) << type;
        EXPECT_EQ(At(p, 0, 0), kOut) << type;
    }
    for (int type : {15, 17}) {
        const auto p = FrameOf(type, 0.5f);
        EXPECT_EQ(At(p, 32, 16), kOut) << type;
        EXPECT_EQ(At(p, 0, 0), kIn) << type;
    }
    // At t = 0.4 the star has turned by two of its points (144 degrees), radius 15.8: a point straight
    // up, a notch straight down (inner radius 6).
    const auto p = FrameOf(14, 0.4f);
    EXPECT_EQ(At(p, 32, 6), kIn);
    EXPECT_EQ(At(p, 32, 24), kOut);
}

TEST_F(TransitionTest, WaveShiftsRowsAndWrapsThem)
{
    Make(64, 32);
    // t = 0.25, no scroll: "out" row 4 has angle 450 degrees, so it moves right by 64 × 0.5 × 2 × 0.25 = 16.
    const Picture stripe = [](int x, int) { return x == 0 ? kGreen : kOut; };
    auto p = FrameOf(57, 0.25f, stripe, Solid(kIn));
    EXPECT_GT(Green(At(p, 16, 4)), 100);
    EXPECT_EQ(Green(At(p, 0, 4)), 0);
    EXPECT_GT(Green(At(p, 0, 0)), 100) << "row 0 (angle 360) does not move";
    // A stripe at the last column wraps round to column 15.
    const Picture last = [](int x, int) { return x == 63 ? kGreen : kOut; };
    p = FrameOf(57, 0.25f, last, Solid(kIn));
    EXPECT_GT(Green(At(p, 15, 4)), 100);
    // With scroll, screen row y shows texture row y + int(32 t): a green row 12 appears at row 4.
    const Picture band = [](int, int y) { return y == 12 ? kGreen : kOut; };
    p = FrameOf(39, 0.25f, band, Solid(kIn));
    EXPECT_GT(Green(At(p, 40, 4)), 100);
    EXPECT_EQ(Green(At(p, 40, 12)), 0);
}

TEST_F(TransitionTest, ExplosionScattersTheOutgoingScreen)
{
    Make(64, 32);
    const auto p = FrameOf(34, 0.4f);
    EXPECT_GT(Count(p, kIn), 0);
    EXPECT_GT(Count(p, kOut) + Count(p, kIn), 64 * 32 * 9 / 10) << "opaque, bilinear inside the pieces";
}

} // namespace
