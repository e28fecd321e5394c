// Particle effects played by their views: definitions read from ".3de" text
// packed with their textures by the project's own writers, scene objects
// that load them, and the drawer's shared buffer on the in-memory fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/interfaces/i_main_system_tools.h"
#include "base/math/m_rand.h"
#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/particle_billboard.h"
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
    // A billboard of emitter i of the definition, its device textures made,
    // shown at age 0 with the add colour and camera distance given.
    const CParticleBillboard& Billboard(const CParticleEffect& effect, int i, const math::Color& add = {0, 0, 0, 0},
                                        float distance = 0)
    {
        CParticleBillboard& billboard = billboards_.emplace_back();
        billboard.SetGameTextureManager(pictures_->manager);
        EXPECT_TRUE(billboard.Setup(i, effect));
        EXPECT_TRUE(billboard.PrepareTextures(&engine_));
        BillboardFrame frame;
        frame.add = add;
        frame.cameraDistance = distance;
        billboard.Update(frame, drawer_);
        return billboard;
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
    std::deque<CParticleBillboard> billboards_; // before the textures they hold go
    CParticleBillboardDrawer drawer_;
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
        EXPECT_EQ(view->GetObject(i).GetStart().birth, births[i]) << i;
    EXPECT_EQ(view->GetObject(3).GetStart().death, 5);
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
        EXPECT_EQ(particle.GetStart().direction.z, 1.0f);
    }
    // One value with a range takes exactly one word.
    const RefPtr<CParticleEffect> effect = Definition(Emitter("speed", cone + "0 速度 = 2, 1"));
    CParticleObjectView particle;
    math::CMRand random, fresh;
    ASSERT_TRUE(particle.Setup(*effect.Get(), 0, 0, 1, random, nullptr));
    const double u = fresh.NextUInt() * 2.3283064370807974e-10;
    EXPECT_EQ(particle.GetStart().speed, 2.0f + float(u - 0.5));
    EXPECT_EQ(random.NextUInt(), fresh.NextUInt());
    EXPECT_EQ(particle.GetStart().startSize, 1.0f);
}

// Every particle draws against a fresh generator in one order: the nine
// sizes and offsets, the spawn point, the direction, then the twelve motion,
// rotation and fade values (fades raised to 0). The generator's words are
// fixed; each spawn and direction row names the word its accepted draw
// starts at and the word the speed takes.
TEST_F(ParticleViews, StartValuesDrawInOneOrderForEverySpawnAndDirection)
{
    const struct {
        const char* key;
        float ParticleStart::*field;
        float value, range;
    } ranged[] = {
        {"開始サイズ", &ParticleStart::startSize, 1, 0.5f},
        {"終了サイズ", &ParticleStart::endSize, 2, 0.75f},
        {"開始Ｘサイズ", &ParticleStart::startSizeX, 3, 1},
        {"終了Ｘサイズ", &ParticleStart::endSizeX, 4, 1.25f},
        {"開始Ｙサイズ", &ParticleStart::startSizeY, 5, 1.5f},
        {"終了Ｙサイズ", &ParticleStart::endSizeY, 6, 1.75f},
        {"オフセットＸ", &ParticleStart::offsetX, 7, 2},
        {"オフセットＹ", &ParticleStart::offsetY, 8, 2.25f},
        {"オフセットＺ", &ParticleStart::offsetZ, 9, 2.5f},
        // After the spawn point and the direction:
        {"速度", &ParticleStart::speed, 10, 2.75f},
        {"加速度", &ParticleStart::acceleration, 11, 3},
        {"移動距離", &ParticleStart::moveDistance, 12, 3.25f},
        {"移動カーブ", &ParticleStart::moveCurve, 13, 3.5f},
        {"開始Ｘ回転角度", &ParticleStart::startRotationX, 14, 3.75f},
        {"終了Ｘ回転角度", &ParticleStart::endRotationX, 15, 4},
        {"開始Ｙ回転角度", &ParticleStart::startRotationY, 16, 4.25f},
        {"終了Ｙ回転角度", &ParticleStart::endRotationY, 17, 4.5f},
        {"開始Ｚ回転角度", &ParticleStart::startRotationZ, 18, 4.75f},
        {"終了Ｚ回転角度", &ParticleStart::endRotationZ, 19, 5},
        {"アルファフェードインフレーム", &ParticleStart::fadeIn, 0.1f, 1}, // below 0 for some words
        {"アルファフェードアウトフレーム", &ParticleStart::fadeOut, 0.2f, 1},
    };
    constexpr std::size_t kBeforeSpawn = 9;
    // The emitter moves along +z from a birth offset of radius 2 at 90
    // degrees; the given direction is +z, a cone 50 degrees wide, and the
    // rotation track turns +z to +x.
    std::string keys = "位置リスト = {0, 0, 0, 0, 線形, 2, 90}, {10, 0, 0, 10, 線形, 2, 90} 生成距離 = 0.5 "
                       "方向 = 0, 0, 2 方向角度 = 50 回転リスト = {0, 0, 90, 0, 線形} ";
    for (const auto& r : ranged)
        keys += std::string(r.key) + " = " + std::to_string(r.value) + ", " + std::to_string(r.range) + " ";

    enum Shape { kUnit, kPerpendicular, kTurned, kFromSpawn };
    const struct {
        const char* spawn;
        const char* direction; // null: a type no word gives
        Shape shape;
        int spawnWord, directionWord, speedWord;
    } cases[] = {
        {"標準", "ランダム", kUnit, -1, 9, 12},
        {"球", "ランダム", kUnit, 9, 12, 15},     // three words, the first try inside
        {"水平面", "ランダム", kUnit, 9, 11, 14}, // two words
        {"標準", "指定方向", kUnit, -1, 12, 15},  // the second vector is within 50 degrees of +z
        {"標準", "エミッタ方向", kUnit, -1, 12, 15},
        {"標準", "エミッタ逆方向", kUnit, -1, 15, 18}, // the third of -z
        {"標準", "エミッタ座標系", kTurned, -1, -1, 9},
        {"標準", "任意平面", kPerpendicular, -1, 9, 12},
        {"球", "生成方向", kFromSpawn, 9, -1, 12},
        {"標準", nullptr, kUnit, -1, 9, 12},
    };
    math::CMRand fresh;
    std::vector<std::uint32_t> words(64);
    for (std::uint32_t& word : words)
        word = fresh.NextUInt();
    const auto u = [&](int k) { return words[std::size_t(k)] * 2.3283064370807974e-10; };
    const auto unit = [&](int k) {
        math::Vector3 v{float(u(k) - 0.5), float(u(k + 1) - 0.5), float(u(k + 2) - 0.5)};
        math::NormalizeVector3(v);
        return v;
    };
    const float angle = 90 * 3.1415927f * 0.0055555557f;
    const math::Vector3 ring{2 * std::cos(angle), 0, -2 * std::sin(angle)};

    Open({});
    for (const auto& c : cases) {
        const std::string row = std::string(c.spawn) + " " + (c.direction ? c.direction : "other");
        const RefPtr<CParticleEffect> effect =
            Definition(Emitter("all", keys + "生成位置タイプ = " + c.spawn + " 方向タイプ = " +
                                          (c.direction ? c.direction : "ランダム")));
        if (!c.direction)
            effect->GetEmitter(0)->directionType = static_cast<DirectionType>(9);
        CParticleObjectView particle;
        math::CMRand random;
        ASSERT_TRUE(particle.Setup(*effect.Get(), 0, 0, 1, random, nullptr)) << row;
        const ParticleStart& start = particle.GetStart();

        for (std::size_t i = 0; i < std::size(ranged); ++i) {
            const int word = i < kBeforeSpawn ? int(i) : c.speedWord + int(i - kBeforeSpawn);
            float expected = ranged[i].value + ranged[i].range * float(u(word) - 0.5);
            if (ranged[i].field == &ParticleStart::fadeIn || ranged[i].field == &ParticleStart::fadeOut)
                expected = std::max(expected, 0.0f);
            EXPECT_EQ(start.*ranged[i].field, expected) << row << ": " << ranged[i].key;
        }
        EXPECT_EQ(random.NextUInt(), words[std::size_t(c.speedWord) + std::size(ranged) - kBeforeSpawn]) << row;

        math::Vector3 offset = ring;
        const float r = 0.5f;
        if (std::string(c.spawn) == "球")
            offset = {ring.x + r * float(2 * u(c.spawnWord) - 1), r * float(2 * u(c.spawnWord + 1) - 1),
                      ring.z + r * float(2 * u(c.spawnWord + 2) - 1)};
        else if (std::string(c.spawn) == "水平面")
            offset = {ring.x + r * float(2 * u(c.spawnWord) - 1), 0, ring.z + r * float(2 * u(c.spawnWord + 1) - 1)};
        math::Vector3 direction;
        switch (c.shape) {
        case kUnit:
            direction = unit(c.directionWord);
            break;
        case kPerpendicular: { // +z across the drawn vector
            const math::Vector3 v = unit(c.directionWord);
            direction = {-v.y, v.x, 0};
            math::NormalizeVector3(direction);
            break;
        }
        case kTurned:
            direction = {1, 0, 0};
            break;
        case kFromSpawn:
            direction = offset;
            math::NormalizeVector3(direction);
            break;
        }
        const std::pair<math::Vector3, math::Vector3> vectors[] = {{start.birthOffset, offset},
                                                                   {start.spawn, offset},
                                                                   {start.emitterDirection, {0, 0, 1}},
                                                                   {start.direction, direction}};
        for (const auto& [got, want] : vectors) {
            EXPECT_NEAR(got.x, want.x, 1e-6) << row;
            EXPECT_NEAR(got.y, want.y, 1e-6) << row;
            EXPECT_NEAR(got.z, want.z, 1e-6) << row;
        }
    }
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

// The blend mode of a batch by blend type and the texture's alpha: the
// standard type blends by alpha only with an alpha plane; another type fails
// the draw without touching the device.
TEST_F(ParticleViews, BlendModesFollowTheTypeAndTheTexturesAlpha)
{
    Open({{"Fx\\Spark", ""}});
    const RefPtr<CParticleEffect> effect =
        Definition(Emitter("glow", "テクスチャ = glow ブレンドタイプ = 標準") +
                   Emitter("smoke", "テクスチャ = smoke ブレンドタイプ = 標準"));
    const struct {
        int blendType;
        int emitter; // 0 glow, no alpha plane; 1 smoke, alpha
        int mode;    // -1: the draw fails, no mode set
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 3}, {1, 1, 3}, {2, 0, -1}, {2, 1, -1}};
    engine_.vertices.canDraw = true;
    for (const auto& c : cases) {
        effect->GetEmitter(c.emitter)->blendType = static_cast<BlendType>(c.blendType);
        const CParticleBillboard& billboard = Billboard(*effect.Get(), c.emitter);
        ASSERT_EQ(billboard.GetTextureIndex(), 0);
        engine_.blendMode = -1;
        buffertest::RecordingRenderer renderer;
        EXPECT_EQ(billboard.DrawBatch(&engine_, &renderer, &engine_.vertices, 0, 2), c.mode != -1)
            << c.blendType << " " << c.emitter;
        EXPECT_EQ(engine_.blendMode, c.mode) << c.blendType << " " << c.emitter;
        EXPECT_EQ(renderer.draws.size(), c.mode != -1 ? 1u : 0u) << c.blendType << " " << c.emitter;
    }
}

// Each key of the draw order decides against every key after it: farther
// first, then the smaller texture checksum (none counts as 0), blend type,
// and add colour r, g, b, a. Equal billboards keep their order.
TEST_F(ParticleViews, EachSortKeyDecidesBeforeTheKeysAfterIt)
{
    Open({{"Fx\\Spark", ""}});
    const RefPtr<CParticleEffect> effect =
        Definition(Emitter("glow", "テクスチャ = glow ブレンドタイプ = 標準") +
                   Emitter("glowAdded", "テクスチャ = glow ブレンドタイプ = 加算") +
                   Emitter("smoke", "テクスチャ = smoke ブレンドタイプ = 標準") +
                   Emitter("smokeAdded", "テクスチャ = smoke ブレンドタイプ = 加算") +
                   Emitter("none", "ブレンドタイプ = 加算"));
    // The two textures by their checksums.
    const std::uint32_t glow = Billboard(*effect.Get(), 0).TextureCrc();
    const std::uint32_t smoke = Billboard(*effect.Get(), 2).TextureCrc();
    ASSERT_NE(glow, smoke);
    ASSERT_NE(std::min(glow, smoke), 0u);
    const bool glowFirst = glow < smoke;
    enum Texture { kNone, kLow, kHigh };
    struct Look {
        float distance;
        Texture texture;
        int blend;
        math::Color add;
    };
    const auto make = [&](const Look& look) -> const CParticleBillboard& {
        int emitter = 4;
        if (look.texture != kNone)
            emitter = ((look.texture == kLow) == glowFirst ? 0 : 2) + look.blend;
        return Billboard(*effect.Get(), emitter, look.add, look.distance);
    };
    const math::Color half{0.5f, 0.5f, 0.5f, 0.5f}, zero{0, 0, 0, 0};
    const struct {
        const char* key;
        Look first, second;
    } cases[] = {
        {"distance", {2, kHigh, 1, half}, {1, kLow, 0, zero}},
        {"texture", {1, kLow, 1, half}, {1, kHigh, 0, zero}},
        {"no texture", {1, kNone, 1, half}, {1, kLow, 0, zero}},
        {"blend", {1, kLow, 0, half}, {1, kLow, 1, zero}},
        {"add r", {1, kLow, 0, {0, 0.5f, 0.5f, 0.5f}}, {1, kLow, 0, {0.5f, 0, 0, 0}}},
        {"add g", {1, kLow, 0, {0, 0, 0.5f, 0.5f}}, {1, kLow, 0, {0, 0.5f, 0, 0}}},
        {"add b", {1, kLow, 0, {0, 0, 0, 0.5f}}, {1, kLow, 0, {0, 0, 0.5f, 0}}},
        {"add a", {1, kLow, 0, zero}, {1, kLow, 0, {0, 0, 0, 0.5f}}},
    };
    for (const auto& c : cases) {
        const CParticleBillboard& first = make(c.first);
        const CParticleBillboard& second = make(c.second);
        EXPECT_TRUE(CParticleBillboard::DrawsBefore(first, second)) << c.key;
        EXPECT_FALSE(CParticleBillboard::DrawsBefore(second, first)) << c.key;
    }
    const CParticleBillboard& same = make({1, kLow, 0, half});
    const CParticleBillboard& again = make({1, kLow, 0, half});
    EXPECT_FALSE(CParticleBillboard::DrawsBefore(same, again));
    EXPECT_FALSE(CParticleBillboard::DrawsBefore(again, same));
    const CParticleBillboard& far = make({2, kLow, 0, half});
    drawer_.List() = {&same, &again, &far};
    drawer_.Sort();
    EXPECT_EQ(drawer_.List(), (std::vector<const CParticleBillboard*>{&far, &same, &again}));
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
