/*
 * Renders the sprite into a 32 by 16 target with a 16 by 8 image bound, then compares every pixel
 * read back with a colour worked out from its position. SetUp builds image, texture and target,
 * Draw renders one frame, and ExpectQuad only reads the target, so it needs a successful Draw
 * before it. The test runs this pair twice, with a simulated device loss between.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine3d/render3d/screen_sprite.h"
#include "tests/render/graphics/engine_fixture.h"

namespace sealengine {
namespace {

namespace gfx = platform::gfx;

// The sprite on the real device: its quad covers exactly the pixels of its
// rectangle and, with linear filtering, shows a texture of its own size texel
// for pixel (a half-pixel error would blend neighbours); it comes back after
// the device loses its buffers.
// gl-tests: ScreenSpriteGLTest.*
class ScreenSpriteGLTest : public enginetest::EngineTest {
protected:
    static constexpr int kWidth = 32, kHeight = 16;
    static constexpr std::uint32_t kBlack = 0xFF000000u;

    // Red steps by 16 per column, green by 32 per row, and blue flips between 0 and 255 like a
    // chessboard. Texel(3, 2) is 0xFF3040FF. Blending two neighbours would put blue near the
    // middle, far outside the tolerance of 1 used in ExpectQuad.
    static std::uint32_t Texel(int x, int y)
    {
        return 0xFF000000u | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 32) << 8 |
            ((x + y) % 2 ? 0xFFu : 0u);
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        image_ = enginetest::NewSurface(16, 8, true, false);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                enginetest::Put(image_, x, y, Texel(x, y));
        texture_ = engine_->CreateTexture();
        ASSERT_TRUE(texture_->CreateFromSurface(image_, false));
        target_ = engine_->CreateRenderTexture();
        ASSERT_TRUE(target_->Create(kWidth, kHeight, 1, 1, 0, true));
    }
    // Runs even when an ASSERT stopped SetUp halfway, hence the null checks.
    void TearDown() override
    {
        sprite_.Release();
        if (target_)
            target_->Release();
        if (texture_)
            texture_->Release();
        if (image_)
            image_->Release();
        EngineTest::TearDown();
    }

    bool Draw()
    {
        target_->BeginRender();
        engine_->ClearTargetAndDepth(kBlack, 1.0f);
        engine_->BeginScene();
        engine_->ResetStates();
        texture_->SetToStage(0);
        engine_->SetColorOperation(0, 1);
        engine_->SetAlphaOperation(0, 1);
        engine_->SetTextureFilter(0, 1, false);
        engine_->SetTextureClamp(0, true);
        // The result is kept so that the scene and the target are still closed when the sprite
        // draws nothing.
        const bool drawn = sprite_.Draw();
        engine_->EndScene();
        target_->EndRender();
        return drawn;
    }

    // The texture on [8, 24) x [4, 12), black around it.
    void ExpectQuad()
    {
        const std::vector<std::uint32_t> pixels = Read(target_);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The upper bounds are exclusive: 8 + 16 = 24 and 4 + 8 = 12, so pixel (23, 11)
                // shows texel (15, 7).
                const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
                const std::uint32_t expected = inside ? Texel(x - 8, y - 4) : kBlack;
                EXPECT_TRUE(enginetest::NearColour(pixels[static_cast<std::size_t>(y * kWidth + x)], expected, 1))
                    << x << "," << y;
            }
    }

    ISurface* image_ = nullptr;
    ITexture* texture_ = nullptr;
    IRenderTexture* target_ = nullptr;
    CSprite sprite_;
};

TEST_F(ScreenSpriteGLTest, CoversItsPixelsAndSurvivesDeviceLoss)
{
    ASSERT_TRUE(sprite_.Create(engine_, 8.0f, 4.0f, 16.0f, 8.0f, 1.0f, 1.0f));
    ASSERT_TRUE(Draw());
    ExpectQuad();

    gfx::SimulateDeviceLoss(3);
    // Present has to fail here, and the device must be reset before resources are released and
    // restored.
    EXPECT_FALSE(engine_->Present());
    ASSERT_TRUE(engine_->WaitDeviceReset());
    gfx::ResetTestOverrides();
    ASSERT_TRUE(engine_->ReleaseResources());
    ASSERT_TRUE(engine_->RestoreResources());
    EXPECT_FALSE(Draw()) << "the buffer waits to be written again";
    ASSERT_TRUE(sprite_.Refresh(engine_));
    ASSERT_TRUE(Draw());
    ExpectQuad();
}

} // namespace
} // namespace sealengine
