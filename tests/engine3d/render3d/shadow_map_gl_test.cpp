// The shadow, caster and blur GLSL as the device compiles them, and one
// shadow pass drawn on the offscreen context.
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/render3d/shader_manager.h"
#include "engine3d/render3d/split_shadow_map.h"
#include "platform/gfx/gfx.h"
#include "tests/engine3d/render3d/shader_archive_gl.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using sealengine::CShaderManager;
namespace gfx = platform::gfx;

// gl-tests: ShadowShaderSourceTest.*
class ShadowShaderSourceTest : public shaderarchive::ShaderArchiveGLTest {
protected:
    // The shadow map's shaders alone.
    std::unique_ptr<CShaderManager> Manager() { return ShaderArchiveGLTest::Manager(shaderarchive::ShadowEntries()); }

    // A float target cannot be read back as bytes: copy it texel for texel
    // into an 8-bit one with the fixed-function stage first.
    std::vector<std::uint32_t> Show(IRenderTexture* texture, int size)
    {
        IVertexBuffer* quad = ScreenQuad(0, 0, static_cast<float>(size), static_cast<float>(size));
        auto pixels = RenderToPixels(size, size, 0, [&] {
            ASSERT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            engine_->SetZEnable(false);
            engine_->SetTextureFilter(0, 0, false);
            EXPECT_TRUE(texture->SetToStage(0));
            engine_->SetFixedFunctionSprite(false, false, false);
            engine_->SetColorOperation(0, 1);
            engine_->SetAlphaOperation(0, 1);
            EXPECT_TRUE(quad->SetStream());
            EXPECT_TRUE(quad->DrawStrip());
            texture->RemoveFromStage(0);
            EXPECT_TRUE(engine_->EndScene());
        });
        quad->Release();
        return pixels;
    }
};

TEST_F(ShadowShaderSourceTest, CasterShadowAndBlurKeysCompile)
{
    auto manager = Manager();
    for (const std::uint32_t key : {2u, 16386u}) {
        EXPECT_TRUE(manager->GetVertexShader(key)) << key << " " << gfx::LastShaderLog();
    }
    std::vector<std::uint32_t> pixelKeys = {6};
    for (const slkpack::BlurVariant& blur : slkpack::BlurVariants())
        pixelKeys.push_back(slkpack::BlurKey(blur));
    for (const std::uint32_t key : pixelKeys) {
        EXPECT_TRUE(manager->GetPixelShader(key)) << key << " " << gfx::LastShaderLog();
    }
    EXPECT_TRUE(errors_.texts.empty());
}

// A floor square under a unit caster sphere, lit from straight above: the
// map holds the floor's depth (and its square) on the half it covers and the
// white clear elsewhere.
TEST_F(ShadowShaderSourceTest, FloorHalfFillsTheMapWithItsDepth)
{
    auto manager = Manager();
    sealengine::CSplitShadowMap split;
    ASSERT_TRUE(split.Recreate(9, engine_, manager.get())); // 8 x 8
    sealengine::CShadowMap& map = *split.Get(0);
    sealengine::ShadowSharedRecord shared;
    shared.lightDirection = {0, -1, 0};
    shared.cameraForward = {0, 0, 1};
    map.SetShared(shared);
    sealengine::CSphereVolumeList unit;
    unit.Add({{0, 0, 0}, 1});
    ASSERT_TRUE(map.Fit(0, unit, 0, 1));

    // x from 0 to 2 covers the right half of the map (light x runs along world x).
    IVertexBuffer* floor = engine_->CreateVertexBuffer();
    const std::int32_t position = 1;
    ASSERT_TRUE(floor->Create(4, &position, 1, false));
    const float corners[12] = {0, 0, 2, 2, 0, 2, 0, 0, -2, 2, 0, -2};
    std::memcpy(floor->Lock(), corners, sizeof corners);
    ASSERT_TRUE(floor->Unlock());

    math::Matrix4 identity{};
    identity(0, 0) = identity(1, 1) = identity(2, 2) = identity(3, 3) = 1;
    ASSERT_TRUE(engine_->BeginScene());
    engine_->ResetStates();
    engine_->SetCullMode(0); // none: the square's winding is not the point here
    ASSERT_TRUE(map.BeginPass());
    ASSERT_TRUE(map.RenderCaster(identity, false, nullptr, nullptr)) << gfx::LastShaderLog();
    ASSERT_TRUE(floor->SetStream());
    ASSERT_TRUE(floor->DrawStrip());
    ASSERT_TRUE(map.EndPass());
    ASSERT_TRUE(engine_->EndScene());
    floor->Release();

    // Eye 1.03 above the centre, depth from 0.03 to 2.03 over 1.1: the floor at 1 / 2.2.
    const auto depth = static_cast<std::uint32_t>(std::lround(255 / 2.2));
    const auto square = static_cast<std::uint32_t>(std::lround(255 / 2.2 / 2.2));
    const auto pixels = Show(map.GetShadowTexture(), 8);
    ASSERT_EQ(pixels.size(), 64u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * 8 + x)];
            const std::uint32_t expected = x < 4 ? 0xFFFFFF00u : (0xFF000000u | depth << 16 | square << 8);
            EXPECT_TRUE(enginetest::NearColour(p & 0xFFFFFF00u, expected, 2)) << x << "," << y;
        }
    // The blur keeps a flat area flat and softens the edge between the halves.
    const auto blurred = Show(map.GetBlurredTexture(), 8);
    EXPECT_TRUE(enginetest::NearColour(blurred[0] & 0xFFFFFF00u, 0xFFFFFF00u, 2));
    EXPECT_TRUE(enginetest::NearColour(blurred[7] & 0xFFFFFF00u, 0xFF000000u | depth << 16 | square << 8, 2));
    const std::uint32_t edge = (blurred[3] >> 16) & 0xFF;
    EXPECT_GT(edge, depth + 5);
    EXPECT_LT(edge, 250u);
    EXPECT_TRUE(errors_.texts.empty());
}

} // namespace
