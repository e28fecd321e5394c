// A model from the model writer drawn the way a drawable draws it: its
// meshes through the real device, the renderer and its shader object, with
// the material GLSL compiled in compile mode by the project's compiler
// library. Each case switches on one feature and compares the frame read back
// with a golden picture in tests/engine3d/render3d/golden.
//
// TOBIN_WRITE_GOLDEN=1 writes the golden pictures anew (into the source tree)
// instead of comparing; look at them before committing. The checks on what
// each picture must show run either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "engine3d/model/camera.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/render3d/shader_manager.h"
#include "engine3d/render3d/material.h"
#include "engine3d/render3d/mesh.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/sphere_volume.h"
#include "engine3d/render3d/surface_texture.h"
#include "engine3d/render3d/draw_order.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/split_shadow_map.h"
#include "platform/dynlib/dynlib.h"
#include "platform/fs/native_path.h"
#include "platform/gfx/gfx.h"
#include "tests/engine3d/model/pol_text.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/golden_picture.h"
#include "tests/support/seal_error_capture.h"
#include "tools/polc/pol_writer.h"
#include "tools/slkpack/slk_writer.h"

namespace sealengine {
namespace {

namespace gfx = platform::gfx;

constexpr int kSide = 48;
constexpr std::uint32_t kBackground = 0xFF304050;
constexpr int kTolerance = 3;
constexpr float kFar = 4.0f;
// The model's units are inches; the engine's are metres.
constexpr math::Vector3 kEye{0.25f, 0.7f, -1.15f};

// A floor, a box on it and a pane standing before the box (seen from both
// sides), under the camera of every case.
const std::string kModel = R"pol(pol 5
material "floor"
  texture "floor.png" 1 1 1
end
material "box"
  texture "box.png" 1 1 1
end
material "pane"
  texture "pane.png" 1 1 1
end
object "floor" 0
  vertex -25 0 -25 0 1
  vertex 25 0 -25 0 1
  vertex -25 0 25 0 1
  vertex 25 0 25 0 1
  uv1 0 0
  uv1 3 0
  uv1 0 3
  uv1 3 3
  colour 0xFFFFFFFF
  face v 0 3 2 uv1 0 3 2 normals 0 1 0 0 1 0 0 1 0
  face v 0 1 3 uv1 0 1 3 normals 0 1 0 0 1 0 0 1 0
end
object "box" 1
  vertex -6 0 -6 0 1
  vertex 6 0 -6 0 1
  vertex -6 12 -6 0 1
  vertex 6 12 -6 0 1
  vertex -6 0 6 0 1
  vertex 6 0 6 0 1
  vertex -6 12 6 0 1
  vertex 6 12 6 0 1
  uv1 0 0
  uv1 1 0
  uv1 1 -1
  uv1 0 -1
  colour 0xFFFFFFFF
  face v 0 2 6 uv1 0 1 2 normals -1 0 0 -1 0 0 -1 0 0
  face v 0 6 4 uv1 0 2 3 normals -1 0 0 -1 0 0 -1 0 0
  face v 1 5 7 uv1 0 1 2 normals 1 0 0 1 0 0 1 0 0
  face v 1 7 3 uv1 0 2 3 normals 1 0 0 1 0 0 1 0 0
  face v 2 3 7 uv1 0 1 2 normals 0 1 0 0 1 0 0 1 0
  face v 2 7 6 uv1 0 2 3 normals 0 1 0 0 1 0 0 1 0
  face v 0 1 3 uv1 0 1 2 normals 0 0 -1 0 0 -1 0 0 -1
  face v 0 3 2 uv1 0 2 3 normals 0 0 -1 0 0 -1 0 0 -1
  face v 4 6 7 uv1 0 1 2 normals 0 0 1 0 0 1 0 0 1
  face v 4 7 5 uv1 0 2 3 normals 0 0 1 0 0 1 0 0 1
end
)pol" + poltext::Pane("pane(both)", 2, 9, 16, -11) + "bone \"Root\" 0 -1 pos 0 0 0 rot 0 0 0 1\n";

// A frame read back: ARGB words, top row first.
struct Frame {
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSide + x)]; }
};

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Compares the frame with its golden picture, each colour channel within the
// tolerance; with the switch set, writes the golden picture instead.
void ExpectGolden(const Frame& frame, const std::string& name)
{
    testsupport::ExpectGoldenPicture({kSide, kSide, frame.pixels}, "tests/engine3d/render3d/golden", name, kTolerance);
}

// Pixels of two frames that differ by more than the tolerance.
int Differing(const Frame& a, const Frame& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += !enginetest::NearColour(a.pixels[i], b.pixels[i], kTolerance);
    return n;
}

// The renderer as the scene view hands it to drawables; a draw can be marked
// as one with a soft fog edge, as a particle drawable's would be.
class GoldenRenderer final : public CRenderer {
public:
    bool SetupShader(const CDrawParam& draw) override
    {
        if (!softFogEdge)
            return CRenderer::SetupShader(draw);
        CDrawParam marked = draw;
        marked.softFogEdge = 1;
        return CRenderer::SetupShader(marked);
    }
    bool softFogEdge = false;
};

math::Matrix4 Perspective(float fovY, float nearClip, float farClip)
{
    const float ys = 1.0f / std::tan(fovY / 2), q = farClip / (farClip - nearClip);
    return {{ys, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -nearClip * q, 0}};
}

// gl-tests: MeshDrawGoldenTest.*
class MeshDrawGoldenTest : public enginetest::EngineTest {
protected:
    bool CreateOnSetUp() override { return false; }

    // The device, shader model 2.0 only when asked, then the model's
    // drawable with its textures and buffers, and compile mode over the GLSL
    // sources.
    void Start(bool shaderModel3 = true)
    {
        if (!shaderModel3) {
            ASSERT_TRUE(engine_->CreateDevice());
            gfx::Caps caps = Device()->GetCaps();
            caps.vertexShaderVersion = caps.pixelShaderVersion = 20;
            engine_->DetachListeners();
            engine_->Release();
            gfx::TestOverrides().overrideCaps = true;
            gfx::TestOverrides().caps = caps;
            engine_ = MakeEngine();
        }
        ASSERT_TRUE(engine_->CreateDevice());
        ASSERT_EQ(engine_->SupportsShaderModel3(), shaderModel3);

        tmp_.Write("base/Data/Shader/Renderer/shader_vs_output.fx", std::string());
        tmp_.Write("base/Data/Shader/Renderer/shader_vs.fx", shaderarchive::Glsl("material_vs.glsl"));
        tmp_.Write("base/Data/Shader/Renderer/shader_ps.fx", shaderarchive::Glsl("material_ps.glsl"));
        library_ = platform::dynlib::Open(testsupport::ShaderCompilerLibrary());
        ASSERT_NE(library_, nullptr) << platform::dynlib::LastError();
        shaders_ = std::make_unique<CShaderManager>(engine_, true, platform::fs::FromNativePath(tmp_.Join("base")));
        ASSERT_TRUE(shaders_->IsCompileMode());
        ASSERT_TRUE(shaders_->LoadArchive());
        ASSERT_TRUE(renderer_.Init(engine_, shaders_.get(), pictures_.resources.get()));

        polfile::Model model;
        std::string error;
        ASSERT_TRUE(polfile::ParseText(kModel, model, error)) << error;
        const std::vector<unsigned char> pol = polfile::Write(model);
        data_ = new CPolyData("Model\\Test", pictures_.manager, nullptr);
        ASSERT_TRUE(data_->Build(0, pol.data(), pol.size(), nullptr, "Model\\Test\\Test.pol", nullptr, nullptr))
            << Shown();
        object_ = new CPolyObject;
        ASSERT_TRUE(object_->Create(data_, true, &surfaces_)) << Shown();
        ASSERT_TRUE(surfaces_.CreateTextures(engine_, false));
        ASSERT_TRUE(object_->CreateDeviceObjects(engine_)) << Shown();
        for (CMesh* mesh : object_->meshes.meshes)
            byName_[mesh->name] = mesh;
        ASSERT_EQ(byName_.size(), 3u);
        object_->SetMeshDrawParams(false);

        // Camera above and before the box; a white light from the upper left front.
        Params().view = math::MatrixLookAt(kEye, {0, 0.1f, 0}, {0, 1, 0});
        Params().projection = Perspective(0.8f, 0.05f, kFar);
        Params().camera[0] = kEye.x, Params().camera[1] = kEye.y, Params().camera[2] = kEye.z;
        Params().farClip = kFar;
        renderer_.config.shaderLevel = shaderModel3 ? 3 : 2;
        // Only the light values a case sets count.
        auto* lights = new CLightParamList;
        lights->Values().assign(CLightParamList::kValueCount, 0.0f);
        Params().SetLightParams(lights);
        lights->ReleaseReference();
        SetLight(0.5f, -0.8f, 0.4f, {0.8f, 0.8f, 0.8f}, {0.3f, 0.3f, 0.3f});
    }

    void TearDown() override
    {
        renderer_.ReleaseShader();
        Params().SetLightParams(nullptr);
        Params().zMap = nullptr;
        if (object_)
            object_->Release();
        surfaces_.Clear();
        if (data_)
            data_->Release();
        shaders_.reset();
        if (library_)
            platform::dynlib::Close(library_);
        EngineTest::TearDown();
    }

    CRenderParam& Params() { return renderer_.params; }
    std::vector<float>& Lights() { return Params().GetLightParams()->Values(); }
    void SetLight(float x, float y, float z, math::Vector3 diffuse, math::Vector3 ambient)
    {
        std::vector<float>& l = Lights();
        l[8] = x, l[9] = y, l[10] = z;
        l[11] = diffuse.x, l[12] = diffuse.y, l[13] = diffuse.z;
        l[14] = ambient.x, l[15] = ambient.y, l[16] = ambient.z;
    }
    std::string Shown() const
    {
        std::string all;
        for (const auto& text : boxes_.texts)
            all += text + "\n";
        return all + gfx::LastShaderLog();
    }

    // One pass over some meshes, sorted as the scene view sorts them.
    struct Step {
        std::vector<std::string> names;
        int pass;
    };
    // The steps in order inside one scene into a cleared target (with
    // depth), read back; into the given target when there is one.
    Frame Draw(const std::vector<Step>& steps, IRenderTexture* into = nullptr, std::uint32_t clear = kBackground)
    {
        EXPECT_TRUE(object_->UpdateTransform(Params().view, 0.0f));
        // The case's mesh settings stand; the object sets the rest.
        std::vector<std::pair<float, std::int32_t>> kept;
        for (CMesh* mesh : object_->meshes.meshes)
            kept.emplace_back(mesh->alphaValue, mesh->textureFrame);
        object_->SetMeshDrawParams(false);
        for (std::size_t i = 0; i < kept.size(); ++i)
            std::tie(object_->meshes.meshes[i]->alphaValue, object_->meshes.meshes[i]->textureFrame) = kept[i];
        const auto draw = [&] {
            ASSERT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            if (sceneStart_)
                sceneStart_();
            for (const Step& step : steps) {
                CDrawInstanceList all, list;
                object_->AddToDrawList(all);
                for (CDrawInstance* drawable : all.Items())
                    if (std::count(step.names.begin(), step.names.end(), static_cast<CMesh*>(drawable)->name))
                        list.Add(drawable);
                EXPECT_EQ(list.GetCount(), int(step.names.size()));
                SortDrawInstances(list);
                Params().edgePass = step.pass == kPassEdge;
                EXPECT_TRUE(renderer_.BeginPass(*engine_, step.pass));
                // Outlines draw the back faces: the front ones are culled.
                // The pictures' culling, set behind the pass's record: no
                // mesh asks for culling, so it holds through the pass.
                engine_->SetCullMode(step.pass == kPassEdge ? 2 : 0);
                EXPECT_TRUE(list.Draw(step.pass, &renderer_, engine_)) << step.pass << "\n" << Shown();
                EXPECT_TRUE(renderer_.EndPass(*engine_, step.pass));
            }
            // The frame ends its shaders: the next target's clear uses the device too.
            EXPECT_TRUE(renderer_.EndShaders());
            EXPECT_TRUE(engine_->EndScene());
        };
        Frame frame;
        if (into) {
            EXPECT_TRUE(into->BeginRender());
            engine_->ClearTargetAndDepth(clear, 1.0f);
            draw();
            EXPECT_TRUE(into->EndRender());
            frame.pixels = Read(into);
        } else {
            frame.pixels = RenderToPixels(kSide, kSide, clear, draw);
        }
        EXPECT_EQ(frame.pixels.size(), std::size_t(kSide * kSide));
        frame.pixels.resize(std::size_t(kSide * kSide));
        return frame;
    }
    Frame DrawOpaque() { return Draw({{{"floor", "box"}, kPassOpaque}}); }
    CMesh& Mesh(const std::string& name) { return *byName_.at(name); }
    // A copy of the mesh's settings that the case may change.
    CPolyMesh& OwnSettings(const std::string& name)
    {
        ownSettings_.push_back(std::make_unique<CPolyMesh>(*Mesh(name).polyMesh));
        Mesh(name).polyMesh = ownSettings_.back().get();
        return *ownSettings_.back();
    }
    // A shining floor and box and a warm light whose mirror image in the
    // floor reaches the camera just before the box.
    void Shine()
    {
        for (const char* name : {"floor", "box"}) {
            CPolyMesh& settings = OwnSettings(name);
            settings.specularPower = 24.0f;
            settings.specularColour[0] = settings.specularColour[1] = settings.specularColour[2] = 0.5f;
        }
        SetLight(0.25f, -0.7f, -0.75f, {1.0f, 0.7f, 0.4f}, {0.25f, 0.2f, 0.2f});
        Params().specularValue = 1;
    }

    testsupport::SealErrorCapture boxes_;
    // Every picture from the writer's gradient: blue 10 x + y, green 100 + x,
    // red 3 y, alpha 200 - x, so the pane's right part falls below the alpha
    // test's 192 and the box's two frames differ in size and so in colour.
    testtextures::Pictures pictures_{{{"Model\\Test\\floor.png", {8, 8, false}},
                                      {"Model\\Test\\box.png", {8, 8, false}},
                                      {"Model\\Test\\box[1].png", {2, 2, false}},
                                      {"Model\\Test\\pane.png", {16, 16, true}}}};
    testsupport::TempFolder tmp_;
    platform::dynlib::Module library_ = nullptr;
    std::unique_ptr<CShaderManager> shaders_;
    GoldenRenderer renderer_;
    CPolyData* data_ = nullptr;
    CSurfaceTextureManager surfaces_;
    CPolyObject* object_ = nullptr;
    std::map<std::string, CMesh*> byName_;
    std::vector<std::unique_ptr<CPolyMesh>> ownSettings_;
    // Runs at the start of every drawn scene, after the states are reset.
    std::function<void()> sceneStart_;
};

// Brightness of a pixel: the sum of its channels.
int Sum(std::uint32_t argb) { return Channel(argb, 16) + Channel(argb, 8) + Channel(argb, 0); }
int Distance(std::uint32_t a, std::uint32_t b)
{
    return std::abs(Channel(a, 16) - Channel(b, 16)) + std::abs(Channel(a, 8) - Channel(b, 8)) +
        std::abs(Channel(a, 0) - Channel(b, 0));
}

// Pixels of the frame's picture: the far floor, the near floor, the box's
// front, the pane's left and right halves.
constexpr int kFarFloor[2] = {40, 21}, kNearFloor[2] = {24, 45}, kBoxFront[2] = {26, 22}, kPaneLeft[2] = {15, 30},
              kPaneRight[2] = {31, 30};

TEST_F(MeshDrawGoldenTest, Lighting)
{
    Start();
    Params().lighting = 0;
    const Frame unlit = DrawOpaque();
    Params().lighting = 1;
    const Frame lit = DrawOpaque();
    ExpectGolden(lit, "lighting.png");
    EXPECT_GT(Differing(lit, unlit), kSide * kSide / 4) << "lighting changes the picture";
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

// The default light parameters end in a tone curve that keeps white white:
// a lit surface keeps its hue (no channel is scaled apart from the others)
// and is not darkened to a fraction of its unlit colour.
TEST_F(MeshDrawGoldenTest, DefaultLightParametersKeepTheHue)
{
    Start();
    Params().GetLightParams()->Reset();
    Params().lighting = 0;
    const Frame unlit = DrawOpaque();
    Params().lighting = 1;
    const Frame lit = DrawOpaque();
    for (const int* at : {kFarFloor, kNearFloor, kBoxFront}) {
        const std::uint32_t a = unlit.At(at[0], at[1]), b = lit.At(at[0], at[1]);
        SCOPED_TRACE(testing::Message() << std::hex << a << " lit " << b);
        for (int shift : {16, 8, 0}) {
            const double ratio = double(Channel(b, shift) + 1) / double(Channel(a, shift) + 1);
            const double green = double(Channel(b, 8) + 1) / double(Channel(a, 8) + 1);
            EXPECT_NEAR(ratio / green, 1.0, 0.35) << "channel " << shift;
        }
        EXPECT_GT(Sum(b) * 2, Sum(a)) << "no darker than half";
    }
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, Fog)
{
    Start();
    const Frame clear = DrawOpaque();
    // Extinction over about a metre, blue in-scattering.
    Lights()[20] = 800.0f;
    Lights()[27] = 0.5f, Lights()[28] = 0.6f, Lights()[29] = 0.8f;
    Params().fogValue = 1;
    const Frame fogged = DrawOpaque();
    ExpectGolden(fogged, "fog.png");
    const auto change = [&](const int at[2]) { return Distance(fogged.At(at[0], at[1]), clear.At(at[0], at[1])); };
    EXPECT_GT(change(kFarFloor), change(kNearFloor)) << "the far floor lies deeper in the fog";
    EXPECT_GT(Channel(fogged.At(kFarFloor[0], kFarFloor[1]), 0), Channel(clear.At(kFarFloor[0], kFarFloor[1]), 0));
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, Edges)
{
    Start();
    object_->edge = true;
    Params().sceneFloatPairs[0] = 1.0f, Params().sceneFloatPairs[1] = 0.9f, Params().sceneFloatPairs[2] = 0.2f;
    const Frame edged = Draw({{{"floor"}, kPassOpaque}, {{"box"}, kPassEdge}});
    ExpectGolden(edged, "edges.png");
    EXPECT_TRUE(enginetest::NearColour(edged.At(kBoxFront[0], kBoxFront[1]), 0xFFFFE633u, 2))
        << "the box in the edge colour";
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, ZMapOutput)
{
    Start();
    const Frame depth = Draw({{{"floor", "box"}, kPassZMap}});
    ExpectGolden(depth, "z_map.png");
    for (const auto* at : {kFarFloor, kNearFloor, kBoxFront}) {
        EXPECT_EQ(Channel(depth.At(at[0], at[1]), 8), 0);
        EXPECT_EQ(Channel(depth.At(at[0], at[1]), 0), 0);
    }
    EXPECT_GT(Channel(depth.At(kFarFloor[0], kFarFloor[1]), 16), Channel(depth.At(kNearFloor[0], kNearFloor[1]), 16))
        << "red is view depth over the far clip";
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, Transparency)
{
    Start();
    const Frame behind = DrawOpaque();
    Mesh("pane(both)").alphaValue = 0.5f;
    const Frame glazed = Draw({{{"floor", "box"}, kPassOpaque}, {{"pane(both)"}, kPassTransparent}});
    ExpectGolden(glazed, "transparency.png");
    const std::uint32_t seen = glazed.At(kPaneLeft[0], kPaneLeft[1]);
    EXPECT_GT(Distance(seen, behind.At(kPaneLeft[0], kPaneLeft[1])), 10) << "the pane tints what lies behind";
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, SoftFogEdge)
{
    Start();
    IRenderTexture* zMap = Target(kSide, kSide, 0xFFFFFFFFu);
    Draw({{{"floor", "box"}, kPassZMap}}, zMap, 0xFFFFFFFFu); // nothing drawn: as far as can be
    const Frame behind = DrawOpaque();
    Mesh("pane(both)").alphaValue = 0.5f;
    const std::vector<Step> steps = {{{"floor", "box"}, kPassOpaque}, {{"pane(both)"}, kPassTransparent}};
    const Frame hard = Draw(steps);
    Params().zMap = zMap;
    Params().zMapWidth = Params().zMapHeight = kSide;
    Params().softFogEdgeValue = 1;
    Params().softFogEdgeWidth = 0.2f;
    renderer_.softFogEdge = true;
    const Frame soft = Draw(steps);
    ExpectGolden(soft, "soft_fog_edge.png");
    // Where the pane meets the floor it fades out; high on the pane, before
    // the far floor, it stays as it was.
    int fadedLow = 0;
    for (int x = 11; x < 33; ++x)
        fadedLow += Distance(soft.At(x, 33), hard.At(x, 33)) > 6;
    EXPECT_GT(fadedLow, 15);
    EXPECT_GT(Distance(hard.At(30, 17), behind.At(30, 17)), 20) << "the pane is there";
    EXPECT_EQ(soft.At(30, 17), hard.At(30, 17));
    Params().zMap = nullptr;
    zMap->Release();
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, TextureFrames)
{
    Start();
    const Frame first = DrawOpaque();
    Mesh("box").textureFrame = 1;
    const Frame second = DrawOpaque();
    ExpectGolden(second, "texture_frame.png");
    EXPECT_GT(Distance(second.At(kBoxFront[0], kBoxFront[1]), first.At(kBoxFront[0], kBoxFront[1])), 10);
    EXPECT_EQ(second.At(kNearFloor[0], kNearFloor[1]), first.At(kNearFloor[0], kNearFloor[1])) << "the floor keeps its";
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, AlphaTest)
{
    Start();
    CMesh& pane = Mesh("pane(both)");
    pane.alpha = false;
    const std::vector<Step> steps = {{{"floor", "box", "pane(both)"}, kPassOpaque}};
    const Frame whole = Draw(steps);
    OwnSettings("pane(both)").sprite = true;
    const Frame cut = Draw(steps);
    ExpectGolden(cut, "alpha_test.png");
    // The pane's texture falls below the test's 192 in its right half.
    EXPECT_EQ(cut.At(kPaneLeft[0], kPaneLeft[1]), whole.At(kPaneLeft[0], kPaneLeft[1]));
    EXPECT_GT(Distance(cut.At(kPaneRight[0], kPaneRight[1]), whole.At(kPaneRight[0], kPaneRight[1])), 10);
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

// Shader level 3 draws the specular highlight with shader model 3.0; a
// device with shader model 2.0 only runs at level 2, where the same frame
// forms keys without it.
TEST_F(MeshDrawGoldenTest, ShaderLevel3)
{
    Start();
    Shine();
    const Frame shining = DrawOpaque();
    Params().specularValue = 0;
    const Frame dull = DrawOpaque();
    ExpectGolden(shining, "shader_level_3.png");
    EXPECT_GT(Sum(shining.At(kNearFloor[0], kNearFloor[1] - 6)), Sum(dull.At(kNearFloor[0], kNearFloor[1] - 6)) + 30)
        << "a highlight on the floor before the box";
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

TEST_F(MeshDrawGoldenTest, ShaderLevel2)
{
    Start(false);
    Shine();
    const Frame level2 = DrawOpaque();
    Params().specularValue = 0;
    EXPECT_EQ(Differing(level2, DrawOpaque()), 0) << "no specular term below shader model 3.0";
    ExpectGolden(level2, "shader_level_2.png");
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

// The floor and the box lit from the upper left front, the box casting its
// shadow: a shadow pass draws the model's casters into a map fitted by one
// kind, then the receiving pass samples the map's blurred texture.
// gl-tests: ShadowGoldenTest.*
class ShadowGoldenTest : public MeshDrawGoldenTest {
protected:
    void StartShadows()
    {
        Start();
        shadowShaders_ = shaderarchive::Manager(engine_, tmp_, "shadow", shaderarchive::ShadowEntries());
        ASSERT_TRUE(shadowShaders_->LoadArchive());
        ASSERT_TRUE(split_.Recreate(3, engine_, shadowShaders_.get())) << Shown(); // 512 x 512
        // The pane stands outside the frame's steps: it casts nothing either.
        Mesh("pane(both)").noShadowMaking = true;
        object_->shadowCasting = true;
        projection_.Set(kSide, kSide, 0.05f, kFar, 0.8f * 180.0f / 3.14159265f);
    }
    void TearDown() override
    {
        split_.Release();
        shadowShaders_.reset();
        MeshDrawGoldenTest::TearDown();
    }

    // The floor and the box receiving the shadow of a map fitted by the kind.
    Frame DrawShadowed(int fittingKind)
    {
        CShadowMap& map = *split_.Get(0);
        ShadowSharedRecord shared;
        math::NormalizeVector(shared.lightDirection, math::Vector3{0.5f, -0.8f, 0.4f});
        shared.view = Params().view;
        shared.projection = &projection_;
        shared.cameraPosition = kEye;
        math::NormalizeVector(shared.cameraForward, math::Vector3{-kEye.x, 0.1f - kEye.y, -kEye.z});
        map.SetShared(shared);
        // The box: a foot on each side, standing on the floor.
        CSphereVolumeList box;
        box.Add({{0, 0.1524f, 0}, 0.264f});
        // The camera slice's light eye stands this far behind it: at 0 its
        // depth range is flat.
        map.SetMargin(0.5f);
        EXPECT_TRUE(map.Fit(fittingKind, box, 0.0f, 0.99f));

        EXPECT_TRUE(object_->UpdateTransform(Params().view, 0.0f));
        EXPECT_TRUE(engine_->BeginScene());
        engine_->ResetStates();
        EXPECT_TRUE(map.BeginPass());
        EXPECT_TRUE(object_->DrawShadow(&map)) << Shown();
        EXPECT_TRUE(map.EndPass());
        EXPECT_TRUE(engine_->EndScene());

        CRenderShadowParam shadow;
        shadow.lightView = map.LightView();
        shadow.lightViewProjection = map.LightViewProjection();
        shadow.lightTexture = map.LightTexture();
        shadow.bias = 0.007f;
        shadow.lightDirection = shared.lightDirection;
        Params().shadowParams[0] = shadow;
        Params().shadowsOn = 1;
        Params().shadowFlag = 1;
        object_->shadow = true;
        sceneStart_ = [&] {
            EXPECT_TRUE(map.GetBlurredTexture()->SetToStage(5));
            engine_->SetTextureFilter(5, 1, false);
            engine_->SetTextureClamp(5, true);
        };
        const Frame frame = DrawOpaque();
        sceneStart_ = nullptr;
        object_->shadow = false;
        Params().shadowsOn = 0;
        Params().shadowFlag = 0;
        return frame;
    }

    std::unique_ptr<CShaderManager> shadowShaders_;
    CSplitShadowMap split_;
    CProjection projection_;
};

TEST_F(ShadowGoldenTest, TheBoxShadowsTheFloorWithEitherFitting)
{
    StartShadows();
    const Frame unshadowed = DrawOpaque();
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const Frame shadowed = DrawShadowed(kind);
        ExpectGolden(shadowed, "shadow_fitting_" + std::to_string(kind) + ".png");
        // The shadow only darkens, and a patch of the floor beside the box lies in it.
        int darker = 0;
        for (std::size_t i = 0; i < shadowed.pixels.size(); ++i) {
            const int change = Sum(unshadowed.pixels[i]) - Sum(shadowed.pixels[i]);
            EXPECT_GE(change, -3 * kTolerance) << i % kSide << ", " << i / kSide;
            darker += change > 30;
        }
        EXPECT_GT(darker, 20);
        EXPECT_LT(darker, kSide * kSide / 3) << "the lit floor stays lit";
    }
    EXPECT_TRUE(boxes_.texts.empty()) << Shown();
}

} // namespace
} // namespace sealengine
