/*
 * Checks which shaders, constant registers and textures a draw sends for a given key. The fixture
 * builds an archive holding just the keys a test names, and the engine's factories hand out fake
 * shaders that log their sets and register writes. Tests either run a whole draw through Apply or
 * select one shader and then set its constants, and afterwards read the logs. Registers already
 * held by the current shader are skipped, so the expected writes depend on what was drawn before.
 * Make has to come first, and a select has to precede a direct register check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/foundation/resource_manager.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/renderer_shader.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/fs/native_path.h"
#include "render/surface_factory.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using sealengine::CShader;
using sealengine::CShaderManager;
using sealengine::CDrawParam;
using sealengine::ShaderFrameInputs;
using shadertest::FakeTexture;
using shadertest::Write;

// Key bits the registers depend on.
constexpr std::uint32_t kModel3 = 1u << 3, kTexture = 1u << 4, kLighting = 1u << 7, kEnvMapping = 1u << 8,
                        kFog = 1u << 13, kVertexOperation = 1u << 14, kSkyDome = 1u << 15, kSoftFogEdge = 1u << 16,
                        kBump = 1u << 17, kShadow = 1u << 20, kGrayscale = 1u << 21, kSpecular = 1u << 22,
                        kEdge = 1u << 23;

// Records the stages it is bound to and lets everything else succeed. The reference counts are
// fixed numbers and nothing is ever freed, so a test can keep the object on its stack.
class FakeZMap final : public IRenderTexture {
public:
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    bool Create(int, int, int, int, int, bool) override { return true; }
    void ReleaseTexture() override {}
    bool IsCreated() override { return true; }
    bool BeginRender() override { return true; }
    bool EndRender() override { return true; }
    int GetWidth() override { return 4; }
    int GetHeight() override { return 2; }
    bool SetToStage(int stage) override { return stages.push_back(stage), true; }
    bool RemoveFromStage(int) override { return true; }
    bool ReadBack(ISurface*) override { return true; }
    std::vector<int> stages;
};

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1;
    return m;
}

// First register and count of each write, in order.
std::vector<std::pair<int, int>> Shape(const std::vector<Write>& writes)
{
    std::vector<std::pair<int, int>> out;
    for (const Write& w : writes)
        out.push_back({w.reg, w.count});
    return out;
}

// Members are destroyed in reverse order, so the shader goes before the manager it was given, and
// both go before the store and the engine they work with. Keep that order when adding members.
// Make is meant to run once per test, since a second call replaces the manager while the earlier
// shader still exists.
class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store keeps the shaders in the order they were made, so index 0 is the first one a
        // test caused to be created.
        engine_.makeVertexShader = [this] { return store_.NewVertex(); };
        engine_.makePixelShader = [this] { return store_.NewPixel(); };
        draw_.worldMatrix = frame_.view = frame_.projection = Identity();
        shadowMatrix_ = Identity();
    }
    // An archive holding both shaders of each key, and a shader object on it.
    CShader& Make(const std::vector<std::uint32_t>& keys)
    {
        // The pixel key is the vertex key with bit 2 added: key 3 goes with pixel key 7.
        manager_ = shaderarchive::Manager(&engine_, tmp_, "base", shaderarchive::StubEntries(keys));
        EXPECT_TRUE(manager_->LoadArchive());
        shader_ = std::make_unique<CShader>(&engine_, manager_.get());
        return *shader_;
    }
    // One draw with the keys given rather than formed.
    bool Apply(CShader& shader, std::uint32_t key) { return shader.ApplyKeys(draw_, frame_, key, key | 4); }
    // The log of the shader made last. It needs at least one shader to exist, and it is the
    // current shader's log only while a test selects keys it has not used before.
    std::vector<Write>& VertexWrites() { return store_.vertex.back()->log.writes; }
    std::vector<Write>& PixelWrites() { return store_.pixel.back()->log.writes; }

    testsupport::TempFolder tmp_;
    testsupport::FakeGraphEngine engine_;
    shadertest::ShaderStore store_;
    testsupport::SealErrorCapture errors_;
    std::unique_ptr<CShaderManager> manager_;
    std::unique_ptr<CShader> shader_;
    CDrawParam draw_;
    ShaderFrameInputs frame_;
    math::Matrix4 shadowMatrix_;
};

TEST_F(ShaderTest, SameKeysCostNoSwitchAndEachKeyIsAskedForOnce)
{
    CShader& shader = Make({3, 3 | kFog | kLighting});
    // The draws go A, A, B, A. The second A sets nothing and the return to A sets the same object
    // again, so the first shader counts 2 sets, the other 1, and only two of each kind are made.
    ASSERT_TRUE(Apply(shader, 3));
    ASSERT_TRUE(Apply(shader, 3));
    ASSERT_TRUE(Apply(shader, 3 | kFog | kLighting));
    ASSERT_TRUE(Apply(shader, 3));
    ASSERT_EQ(store_.vertex.size(), 2u);
    ASSERT_EQ(store_.pixel.size(), 2u);
    EXPECT_EQ(store_.vertex[0]->log.sets, 2);
    EXPECT_EQ(store_.pixel[0]->log.sets, 2);
    EXPECT_EQ(store_.vertex[1]->log.sets, 1);

    // Reset drops the references the shader object holds, but the manager keeps the shaders alive,
    // so a later draw gets the same objects back.
    shader.Reset();
    EXPECT_EQ(store_.vertex[0]->log.refs, 1) << "only the manager's reference is left";
    EXPECT_EQ(store_.pixel[1]->log.refs, 1);
}

// The keys come from the draw, the frame and the config: a lit textured
// draw asks for exactly its two shaders; shader level 1 forms no key.
TEST_F(ShaderTest, ApplyFormsTheKeysOfTheDraw)
{
    // Success proves the key: the archive holds only 3 | kTexture | kLighting, so a draw that
    // forms another one finds no shader and fails.
    CShader& shader = Make({3 | kTexture | kLighting});
    FakeTexture base;
    draw_.texture = &base;
    frame_.config.shaderLevel = 1;
    EXPECT_FALSE(shader.Apply(draw_, frame_));
    EXPECT_TRUE(store_.vertex.empty()) << "no shader asked for";
    frame_.config.shaderLevel = 2;
    ASSERT_TRUE(shader.Apply(draw_, frame_));
    EXPECT_EQ(store_.vertex.size(), 1u);
    EXPECT_EQ(store_.pixel.size(), 1u);
    frame_.state.lighting = 0;
    EXPECT_FALSE(shader.Apply(draw_, frame_)) << "an unlit draw has another key, not in the archive";
}

TEST_F(ShaderTest, VertexRegisterBlocksFollowTheKey)
{
    const std::vector<math::Matrix4> bones = {Identity()};
    const std::vector<std::uint32_t> emptyPalette;
    draw_.boneMatrices = &bones;
    draw_.bonePalette = &emptyPalette;
    frame_.shadowTextureMatrix = &shadowMatrix_;
    // Runs are {first register, count}. The shadow key stretches the first run from 12 registers
    // to 16; fog together with lighting stretches the second to 9, c16 to c24. Texture adds c25,
    // but not along with environment mapping, soft fog edge adds c26 to c29, and edge adds c30.
    const struct {
        std::uint32_t flags;
        std::vector<std::pair<int, int>> shape;
    } cases[] = {
        {0, {{0, 12}, {16, 2}}},
        {kSkyDome, {{0, 12}, {16, 3}}},
        {kLighting, {{0, 12}, {16, 2}}},
        {kLighting | kFog, {{0, 12}, {16, 9}}},
        {kShadow, {{0, 16}, {16, 2}}},
        {kTexture, {{0, 12}, {16, 2}, {25, 1}}},
        {kTexture | kEnvMapping, {{0, 12}, {16, 2}}},
        {kSoftFogEdge | kModel3, {{0, 12}, {16, 2}, {26, 4}}},
        {kEdge, {{0, 12}, {16, 2}, {30, 1}}},
        {kVertexOperation, {{0, 12}, {16, 2}}}, // an empty palette writes no bones
    };
    std::vector<std::uint32_t> keys;
    // One archive has to serve the whole table, so the keys are collected before the shader object
    // is made.
    for (const auto& c : cases)
        keys.push_back(3 | c.flags);
    CShader& shader = Make(keys);
    for (const auto& c : cases) {
        // Each case has a key not selected before, so its shader holds no registers yet and the
        // complete set of runs is sent.
        ASSERT_TRUE(shader.SelectVertexShader(3 | c.flags)) << c.flags;
        VertexWrites().clear();
        EXPECT_TRUE(shader.SetVertexConstants(draw_, frame_, 3 | c.flags)) << c.flags;
        EXPECT_EQ(Shape(VertexWrites()), c.shape) << c.flags;
    }
    // The shadow run is read through this pointer, so with it null a shadow key has to fail.
    frame_.shadowTextureMatrix = nullptr;
    ASSERT_TRUE(shader.SelectVertexShader(3 | kShadow));
    VertexWrites().clear();
    EXPECT_FALSE(shader.SetVertexConstants(draw_, frame_, 3 | kShadow)) << "shadows without a split";
    EXPECT_TRUE(VertexWrites().empty());
}

TEST_F(ShaderTest, FogRegistersComeFromTheLightList)
{
    CShader& shader = Make({3 | kLighting | kFog});
    // Twenty values stop short of lights[20], where the fog values begin. They are ones so that
    // the zeros expected in c21 and c24 cannot have been copied from the list.
    std::vector<float> lights(20, 1.0f);
    frame_.lights = lights.data();
    frame_.lightCount = 20;
    frame_.camera = {1, 2, 3};
    ASSERT_TRUE(shader.SelectVertexShader(3 | kLighting | kFog));
    ASSERT_TRUE(shader.SetVertexConstants(draw_, frame_, 3 | kLighting | kFog));
    // Write 0 is the matrices and write 1 the run from c16: 9 registers of 4 floats, 36 in all.
    // Register n starts at float (n - 16) * 4, which puts c18 at 8, c21 at 20 and c24 at 32.
    std::vector<float> block = VertexWrites()[1].values;
    ASSERT_EQ(block.size(), 36u);
    EXPECT_EQ(std::vector<float>(block.begin() + 8, block.begin() + 12), (std::vector<float>{1, 2, 3, 0}));
    EXPECT_EQ(std::vector<float>(block.begin() + 20, block.begin() + 24), (std::vector<float>(4, 0))) << "c21";
    EXPECT_EQ(std::vector<float>(block.begin() + 32, block.end()), (std::vector<float>(4, 0))) << "c24";

    lights.assign(41, 0.0f);
    lights[20] = 1, lights[21] = 3, lights[22] = 0.5f, lights[23] = 4;
    // The direction (0, 3, 4) has length 5 and is expected in c22 as (0, 0.6, 0.8).
    lights[24] = 0, lights[25] = 3, lights[26] = 4;
    frame_.lights = lights.data();
    frame_.lightCount = 41;
    VertexWrites().clear();
    ASSERT_TRUE(shader.SetVertexConstants(draw_, frame_, 3 | kLighting | kFog));
    ASSERT_EQ(Shape(VertexWrites()), (std::vector<std::pair<int, int>>{{16, 9}})) << "the matrices held";
    // Index 0 this time, not 1: the shader already holds the matrices, so the run from c16 is the
    // only write.
    block = VertexWrites()[0].values;
    const float pi = 3.14159265f;
    const float expected[] = {1,           3,    0.5f,  0.25f, // c21
                              0,           0.6f, 0.8f,  0,     // c22
                              3 * pi / 16, -1,   1.25f, 3 * pi / 4 * 0.25f,
                              0.25f,       -4,   0,     0}; // c23, c24
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(block[20 + i], expected[i], 1e-5) << i;
}

TEST_F(ShaderTest, ZMapMatrixKeepsAHalfForASizeOfZero)
{
    const std::uint32_t key = 3 | kModel3 | kSoftFogEdge;
    CShader& shader = Make({key});
    ASSERT_TRUE(shader.SelectVertexShader(key));
    // The offset is 0.5 plus half a texel: a width of 4 gives 0.5 + 0.5 / 4 = 0.625, a height of 2
    // gives 0.5 + 0.5 / 2 = 0.75. A size of 0 adds nothing, which avoids dividing by zero.
    for (const auto& [w, h, x, y] : {std::array<float, 4>{0, 0, 0.5f, 0.5f}, {4, 2, 0.625f, 0.75f}}) {
        frame_.zMapWidth = static_cast<int>(w);
        frame_.zMapHeight = static_cast<int>(h);
        VertexWrites().clear();
        ASSERT_TRUE(shader.SetVertexConstants(draw_, frame_, key));
        ASSERT_FALSE(VertexWrites().empty());
        const std::vector<float>& t = VertexWrites().back().values; // c26, after the runs still held
        EXPECT_EQ(t, (std::vector<float>{0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, x, y, 0, 1}));
    }
}

TEST_F(ShaderTest, BonePairsAreUnitDualQuaternions)
{
    const std::uint32_t key = 3 | kVertexOperation;
    CShader& shader = Make({key});
    ASSERT_TRUE(shader.SelectVertexShader(key));
    std::vector<math::Matrix4> bones = {Identity(), {}};
    // The translation sits in row 3. With no rotation the dual half is simply half of it, so (2,
    // 4, 6) becomes (1, 2, 3, 0).
    bones[0](3, 0) = 2, bones[0](3, 1) = 4, bones[0](3, 2) = 6;
    const float s = std::sqrt(0.5f);
    // A quarter turn about z with a translation of (1, 0, 0). Half the product of translation and
    // rotation gives the dual half (0.5s, -0.5s, 0, 0).
    math::QuaternionToMatrix4(bones[1], {0, 0, s, s});
    bones[1](3, 0) = 1;
    // Slots name bones in any order and may repeat them. Four slots of two registers each make the
    // 8 registers from c32, and slot 0 holds bone 1.
    const std::vector<std::uint32_t> palette = {1, 0, 1, sealengine::kIdentityBone};
    draw_.boneMatrices = &bones;
    draw_.bonePalette = &palette;
    VertexWrites().clear();
    ASSERT_TRUE(shader.SetBoneConstants(draw_));
    ASSERT_EQ(Shape(VertexWrites()), (std::vector<std::pair<int, int>>{{32, 8}}));
    const std::vector<float>& v = VertexWrites()[0].values;
    const float expected[] = {0, 0, s, s, 0.5f * s, -0.5f * s, 0, 0, 0, 0, 0, 1, 1, 2, 3, 0};
    // A quaternion and its negative are the same rotation, so signs are ignored here. The product
    // of v[4] and v[3] checked further down keeps its sign when the whole pair flips, but not when
    // one half flips alone.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(std::abs(v[i]), std::abs(expected[i]), 1e-5) << i;
    EXPECT_EQ(std::vector<float>(v.begin() + 24, v.end()), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0}))
        << "the identity slot";
    EXPECT_NEAR(v[4] * v[3], expected[4] * expected[3], 1e-5) << "dual half follows the rotation's sign";

    // There are two bones, so 2 is the first index out of range.
    const std::vector<std::uint32_t> outside = {2};
    draw_.bonePalette = &outside;
    EXPECT_FALSE(shader.SetBoneConstants(draw_)) << "palette slot past the bone set";
    draw_.bonePalette = nullptr;
    EXPECT_FALSE(shader.SetBoneConstants(draw_)) << "no palette";
    // 112 pairs fill c32 to c255 exactly; the 113th would need c256 and c257.
    const std::vector<std::uint32_t> tooMany(113, 0);
    draw_.bonePalette = &tooMany;
    EXPECT_FALSE(shader.SetBoneConstants(draw_)) << "pairs past c255";
}

TEST_F(ShaderTest, PixelRegistersFollowTheKey)
{
    const std::uint32_t all = 3 | kModel3 | kLighting | kBump | kShadow | kSpecular | kSoftFogEdge | kEdge;
    CShader& shader = Make({3, all, 3 | kGrayscale});
    std::vector<float> lights(41, 0.0f);
    // (3, 0, 4) has length 5 and is sent negated and normalised, hence -0.6 and -0.8 in the first
    // register.
    lights[8] = 3, lights[9] = 0, lights[10] = 4;
    lights[6] = 2, lights[7] = 0;
    frame_.lights = lights.data();
    frame_.lightCount = 41;
    frame_.state.softFogEdgeWidth = 4;
    draw_.specularPower = 16;
    draw_.sevenFactors[4] = 0.5f;
    draw_.sevenFactors[5] = draw_.sevenFactors[6] = 0.0f;

    ASSERT_TRUE(shader.SelectPixelShader(7));
    ASSERT_TRUE(shader.SetPixelConstants(draw_, frame_, 7));
    ASSERT_EQ(Shape(PixelWrites()), (std::vector<std::pair<int, int>>{{0, 8}}));
    const std::vector<float>& block = PixelWrites()[0].values;
    EXPECT_NEAR(block[0], -0.6f, 1e-6);
    EXPECT_NEAR(block[2], -0.8f, 1e-6);
    EXPECT_EQ(block[23], 0.0f) << "c5.w with L(7) of 0";

    // This makes a second pixel shader, so PixelWrites now reads a new, empty log and the block
    // from c0 is sent again.
    ASSERT_TRUE(shader.SelectPixelShader(all | 4));
    ASSERT_TRUE(shader.SetPixelConstants(draw_, frame_, all | 4));
    EXPECT_EQ(Shape(PixelWrites()),
              (std::vector<std::pair<int, int>>{{0, 8}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}}));
    EXPECT_EQ(PixelWrites()[3].values, (std::vector<float>{0.5f, 0, 0, 0.5f}));
    // The soft fog edge width and its reciprocal, 4 and 1 / 4.
    EXPECT_EQ(PixelWrites()[4].values, (std::vector<float>{4, 0.25f, 0, 0}));

    ASSERT_TRUE(shader.SelectPixelShader(3 | kGrayscale | 4));
    PixelWrites().clear();
    ASSERT_TRUE(shader.SetPixelConstants(draw_, frame_, 3 | kGrayscale | 4));
    EXPECT_EQ(Shape(PixelWrites()), (std::vector<std::pair<int, int>>{{0, 8}, {8, 1}}));
}

// Registers the current shaders already hold are not sent again; a new
// shader, or shaders that ended, get them all.
TEST_F(ShaderTest, UnchangedRegistersAreNotSentAgain)
{
    const std::uint32_t key = 3 | kTexture;
    CShader& shader = Make({key, 3});
    // Reads shader 0 by index because key 3 makes a second shader later on, and the last one made
    // would then be the wrong log. An ASSERT failing in here leaves only the lambda, not the test.
    const auto draw = [&](std::vector<std::pair<int, int>> vertex, std::vector<std::pair<int, int>> pixel) {
        store_.vertex[0]->log.writes.clear();
        store_.pixel[0]->log.writes.clear();
        ASSERT_TRUE(Apply(shader, key));
        EXPECT_EQ(Shape(store_.vertex[0]->log.writes), vertex);
        EXPECT_EQ(Shape(store_.pixel[0]->log.writes), pixel);
    };
    // The first draw sends everything; the ones after it are measured against what it left in the
    // registers.
    ASSERT_TRUE(Apply(shader, key));
    draw({}, {});
    // A run is sent whole: one changed float in the world matrix sends all 12 matrix registers
    // again.
    draw_.worldMatrix(3, 0) = 5;
    draw({{0, 12}}, {});
    draw_.uvScroll[1] = 0.25f;
    draw({{25, 1}}, {});
    draw_.sevenFactors[0] = 0.5f;
    draw_.multiplyColour[2] = 0.5f;
    draw({{16, 2}}, {{0, 8}});
    draw_.addColour[0] = -0.0f; // a bit that differs, however equal the values
    draw({{16, 2}}, {});

    ASSERT_TRUE(shader.EndShaders());
    draw({{0, 12}, {16, 2}, {25, 1}}, {{0, 8}});
    // Drawing with another key in between makes the first shader new again, so its runs return
    // although no value changed.
    ASSERT_TRUE(Apply(shader, 3));
    draw({{0, 12}, {16, 2}, {25, 1}}, {{0, 8}});
}

TEST_F(ShaderTest, TexturesAndTheZMapGoToTheirStages)
{
    const std::uint32_t key = 3 | kModel3 | kSoftFogEdge | kTexture;
    CShader& shader = Make({key});
    FakeTexture base, normal, table;
    draw_.texture = &base;
    draw_.normalMapTexture = &normal;
    const RefPtr<ISurfaceFactory> factory = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    sealengine::CResourceManager resources(nullptr, nullptr, factory.Get());
    engine_.makeTexture = [&table] { return &table; };
    ASSERT_TRUE(shader.CreateSpecularTable(&resources));
    // The textures are bound before the missing Z map fails the draw, which is why the lists below
    // show their stages twice and the Z map's once.
    EXPECT_FALSE(Apply(shader, key)) << "soft fog edge without a Z map";

    FakeZMap zMap;
    frame_.zMap = &zMap;
    ASSERT_TRUE(Apply(shader, key));
    EXPECT_EQ(base.stages, (std::vector<int>{0, 0}));
    EXPECT_EQ(normal.stages, (std::vector<int>{2, 2}));
    EXPECT_EQ(table.stages, (std::vector<int>{7, 7}));
    EXPECT_EQ(zMap.stages, std::vector<int>{6});
    EXPECT_EQ(engine_.samplerCalls, (std::vector<std::array<int, 3>>{{6, 0, 0}, {6, -1, 1}}));

    normal.fail = true;
    EXPECT_FALSE(Apply(shader, key)) << "a failed bind fails the draw";
    // The fixture outlives this function's locals, so without the reset the shader would be
    // destroyed after the texture it refers to.
    shader_.reset(); // its specular table holds the test's texture
}

TEST_F(ShaderTest, AShaderThatCannotStartIsReportedAndTriedAgain)
{
    CShader& shader = Make({3});
    // A first, successful start: together with the two failing draws below it makes the 3 sets
    // expected.
    ASSERT_TRUE(shader.SelectVertexShader(3));
    store_.vertex[0]->log.failSet = true;
    shader.Reset();
    // Reset released the table: the manager's kept object comes back.
    EXPECT_FALSE(Apply(shader, 3));
    EXPECT_FALSE(Apply(shader, 3));
    EXPECT_EQ(store_.vertex[0]->log.sets, 3);
    // One report for each failed draw, naming the kind of shader and its key in hex.
    ASSERT_EQ(errors_.texts.size(), 2u);
    EXPECT_EQ(errors_.texts[0], "シェーダ【 vertex 0x00000003 】\nの開始に失敗しました");
    EXPECT_EQ(store_.vertex.size(), 1u);

    CShader unmanaged(&engine_, nullptr);
    EXPECT_FALSE(Apply(unmanaged, 3)) << "no manager";
}

} // namespace
