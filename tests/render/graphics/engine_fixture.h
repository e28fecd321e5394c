#pragma once
// A graphics engine on a headless window (the device draws on the offscreen
// context), with helpers to draw quads into render textures and read them back.
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "render/graphics/graph_engine.h"
#include "render/surface_factory.h"
#include "tests/support/fake_option.h"
#include "tests/support/test_window.h"

namespace enginetest {

namespace gfx = platform::gfx;

// ARGB words of a surface, top row first.
inline std::vector<std::uint32_t> Pixels(ISurface* s)
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s->GetHeight(); ++y)
        for (int x = 0; x < s->GetWidth(); ++x) {
            std::uint32_t v;
            std::memcpy(&v, s->GetPixelAddress(x, y), 4);
            out.push_back(v);
        }
    return out;
}

inline ISurface* NewSurface(int w, int h, bool color, bool alpha)
{
    return surfacefactory::CSurface::Create(w, h, color, alpha);
}

inline void Put(ISurface* s, int x, int y, std::uint32_t argb) { std::memcpy(s->GetPixelAddress(x, y), &argb, 4); }

class EngineTest : public ::testing::Test {
protected:
    static constexpr int kViewWidth = 64;
    static constexpr int kViewHeight = 32;

    void SetUp() override
    {
        gfx::ResetTestOverrides();
        window_ = testsupport::OpenWindow(kViewWidth, kViewHeight);
        ASSERT_NE(window_, nullptr);
        engine_ = MakeEngine();
        if (CreateOnSetUp()) {
            ASSERT_TRUE(engine_->CreateDevice());
        }
    }
    void TearDown() override
    {
        if (engine_) {
            engine_->DetachListeners();
            engine_->Release();
        }
        platform::window::Destroy(window_);
        gfx::ResetTestOverrides();
    }
    virtual bool CreateOnSetUp() { return true; }

    graphengine::CGraphEngine* MakeEngine()
    {
        auto* engine = new graphengine::CGraphEngine(kViewWidth, kViewHeight);
        engine->SetWindow(window_);
        engine->SetOption(&option_);
        return engine;
    }

    gfx::CDevice* Device() { return engine_->Device(); }

    // A render texture of w × h (A8R8G8B8, no multisampling, own depth) cleared to colour.
    IRenderTexture* Target(int w, int h, std::uint32_t clear)
    {
        IRenderTexture* rt = engine_->CreateRenderTexture();
        EXPECT_TRUE(rt->Create(w, h, 1, 1, 0, true));
        EXPECT_TRUE(rt->BeginRender());
        engine_->ClearTargetAndDepth(clear, 1.0f);
        EXPECT_TRUE(rt->EndRender());
        return rt;
    }

    // A pre-transformed quad covering [x0, x1) × [y0, y1) with the half-pixel offset, uv 0..u1, 0..v1.
    IVertexBuffer* ScreenQuad(float x0, float y0, float x1, float y1, float u1 = 1.0f, float v1 = 1.0f,
                              std::uint32_t diffuse = 0xFFFFFFFF)
    {
        IVertexBuffer* vb = engine_->CreateVertexBuffer();
        const std::int32_t kinds[] = {0, 4, 6};
        EXPECT_TRUE(vb->Create(4, kinds, 3, false));
        FillScreenQuad(vb, x0, y0, x1, y1, u1, v1, diffuse);
        return vb;
    }
    static void FillScreenQuad(IVertexBuffer* vb, float x0, float y0, float x1, float y1, float u1 = 1.0f,
                               float v1 = 1.0f, std::uint32_t diffuse = 0xFFFFFFFF)
    {
        struct V {
            float x, y, z, rhw;
            std::uint32_t c;
            float u, v;
        };
        const V v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, diffuse, 0, 0},
                        {x1 - 0.5f, y0 - 0.5f, 0, 1, diffuse, u1, 0},
                        {x0 - 0.5f, y1 - 0.5f, 0, 1, diffuse, 0, v1},
                        {x1 - 0.5f, y1 - 0.5f, 0, 1, diffuse, u1, v1}};
        void* data = vb->Lock();
        EXPECT_NE(data, nullptr);
        if (data)
            std::memcpy(data, v, sizeof v);
        EXPECT_TRUE(vb->Unlock());
    }

    // A clip-space quad for a w × h target (half-pixel offset applied), uv 0..1: what the sprite shaders read.
    IVertexBuffer* ClipQuad(int w, int h)
    {
        auto cx = [w](float px) { return (px - 0.5f) / static_cast<float>(w) * 2.0f - 1.0f; };
        auto cy = [h](float py) { return 1.0f - (py - 0.5f) / static_cast<float>(h) * 2.0f; };
        const float x0 = cx(0), x1 = cx(static_cast<float>(w)), y0 = cy(0), y1 = cy(static_cast<float>(h));
        const float v[4][5] = {{x0, y0, 0, 0, 0}, {x1, y0, 0, 1, 0}, {x0, y1, 0, 0, 1}, {x1, y1, 0, 1, 1}};
        IVertexBuffer* vb = engine_->CreateVertexBuffer();
        const std::int32_t kinds[] = {1, 6};
        EXPECT_TRUE(vb->Create(4, kinds, 2, false));
        void* data = vb->Lock();
        if (data)
            std::memcpy(data, v, sizeof v);
        EXPECT_TRUE(vb->Unlock());
        return vb;
    }

    // Draws the buffer's strip into the render texture inside a scene.
    void DrawInto(IRenderTexture* rt, IVertexBuffer* vb)
    {
        ASSERT_TRUE(rt->BeginRender());
        ASSERT_TRUE(engine_->BeginScene());
        EXPECT_TRUE(vb->SetStream());
        EXPECT_TRUE(vb->DrawStrip());
        EXPECT_TRUE(engine_->EndScene());
        ASSERT_TRUE(rt->EndRender());
    }

    // Runs draw inside a scene on a w × h target cleared to clear, and reads the target back.
    template <class Draw>
    std::vector<std::uint32_t> RenderToPixels(int w, int h, std::uint32_t clear, Draw draw)
    {
        IRenderTexture* target = Target(w, h, clear);
        EXPECT_TRUE(target->BeginRender());
        draw();
        EXPECT_TRUE(target->EndRender());
        auto pixels = Read(target);
        target->Release();
        return pixels;
    }

    // The render texture's colour bytes as ARGB words with alpha 0xFF.
    std::vector<std::uint32_t> Read(IRenderTexture* rt)
    {
        ISurface* s = NewSurface(rt->GetWidth(), rt->GetHeight(), true, false);
        EXPECT_TRUE(rt->ReadBack(s));
        auto pixels = Pixels(s);
        for (auto& p : pixels)
            p |= 0xFF000000u;
        s->Release();
        return pixels;
    }

    platform::window::Handle window_ = nullptr;
    testsupport::FakeOption option_;
    graphengine::CGraphEngine* engine_ = nullptr;
};

// Whether each colour channel of two ARGB words lies within tolerance (alpha not compared).
inline ::testing::AssertionResult NearColour(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%08X, expected %08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace enginetest
