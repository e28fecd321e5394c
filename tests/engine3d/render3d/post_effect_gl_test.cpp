// The depth-of-field and SSAO GLSL as the device compiles them, and what the
// depth-of-field frame draws on the offscreen context.
#include <gtest/gtest.h>

#include <memory>

#include "engine3d/render3d/dof_frame.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/gfx/gfx.h"
#include "tests/engine3d/render3d/shader_archive_gl.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using sealengine::CShaderManager;
namespace gfx = platform::gfx;

// gl-tests: PostEffectGLTest.*
class PostEffectGLTest : public shaderarchive::ShaderArchiveGLTest {
protected:
    // An 8 x 8 target of colour left, with the right half filled with right.
    IRenderTexture* Halves(std::uint32_t left, std::uint32_t right) { return Block(8, left, 4, 0, 8, 8, right); }
};

TEST_F(PostEffectGLTest, DepthOfFieldAndSsaoKeysCompile)
{
    auto manager = Manager();
    for (const std::uint32_t key : {slkpack::PostEffectKey(10, false), slkpack::PostEffectKey(9, true)}) {
        EXPECT_TRUE(manager->GetPixelShader(key)) << key << " " << gfx::LastShaderLog();
    }
    EXPECT_TRUE(errors_.texts.empty());
}

// Red and blue halves, every pixel at half the far clip: in focus, or with no
// focus at all, the edge stays sharp; far out of focus it softens.
TEST_F(PostEffectGLTest, DepthOfFieldKeepsTheFocusSharp)
{
    auto manager = Manager();
    sealengine::CDOFFrame dof;
    ASSERT_TRUE(dof.Create(engine_, 0, 0, 8, 8, manager.get())) << gfx::LastShaderLog();
    IRenderTexture* scene = Halves(0xFFFF0000u, 0xFF0000FFu);
    IRenderTexture* zMap = Target(8, 8, 0xFF808080u);
    const float depth = 100.0f * (128.0f / 255.0f);
    const auto draw = [&](float focus) {
        return RenderToPixels(8, 8, 0, [&] {
            ASSERT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            EXPECT_TRUE(dof.Draw(engine_, scene, zMap, 100.0f, focus, 1.0f, 0.5f)) << gfx::LastShaderLog();
            EXPECT_TRUE(engine_->EndScene());
        });
    };
    for (const float focus : {depth, 0.0f}) {
        SCOPED_TRACE(focus);
        const auto pixels = draw(focus);
        ASSERT_EQ(pixels.size(), 64u);
        EXPECT_TRUE(enginetest::NearColour(pixels[3], 0xFFFF0000u, 3));
        EXPECT_TRUE(enginetest::NearColour(pixels[4], 0xFF0000FFu, 3));
    }
    const auto soft = draw(1.0f);
    EXPECT_GT(soft[3] & 0xFF, 20u) << "blue reaches left of the edge";
    EXPECT_GT((soft[4] >> 16) & 0xFF, 20u) << "red reaches right of it";
    scene->Release();
    zMap->Release();
    EXPECT_TRUE(errors_.texts.empty());
}

} // namespace
