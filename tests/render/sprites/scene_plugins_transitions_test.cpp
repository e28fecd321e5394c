#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/render/sprites/test_layer.h"
#include "render/graph.h"
#include "render/sprites/draw_d3d_plugin_manager.h"
#include "render/sprites/sact_model.h"
#include "render/sprites/scene_renderer_d3d9.h"
#include "render/surface_factory.h"
#include "render/transitions/dx_transition.h"
#include "tests/render/graphics/engine_fixture.h"

// Frames of the scene renderer with the real transition object and a 3D
// layer's plug-in drawing in its sprite's place.
namespace {

using chipmunk::CSprite;

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

// A 3D layer's view: a flat quad of one colour over a rectangle of the target, drawn with the device.
class QuadView final : public rendertest::ILayerView {
public:
    QuadView(IGraphEngine* engine, float x0, float y0, float x1, float y1, std::uint32_t argb)
        : engine_(engine),
          x0_(x0),
          y0_(y0),
          x1_(x1),
          y1_(y1),
          argb_(argb)
    {}
    ~QuadView()
    {
        if (buffer_)
            buffer_->Release();
    }
    bool Build() override
    {
        ++builds;
        if (!buffer_) {
            buffer_ = engine_->CreateVertexBuffer();
            const std::int32_t kinds[] = {0, 4};
            if (!buffer_->Create(4, kinds, 2, false))
                return false;
        }
        struct V {
            float x, y, z, rhw;
            std::uint32_t c;
        };
        const V v[4] = {{x0_ - 0.5f, y0_ - 0.5f, 0.5f, 1, argb_},
                        {x1_ - 0.5f, y0_ - 0.5f, 0.5f, 1, argb_},
                        {x0_ - 0.5f, y1_ - 0.5f, 0.5f, 1, argb_},
                        {x1_ - 0.5f, y1_ - 0.5f, 0.5f, 1, argb_}};
        void* data = buffer_->Lock();
        if (!data)
            return false;
        std::memcpy(data, v, sizeof v);
        return buffer_->Unlock();
    }
    bool Draw() override
    {
        ++draws;
        // A plug-in may change states freely: the sprites that follow set their own.
        engine_->ResetStates();
        engine_->SetColorOperation(0, 2);
        engine_->SetAlphaOperation(0, 2);
        engine_->SetBlendMode(0);
        return buffer_ && buffer_->SetStream() && buffer_->DrawStrip();
    }
    int builds = 0, draws = 0;

private:
    IGraphEngine* engine_;
    IVertexBuffer* buffer_ = nullptr;
    float x0_, y0_, x1_, y1_;
    std::uint32_t argb_;
};

// gl-tests: ScenePluginsAndTransitionsTest.*
class ScenePluginsAndTransitionsTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        factory_ = new surfacefactory::CSurfaceFactory();
        model_.SetSurfaceFactory(factory_);
        model_.SetGraph(&graph_);
        ASSERT_TRUE(renderer_.Initialise(&viewtrans::CreateDXTransition));
    }
    void TearDown() override
    {
        renderer_.Detach();
        model_.Clear();
        factory_->Release();
        EngineTest::TearDown();
    }

    // A w x h picture of one colour as sprite n at (x, y), drawn at depth z.
    CSprite* Solid(int n, int z, float x, float y, int w, int h, std::uint32_t argb)
    {
        ISurface* s = enginetest::NewSurface(w, h, true, false);
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                enginetest::Put(s, px, py, argb);
        EXPECT_TRUE(model_.SetSpriteSurface(n, s));
        s->Release();
        CSprite* sprite = model_.GetSprite(n);
        sprite->x = x;
        sprite->y = y;
        sprite->z = z;
        return sprite;
    }

    std::vector<std::uint32_t> Frame(const float* progress = nullptr)
    {
        EXPECT_TRUE(progress ? renderer_.BuildWithProgress(engine_, 0, 0, kViewWidth, kViewHeight,
                                                           model_.GetCurrentScene(), model_.GetOldScene(), *progress)
                             : renderer_.Build(engine_, 0, 0, kViewWidth, kViewHeight, model_.GetCurrentScene(),
                                               model_.GetOldScene()));
        return RenderToPixels(kViewWidth, kViewHeight, 0xFF123456, [this] {
            EXPECT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            EXPECT_TRUE(renderer_.Draw(engine_));
            engine_->EndScene();
        });
    }

    static std::uint32_t At(const std::vector<std::uint32_t>& p, int x, int y)
    {
        return p[static_cast<std::size_t>(y * kViewWidth + x)];
    }

    surfacefactory::CSurfaceFactory* factory_ = nullptr;
    graph::CGraph graph_;
    chipmunk::CSactModel model_;
    chipmunk::CSceneRendererD3D9 renderer_;
    chipmunk::CDrawD3DPluginManager plugins_{model_, [this](IDrawD3DPlugin* p) { renderer_.ReleasePlugin(p); }};
};

TEST_F(ScenePluginsAndTransitionsTest, ALayerDrawsInItsSpritesPlaceInTheDrawOrder)
{
    Solid(1, 0, 0, 0, kViewWidth, kViewHeight, kRed);
    Solid(2, 1, 0, 0, 8, 8, kWhite); // the layer's sprite: its own picture is not drawn
    Solid(3, 2, 20, 8, 8, 8, kBlue); // above the layer
    QuadView view(engine_, 10, 4, 30, 20, kGreen);
    auto* layer = new rendertest::TestLayer(&view);
    ASSERT_TRUE(layer->Bind(&plugins_, 2));
    layer->Release(); // the binding holds it now

    const auto p = Frame();
    EXPECT_EQ(view.builds, 1);
    EXPECT_EQ(view.draws, 1);
    EXPECT_EQ(At(p, 2, 2), kRed) << "the sprite's own picture is not drawn";
    EXPECT_EQ(At(p, 12, 6), kGreen) << "the layer over the sprite below it";
    EXPECT_EQ(At(p, 22, 10), kBlue) << "and under the sprite above it";
    EXPECT_EQ(At(p, 40, 10), kRed);

    // A layer in draw mode 0 is not built but still drawn; unbound everywhere it is gone at once.
    layer->SetDrawMode(0);
    EXPECT_EQ(At(Frame(), 12, 6), kGreen);
    EXPECT_EQ(view.builds, 1);
    ASSERT_TRUE(plugins_.UnbindEverywhere(layer));
    EXPECT_EQ(At(Frame(), 12, 6), kRed);
    EXPECT_EQ(At(Frame(), 2, 2), kWhite) << "the sprite shows its picture again";
    EXPECT_EQ(view.draws, 2);
}

// A layer that leaves depth, culling, alpha test and wireframe on, with a depth
// buffer that nothing passes, as a 3D scene may.
class StateLeavingView final : public rendertest::ILayerView {
public:
    explicit StateLeavingView(IGraphEngine* engine) : engine_(engine) {}
    bool Build() override { return true; }
    bool Draw() override
    {
        engine_->ClearDepth(0.0f);
        return engine_->SetZEnable(true) && engine_->SetZWriteEnable(true) && engine_->SetCullMode(1) &&
            engine_->SetCullMode(2) && engine_->SetAlphaTest(true, 255) && engine_->SetWireframe(true);
    }

private:
    IGraphEngine* engine_;
};

TEST_F(ScenePluginsAndTransitionsTest, SpritesAfterALayerDoNotInheritItsDeviceStates)
{
    Solid(1, 0, 0, 0, kViewWidth, kViewHeight, kRed);
    Solid(2, 1, 0, 0, 1, 1, kWhite);
    Solid(3, 2, 20, 8, 8, 8, 0x80FF00FF); // above the layer, half transparent
    StateLeavingView view(engine_);
    auto* layer = new rendertest::TestLayer(&view);
    ASSERT_TRUE(layer->Bind(&plugins_, 2));
    layer->Release();
    const auto p = Frame();
    const std::uint32_t above = At(p, 23, 11);
    EXPECT_NE(above, kRed) << "the sprite above the layer is drawn";
    EXPECT_EQ(At(p, 27, 15), above) << "filled, not outlined";
}

TEST_F(ScenePluginsAndTransitionsTest, ATransitionBlendsTheOldSceneIntoTheCurrentOne)
{
    Solid(1, 0, 0, 0, kViewWidth, kViewHeight, kRed);
    ASSERT_TRUE(model_.SaveOldScene());
    Solid(1, 0, 0, 0, kViewWidth, kViewHeight, kBlue);
    ASSERT_TRUE(renderer_.StartTransition(engine_, 1, kViewWidth, kViewHeight, 0));
    const float half = 0.5f;
    auto p = Frame(&half);
    EXPECT_NEAR(int(At(p, 5, 5) & 0xFF), 127, 1);
    EXPECT_NEAR(int((At(p, 5, 5) >> 16) & 0xFF), 128, 1);

    // Left-to-right blinds at t = 0: one column of the current scene.
    ASSERT_TRUE(renderer_.GetTransition()->End());
    ASSERT_TRUE(renderer_.StartTransition(engine_, 8, kViewWidth, kViewHeight, 0));
    const float start = 0.0f;
    p = Frame(&start);
    EXPECT_EQ(At(p, 0, 9), kBlue);
    EXPECT_EQ(At(p, 1, 9), kRed);
    ASSERT_TRUE(renderer_.GetTransition()->End());
    EXPECT_EQ(At(Frame(), 1, 9), kBlue) << "after the end only the current scene";
}

} // namespace
