// What the SSAO frame lays over a scene on the offscreen context: the term
// alone, and the term tinted over the scene, each against a golden picture.
// TOBIN_WRITE_GOLDEN=1 writes the golden pictures anew (into the source tree).
#include <gtest/gtest.h>

#include <memory>

#include "engine3d/model/camera.h"
#include "engine3d/render3d/shader_manager.h"
#include "engine3d/render3d/ssao_frame.h"
#include "engine3d/scene/seal_model.h"
#include "platform/gfx/gfx.h"
#include "tests/engine3d/render3d/shader_archive_gl.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/golden_picture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using sealengine::CProjection;
using sealengine::CSealModel;
using sealengine::CShaderManager;
using sealengine::CSSAOFrame;
namespace gfx = platform::gfx;

constexpr int kSide = 32;
constexpr int kTolerance = 2;
constexpr std::uint32_t kGrey = 0xFF808080u;

void ExpectGolden(const std::vector<std::uint32_t>& pixels, const std::string& name)
{
    testsupport::ExpectGoldenPicture({kSide, kSide, pixels}, "tests/engine3d/render3d/golden", name, kTolerance);
}

// gl-tests: SsaoGLTest.*
class SsaoGLTest : public shaderarchive::ShaderArchiveGLTest {
protected:
    // A Z map of far background (0.8 of the far clip) with a nearer block
    // (0.4) in the middle: the background next to the block is occluded.
    IRenderTexture* ZMap() { return Block(kSide, 0xFFCCCCCCu, 10, 10, 22, 22, 0xFF666666u); }

    // The frame's term over a grey scene, with the given colour and switch.
    std::vector<std::uint32_t> Draw(std::uint32_t colour, bool only)
    {
        auto manager = Manager();
        CSSAOFrame ssao;
        EXPECT_TRUE(ssao.Create(kSide, kSide, engine_, manager.get())) << gfx::LastShaderLog();
        IRenderTexture* zMap = ZMap();
        CSealModel model{nullptr};
        // Colour, strength, turns, inner and outer radius, depth range 0..8.
        model.settings.ssaoValues = {0.0f, 0.0f, 1.0f, 4.0f, 3.0f, 0.5f, 2.0f, 0.0f, 8.0f};
        CProjection projection;
        projection.Set(kSide, kSide, 1.0f, 10.0f, 90.0f);
        // As the scene view does: the term first, then the main pass over it.
        EXPECT_TRUE(engine_->BeginScene());
        engine_->ResetStates();
        EXPECT_TRUE(ssao.Render(projection, engine_, zMap, kSide, kSide, model)) << gfx::LastShaderLog();
        EXPECT_TRUE(engine_->EndScene());
        auto pixels = RenderToPixels(kSide, kSide, kGrey, [&] {
            ASSERT_TRUE(engine_->BeginScene());
            EXPECT_TRUE(ssao.Apply(engine_, colour, only));
            EXPECT_TRUE(engine_->EndScene());
        });
        zMap->Release();
        return pixels;
    }

    std::uint32_t At(const std::vector<std::uint32_t>& p, int x, int y) { return p[y * kSide + x]; }
};

// The term alone: white where nothing is near, darker beside the nearer block;
// the grey scene below is gone.
TEST_F(SsaoGLTest, TermAlone)
{
    const auto pixels = Draw(0x0000FF, true);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    EXPECT_TRUE(enginetest::NearColour(At(pixels, 1, 1), 0xFFFFFFFFu, 2)) << "open background";
    EXPECT_TRUE(enginetest::NearColour(At(pixels, 16, 16), 0xFFFFFFFFu, 2)) << "the block's own face";
    const std::uint32_t beside = At(pixels, 8, 16);
    EXPECT_LT(beside & 0xFF, 0xF0u) << "background beside the block is occluded";
    EXPECT_EQ((beside >> 16) & 0xFF, beside & 0xFF) << "the term is grey, not tinted";
    ExpectGolden(pixels, "ssao_only.png");
    EXPECT_TRUE(errors_.texts.empty());
}

// The term tinted blue over the grey scene: grey where open, bluer beside the block.
TEST_F(SsaoGLTest, TermOverTheScene)
{
    const auto pixels = Draw(0x0000FF, false);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    EXPECT_TRUE(enginetest::NearColour(At(pixels, 1, 1), kGrey, 2)) << "open background keeps the scene";
    const std::uint32_t beside = At(pixels, 8, 16);
    EXPECT_GT(beside & 0xFF, 0x84u) << "blue rises beside the block";
    EXPECT_LT((beside >> 16) & 0xFF, 0x7Cu) << "red falls there";
    ExpectGolden(pixels, "ssao_over_scene.png");
    EXPECT_TRUE(errors_.texts.empty());
}

} // namespace
