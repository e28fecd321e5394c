// Particle effects played by their views: definitions read from ".3de" text
// packed with their textures by the project's own writers, scene objects
// that load them, and the drawer's shared buffer on the in-memory fakes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/i_main_system_tools.h"
#include "base/math/m_rand.h"
#include "base/math/matrix_quaternion.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/render3d/particle_object_view.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/surface_texture.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/scene/sound_manager.h"
#include "platform/text/sjis.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/engine3d/render3d/fake_buffers.h"
#include "tests/engine3d/render3d/fake_effect_sounds.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/stub_texture.h"
#include "tools/fx3de/effect_writer.h"

namespace sealengine {
namespace {

math::Matrix4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// A definition's text in Shift-JIS: one object block per emitter.
std::string Emitter(const std::string& name, const std::string& keys)
{
    return platform::text::UTF8ToCP932("オブジェクト " + name + " = {\n" + keys + "\n}\n");
}

RefPtr<CParticleEffect> Definition(const std::string& text, const std::string& name = "Fx\\Spark")
{
    auto effect = RefPtr<CParticleEffect>::Adopt(new CParticleEffect(name, name + "\\Spark.3de"));
    EXPECT_TRUE(effect->Load(text.data(), int(text.size())));
    return effect;
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The effect tool's definition of that kind, compiled as the tool writes it.
std::string Fixture(const std::string& kind)
{
    const fx3de::EffectCase* c = fx3de::FindEffectCase(kind);
    EXPECT_NE(c, nullptr) << kind;
    fx3de::Bytes file;
    EXPECT_TRUE(c && fx3de::Compile(c->text, "Fx\\Spark", file)) << kind;
    return {file.begin(), file.end()};
}

// A device texture per cached surface, with the surface's alpha.
class CountedTexture final : public testsupport::StubTexture {
public:
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    int refs = 1;
};

class SteppedTimer final : public ITimer {
public:
    unsigned GetTime() override { return now; }
    unsigned now = 100000;
};

// Scenes of effects read from one archive: the effects given per test, each
// with the textures glow (no alpha) and smoke (alpha) in its folder.
class ParticleViews : public ::testing::Test {
protected:
    ParticleViews()
    {
        engine_.cachedTexture = [this](ISurface* surface) {
            CountedTexture& texture = textures_.emplace_back();
            texture.alpha = surface->HasAlpha();
            return &texture;
        };
        sounds_.SetChannels(&channels_);
    }

    // The effects (folder name to text) and other files, with the textures.
    void Open(const std::map<std::string, std::string>& effects,
              std::map<std::string, std::vector<unsigned char>> files = {})
    {
        std::map<std::string, testtextures::Size> pictures{{"Fx\\Spark\\glow.png", {2, 2, false}}};
        for (const auto& [name, text] : effects) {
            const std::string last = name.substr(name.rfind('\\') + 1);
            files[name + "\\" + last + ".3de"] = Bytes(text);
            pictures[name + "\\glow.png"] = {2, 2, false};
            pictures[name + "\\smoke.png"] = {2, 2, true};
        }
        pictures_ = std::make_unique<testtextures::Pictures>(pictures, files);
        objects_ = std::make_unique<CInstanceList>(&worker_);
        objects_->SetResourceManager(pictures_->resources.get());
        objects_->SetLoadingMode(false);
    }
    CInstance& Object(const std::string& name)
    {
        const int i = objects_->AddInstance(nullptr);
        CInstance& object = *objects_->Get(i);
        object.kind = 8;
        EXPECT_TRUE(object.Load(name));
        EXPECT_NE(object.GetParticleEffect(), nullptr) << name;
        return object;
    }
    RefPtr<CParticleEffectView> View(const CParticleEffect* effect)
    {
        auto view = RefPtr<CParticleEffectView>::Adopt(new CParticleEffectView(&sounds_));
        view->SetGameTextureManager(pictures_->manager);
        view->SetResourceManager(pictures_->resources.get());
        EXPECT_TRUE(view->Initialize(effect, &surfaces_));
        EXPECT_TRUE(view->PrepareResources(&engine_));
        return view;
    }
    bool Frame(CParticleEffectView& view, CInstance& object, float frame, std::int32_t mode = 1)
    {
        return view.Update(&object, mode, frame, camera_, {0, 1, 0}, {1, 0, 0}, Identity(), Identity(), 16,
                           &engine_);
    }
    // The bytes of the frame's quads in the shared buffer.
    std::vector<std::uint8_t> Quads(CParticleEffectView& view)
    {
        const std::size_t bytes = view.GetDrawer().List().size() * CParticleBillboard::kVertices * 36;
        EXPECT_LE(bytes, engine_.vertices.memory.size());
        return {engine_.vertices.memory.begin(), engine_.vertices.memory.begin() + std::ptrdiff_t(bytes)};
    }

    testsupport::SealErrorCapture errors_;
    thread::CWorkerThreadManager worker_;
    std::unique_ptr<testtextures::Pictures> pictures_;
    std::unique_ptr<CInstanceList> objects_;
    CSoundManager sounds_;
    soundtest::FakeEffectSounds channels_;
    std::deque<CountedTexture> textures_;
    buffertest::BufferEngine engine_{36};
    buffertest::RecordingRenderer renderer_;
    CSurfaceTextureManager surfaces_;
    math::Vector3 camera_{0, 0, 0};
};

// [births] Copies spread over the position keys; a particle of child frames
// 0 lives in every frame and keeps its start values.

TEST_F(ParticleViews, CopiesAreBornSpreadOverThePositionKeys)
{
    const RefPtr<CParticleEffect> effect =
        Definition(Emitter("one", "個数 = 1 位置リスト = {10, 0, 0, 0}, {40, 0, 0, 0}") +
                   Emitter("two", "個数 = 2 位置リスト = {10, 0, 0, 0}, {40, 0, 0, 0}") +
                   Emitter("none", "個数 = 3 子フレーム = 5"));
    Open({});
    const RefPtr<CParticleEffectView> view = View(effect.Get());
    ASSERT_EQ(view->GetObjectCount(), 6);
    const float births[] = {10, 10, 40, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(view->GetObject(i).GetBirthFrame(), births[i]) << i;
    EXPECT_EQ(view->GetObject(3).GetDeathFrame(), 5);
    EXPECT_EQ(view->GetDepth(), -3.4028235e38f);

    // A definition without emitters plays nothing and fails nothing.
    const RefPtr<CParticleEffect> empty = Definition("");
    EXPECT_EQ(View(empty.Get())->GetObjectCount(), 0);
}

TEST_F(ParticleViews, ChildFramesZeroLiveInEveryFrameAtTheirStartSize)
{
    Open({{"Fx\\Spark", Emitter("still", "テクスチャ = glow 子フレーム = 0 開始サイズ = 1 終了サイズ = 3") +
                            Emitter("brief", "テクスチャ = glow 子フレーム = 10 開始サイズ = 2")}});
    CInstance& object = Object("Fx\\Spark");
    const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
    for (float frame : {-50.0f, 0.0f, 9.0f, 10.0f, 1000.0f}) {
        ASSERT_TRUE(Frame(*view.Get(), object, frame));
        const bool brief = frame >= 0 && frame < 10;
        ASSERT_EQ(view->GetDrawer().List().size(), brief ? 2u : 1u) << frame;
        // The quad spans the start size to either side of the particle.
        const auto& quad = view->GetObject(0).GetBillboard().GetVertices();
        EXPECT_EQ(quad[0].x, -1.0f) << frame;
        EXPECT_EQ(quad[1].x, 1.0f) << frame;
    }
}

// [motion] A negative acceleration stops the particle where its speed is
// spent; a free fall goes on.

TEST_F(ParticleViews, ANegativeAccelerationStopsTheParticle)
{
    const std::string keys = "方向タイプ = 指定方向 方向 = 0, 1, 0 方向角度 = 0 速度 = 1 加速度 = -1";
    Open({{"Fx\\Spark", Emitter("stops", keys) + Emitter("falls", keys + " 自由落下 = 1")}});
    CInstance& object = Object("Fx\\Spark");
    const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
    auto heightAt = [&](float frame, int i) {
        EXPECT_TRUE(Frame(*view.Get(), object, frame));
        return view->GetObject(i).GetPosition().y;
    };
    // 0.03 s a frame: the speed is spent after one second, 33.3 frames.
    EXPECT_NEAR(heightAt(10, 0), 0.3f - 0.045f, 1e-6);
    EXPECT_FLOAT_EQ(heightAt(40, 0), 0.5f);
    EXPECT_FLOAT_EQ(heightAt(1000, 0), 0.5f);
    EXPECT_LT(heightAt(1000, 1), heightAt(40, 1));
}

// [draws] A cone of angle 0 or below, and a value without range, draw no
// random number: the values after them are not shifted.

TEST_F(ParticleViews, NoRangeAndNoConeAngleDrawNothing)
{
    Open({});
    const std::string cone = "方向タイプ = 指定方向 方向 = 0, 0, 2 方向角度 = ";
    for (const char* angle : {"0", "-5"}) {
        const RefPtr<CParticleEffect> effect = Definition(Emitter("cone", cone + angle));
        CParticleObjectView particle;
        math::CMRand random, fresh;
        ASSERT_TRUE(particle.Setup(*effect.Get(), 0, 0, 1, random, nullptr));
        EXPECT_EQ(random.NextUInt(), fresh.NextUInt()) << angle;
        EXPECT_EQ(particle.GetDirection().z, 1.0f);
    }
    // One value with a range takes exactly one word.
    const RefPtr<CParticleEffect> effect = Definition(Emitter("speed", cone + "0 速度 = 2, 1"));
    CParticleObjectView particle;
    math::CMRand random, fresh;
    ASSERT_TRUE(particle.Setup(*effect.Get(), 0, 0, 1, random, nullptr));
    const double u = fresh.NextUInt() * 2.3283064370807974e-10;
    EXPECT_EQ(particle.GetSpeed(), 2.0f + float(u - 0.5));
    EXPECT_EQ(random.NextUInt(), fresh.NextUInt());
    EXPECT_EQ(particle.GetStartSize(), 1.0f);
}

// [billboards] The vertex colour.

TEST(ParticleBillboards, ColoursArePremultipliedWithoutAnAlphaPlane)
{
    const math::Color red{1, 0, 0, 1}, white{1, 1, 1, 0.5f}, grey{0.5f, 0.5f, 0.5f, 1};
    const struct {
        float alpha;
        math::Color multiply;
        bool hasAlpha;
        std::uint32_t colour;
    } cases[] = {
        {0.5f, red, false, 0x7F7E0000u},   // 127, (127 x 255) / 256 = 126
        {0.5f, white, false, 0x7F7F7F7Fu}, // white: a in every byte
        {1.0f, grey, false, 0xFF7F7F7Fu},  // opaque: the colour kept
        {0.5f, red, true, 0x7FFF0000u},    // an alpha plane: alpha alone
        {2.0f, red, true, 0xFFFF0000u},
        {std::nanf(""), red, true, 0x00FF0000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CParticleBillboard::QuadColour(c.alpha, c.multiply, c.hasAlpha), c.colour) << c.alpha;
}

// [batches] Equal neighbours share a draw; the sort puts farther emitters
// first. A failed batch leaves the device as the passes after it expect.

TEST_F(ParticleViews, EqualNeighboursAreDrawnInOneBatch)
{
    const std::string glow = "テクスチャ = glow 子フレーム = 0 ";
    Open({{"Fx\\Two", Emitter("plain", glow + "個数 = 2 位置リスト = {0, 0, 0, 2}") +
                          Emitter("red", glow + "個数 = 2 位置リスト = {0, 0, 0, 2} 加算カラーリスト = {0, 0.5, 0, 0, 線形}")},
          {"Fx\\Three", Emitter("near", glow + "位置リスト = {0, 0, 0, 1}") +
                            Emitter("far", glow + "位置リスト = {0, 0, 0, 3}") +
                            Emitter("middle", glow + "位置リスト = {0, 0, 0, 2} 加算カラーリスト = {0, 0.5, 0, 0, 線形}")}});
    const struct {
        const char* name;
        std::vector<std::array<int, 2>> draws;
        std::vector<float> addRed;
    } cases[] = {
        {"Fx\\Two", {{0, 4}, {12, 4}}, {0, 0.5f}},
        {"Fx\\Three", {{0, 2}, {6, 2}, {12, 2}}, {0, 0.5f, 0}},
    };
    engine_.vertices.canDraw = true;
    for (const auto& c : cases) {
        CInstance& object = Object(c.name);
        const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
        ASSERT_TRUE(Frame(*view.Get(), object, 0));
        engine_.vertices.triangleDraws.clear();
        renderer_.draws.clear();
        EXPECT_TRUE(view->Draw(kPassTransparent, &renderer_, &engine_)) << c.name;
        EXPECT_EQ(engine_.vertices.triangleDraws, c.draws) << c.name;
        ASSERT_EQ(renderer_.draws.size(), c.addRed.size()) << c.name;
        for (std::size_t i = 0; i < c.addRed.size(); ++i)
            EXPECT_EQ(renderer_.draws[i].addColour[0], c.addRed[i]) << c.name << " " << i;
    }
}

// A batch asks for both faces, unlit, its texture sampled linearly without
// mipmaps and clamped, in its blending; a failed batch fails the draw (the
// pass's end takes the device back).
TEST_F(ParticleViews, ABatchAsksForBothFacesUnlitAndAFailedOneFailsTheDraw)
{
    Open({{"Fx\\Spark", Fixture("one-glow")}});
    CInstance& object = Object("Fx\\Spark");
    const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
    ASSERT_TRUE(Frame(*view.Get(), object, 0));
    ASSERT_EQ(view->GetDrawer().List().size(), 1u);
    renderer_.draws.clear();
    engine_.vertices.canDraw = false;
    EXPECT_FALSE(view->Draw(kPassTransparent, &renderer_, &engine_));
    ASSERT_EQ(renderer_.draws.size(), 1u);
    testsupport::FakeGraphEngine asked;
    asked.recordEvents = true;
    ApplyRenderState(asked, renderer_.draws[0].state);
    EXPECT_EQ(asked.stateCalls, (std::vector<std::string>{"lighting 0", "blend 3"}));
    EXPECT_EQ(asked.events, (std::vector<std::string>{"blend 3", "cull 0"}));
    EXPECT_EQ(asked.samplerCalls, (std::vector<std::array<int, 3>>{{0, 1, 0}, {0, -1, 1}}));
    EXPECT_EQ(engine_.vertices.dynamic, true);
    EXPECT_EQ(engine_.vertices.kinds, (std::vector<std::int32_t>{1, 2, 4, 6}));
}

// [replay] Every particle is a pure function of the frame: the buffer holds
// the same bytes however the frame is reached, in any view of the effect.

TEST_F(ParticleViews, AFrameLooksTheSameHoweverItIsReached)
{
    const std::string moving = "テクスチャ = glow 個数 = 5 子フレーム = 20 "
                               "位置リスト = {0, 0, 0, 0}, {30, 3, 1, -2} 速度 = 1, 0.5 "
                               "開始サイズ = 1, 0.5 終了サイズ = 0.2, 0.1 開始Ｚ回転角度 = 0, 90 "
                               "生成位置タイプ = 球 生成距離 = 0.5 アルファフェードインフレーム = 3";
    Open({{"Fx\\Spark", Emitter("a", moving) + Emitter("b", moving + " 自由落下 = 1 方向タイプ = 生成方向")}});
    CInstance& object = Object("Fx\\Spark");
    const RefPtr<CParticleEffectView> first = View(object.GetParticleEffect());
    std::vector<std::uint8_t> forwards, backwards;
    for (int frame = 0; frame <= 40; ++frame) {
        ASSERT_TRUE(Frame(*first.Get(), object, float(frame)));
        if (frame == 25)
            forwards = Quads(*first.Get());
    }
    for (int frame = 40; frame >= 25; --frame)
        ASSERT_TRUE(Frame(*first.Get(), object, float(frame)));
    backwards = Quads(*first.Get());
    ASSERT_FALSE(forwards.empty());
    EXPECT_EQ(backwards, forwards);

    const RefPtr<CParticleEffectView> second = View(object.GetParticleEffect());
    ASSERT_TRUE(Frame(*second.Get(), object, 25));
    EXPECT_EQ(Quads(*second.Get()), forwards) << "another view, by a jump";
    ASSERT_TRUE(Frame(*second.Get(), object, 24));
    EXPECT_NE(Quads(*second.Get()), forwards);
}

// An object whose definition was replaced by one of the same name with fewer
// emitters (an edited loose file counts its load the same) leaves out the
// particles of the missing emitters rather than reading past the new list.
TEST_F(ParticleViews, ParticlesOfEmittersTheDefinitionLostAreLeftOut)
{
    Open({{"Fx\\Spark", Fixture("edit-before")}});
    CInstance& object = Object("Fx\\Spark");
    const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
    ASSERT_EQ(view->GetObjectCount(), 4);

    testtextures::Pictures edited({{"Fx\\Spark\\glow.png", {2, 2, false}}},
                                  {{"Fx\\Spark\\Spark.3de", Bytes(Fixture("edit-after"))}});
    CInstanceList others(&worker_);
    others.SetResourceManager(edited.resources.get());
    others.SetLoadingMode(false);
    CInstance& replaced = *others.Get(others.AddInstance(nullptr));
    replaced.kind = 8;
    ASSERT_TRUE(replaced.Load("Fx\\Spark"));
    ASSERT_TRUE(view->MatchesSource("Fx\\Spark", replaced.GetParticleEffect()->GetLoadCount()));

    view->ShowPaths(true);
    EXPECT_TRUE(Frame(*view.Get(), replaced, 0));
    EXPECT_EQ(view->GetDrawer().List().size(), 2u);
    ParticleCameraRecord record;
    EXPECT_TRUE(view->Build(&replaced, record));
    EXPECT_EQ(record.position[0], 0.0f) << "the camera emitter is gone";
}

// [sound] The effect's sound starts at the effect's time, but not while it
// plays, not while the object's motion is stopped and not within 20 ms of
// its end.

TEST_F(ParticleViews, TheSoundStartsAtTheEffectTimeUnlessNearItsEnd)
{
    SteppedTimer timer;
    sounds_.SetTimer(&timer);
    channels_.length = 1000; // a second, whatever the sound file holds
    Open({{"Fx\\Spark", Fixture("one-glow")}}, {{"Fx\\Spark\\Spark.wav", fx3de::Sound()}});
    CInstance& object = Object("Fx\\Spark");
    const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
    const int channel = view->GetSoundNumber();
    ASSERT_EQ(channel, CSoundManager::kFirstNumber);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float frame;
        std::int32_t mode;
        bool playing;
    } silent[] = {
        {10, 0, false},    // stopped
        {10, 1, true},     // already playing
        {29.4f, 1, false}, // 980 ms of 1000
        {1e30f, 1, false}, // held at the end of int
        {nan, 1, false},
    };
    for (const auto& c : silent) {
        channels_.playing = c.playing;
        view->SyncSound(c.mode, c.frame);
        EXPECT_TRUE(channels_.plays.empty()) << c.frame << " " << c.mode;
    }
    channels_.playing = false;
    view->SyncSound(1, 29.3f);
    EXPECT_EQ(channels_.seeks, std::vector<int>{976});
    EXPECT_EQ(channels_.plays, std::vector<int>{channel});
    EXPECT_EQ(sounds_.StartTimes()["Fx\\Spark\\Spark.wav"], std::int32_t(100000 - 976));
}

// [camera] A camera emitter drives the scene camera through the object's
// scale, turn and position.

TEST_F(ParticleViews, ACameraEmitterFollowsTheObject)
{
    Open({{"Fx\\Spark", Emitter("cam", "種類 = カメラ 位置リスト = {0, 1, 2, 3}, {30, 1, 2, 3} "
                                       "回転リスト = {0, 0, 30, 0, 線形}")}});
    CInstance& object = Object("Fx\\Spark");
    object.SetPosition(10, 0, 0);
    object.angleY = 90;
    object.scale = {2, 2, 2};
    object.motionState.frame = 5;
    const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
    ParticleCameraRecord record;
    ASSERT_TRUE(view->Build(&object, record));

    const math::Matrix4 turn = object.GetRotationMatrix();
    const math::Vector3 expected = math::TransformCoord(turn, {2, 4, 6});
    EXPECT_NEAR(record.position[0], expected.x + 10, 1e-4);
    EXPECT_NEAR(record.position[1], expected.y, 1e-4);
    EXPECT_NEAR(record.position[2], expected.z, 1e-4);
    // The object's turn followed by the record's is the emitter's own turn.
    math::Matrix4 own, recorded, product;
    math::QuaternionToMatrix4(own, math::QuaternionFromMatrix(CEmitterRotate(0, 30, 0).ToMatrix()));
    math::QuaternionToMatrix4(recorded,
                              {record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]});
    math::MultiplyMatrix(recorded, turn, product); // turn, then the record
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], own.m[i], 1e-5) << i;
}

// [paths] The path lines: a marker per key, a line between keys, a marker
// where the emitter stands.

TEST_F(ParticleViews, PathLinesMarkTheKeysAndTheEmitter)
{
    Open({{"Fx\\Spark", Emitter("path", "位置リスト = {0, 0, 0, 0}, {30, 1, 0, 0}")}});
    CInstance& object = Object("Fx\\Spark");
    const RefPtr<CParticleEffectView> view = View(object.GetParticleEffect());
    ASSERT_TRUE(Frame(*view.Get(), object, 10));
    EXPECT_EQ(view->GetPathLines(), nullptr) << "off by default";
    view->ShowPaths(true);
    ASSERT_TRUE(Frame(*view.Get(), object, 10));
    ASSERT_NE(view->GetPathLines(), nullptr);
    EXPECT_EQ(view->GetPathLines()->GetLineCount(), 12 + 1 + 12 + 12);
    ASSERT_TRUE(Frame(*view.Get(), object, 40));
    EXPECT_EQ(view->GetPathLines()->GetLineCount(), 12 + 1 + 12) << "past the keys: no emitter marker";
}

} // namespace
} // namespace sealengine
