// A motion object drawn on the offscreen context through the material
// shader sources: each pose's skinned rectangle, read back as a picture.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/motion_object.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/renderer_shader.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/fs/native_path.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/polc/pol_writer.h"
#include "tools/slkpack/slk_writer.h"

namespace sealengine {
namespace {

namespace gfx = platform::gfx;

constexpr ShaderKey kSkinnedKey = kMaterialVertexKind | kVertexOperationBit;

// Draws every mesh with the plain skinned material keys.
struct SkinnedRenderer final : CRenderer {
    bool SetupShader(const CDrawParam& draw) override
    {
        return shader->ApplyKeys(draw, inputs, kSkinnedKey, kSkinnedKey | 4);
    }
    CShader* shader = nullptr;
    ShaderFrameInputs inputs;
};

math::Matrix4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// gl-tests: MotionObjectGLTest.*
class MotionObjectGLTest : public enginetest::EngineTest {
protected:
    static constexpr int kSize = 8;
    static constexpr float kInch = 0.0254f;

    // A rectangle 1 wide and 0.5 high around the origin at depth 0.5 (the
    // file holds inches); every corner follows bones 0 and 1 half and half.
    static polfile::Model Rectangle()
    {
        polfile::Model model;
        model.materials.push_back({"m", false, {}, {}});
        model.bones.push_back({"(Root)", 0, -1, {}, {0, 0, 0, 1}});
        model.bones.push_back({"arm", 1, 0, {}, {0, 0, 0, 1}});
        polfile::Object& o = model.slots.emplace_back().object;
        o.name = "skin";
        for (const auto& [x, y] : {std::pair{-0.5f, -0.25f}, {0.5f, -0.25f}, {-0.5f, 0.25f}, {0.5f, 0.25f}})
            o.vertices.push_back({x / kInch, y / kInch, 0.5f / kInch, {{0, 0.5f}, {1, 0.5f}}});
        o.uv1 = {0, 0};
        o.colours.emplace_back();
        o.faces.resize(2);
        const int corners[2][3] = {{0, 2, 1}, {1, 2, 3}};
        for (int f = 0; f < 2; ++f)
            for (int c = 0; c < 3; ++c)
                o.faces[static_cast<std::size_t>(f)].v[c] = corners[f][c];
        return model;
    }

    // The target as rows of '#' (drawn) and '.' (the green background). The
    // engine's states are not reset between pictures: the shader object
    // keeps the shader it made current.
    std::string Picture(CMotionObject& object, CRenderer& renderer)
    {
        const auto pixels = RenderToPixels(kSize, kSize, 0xFF00FF00u, [&] {
            ASSERT_TRUE(engine_->BeginScene());
            EXPECT_TRUE(renderer.BeginPass(*engine_, kPassOpaque));
            // Both faces, set behind the pass's record: no mesh asks for culling.
            engine_->SetCullMode(0);
            EXPECT_TRUE(object.Draw(kPassOpaque, &renderer, engine_)) << gfx::LastShaderLog();
            EXPECT_TRUE(renderer.EndPass(*engine_, kPassOpaque));
            EXPECT_TRUE(engine_->EndScene());
        });
        std::string rows;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x)
                rows +=
                    enginetest::NearColour(pixels[static_cast<std::size_t>(y * kSize + x)], 0xFFFFFFFFu, 8) ? '#' : '.';
            rows += '\n';
        }
        return rows;
    }

    testsupport::TempFolder tmp_;
    testsupport::SealErrorCapture errors_;
};

TEST_F(MotionObjectGLTest, SkinnedPoses)
{
    testtextures::Pictures pictures{std::map<std::string, testtextures::Size>{}};
    const std::vector<unsigned char> pol = polfile::Write(Rectangle());
    auto* data = new CPolyData("Model\\Skin", pictures.manager, nullptr);
    ASSERT_TRUE(data->Build(0, pol.data(), pol.size(), nullptr, "Model\\Skin\\Skin.pol", nullptr, nullptr));
    CSurfaceTextureManager textures;
    auto* object = new CMotionObject;
    ASSERT_TRUE(object->Create(data, false, &textures));
    data->Release(); // the object holds its own reference
    ASSERT_TRUE(object->CreateDeviceObjects(engine_));
    object->GetMeshList().ApplyMulAlpha(nullptr, 0, 1.0f);
    object->SetBoneBaseMatrices({Identity(), Identity()});

    tmp_.Write("base/Data/Shader.slk", slkpack::WriteArchive(shaderarchive::MaterialEntries({kSkinnedKey})));
    CShaderManager shaders(engine_, false, platform::fs::FromNativePath(tmp_.Join("base")));
    ASSERT_TRUE(shaders.LoadArchive());
    CShader shader(engine_, &shaders);
    SkinnedRenderer renderer;
    renderer.shader = &shader;
    renderer.inputs.view = renderer.inputs.projection = Identity();

    math::Matrix4 turned;
    math::SetRotationZMatrix(turned, 90);
    struct Pose {
        const char* name;
        std::vector<math::Matrix4> bones;
        const char* picture;
    };
    const Pose poses[] = {
        {"rest",
         {Identity(), Identity()},
         "........\n"
         "........\n"
         "........\n"
         "..####..\n"
         "..####..\n"
         "........\n"
         "........\n"
         "........\n"},
        // Half of bone 1's step to the right: the blend moves the rectangle by 0.5.
        {"blended step",
         {Identity(), math::MatrixTranslation({1, 0, 0})},
         "........\n"
         "........\n"
         "........\n"
         "....####\n"
         "....####\n"
         "........\n"
         "........\n"
         "........\n"},
        {"quarter turn",
         {turned, turned},
         "........\n"
         "........\n"
         "...##...\n"
         "...##...\n"
         "...##...\n"
         "...##...\n"
         "........\n"
         "........\n"},
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        ASSERT_TRUE(object->UpdateTransform(pose.bones, Identity(), 0, 0, 1));
        object->SetMeshDrawParams();
        EXPECT_EQ(Picture(*object, renderer), pose.picture);
    }
    shader.Reset();
    EXPECT_EQ(ReleaseReference(object), 0);
    EXPECT_TRUE(errors_.texts.empty());
}

} // namespace
} // namespace sealengine
