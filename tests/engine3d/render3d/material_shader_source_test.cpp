// The material GLSL sources as the device compiles them: a sample of every
// key the draw state forms, then two keys drawn on the offscreen context
// through a layout without normals.
#include <gtest/gtest.h>

#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/renderer_shader.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/fs/native_path.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using sealengine::CShader;
using sealengine::CShaderManager;
namespace gfx = platform::gfx;

// gl-tests: MaterialShaderSourceTest.*
class MaterialShaderSourceTest : public enginetest::EngineTest {
protected:
    // "Data\Shader.slk" of the real sources with the given keys.
    std::unique_ptr<CShaderManager> Manager(const std::vector<std::uint32_t>& keys)
    {
        auto manager = shaderarchive::Manager(engine_, tmp_, "base", shaderarchive::MaterialEntries(keys));
        // EXPECT rather than ASSERT: a fatal assertion needs a function returning void, so a
        // failed load is recorded and the manager is still returned.
        EXPECT_TRUE(manager->LoadArchive());
        return manager;
    }

    testsupport::TempFolder tmp_;
    testsupport::SealErrorCapture errors_;
};

TEST_F(MaterialShaderSourceTest, SampledKeysCompile)
{
    // Every 128th key, and the keys that set the most bits.
    const std::vector<std::uint32_t> all = slkpack::MaterialShaderKeys();
    std::vector<std::uint32_t> keys;
    for (std::size_t i = 0; i < all.size(); i += 128)
        keys.push_back(all[i]);
    // The stride of 128 reaches the last key only when the size is one above a multiple of 128, so
    // it is added by hand; a repeat does no harm.
    keys.push_back(all.back());
    // These bits make 0x51609B. Bit 2 stays clear because the loop below sets it for the pixel
    // shader, giving 0x51609F.
    keys.push_back(3 | 1u << 3 | 1u << 4 | 1u << 7 | 1u << 13 | 1u << 14 | 1u << 16 | 1u << 20 | 1u << 22);
    auto manager = Manager(keys);
    for (const std::uint32_t key : keys) {
        EXPECT_TRUE(manager->GetVertexShader(key)) << std::hex << key << " " << gfx::LastShaderLog();
        EXPECT_TRUE(manager->GetPixelShader(key | 4)) << std::hex << key << " " << gfx::LastShaderLog();
    }
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(MaterialShaderSourceTest, PlainAndLitFoggedKeysDraw)
{
    constexpr std::uint32_t kPlain = 3, kLitFogged = 3 | 1u << 7 | 1u << 13;
    auto manager = Manager({kPlain, kLitFogged});
    CShader shader(engine_, manager.get());
    sealengine::CDrawParam draw;
    sealengine::ShaderFrameInputs frame;
    math::Matrix4 identity{};
    identity(0, 0) = identity(1, 1) = identity(2, 2) = identity(3, 3) = 1;
    draw.worldMatrix = frame.view = frame.projection = identity;
    // The multiply colour keeps red alone and the add colour brings blue 0.5, about 0x80, so the
    // plain key gives 0xFFFF0080. The lit key halves red through the 0.5 ambient but not the added
    // blue: 0xFF800080.
    draw.multiplyColour[0] = 1, draw.multiplyColour[1] = 0, draw.multiplyColour[2] = 0;
    draw.addColour[2] = 0.5f;
    std::vector<float> lights(41, 0.0f);
    lights[14] = lights[15] = lights[16] = 0.5f; // ambient
    // A bare pointer into the vector, which must neither grow nor go away while the frame is in
    // use.
    frame.lights = lights.data();
    frame.lightCount = 41;

    IVertexBuffer* quad = ClipQuad(4, 4);
    for (const auto& [shaderKey, expected] : {std::pair{kPlain, 0xFFFF0080u}, std::pair{kLitFogged, 0xFF800080u}}) {
        // A plain copy, since before C++20 a lambda cannot capture a structured binding.
        const std::uint32_t key = shaderKey;
        const auto pixels = RenderToPixels(4, 4, 0xFF00FF00u, [&] {
            // A fatal failure here leaves only the lambda; the pixel check after it still runs.
            ASSERT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            engine_->SetZEnable(false);
            EXPECT_TRUE(shader.ApplyKeys(draw, frame, key, key | 4)) << gfx::LastShaderLog();
            EXPECT_TRUE(quad->SetStream());
            EXPECT_TRUE(quad->DrawStrip());
            EXPECT_TRUE(engine_->EndScene());
        });
        // Index 5 is column 1 of row 1 in the 4 x 4 target, inside the quad. The green clear
        // colour matches neither expected value, so an undrawn quad fails.
        EXPECT_TRUE(enginetest::NearColour(pixels[5], expected, 2)) << std::hex << key << " " << gfx::LastShaderLog();
    }
    shader.Reset();
    quad->Release();
}

} // namespace
