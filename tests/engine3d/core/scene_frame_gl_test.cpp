// Scenes made through the SealEngine rows and drawn by a scene view on the
// offscreen context: billboards, debug lines, a skinned model's normals and
// shadow sphere, depth of field, and a scene saved and loaded again. Each
// frame is compared with a golden picture in tests/engine3d/core/golden
// (TOBIN_WRITE_GOLDEN=1 writes them anew; look at them before committing)
// and checked for what it must show either way.
//
// The rows reach scenes of the engine component over a device-less graphics
// engine; each frame is drawn by a scene view of the test's own over the
// scene's model, on the real device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/script_library.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/render3d/seal_view.h"
#include "engine3d/render3d/shader_manager.h"
#include "engine3d/scene/seal_model.h"
#include "platform/fs/native_path.h"
#include "platform/gfx/gfx.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/engine3d/model/pol_text.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_view_device.h"
#include "tests/support/golden_picture.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/fx3de/effect_writer.h"
#include "tools/motc/mot_writer.h"
#include "tools/polc/pol_writer.h"
#include "tools/qarpack/qar_writer.h"
#include "tools/slkpack/slk_writer.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;
using testsupport::Picture;

constexpr int kWidth = 160, kHeight = 120;
constexpr std::uint32_t kClear = 0xFF283848u;
constexpr int kTolerance = 3;
constexpr char kGolden[] = "tests/engine3d/core/golden";

enum Row : std::uint32_t {
    kNewInstance = 8,
    kLoadInstance = 10,
    kSetInstanceType = 14,
    kSetInstancePos = 15,
    kSetInstanceCorner = 32,
    kSetInstanceVisible = 46,
    kSetInstanceDrawShadow = 47,
    kSetInstanceMakeShadow = 49,
    kLoadInstanceMotion = 58,
    kSetMotionFrame = 63,
    kAddDebugLine = 149,
    kMakeBoneDebugLine = 163,
    kSetCameraPos = 167,
    kSetCameraAngleY = 168,
    kSetCameraAngleX = 169,
    kSetDepthOfField = 178,
    kSetDepthOfFieldFocus = 179,
    kSetDepthOfFieldFNumber = 180,
    kSetDepthOfFieldFocalLength = 181,
    kSetShadowLightDir = 186,
    kSetShadowMapSizeLevel = 202,
    kSetFogValue = 204,
    kSetViewport = 222,
    kSetProjection = 223,
    kSetDrawMode = 226,
    kSetRenderOption = 228,
    kSetShadowMode = 230,
    kSetFog = 233,
    kSetSSAOStrength = 237,
    kSetDebugMode = 250,
    kSetBackCGName = 278,
    kSetBackCGVisible = 284,
    kSetSSAOParam = 288,
    kSetLightParam = 304,
    kSetThreadLoading = 306,
};

enum Kind : int { kPoly = 1, kMotion = 2, kBillboard = 3, kParticles = 8, kLines = 9 };

using rowtest::F;

// A box of the model text between two corners (inches), on one bone, its
// faces turned outward.
std::string Box(const char* name, float x0, float y0, float z0, float x1, float y1, float z1, int bone)
{
    std::string text = std::string("object \"") + name + "\" 0\n";
    for (int i = 0; i < 8; ++i)
        text += "  vertex " + std::to_string(i & 1 ? x1 : x0) + " " + std::to_string(i & 2 ? y1 : y0) + " " +
            std::to_string(i & 4 ? z1 : z0) + " " + std::to_string(bone) + " 1\n";
    text += "  uv1 0 0\n  uv1 1 0\n  uv1 1 -1\n  uv1 0 -1\n  colour 0xFFFFFFFF\n";
    struct Side {
        int a, b, c, d;
        const char* normal;
    };
    const Side sides[] = {{0, 2, 6, 4, "-1 0 0"}, {1, 5, 7, 3, "1 0 0"},  {0, 4, 5, 1, "0 -1 0"},
                          {2, 3, 7, 6, "0 1 0"},  {0, 1, 3, 2, "0 0 -1"}, {4, 6, 7, 5, "0 0 1"}};
    for (const Side& s : sides) {
        const std::string n = std::string(s.normal) + " " + s.normal + " " + s.normal;
        text += "  face v " + std::to_string(s.a) + " " + std::to_string(s.b) + " " + std::to_string(s.c) +
            " uv1 0 1 2 normals " + n + "\n";
        text += "  face v " + std::to_string(s.a) + " " + std::to_string(s.c) + " " + std::to_string(s.d) +
            " uv1 0 2 3 normals " + n + "\n";
    }
    return text + "end\n";
}

Bytes Compile(const std::string& text)
{
    polfile::Model model;
    std::string error;
    EXPECT_TRUE(polfile::ParseText(text, model, error)) << error;
    return polfile::Write(model);
}

// A stone base on the root bone and an arm above it on the bone "swing",
// which the motion writer's swing turns. A bone's position is the model's
// offset into its frame: the joint 40 units up is stored as -40.
Bytes Arm()
{
    return Compile("pol 5\nmaterial \"stone\"\n  texture \"stone.png\" 1 1 1\nend\n" +
                   Box("base", -12, 0, -12, 12, 40, 12, 0) + Box("arm", -4, 40, -4, 4, 80, 4, 1) +
                   "bone \"Root\" 0 -1 pos 0 0 0 rot 0 0 0 1\nbone \"swing\" 1 0 pos 0 -40 0 rot 0 0 0 1\n");
}

// The writer's swing with a still track for the root bone in front: a pose
// needs a track for every bone of the model.
Bytes ArmSwing()
{
    motfile::Motion motion = motfile::Swing(16);
    motfile::Track root;
    root.name = "Root";
    root.keys.resize(std::size_t(motion.frameCount));
    motion.tracks.front().parent = 0;
    motion.tracks.insert(motion.tracks.begin(), root);
    return motfile::Write(motion);
}

// A checkered floor 8 m across.
Bytes Floor()
{
    return Compile(R"pol(pol 5
material "floor"
  texture "floor.png" 1 1 1
end
object "floor" 0
  vertex -160 0 -160 0 1
  vertex 160 0 -160 0 1
  vertex -160 0 160 0 1
  vertex 160 0 160 0 1
  uv1 0 0
  uv1 8 0
  uv1 0 8
  uv1 8 8
  colour 0xFFFFFFFF
  face v 0 3 2 uv1 0 3 2 normals 0 1 0 0 1 0 0 1 0
  face v 0 1 3 uv1 0 1 3 normals 0 1 0 0 1 0 0 1 0
end
bone "Root" 0 -1 pos 0 0 0 rot 0 0 0 1
)pol");
}

// A PNG from the picture writer, each pixel's ARGB word from the function.
template <class Paint>
Bytes Png(int width, int height, bool alpha, Paint paint)
{
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    ISurface* s =
        alpha ? factory->CreateSurfaceWithAlpha(width, height, 32) : factory->CreateSurface(width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = paint(x, y);
            unsigned char* p = s->GetPixelAddress(x, y);
            p[0] = argb & 0xFF, p[1] = (argb >> 8) & 0xFF, p[2] = (argb >> 16) & 0xFF, p[3] = argb >> 24;
        }
    Bytes png = cgconv::EncodePNG(*s);
    s->Release();
    return png;
}

// A round spark of the colour, opaque in the middle and fading out at its rim.
Bytes Spark(std::uint32_t rgb)
{
    return Png(32, 32, true, [rgb](int x, int y) {
        const float r = std::hypot(x - 15.5f, y - 15.5f);
        const float a = r < 9 ? 1.0f : r > 15 ? 0.0f : (15 - r) / 6;
        return std::uint32_t(a * 255) << 24 | rgb;
    });
}

// Two emitters over the floor: additive sparks rising along a path, their
// quads hung below and left of each particle (offsets 1, 1), and smoke of
// standard blending drifting the other way, hung above and right (-1, -1).
const char* const kSparksEffect = R"(
オブジェクト sparks = {
	ブレンドタイプ = 加算
	テクスチャ = spark
	個数 = 8
	子フレーム = 20
	位置リスト = { 0, -0.8, 0.3, 0.0 }, { 20, 0.0, 0.6, 0.0 }
	方向タイプ = 指定方向
	方向 = 0, 1, 0
	方向角度 = 35
	速度 = 1.5, 0.5
	開始サイズ = 0.12
	終了サイズ = 0.05
	オフセットＸ = 1
	オフセットＹ = 1
}
オブジェクト smoke = {
	ブレンドタイプ = 標準
	テクスチャ = smoke
	個数 = 3
	子フレーム = 30
	位置リスト = { 0, 0.6, 0.2, -0.3 }, { 10, 0.7, 0.3, -0.3 }
	方向タイプ = 指定方向
	方向 = -1, 1, 0
	速度 = 0.6
	開始サイズ = 0.15
	終了サイズ = 0.35
	オフセットＸ = -1
	オフセットＹ = -1
	アルファフェードアウトフレーム = 10
}
)";

// The spark's frames: red, yellow, then pale blue.
constexpr std::uint32_t kSparkColours[3] = {0xFF3020u, 0xFFE040u, 0xA0E0FFu};

int Red(std::uint32_t argb) { return int((argb >> 16) & 0xFF); }
int Green(std::uint32_t argb) { return int((argb >> 8) & 0xFF); }
int Blue(std::uint32_t argb) { return int(argb & 0xFF); }

// gl-tests: SceneFrameGLTest.*
class SceneFrameGLTest : public enginetest::EngineTest {
protected:
    bool CreateOnSetUp() override { return false; }
    void SetUp() override
    {
        EngineTest::SetUp();
        // A game view of the frame's size: the scene's viewport is clipped to it.
        engine_->DetachListeners();
        engine_->Release();
        engine_ = new graphengine::CGraphEngine(kWidth, kHeight);
        engine_->SetWindow(window_);
        engine_->SetOption(&option_);
        ASSERT_TRUE(engine_->CreateDevice());
        ASSERT_TRUE(kSurfaceFactoryComponent.create(ComponentContext{}));
        decoder_ = RefPtr<decodecg::CDecodeCG>::Adopt(new decodecg::CDecodeCG);

        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Arm\\Arm.pol", Arm());
        writer.AddBytes("Model\\Arm\\stone.png", Png(16, 16, false, [](int x, int y) {
                            const bool rim = x == 0 || y == 0 || x == 15 || y == 15;
                            return rim ? 0xFF603018u : 0xFFC87838u + std::uint32_t(y * 2) * 0x010101u;
                        }));
        writer.AddBytes("Model\\Arm\\Swing.mot", ArmSwing());
        writer.AddBytes("Model\\Floor\\Floor.pol", Floor());
        writer.AddBytes("Model\\Floor\\floor.png", Png(16, 16, false, [](int x, int y) {
                            return (x < 8) == (y < 8) ? 0xFFD8D0C0u : 0xFF706858u;
                        }));
        for (int i = 0; i < 3; ++i)
            writer.AddBytes(i == 0 ? "Fx\\Spark\\Spark.png" : "Fx\\Spark\\Spark[" + std::to_string(i) + "].png",
                            Spark(kSparkColours[i]));
        Bytes sparks;
        ASSERT_TRUE(fx3de::Compile(kSparksEffect, "Fx\\Sparks", sparks));
        writer.AddBytes("Fx\\Sparks\\Sparks.3de", sparks);
        writer.AddBytes("Fx\\Sparks\\spark.png", Spark(0xFFC040u));
        writer.AddBytes("Fx\\Sparks\\smoke.png", Spark(0x9098A8u));
        // An opaque picture: drawn without blending.
        writer.AddBytes("Fx\\Tile\\Tile.png", Png(16, 16, false, [](int x, int y) {
                            return x == 7 || x == 8 || y == 7 || y == 8 ? 0xFFFFFFFFu : 0xFF2050C0u;
                        }));
        writer.AddBytes("Model\\Glass\\Glass.pol", Compile(R"pol(pol 5
material "stone"
  texture "stone.png" 1 1 1
end
material "glass"
  texture "glass.png" 1 1 1
end
)pol" + Box("block", -12, 0, -12, 12, 24, 12, 0) +
                                                         poltext::Pane("pane(both)(alpha)", 1, 20, 40, -30) +
                                                         "bone \"Root\" 0 -1 pos 0 0 0 rot 0 0 0 1\n"));
        writer.AddBytes("Model\\Glass\\stone.png", Png(16, 16, false, [](int x, int y) {
                            return (x < 8) == (y < 8) ? 0xFFC08040u : 0xFF804020u;
                        }));
        writer.AddBytes("Model\\Glass\\glass.png", Png(16, 16, true, [](int, int) { return 0x60A0D0FFu; }));
        // A back CG of hills under a pale sky.
        writer.AddBytes("Back\\Hills.bmp", Png(80, 40, false, [](int x, int y) {
                            return y > 24 + (x / 8) % 3 ? 0xFF307830u : 0xFFB0D0F0u;
                        }));
        Bytes archive;
        std::string error;
        ASSERT_TRUE(writer.Build(archive, error)) << error;
        tmp_.Write("base/Data/3DData.red", archive);

        shaders_ = shaderarchive::Manager(engine_, tmp_, "shaders", shaderarchive::GameArchive());
        ASSERT_TRUE(shaders_->LoadArchive());

        testsupport::SealEngineRig& rig = rig_.rig;
        rig.mainSystem.folder = platform::fs::FromNativePath(tmp_.Join("base"));
        rig.surfaceFactory = factory_.Get();
        rig.decoder = decoder_.Get();
        // Enough of a device for the scenes' own views, which never draw.
        rig.graphEngine.makeTexture = [this] { return &table_; };
        viewDevice_.Equip(rig.graphEngine);
    }

    void TearDown() override
    {
        for (int p = 0; p < rig_.App().GetPluginCount(); ++p)
            if (rig_.App().FindPlugin(p))
                Model(p).instances.ReleaseAll();
        shaders_.reset();
        EngineTest::TearDown();
    }

    std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args)
    {
        args.resize(12);
        std::intptr_t result = 0;
        EXPECT_TRUE(CallSealEngineFunction(number, args.data(), &result)) << number;
        return result;
    }
    // A row that answers true.
    void Set(std::uint32_t number, std::vector<std::intptr_t> args)
    {
        EXPECT_EQ(Call(number, std::move(args)), 1) << "row " << number;
    }

    CSealEngine& Engine(int p) { return rig_.App().FindPlugin(p)->Engine(); }
    CSealModel& Model(int p) { return Engine(p).Model(); }

    // A scene of shader level 3 filling the frame, lit, loading at once,
    // its camera at the eye turned by yaw and pitch (degrees).
    // A floor and an arm before the hills' back CG, in a quarter-screen
    // viewport at (x, y), with depth of field's switch on.
    int QuarterSceneWithBackCG(int x, int y)
    {
        const int p = NewScene(0, 1.0f, -2.0f, 0, -20);
        Set(kSetViewport, {p, x, y, kWidth / 2, kHeight / 2});
        Set(kSetProjection, {p, F(kWidth / 2), F(kHeight / 2), F(0.1f), F(20.0f), F(45.0f)});
        NewObject(p, kPoly, "Model\\Floor");
        NewArm(p, 0, 0.0f, 0.0f);
        testsupport::FakeString hills("Back\\Hills");
        Set(kSetBackCGName, {p, 0, hills.Word()});
        Set(kSetBackCGVisible, {p, 0, 1});
        Set(kSetRenderOption, {p, 2, 1});
        return p;
    }
    int NewScene(float x, float y, float z, float yaw, float pitch, float fov = 45.0f)
    {
        const int p = rig_.App().AddPlugin();
        rig_.rig.graphEngine.hasDevice = false;
        Set(kSetThreadLoading, {p, 0});
        Set(kSetDrawMode, {p, 3});
        Set(kSetViewport, {p, 0, 0, kWidth, kHeight});
        Set(kSetProjection, {p, F(kWidth), F(kHeight), F(0.1f), F(20.0f), F(fov)});
        Set(kSetRenderOption, {p, 1, 1});
        Set(kSetCameraPos, {p, F(x), F(y), F(z)});
        Set(kSetCameraAngleY, {p, F(yaw)});
        Set(kSetCameraAngleX, {p, F(pitch)});
        return p;
    }
    int NewObject(int p, int kind, const std::string& name, float x = 0, float y = 0, float z = 0)
    {
        const int o = int(Call(kNewInstance, {p}));
        Set(kSetInstanceType, {p, o, kind});
        if (!name.empty()) {
            testsupport::FakeString text(name);
            Set(kLoadInstance, {p, o, text.Word()});
        }
        Set(kSetInstancePos, {p, o, F(x), F(y), F(z)});
        return o;
    }
    // The arm swung to the frame of its motion.
    int NewArm(int p, float frame, float x = 0, float z = 0)
    {
        const int arm = NewObject(p, kMotion, "Model\\Arm", x, 0, z);
        testsupport::FakeString swing("Swing");
        Set(kLoadInstanceMotion, {p, arm, swing.Word()});
        Set(kSetMotionFrame, {p, arm, F(frame)});
        return arm;
    }
    // A square billboard of the sequence, half a side across each way, at a
    // frame of it.
    int NewBillboard(int p, const char* name, float half, float frame, float x, float y, float z)
    {
        const int o = NewObject(p, kBillboard, name, x, y, z);
        const float corners[4][2] = {{-half, half}, {half, half}, {-half, -half}, {half, -half}};
        for (int i = 0; i < 4; ++i)
            Set(kSetInstanceCorner, {p, o, i, F(corners[i][0]), F(corners[i][1]), F(0)});
        Set(kSetMotionFrame, {p, o, F(frame)});
        return o;
    }

    // One frame of the scene as its model stands (its objects posed, no time
    // passing), drawn by a new scene view into a target of the frame's size
    // at the sprites' screen offset; the last of several drawn in a row by
    // that view.
    Picture Draw(int p, int frames = 1, int offsetX = 0, int offsetY = 0)
    {
        CSealEngine& scene = Engine(p);
        scene.Model().Update(0, 100);
        CSealView view(nullptr, nullptr, shaders_.get());
        view.SetScreenOffset(offsetX, offsetY);
        view.SetResourceManager(scene.Resources());
        view.SetGameTextureManager(scene.GameTextures());
        view.SetThreadLoading(false);
        EXPECT_TRUE(view.Init(engine_, &scene.Model())) << Shown();
        // The first build makes the drawables and their device objects.
        EXPECT_TRUE(view.Build(0)) << Shown();
        if (afterFirstBuild_)
            afterFirstBuild_(view);
        Picture picture{kWidth, kHeight, {}};
        for (int frame = 0; frame < frames; ++frame)
            picture.pixels = RenderToPixels(kWidth, kHeight, kClear, [&] {
                ASSERT_TRUE(engine_->BeginScene());
                EXPECT_TRUE(view.Build(0)) << Shown();
                EXPECT_TRUE(view.Draw()) << Shown();
                EXPECT_TRUE(engine_->EndScene());
            });
        EXPECT_FALSE(view.IsBuilding());
        view.ReleaseDeviceObjects();
        EXPECT_EQ(picture.pixels.size(), std::size_t(kWidth * kHeight));
        picture.pixels.resize(std::size_t(kWidth * kHeight));
        return picture;
    }

    std::string Shown() const
    {
        std::string all;
        for (const auto& text : errors_.texts)
            all += text + "\n";
        return all + platform::gfx::LastShaderLog();
    }
    void ExpectGolden(const Picture& picture, const char* name)
    {
        testsupport::ExpectGoldenPicture(picture, kGolden, name, kTolerance);
    }
    // Pixels of the picture inside a box that the test holds true of.
    template <class Test>
    int Count(const Picture& picture, int x0, int y0, int x1, int y1, Test test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(picture.At(x, y)) ? 1 : 0;
        return n;
    }
    int CountAll(const Picture& picture, auto test) const { return Count(picture, 0, 0, kWidth, kHeight, test); }

    RefPtr<ISurfaceFactory> factory_ = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    RefPtr<decodecg::CDecodeCG> decoder_;
    shadertest::FakeTexture table_;
    testsupport::FakeViewDevice viewDevice_;
    testsupport::TempFolder tmp_;
    std::unique_ptr<CShaderManager> shaders_;
    testsupport::SealEngineTargetRig rig_;
    testsupport::SealErrorCapture errors_;
    std::function<void(CSealView&)> afterFirstBuild_;
};

// Three billboards over the floor: a spark near the camera at its second
// frame, the same spark far off at its first, and an opaque tile between.
TEST_F(SceneFrameGLTest, BillboardsShowTheirFrameAtTheirDistance)
{
    const int p = NewScene(0, 1.2f, -3.0f, 0, -12);
    NewObject(p, kPoly, "Model\\Floor");
    NewBillboard(p, "Fx\\Spark", 0.3f, 1.5f, -0.6f, 0.9f, -1.5f);
    NewBillboard(p, "Fx\\Spark", 0.3f, 0.0f, 0.9f, 0.9f, 2.0f);
    NewBillboard(p, "Fx\\Tile", 0.25f, 0.0f, 0.1f, 0.6f, 0.0f);
    const Picture frame = Draw(p);
    ExpectGolden(frame, "billboards.png");

    // The pictures' colours as the default tone curve lifts their middle tones.
    const auto yellow = [](std::uint32_t c) { return Red(c) > 200 && Green(c) > 180 && Blue(c) < 180; };
    const auto red = [](std::uint32_t c) { return Red(c) > 200 && Green(c) < 150 && Blue(c) < 120; };
    const auto tileBlue = [](std::uint32_t c) { return Blue(c) > 150 && Red(c) < 120; };
    // The near spark plays frame 1 on the left; the far one frame 0 on the right, smaller.
    const int nearYellow = Count(frame, 0, 0, kWidth / 2, kHeight, yellow);
    const int farRed = Count(frame, kWidth / 2, 0, kWidth, kHeight, red);
    EXPECT_GT(nearYellow, 100);
    EXPECT_GT(farRed, 20);
    EXPECT_GT(nearYellow, 2 * farRed) << "the nearer spark is the larger";
    EXPECT_EQ(Count(frame, 0, 0, 70, kHeight, red), 0) << "the near spark shows no other frame";
    EXPECT_GT(CountAll(frame, tileBlue), 50) << "the opaque tile";
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// A particle effect at three of its frames: both blend types, quads hung off
// their particles both ways; then with its path lines.
TEST_F(SceneFrameGLTest, ParticleEffectsPlayFrameByFrame)
{
    const int p = NewScene(0, 1.0f, -2.6f, 0, -10);
    NewObject(p, kPoly, "Model\\Floor");
    const int fx = NewObject(p, kParticles, "Fx\\Sparks");
    const Picture empty = [&] {
        Set(kSetInstanceVisible, {p, fx, 0});
        Picture picture = Draw(p);
        Set(kSetInstanceVisible, {p, fx, 1});
        return picture;
    }();
    std::vector<Picture> frames;
    for (int frame : {4, 12, 24}) {
        Set(kSetMotionFrame, {p, fx, F(float(frame))});
        frames.push_back(Draw(p));
        ExpectGolden(frames.back(), ("particles_" + std::to_string(frame) + ".png").c_str());
        EXPECT_GT(testsupport::DifferingPixels(empty, frames.back(), kTolerance), 100) << frame;
    }
    EXPECT_GT(testsupport::DifferingPixels(frames[0], frames[1], kTolerance), 50);
    EXPECT_GT(testsupport::DifferingPixels(frames[1], frames[2], kTolerance), 50);

    afterFirstBuild_ = [](CSealView& view) {
        for (int i = 0; i < view.InstanceViews().GetCount(); ++i)
            if (CInstanceView* instance = view.InstanceViews().Get(i))
                if (CParticleEffectView* particles = instance->GetParticleView())
                    particles->ShowPaths(true);
    };
    Set(kSetMotionFrame, {p, fx, F(12)});
    const Picture paths = Draw(p);
    afterFirstBuild_ = nullptr;
    ExpectGolden(paths, "particle_paths.png");
    EXPECT_GT(testsupport::DifferingPixels(frames[1], paths, kTolerance), 30) << "the lines";
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// An object's debug lines: the arm's bones (the swinging one highlighted)
// drawn over the hidden arm, and three axes drawn by hand at its foot.
TEST_F(SceneFrameGLTest, DebugLinesDrawBonesAndLinesOfTheirOwn)
{
    const int p = NewScene(0, 1.0f, -2.6f, 0, -5);
    const int arm = NewArm(p, 4);
    // The bones posed for the line rows; a hidden object keeps its pose.
    Model(p).Update(0, 100);
    const int lines = NewObject(p, kLines, "");
    Set(kMakeBoneDebugLine, {p, lines, arm, 1, -1});
    Set(kSetInstanceVisible, {p, arm, 0});
    const float axes[3][3] = {{0.4f, 0, 0}, {0, 0.4f, 0}, {0, 0, 0.4f}};
    const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 3; ++i)
        Set(kAddDebugLine, {p, lines, F(-0.6f), F(0), F(0), std::intptr_t(colours[i]), F(-0.6f + axes[i][0]),
                            F(axes[i][1]), F(axes[i][2]), std::intptr_t(colours[i])});
    const Picture frame = Draw(p);
    ExpectGolden(frame, "debug_lines.png");

    // The swinging bone in blue, each of the axes in its colour.
    EXPECT_GT(CountAll(frame, [](std::uint32_t c) { return Blue(c) > 150 && Red(c) < 60 && Green(c) < 60; }), 10)
        << "the swinging bone in blue";
    EXPECT_GT(CountAll(frame, [](std::uint32_t c) { return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60; }), 10);
    EXPECT_GT(CountAll(frame, [](std::uint32_t c) { return Green(c) > 200 && Red(c) < 60 && Blue(c) < 60; }), 10);
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// Debug setting 0 gives a skinned model its normals: short lines out of each
// vertex, here the three at a top corner of the base seen up close.
TEST_F(SceneFrameGLTest, DebugNormalsStandOutOfTheSkinnedModel)
{
    const int p = NewScene(0.45f, 1.35f, -0.45f, 45, -57, 30);
    NewArm(p, 0);
    const Picture plain = Draw(p);
    Set(kSetDebugMode, {p, 0, 1});
    const Picture normals = Draw(p);
    ExpectGolden(normals, "debug_normals.png");
    // Lines stand out of the corners; elsewhere the frame is as it was.
    const int lines = testsupport::DifferingPixels(plain, normals, kTolerance);
    EXPECT_GT(lines, 8);
    EXPECT_LT(lines, 300);
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// Debug setting 2 draws each skinned model's shadow-caster sphere, red and
// half transparent, around it.
TEST_F(SceneFrameGLTest, DebugSphereWrapsTheSkinnedModel)
{
    const int p = NewScene(0, 1.0f, -4.0f, 0, -4);
    NewObject(p, kPoly, "Model\\Floor");
    const int arm = NewArm(p, 4);
    // Only a shadow caster has the sphere.
    Set(kSetInstanceMakeShadow, {p, arm, 1});
    const Picture plain = Draw(p);
    Set(kSetDebugMode, {p, 2, 1});
    const Picture sphere = Draw(p);
    ExpectGolden(sphere, "debug_sphere.png");
    // Beside the arm, inside the sphere, the floor and the clear colour turn redder.
    int redder = 0;
    for (std::size_t i = 0; i < sphere.pixels.size(); ++i)
        redder += Red(sphere.pixels[i]) > Red(plain.pixels[i]) + 20 && Blue(sphere.pixels[i]) < Blue(plain.pixels[i]);
    EXPECT_GT(redder, 150);
    EXPECT_EQ(plain.At(2, 2), sphere.At(2, 2)) << "the corner lies outside it";
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// Depth of field focused on the near arm: it stays sharp while the far arm
// and the far floor blur.
TEST_F(SceneFrameGLTest, DepthOfFieldBlursWhatLiesOutOfFocus)
{
    const int p = NewScene(0, 1.0f, -3.0f, 0, -8);
    NewObject(p, kPoly, "Model\\Floor");
    NewArm(p, 0, -0.5f, -1.0f);
    NewArm(p, 0, 1.0f, 3.5f);
    const Picture sharp = Draw(p);
    Set(kSetRenderOption, {p, 2, 1});
    const Picture plainOffScreen = Draw(p);
    EXPECT_EQ(testsupport::DifferingPixels(sharp, plainOffScreen, kTolerance), 0)
        << "the off-screen scene alone changes nothing";
    Set(kSetDepthOfField, {p, 1});
    Set(kSetDepthOfFieldFocus, {p, F(2.0f)});
    Set(kSetDepthOfFieldFNumber, {p, F(1.4f)});
    Set(kSetDepthOfFieldFocalLength, {p, F(100.0f)});
    const Picture blurred = Draw(p);
    ExpectGolden(blurred, "depth_of_field.png");
    // The near arm's middle (left of centre) keeps its pixels; the far one (right) does not.
    const auto changed = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += !enginetest::NearColour(blurred.At(x, y), sharp.At(x, y), 12);
        return n;
    };
    EXPECT_LT(changed(10, 50, 45, 90), 20) << "in focus";
    EXPECT_GT(changed(0, 0, kWidth, 45), 100) << "the far floor and the far arm blur";
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// A scene placed away from the screen's corner stays in its viewport when
// depth of field (here of no blur: focus distance 0) brings it from the
// off-screen target.
TEST_F(SceneFrameGLTest, DepthOfFieldKeepsTheSceneInItsViewport)
{
    const int p = NewScene(0, 1.0f, -3.0f, 0, -8);
    Set(kSetViewport, {p, kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2});
    Set(kSetProjection, {p, F(kWidth / 2), F(kHeight / 2), F(0.1f), F(20.0f), F(45.0f)});
    NewObject(p, kPoly, "Model\\Floor");
    NewArm(p, 0, 0.0f, 0.5f);
    Set(kSetRenderOption, {p, 2, 1});
    const Picture direct = Draw(p);
    Set(kSetDepthOfField, {p, 1});
    Set(kSetDepthOfFieldFocus, {p, F(0.0f)});
    const Picture brought = Draw(p);
    // The off-screen target starts black where the direct frame shows the
    // screen: what the scene drew must come back in the same place.
    int drawn = 0, moved = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inViewport = x >= kWidth / 2 && y >= kHeight / 2;
            if (!inViewport) {
                outside += brought.At(x, y) != kClear;
            } else if (direct.At(x, y) != kClear) {
                ++drawn;
                moved += !enginetest::NearColour(brought.At(x, y), direct.At(x, y), kTolerance);
            }
        }
    EXPECT_GT(drawn, 500) << "the scene draws in its quarter";
    EXPECT_EQ(moved, 0) << "and comes back there";
    EXPECT_EQ(outside, 0) << "leaving the rest of the screen alone";
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// A glass pane before a block: the block shows through it, and the next
// frame of the same view draws the same (the translucent pass ends the
// frame with its shaders still set).
TEST_F(SceneFrameGLTest, TranslucentGlassShowsWhatLiesBehindFrameAfterFrame)
{
    const int p = NewScene(0, 1.0f, -3.0f, 0, -8);
    NewObject(p, kPoly, "Model\\Floor");
    NewObject(p, kPoly, "Model\\Glass");
    const Picture first = Draw(p);
    ExpectGolden(first, "glass.png");
    // The block's checks (orange and brown, blue below 0x40) through the pale blue pane.
    EXPECT_GT(Count(first, 62, 62, 98, 98, [](std::uint32_t c) { return Red(c) > Blue(c) + 40 && Blue(c) > 100; }),
              1000);
    EXPECT_EQ(testsupport::DifferingPixels(first, Draw(p, 3), 0), 0);
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// In a viewport away from the screen's corner, the occlusion term lies over
// the scene drawn straight onto the screen, and the back CG stays at the
// viewport's corner when depth of field brings the scene from the off-screen
// target.
TEST_F(SceneFrameGLTest, OcclusionAndTheBackCGStayInTheirViewport)
{
    constexpr int kX = kWidth / 2, kY = kHeight / 2;
    const int p = QuarterSceneWithBackCG(kX, kY);
    const Picture plain = Draw(p);
    // Black occlusion, strength 2, three turns of samples 0.1 to 0.6 m out,
    // by occluders 0.2 to 1 m nearer.
    Set(kSetSSAOStrength, {p, 1});
    for (const auto& [index, value] :
         {std::pair{3, 2.0f}, {4, 3.0f}, {5, 0.1f}, {6, 0.6f}, {7, 0.2f}, {8, 1.0f}})
        Set(kSetSSAOParam, {p, index, F(value)});
    const Picture occluded = Draw(p);
    Set(kSetDepthOfField, {p, 1});
    Set(kSetDepthOfFieldFocus, {p, F(0.0f)});
    const Picture brought = Draw(p);

    int darker = 0, outside = 0, hillPixels = 0, moved = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x < kX || y < kY) {
                outside += occluded.At(x, y) != kClear || brought.At(x, y) != kClear;
                continue;
            }
            const std::uint32_t a = plain.At(x, y), b = occluded.At(x, y);
            darker += Red(b) + Green(b) + Blue(b) + 12 < Red(a) + Green(a) + Blue(a);
            hillPixels += plain.At(x, y) == 0xFF307830u || plain.At(x, y) == 0xFFB0D0F0u;
            if (occluded.At(x, y) != kClear)
                moved += !enginetest::NearColour(brought.At(x, y), occluded.At(x, y), kTolerance);
        }
    EXPECT_GT(hillPixels, 100) << "the back CG shows above the floor";
    EXPECT_GT(darker, 30) << "the term darkens the scene in its viewport";
    EXPECT_EQ(moved, 0) << "the off-screen frame comes back with its back CG in place";
    EXPECT_EQ(outside, 0) << "the rest of the screen is left alone";
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// A screen shake moves a scene with the sprites: drawn at a screen offset,
// straight onto the screen and through depth of field, with its occlusion
// and back CG, its picture is the still one moved by the offset.
TEST_F(SceneFrameGLTest, AShakenSceneMovesWithTheSprites)
{
    constexpr int kX = kWidth / 4, kY = kHeight / 4, kDX = 6, kDY = -4;
    const int p = QuarterSceneWithBackCG(kX, kY);
    Set(kSetSSAOStrength, {p, 1});
    Set(kSetDepthOfFieldFocus, {p, F(0.0f)});
    for (const int dof : {0, 1}) {
        Set(kSetDepthOfField, {p, dof});
        const Picture still = Draw(p);
        const Picture shaken = Draw(p, 1, kDX, kDY);
        int drawn = 0, moved = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (still.At(x, y) == kClear)
                    continue;
                ++drawn;
                moved += !enginetest::NearColour(shaken.At(x + kDX, y + kDY), still.At(x, y), kTolerance);
            }
        EXPECT_GT(drawn, 500) << "depth of field " << dof;
        EXPECT_EQ(moved, 0) << "depth of field " << dof;
    }
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

// A scene of everything the state image keeps (objects, a motion's frame,
// camera, projection, light parameters, fog, shadows, billboards) saved and
// loaded into a new scene draws the same frame, pixel for pixel.
TEST_F(SceneFrameGLTest, ASavedAndLoadedSceneDrawsTheSameFrame)
{
    const int p = NewScene(0.8f, 1.4f, -3.2f, -12, -14, 50);
    NewObject(p, kPoly, "Model\\Floor");
    const int arm = NewArm(p, 5, -0.2f, 0.3f);
    Set(kSetInstanceMakeShadow, {p, arm, 1});
    for (int o : {0, arm})
        Set(kSetInstanceDrawShadow, {p, o, 1});
    NewBillboard(p, "Fx\\Spark", 0.25f, 2.0f, 0.7f, 1.2f, -0.8f);
    Set(kSetShadowMode, {p, 1});
    Set(kSetShadowMapSizeLevel, {p, 3});
    Set(kSetShadowLightDir, {p, F(0.5f), F(-0.8f), F(0.4f)});
    // A warm light; blue fog over a few metres.
    for (const auto& [index, value] : {std::pair{11, 1.3f}, {12, 1.1f}, {13, 0.8f}, {20, 300.0f}, {27, 0.4f},
                                       {28, 0.5f}, {29, 0.8f}})
        Set(kSetLightParam, {p, index, F(value)});
    Set(kSetFog, {p, 1});
    Set(kSetFogValue, {p, 1});
    const Picture saved = Draw(p);
    ExpectGolden(saved, "saved_scene.png");
    EXPECT_GT(CountAll(saved, [](std::uint32_t c) { return c != kClear; }), kWidth * kHeight / 2);

    fileimage::CFileImageMaker image;
    ASSERT_TRUE(Engine(p).SaveState(image));
    const Bytes bytes = image.GetBuffer();
    const int q = rig_.App().AddPlugin();
    rig_.rig.graphEngine.hasDevice = false;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(Engine(q).LoadState(reader)) << Shown();
    const Picture loaded = Draw(q);
    EXPECT_EQ(testsupport::DifferingPixels(saved, loaded, 0), 0);
    EXPECT_EQ(loaded.pixels, saved.pixels);
    EXPECT_TRUE(errors_.texts.empty()) << Shown();
}

} // namespace
} // namespace sealengine
