// The presenter on a headless window: the device draws on the offscreen context
// and the back buffer is read back pixel by pixel.
#include "render/graphics/surface_updater.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine3d/render3d/screen_sprite.h"
#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "render/graph.h"
#include "render/graphics/graph_engine.h"
#include "render/sprites/draw_d3d_plugin_manager.h"
#include "render/sprites/dx_plugin.h"
#include "render/sprites/sact_model.h"
#include "render/sprites/scene_renderer_d3d9.h"
#include "render/surface_factory.h"
#include "render/transitions/dx_transition.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/render/graphics/presenter_fixtures.h"
#include "tests/render/sprites/test_layer.h"
#include "tests/support/test_window.h"

namespace {

namespace gfx = platform::gfx;
namespace pw = platform::window;
using kelp0::PixelSize;
using presentertest::kBlue;
using presentertest::kRed;
using presentertest::PatternListener;
using presentertest::ReadBackBuffer;

int g_moduleTag;
const InstanceHandle kInstance = &g_moduleTag;

// gl-tests: SurfaceUpdaterTest.*
class SurfaceUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { gfx::ResetTestOverrides(); }
    void TearDown() override
    {
        if (listener_)
            listener_->Unregister();
        updater_.reset();
        if (window_)
            pw::Destroy(window_);
        window_ = nullptr;
        gfx::ResetTestOverrides();
    }

    // A window of the client size and a presenter for the view, with the pattern listener registered.
    void Open(PixelSize view, PixelSize client, bool withListener = true)
    {
        window_ = testsupport::OpenWindow(client.width, client.height);
        ASSERT_NE(window_, nullptr);
        updater_ = std::make_unique<kelp0::CSurfaceUpdater>();
        updater_->SetWindow(window_, kInstance);
        updater_->SetViewSize(view.width, view.height);
        updater_->SetClientSize(client.width, client.height);
        view_ = view;
        if (withListener)
            listener_ = std::make_unique<PatternListener>(Engine(), view);
    }
    // The first frame makes the device and, for a larger client area, the
    // render texture it is drawn through: what it shows is what later frames show.
    void Settle(int shaderMode) { ASSERT_TRUE(updater_->Update(kInstance, shaderMode)); }
    graphengine::CGraphEngine* Engine()
    {
        graphengine::CGraphEngine* engine = updater_->GetDXSystem().GetGraphEngine(kInstance, view_.width, view_.height);
        engine->Release(); // the holder keeps its own
        return engine;
    }

    pw::Handle window_ = nullptr;
    PixelSize view_;
    std::unique_ptr<kelp0::CSurfaceUpdater> updater_;
    std::unique_ptr<PatternListener> listener_;
};

// The colour the presented frame should show at a client pixel, or -1 where bilinear
// filtering mixes colours (within a texel of the seam, and along the view's far edges).
long long Expected(PixelSize view, PixelSize client, PixelSize fitted, int x, int y)
{
    const int ox = std::max(0, (client.width - fitted.width) / 2);
    const int oy = std::max(0, (client.height - fitted.height) / 2);
    if (x < ox || y < oy || x >= ox + fitted.width || y >= oy + fitted.height)
        return 0;
    const double sourceX = (x - ox + 0.5) * view.width / fitted.width;
    const double sourceY = (y - oy + 0.5) * view.height / fitted.height;
    if (std::abs(sourceX - view.width / 2) < 1.0)
        return -1;
    // The texture is a power of two: the last half texel of the view filters with what lies beyond it.
    if (fitted != view && (sourceX > view.width - 0.5 || sourceY > view.height - 0.5))
        return -1;
    return sourceX < view.width / 2 ? kRed : kBlue;
}

TEST_F(SurfaceUpdaterTest, FramesReachTheBackBufferDirectlyOrScaledWithTheAspectKept)
{
    const struct {
        PixelSize view, client;
        bool scaled;
        PixelSize texture, fitted;
    } cases[] = {
        {{16, 12}, {16, 12}, false, {16, 16}, {16, 12}},
        {{16, 12}, {32, 24}, true, {16, 16}, {32, 24}},
        {{16, 12}, {40, 24}, true, {16, 16}, {32, 24}}, // bars left and right
        {{16, 12}, {32, 30}, true, {16, 16}, {32, 24}}, // bars above and below
        {{20, 12}, {25, 12}, true, {32, 16}, {20, 12}}, // wider only: centred at 1 : 1
        {{16, 12}, {40, 10}, true, {16, 16}, {13, 10}}, // wider but lower: fitted inside
        {{16, 12}, {12, 20}, true, {16, 16}, {12, 9}},  // narrower but higher: fitted inside
        {{1024, 768}, {1920, 1080}, true, {1024, 1024}, {1440, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width << " x " << c.client.height);
        Open(c.view, c.client);
        Settle(0);
        const kelp0::CSurfaceD3DUpdater& presenter = updater_->GetPresenter();
        EXPECT_EQ(presenter.IsScaled(), c.scaled);
        EXPECT_EQ(presenter.HasRenderTarget(), c.scaled);
        EXPECT_EQ(presenter.GetTextureSize(), c.texture);
        EXPECT_EQ(presenter.GetFittedSize(), c.fitted);

        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = ReadBackBuffer(Engine(), width, height);
        // The back buffer is at least the view's size; the window shows its client-sized corner.
        ASSERT_EQ(width, std::max(c.client.width, c.view.width));
        ASSERT_EQ(height, std::max(c.client.height, c.view.height));
        int wrong = 0;
        for (int y = 0; y < c.client.height; ++y)
            for (int x = 0; x < c.client.width; ++x) {
                const long long want = Expected(c.view, c.client, c.fitted, x, y);
                if (want >= 0 && pixels[std::size_t(y * width + x)] != std::uint32_t(want) && ++wrong < 4)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex
                                  << pixels[std::size_t(y * width + x)] << " not " << want;
            }
        EXPECT_EQ(wrong, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(SurfaceUpdaterTest, TheBicubicShaderScalesWhenTheDeviceHasShaderModel3)
{
    Open({16, 12}, {32, 24});
    Settle(1);
    EXPECT_TRUE(updater_->GetPresenter().HasShader());
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = ReadBackBuffer(Engine(), width, height);
    // Flat areas come through unchanged: the cubic weights add up to one.
    for (int y : {0, 11, 23})
        for (int x : {0, 5, 26, 31}) {
            const std::uint32_t want = x < 16 ? kRed : kBlue;
            const std::uint32_t got = pixels[std::size_t(y * width + x)];
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 1) << x << ", " << y;
        }
    // The seam is a smooth step, neither side's colour.
    const std::uint32_t seam = pixels[std::size_t(12 * width + 16)];
    EXPECT_NE(seam, kRed);
    EXPECT_NE(seam, kBlue);

    // Without shader model 3.0 the same mode filters bilinearly.
    TearDown();
    SetUp();
    gfx::TestOverrides().overrideCaps = true;
    gfx::TestOverrides().caps.pixelShaderVersion = 20;
    gfx::TestOverrides().caps.vertexShaderVersion = 20;
    Open({16, 12}, {32, 24});
    Settle(1);
    EXPECT_FALSE(updater_->GetPresenter().HasShader());
    EXPECT_TRUE(updater_->GetPresenter().HasRenderTarget());
    pixels = ReadBackBuffer(Engine(), width, height);
    EXPECT_EQ(pixels[0], kRed);
    EXPECT_EQ(pixels[20 * 32 + 31], kBlue);
}

TEST_F(SurfaceUpdaterTest, NothingIsMadeUntilSomethingNeedsTheDevice)
{
    Open({16, 12}, {16, 12}, false);
    ASSERT_TRUE(updater_->Update(kInstance, 0));
    EXPECT_EQ(updater_->GetDXSystem().Engine(), nullptr);
    EXPECT_FALSE(updater_->HasDevice());
    // "Presenter always" makes the device for the first frame.
    ASSERT_TRUE(updater_->GetOptions().Set(1, 1));
    ASSERT_TRUE(updater_->Update(kInstance, 0));
    EXPECT_TRUE(updater_->HasDevice());
    EXPECT_TRUE(updater_->GetPresenter().Exists());
}

TEST_F(SurfaceUpdaterTest, OptionsRebuildThePresenterOnlyWhenTheyChange)
{
    Open({16, 12}, {32, 24});
    Settle(0);
    kelp0::CDXOption& options = updater_->GetOptions();
    int value = -1;
    EXPECT_TRUE(options.Get(0, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(options.Get(2, value));
    EXPECT_FALSE(options.Set(-1, 1));

    EXPECT_TRUE(options.Set(0, 0));
    EXPECT_TRUE(updater_->GetPresenter().Exists()) << "an unchanged value rebuilds nothing";
    EXPECT_TRUE(options.Set(1, 1));
    EXPECT_FALSE(updater_->GetPresenter().Exists());
    EXPECT_TRUE(updater_->HasDevice()) << "the device is made again at once";
    EXPECT_FALSE(updater_->IsSuspended());
    ASSERT_TRUE(updater_->Update(kInstance, 0));
    EXPECT_TRUE(updater_->GetPresenter().HasRenderTarget());

    // A restore that cannot make the device again is reported.
    gfx::TestOverrides().acceptDevice = [](std::uint32_t, const gfx::PresentParameters&) { return false; };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(options.Set(1, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Direct3Dの再構築に失敗しました"), std::string::npos);
    EXPECT_FALSE(updater_->IsSuspended());
}

TEST_F(SurfaceUpdaterTest, ALostDeviceIsReleasedAndRestoredBeforeTheFrame)
{
    Open({16, 12}, {32, 24});
    Settle(0);
    const gfx::CDevice* before = Engine()->Device();
    const int presents = before->Calls().presents;

    // Minimised, the loss is not waited out: the frame fails to present.
    ASSERT_TRUE(pw::Show(window_, pw::ShowCommand::Minimize));
    gfx::SimulateDeviceLoss(3);
    EXPECT_FALSE(updater_->Update(kInstance, 0));
    EXPECT_EQ(Engine()->Device(), before);
    EXPECT_EQ(before->Calls().presents, presents + 1);

    ASSERT_TRUE(pw::Show(window_, pw::ShowCommand::Restore));
    const int detaches = listener_->detaches;
    ASSERT_TRUE(updater_->Update(kInstance, 0));
    EXPECT_EQ(Engine()->Device()->Calls().presents, 1) << "a new device";
    EXPECT_EQ(listener_->detaches, detaches) << "listeners keep their objects, which are made again";
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = ReadBackBuffer(Engine(), width, height);
    ASSERT_EQ(pixels.size(), 32u * 24u);
    EXPECT_EQ(pixels[0], kRed);
    EXPECT_EQ(pixels[31], kBlue);
    EXPECT_EQ(pixels[20 * 32 + 31], kBlue);
    ASSERT_TRUE(updater_->Update(kInstance, 0));
}

TEST_F(SurfaceUpdaterTest, AFailedRenderTargetStopsPresentingForTheRun)
{
    Open({16, 12}, {32, 24});
    gfx::TestOverrides().refusedTargetFormats = {gfx::Format::A8R8G8B8};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(updater_->Update(kInstance, 0)); // the device is made, its render texture refused
    EXPECT_NE(testing::internal::GetCapturedStderr().find("(16 x 16)"), std::string::npos);
    EXPECT_TRUE(updater_->IsFailed());
    const int draws = listener_->draws;
    gfx::ResetTestOverrides();
    EXPECT_TRUE(updater_->Update(kInstance, 0));
    EXPECT_EQ(listener_->draws, draws);
}

TEST_F(SurfaceUpdaterTest, AFailedListenerFailsTheFrameOnBothPaths)
{
    for (PixelSize client : {PixelSize{16, 12}, PixelSize{32, 24}}) {
        Open({16, 12}, client);
        Settle(0);
        const int presents = Engine()->Device()->Calls().presents;
        listener_->drawWorks = false;
        EXPECT_FALSE(updater_->Update(kInstance, 0));
        EXPECT_EQ(Engine()->Device()->Calls().presents, presents + 1) << "presented anyway";
        listener_->drawWorks = true;
        listener_->buildWorks = false;
        EXPECT_FALSE(updater_->Update(kInstance, 0));
        EXPECT_EQ(Engine()->Device()->Calls().presents, presents + 1) << "nothing drawn, nothing presented";
        TearDown();
        SetUp();
    }
}

TEST_F(SurfaceUpdaterTest, CaptureViewRendersTheViewIntoTheSurface)
{
    Open({16, 12}, {32, 24});
    ISurface* surface = surfacefactory::CSurface::Create(16, 12, true, true);
    std::memset(surface->GetPixelAddress(0, 0), 0x77, std::size_t(surface->GetPitch()) * 12);
    // No device yet: the surface keeps its contents.
    EXPECT_TRUE(updater_->CaptureView(surface));
    EXPECT_EQ(*surface->GetPixelAddress(3, 3), 0x77);

    updater_->Update(kInstance, 0); // makes the device
    ASSERT_TRUE(updater_->CaptureView(surface));
    for (auto [x, want] : {std::pair{0, kRed}, {7, kRed}, {8, kBlue}, {15, kBlue}}) {
        const unsigned char* p = surface->GetPixelAddress(x, 11);
        EXPECT_EQ(std::uint32_t(p[0] | p[1] << 8 | p[2] << 16), want) << x;
        EXPECT_EQ(p[3], 0x77) << "alpha stays";
    }
    surface->Release();
}

// What a 3D layer does with depth of field on: its scene drawn into an
// off-screen target of its viewport's size, then brought to the viewport's
// place by a screen sprite.
class OffScreenLayerView final : public rendertest::ILayerView {
public:
    static constexpr std::uint32_t kScene = 0xFF00FF00;

    OffScreenLayerView(IGraphEngine* engine, int x, int y, int width, int height)
        : engine_(engine),
          x_(x),
          y_(y),
          width_(width),
          height_(height)
    {}
    bool Build() override
    {
        if (!target_) {
            target_ = RefPtr<IRenderTexture>::Adopt(engine_->CreateRenderTexture());
            if (!target_->Create(width_, height_, 1, 1, 0, true))
                return false;
        }
        return sprite_.IsCreated() ||
            sprite_.Create(engine_, float(x_), float(y_), float(width_), float(height_), 1, 1);
    }
    bool Draw() override
    {
        if (!target_->BeginRender())
            return false;
        bool ok = engine_->ClearTargetAndDepth(kScene, 1.0f);
        ok = target_->EndRender() && ok;
        sealengine::SetScreenPassStates(engine_);
        ok = ok && target_->SetToStage(0) && sprite_.Draw();
        return target_->RemoveFromStage(0) && ok;
    }

private:
    IGraphEngine* engine_;
    int x_, y_, width_, height_;
    RefPtr<IRenderTexture> target_;
    sealengine::CSprite sprite_;
};

// The sprite engine's scene over the presenter: a picture of the whole view
// in blocks of 64 pixels, each of its own colour, and a 3D layer's sprite
// above it whose scene comes from an off-screen target.
// gl-tests: PresentedSceneTest.*
class PresentedSceneTest : public SurfaceUpdaterTest {
protected:
    static constexpr PixelSize kView{1024, 768};
    // The 3D layer's viewport, as the demo places its scene.
    static constexpr int kLeft = 372, kTop = 24, kRight = 580, kBottom = 108;

    static std::uint32_t BlockColour(int x, int y)
    {
        return 0xFF000040u | std::uint32_t(16 + x / 64 * 15) << 16 | std::uint32_t(16 + y / 64 * 20) << 8;
    }
    static bool InLayer(int x, int y) { return x >= kLeft && x < kRight && y >= kTop && y < kBottom; }

    void OpenScene(PixelSize client)
    {
        Open(kView, client, false);
        ASSERT_TRUE(owner_.renderer.Initialise(&viewtrans::CreateDXTransition));
        listener_ = RefPtr<chipmunk::CDXPlugin>::Adopt(new chipmunk::CDXPlugin(&owner_));
        ASSERT_TRUE(listener_->Register(Engine()));
        model_.SetSurfaceFactory(factory_.Get());
        model_.SetGraph(&graph_);
        ISurface* blocks = enginetest::NewSurface(kView.width, kView.height, true, false);
        for (int y = 0; y < kView.height; ++y)
            for (int x = 0; x < kView.width; ++x)
                enginetest::Put(blocks, x, y, BlockColour(x, y));
        ASSERT_TRUE(model_.SetSpriteSurface(1, blocks));
        blocks->Release();
        ISurface* placeholder = enginetest::NewSurface(8, 8, true, false);
        ASSERT_TRUE(model_.SetSpriteSurface(2, placeholder));
        placeholder->Release();
        model_.GetSprite(2)->z = 1;
        view_ = std::make_unique<OffScreenLayerView>(Engine(), kLeft, kTop, kRight - kLeft, kBottom - kTop);
        auto* layer = new rendertest::TestLayer(view_.get());
        ASSERT_TRUE(layer->Bind(&plugins_, 2));
        layer->Release(); // the binding holds it
    }
    // Everything of the scene goes before the engine does.
    void TearDown() override
    {
        model_.Clear();
        view_.reset();
        if (listener_)
            listener_->Detach();
        listener_.Reset();
        owner_.renderer.Detach();
        SurfaceUpdaterTest::TearDown();
    }
    // Frames built and presented until the presenter has settled on its set-up.
    void PresentFrames()
    {
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(owner_.renderer.Build(Engine(), 0, 0, kView.width, kView.height, model_.GetCurrentScene(),
                                              model_.GetOldScene()));
            const bool presented = updater_->Update(kInstance, 0);
            if (frame == 2) {
                ASSERT_TRUE(presented);
            }
        }
    }

    struct Owner final : chipmunk::CDXPlugin::IOwner {
        chipmunk::CSceneRendererD3D9 renderer;
        chipmunk::CSceneRendererD3D9* GetSceneRenderer() override { return &renderer; }
        // Every present here follows a build of the test's own.
        bool RebuildFrame() override { return false; }
    } owner_;
    RefPtr<chipmunk::CDXPlugin> listener_;
    RefPtr<ISurfaceFactory> factory_ = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    graph::CGraph graph_;
    chipmunk::CSactModel model_;
    chipmunk::CDrawD3DPluginManager plugins_{model_, [this](IDrawD3DPlugin* p) { owner_.renderer.ReleasePlugin(p); }};
    std::unique_ptr<OffScreenLayerView> view_;
};

// Window sizes a player meets, their menu strip taken off: wider but lower
// than the view (drawn through the target, fitted inside and centred across),
// smaller both ways (drawn straight at 1 : 1 into the
// corner) and larger (scaled up with the aspect kept). The sprites, the 3D
// layer's off-screen picture and the pointer's mapping all meet there.
TEST_F(PresentedSceneTest, TheViewAndA3DLayerLandWhereThePointerMapsAtEveryClientSize)
{
    const struct {
        PixelSize client;
        bool throughTarget;
        PixelSize fitted, offset;
    } cases[] = {
        {{1200, 678}, true, {904, 678}, {148, 0}},
        {{900, 578}, false, {1024, 768}, {0, 0}},
        {{1600, 1178}, true, {1570, 1178}, {15, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width << " x " << c.client.height);
        OpenScene(c.client);
        PresentFrames();
        const kelp0::CSurfaceD3DUpdater& presenter = updater_->GetPresenter();
        EXPECT_EQ(presenter.HasRenderTarget(), c.throughTarget);
        EXPECT_EQ(presenter.GetFittedSize(), c.fitted);
        int x = -1, y = -1;
        EXPECT_TRUE(updater_->ViewToClient(0, 0, x, y));
        EXPECT_EQ((PixelSize{x, y}), c.offset);

        // What the window shows is the back buffer's top-left corner of the client's size.
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = ReadBackBuffer(Engine(), width, height);
        ASSERT_GE(width, c.client.width);
        ASSERT_GE(height, c.client.height);
        const auto at = [&](int px, int py) { return 0xFF000000u | pixels[std::size_t(py * width + px)]; };

        // Block middles, the layer's corners and points just beside its edges:
        // each is drawn where the view point maps, and maps back to it.
        std::vector<std::pair<int, int>> points = {
            {kLeft + 3, kTop + 3}, {kRight - 4, kTop + 3}, {kLeft + 3, kBottom - 4}, {kRight - 4, kBottom - 4},
            {kLeft - 4, 60},       {kRight + 3, 60},       {470, kTop - 4},          {470, kBottom + 3}};
        for (int by = 0; by < kView.height / 64; ++by)
            for (int bx = 0; bx < kView.width / 64; ++bx)
                points.emplace_back(bx * 64 + 32, by * 64 + 32);
        int shown = 0;
        for (auto [vx, vy] : points) {
            int cx = -1, cy = -1;
            if (!updater_->ViewToClient(vx, vy, cx, cy)) {
                EXPECT_TRUE(cx >= c.client.width || cy >= c.client.height) << vx << ", " << vy;
                continue;
            }
            ++shown;
            const std::uint32_t want = InLayer(vx, vy) ? OffScreenLayerView::kScene : BlockColour(vx, vy);
            EXPECT_TRUE(enginetest::NearColour(at(cx, cy), want, 2)) << "view " << vx << ", " << vy;
            int backX = -1, backY = -1;
            ASSERT_TRUE(updater_->ClientToView(cx, cy, backX, backY)) << cx << ", " << cy;
            // A shrunk view drops a view pixel here and there: the way back may land on its neighbour.
            const int slack = c.fitted.width < kView.width ? 2 : 1;
            EXPECT_LE(std::abs(backX - vx), slack) << vx << ", " << vy;
            EXPECT_LE(std::abs(backY - vy), slack) << vx << ", " << vy;
        }
        EXPECT_GT(shown, 100);
        TearDown();
        SetUp();
    }
}

TEST(SurfaceUpdaterMapping, ClientAndViewPointsMapThroughTheFittedImage)
{
    kelp0::CSurfaceUpdater updater;
    updater.SetViewSize(1024, 768);
    updater.SetClientSize(1920, 1080);
    const struct {
        int x, y;
        bool inside;
        int viewX, viewY;
    } cases[] = {
        {100, 500, false, 0, 0}, // the bar left of the image
        {239, 0, false, 0, 0},   {240, 0, true, 0, 0},       {1679, 1079, true, 1023, 767},
        {1680, 10, false, 0, 0}, {960, 540, true, 512, 384},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(updater.ClientToView(c.x, c.y, x, y), c.inside) << c.x << ", " << c.y;
        if (c.inside) {
            EXPECT_EQ(std::pair(x, y), std::pair(c.viewX, c.viewY)) << c.x << ", " << c.y;
        }
    }
    int x = 0, y = 0;
    EXPECT_TRUE(updater.ViewToClient(0, 0, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(240, 0));
    EXPECT_TRUE(updater.ViewToClient(512, 384, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(960, 540));
    // A smaller client area shows the view at 1 : 1; what lies beyond it maps outside.
    updater.SetClientSize(800, 600);
    EXPECT_FALSE(updater.ViewToClient(900, 100, x, y));
    EXPECT_TRUE(updater.ClientToView(799, 599, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(799, 599));
}

} // namespace
