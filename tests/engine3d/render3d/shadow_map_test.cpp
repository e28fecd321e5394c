// Shadow maps on a recording fake engine: sizes and the texture bias, the
// two fittings, the pass protocol, caster constants, the disc and the blurs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "engine3d/foundation/device_thread.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/camera.h"
#include "engine3d/render3d/blur_buffer.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/split_shadow_map.h"
#include "tests/engine3d/render3d/shadow_rig.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

using shadertest::FakeVertexShader;
using shadowtest::RecordingTarget;

class NullViewport final : public IViewport {
public:
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    void SetRect(int, int, int, int, float, float) override {}
    bool Apply() override { return true; }
    bool Restore() override { return true; }
    int GetX() override { return 0; }
    int GetY() override { return 0; }
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    float GetMinZ() override { return 0; }
    float GetMaxZ() override { return 1; }
    int refs = 1;
};

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1;
    return m;
}

// Points are row vectors here, so the offset goes in row 3. Applied to the origin, Translation(1,
// 2, 3) gives (1, 2, 3, 1).
math::Matrix4 Translation(float x, float y, float z)
{
    math::Matrix4 m = Identity();
    m(3, 0) = x, m(3, 1) = y, m(3, 2) = z;
    return m;
}

// p·m with the full homogeneous result.
std::array<float, 4> Apply(const math::Matrix4& m, const math::Vector3& p)
{
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c)
        out[c] = p.x * m(0, c) + p.y * m(1, c) + p.z * m(2, c) + m(3, c);
    // The result is not divided by w, so a caller working with a perspective matrix has to divide
    // by the fourth value itself.
    return out;
}

class ShadowMapTest : public testing::Test {
protected:
    ShadowMapTest()
    {
        SetSealEngineMainThread(std::this_thread::get_id());
        engine.makeRenderTexture = [this] {
            // The number passed in is the count before the push, so targets are numbered from 0 in
            // order of creation. The event names and the index arithmetic in the tests rely on
            // this.
            targets.push_back(std::make_unique<RecordingTarget>(engine, static_cast<int>(targets.size())));
            return targets.back().get();
        };
        engine.makeViewport = [this] {
            viewports.push_back(std::make_unique<NullViewport>());
            return viewports.back().get();
        };
    }

    // Builds the map at 4096 >> level texels a side, so the default level 2 gives 1024. The map
    // belongs to split, and the tests fetch it afresh after recreating.
    CShadowMap* Make(int level = 2)
    {
        EXPECT_TRUE(rig.loaded);
        EXPECT_TRUE(split.Recreate(level, &engine, rig.manager.get()));
        return split.Get(0);
    }
    // The two keys differ in bit 14: 16386 is 16384 + 2. The index holds only while the manager is
    // asked for no other vertex shader first.
    FakeVertexShader& Caster(bool blended)
    {
        // The manager asks the engine for shaders in key order: 2, 16386.
        return *rig.store.vertex[blended ? 1 : 0];
    }
    shadertest::FakePixelShader& BlurShader() { return *rig.store.pixel[0]; }

    // Order matters: rig is built on engine, so engine comes first. split comes last and is
    // therefore destroyed first, while the targets, viewports and shaders it releases still exist.
    testsupport::FakeGraphEngine engine;
    std::vector<std::unique_ptr<RecordingTarget>> targets;
    std::vector<std::unique_ptr<NullViewport>> viewports;
    shadowtest::ShadowRig rig{engine};
    testsupport::SealErrorCapture errors;
    CSplitShadowMap split;
};

TEST_F(ShadowMapTest, SizeLevelsAndTheTextureBias)
{
    // The size is 4096 halved once per level, with the level held to 0 to 12: level 2 gives 1024,
    // levels 12 and 13 give 1, and -1 gives 4096. The lowest int is spelled as a subtraction
    // because its positive literal does not fit an int.
    struct Case {
        int level, size;
    };
    // Out-of-range levels come from scripts and saved scenes: clamped, not shifted.
    for (const Case c : {Case{0, 4096}, Case{2, 1024}, Case{12, 1}, Case{13, 1}, Case{1000, 1}, Case{-1, 4096},
                         Case{-2147483647 - 1, 4096}}) {
        SCOPED_TRACE(c.level);
        CShadowMap* map = Make(c.level);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(split.GetCount(), 1);
        // The level is reported as it was asked for; clamping affects the size alone.
        EXPECT_EQ(split.GetSizeLevel(), c.level);
        EXPECT_EQ(map->GetWidth(), c.size);
        EXPECT_EQ(map->GetHeight(), c.size);
        // A map makes three targets, the shadow and then two for the blur, and the vector keeps
        // those of earlier rounds. The newest shadow target is therefore third from the end.
        const RecordingTarget& shadow = *targets[targets.size() - 3];
        EXPECT_EQ(shadow.width, c.size);
        EXPECT_EQ(shadow.formatKind, 3);
        EXPECT_TRUE(shadow.withDepth);
        const RecordingTarget& blurred = *targets.back();
        EXPECT_EQ(blurred.width, c.size);
        EXPECT_FALSE(blurred.withDepth);

        // The bias takes clip x from -1..1 to 0..1, flips y, and adds half a texel. At 1024 texels
        // the offset is 0.5 + 0.5 / 1024, so x = -1 lands on the centre of the first texel.
        const float half = 0.5f + 0.5f / static_cast<float>(c.size);
        const float expected[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, half, half, 0, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(map->TextureBias().m[i], expected[i]) << i;
    }
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(ShadowMapTest, CreationFailuresReportTheirMessageAndKeepNothing)
{
    // Kind 3 is the format the shadow target asks for, so creation fails on that target.
    engine.refusedFormat = 3;
    EXPECT_FALSE(split.Recreate(2, &engine, rig.manager.get()));
    EXPECT_TRUE(split.IsEmpty());
    ASSERT_FALSE(errors.texts.empty());
    EXPECT_NE(errors.texts.back().find("シャドウマップ用バッファの作成に失敗しました"), std::string::npos);

    engine.refusedFormat = 0;
    errors.texts.clear();
    rig.store.refusePixelCode = true; // the blur shader cannot be made
    EXPECT_FALSE(split.Recreate(2, &engine, rig.manager.get()));
    // Lower layers may report first, so the map's own message is looked for at the end.
    EXPECT_NE(errors.texts.back().find("シャドウマップ用バッファの作成に失敗しました"), std::string::npos);

    rig.store.refusePixelCode = false;
    errors.texts.clear();
    CShadowMap map(&engine); // no shader manager
    EXPECT_FALSE(map.Create(2));
    EXPECT_FALSE(map.IsCreated());
    EXPECT_FALSE(map.BeginPass());
    // The list covers the targets of all three attempts; a count above 0 would mean a failed
    // creation kept a reference.
    for (const auto& target : targets)
        EXPECT_EQ(target->refs, 0) << "every target given back";
}

TEST_F(ShadowMapTest, SphereFittingFramesTheCastersWithThreePercentToSpare)
{
    CShadowMap& map = *Make();
    ShadowSharedRecord shared;
    shared.lightDirection = {0, -2, 0}; // normalised by the map
    shared.cameraForward = {0, 0, 1};
    map.SetShared(shared);
    CSphereVolumeList casters;
    for (const CSphereVolume& s :
         {CSphereVolume({-3, 0, 0}, 1), CSphereVolume({3, 0, 0}, 1), CSphereVolume({0, 2, 0}, 0.5f)})
        casters.Add(s);
    ASSERT_TRUE(map.Fit(0, casters, 0, 1));

    // The bound is centred at (0, 1, 0) and reaches 1 + sqrt(10) to the outer spheres' far sides.
    const float radius = 1.03f * (1 + std::sqrt(10.0f));
    // The point lies along world x, but the map's axes may be turned about the light. Adding both
    // magnitudes gives 1 whether the point falls on the map's x or y axis.
    const auto edge = Apply(map.LightViewProjection(), {radius, 1, 0});
    EXPECT_NEAR(std::fabs(edge[0]) + std::fabs(edge[1]), 1.0f, 1e-5f) << "R maps to the map's edge";
    const auto centre = Apply(map.LightViewProjection(), {0, 1, 0});
    EXPECT_NEAR(centre[0], 0, 1e-5f);
    EXPECT_NEAR(centre[1], 0, 1e-5f);
    // Depth runs along the light: from the top of the highest sphere to the bottom of the lowest, over 1.1.
    EXPECT_NEAR(Apply(map.LightViewProjection(), {0, 2.5f, 0})[2], 0, 1e-5f);
    // From y = 2.5 down to y = -1 is 3.5, and the depth range is 3.5 * 1.1 = 3.85, so the far end
    // lands at about 0.909 and leaves room behind the last caster.
    EXPECT_NEAR(Apply(map.LightViewProjection(), {3, -1, 0})[2], 1 / 1.1f, 1e-5f);
    // The light texture matrix is the bias after the view-projection.
    const auto texel = Apply(map.LightTexture(), {0, 1, 0});
    // The centre has clip position 0, so what remains is the bias offset, about 0.50049.
    EXPECT_NEAR(texel[0], 0.5f + 0.5f / 1024, 1e-5f);
    EXPECT_NEAR(texel[1], 0.5f + 0.5f / 1024, 1e-5f);

    // A light along the view direction and no casters still give finite matrices.
    shared.lightDirection = {0, 0, 1};
    map.SetShared(shared);
    // Two parallel directions have a zero cross product and an empty list has no extent; dividing
    // by either would put NaN or infinity in the matrix.
    ASSERT_TRUE(map.Fit(0, CSphereVolumeList(), 0, 1));
    for (const float v : map.LightViewProjection().m)
        EXPECT_TRUE(std::isfinite(v));
    // Modes 0 and 1 are the two fittings; another number is refused even with usable casters.
    EXPECT_FALSE(map.Fit(2, casters, 0, 1));
}

TEST_F(ShadowMapTest, CameraSliceFittingHoldsTheSliceInsideTheMap)
{
    CShadowMap& map = *Make();
    CProjection projection;
    projection.Set(640, 480, 1, 100, 60);
    ShadowSharedRecord shared;
    shared.lightDirection = {0.3f, -1, 0.2f};
    shared.cameraPosition = {2, 5, -10};
    shared.cameraForward = {0, 0, 1};
    shared.view = math::MatrixLookAt(shared.cameraPosition, {2, 5, 0}, {0, 1, 0});
    shared.projection = &projection;
    math::Matrix4 toWorld;
    math::Matrix4 viewProjection;
    // The transform applied last is passed first: a point goes through the view, then the
    // projection. The inverse takes clip corners back to world space.
    math::MultiplyMatrix(projection.matrix, shared.view, viewProjection);
    ASSERT_TRUE(math::TryInvertMatrix4(toWorld, viewProjection));

    for (const float margin : {5.0f, 0.0f}) {
        SCOPED_TRACE(margin);
        map.SetMargin(margin);
        map.SetShared(shared);
        ASSERT_TRUE(map.Fit(1, CSphereVolumeList(), 0.9f, 0.99f));
        for (const float v : map.LightViewProjection().m)
            ASSERT_TRUE(std::isfinite(v));
        if (margin == 0)
            continue; // the slice touches the eye's plane: finite is all it promises
        // The bits of i choose the corner: i = 5 is binary 101, giving x = 1, y = -1 and the far
        // depth 0.99.
        for (int i = 0; i < 8; ++i) {
            const math::Vector3 corner =
                math::TransformCoord(toWorld, {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 0.99f : 0.9f});
            const auto clip = Apply(map.LightViewProjection(), corner);
            // The fit has a perspective part, so w varies by corner. It must be positive before
            // the division, since a corner behind the eye could otherwise flip into range and
            // pass.
            ASSERT_GT(clip[3], 0);
            EXPECT_LE(std::fabs(clip[0] / clip[3]), 1 + 1e-4f) << i;
            EXPECT_LE(std::fabs(clip[1] / clip[3]), 1 + 1e-4f) << i;
            EXPECT_GE(clip[2] / clip[3], -1e-4f) << i;
            EXPECT_LE(clip[2] / clip[3], 1 + 1e-4f) << i;
        }
    }
}

TEST_F(ShadowMapTest, PassClearsWhiteBlursAndRefusesASecondBegin)
{
    CShadowMap& map = *Make(12);
    EXPECT_FALSE(map.RenderCaster(Identity(), false, nullptr, nullptr)) << "no pass yet";
    EXPECT_FALSE(map.EndPass());
    // Recording starts after Make, which keeps the events of creation out of the expected list.
    engine.recordEvents = true;
    ASSERT_TRUE(map.BeginPass());
    EXPECT_FALSE(map.BeginPass());
    // A single clear also shows that the refused second begin did not wipe the map.
    ASSERT_EQ(engine.clears.size(), 1u);
    EXPECT_EQ(engine.clears[0], (std::pair<std::uint32_t, float>{0xFFFFFFFFu, 1.0f}));
    ASSERT_TRUE(map.EndPass());
    EXPECT_FALSE(map.IsPassActive());
    // Shadow target 0 in the pass's record (no blending), blur targets 1
    // (horizontal) and 2 (vertical, the result).
    const std::vector<std::string> expected = {
        "target 0 begin",    "clear",        "blend 0",          "target 0 end",   "blend 0",      "target 1 begin",
        "target 0 stage 0",  "target 1 end", "target 1 stage 0", "target 2 begin", "target 2 end", "target 1 unstage 0",
        "target 0 unstage 0"};
    // Order is the point: a target is ended before it is bound as a texture, because it cannot be
    // drawn to and sampled at once. Both are unbound at the end, which leaves the shadow target
    // free for the next pass.
    EXPECT_EQ(engine.events, expected);
    EXPECT_EQ(map.GetBlurredTexture(), targets[2].get());
}

TEST_F(ShadowMapTest, BlurTapsAndWeights)
{
    struct Case {
        int taps;
        bool weighted;
        std::vector<float> offsets, weights;
    };
    // In the weighted sets a tap at 1.5 lies between texels 1 and 2, so linear filtering reads
    // both and its weight is 2; the centre reads one texel. Eleven taps thus span 5 * 2 * 2 + 1 =
    // 21 texels. The unweighted set samples whole texels and leaves the weights at 0.
    const Case cases[] = {
        {11,
         true,
         {-9.5f, -7.5f, -5.5f, -3.5f, -1.5f, 0, 1.5f, 3.5f, 5.5f, 7.5f, 9.5f},
         {2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2}},
        {3, true, {-1.5f, 0, 1.5f}, {2, 1, 2}},
        {5, false, {-2, -1, 0, 1, 2}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        for (const bool vertical : {false, true}) {
            // The step scales the offsets: 1.5 at a step of 0.5 becomes 0.75, in x across or in y
            // down, with the other axis at 0.
            const auto registers = CBlurBuffer::TapConstants(c.taps, c.weighted, 0.5f, vertical);
            ASSERT_EQ(registers.size(), c.offsets.size());
            for (std::size_t i = 0; i < registers.size(); ++i) {
                EXPECT_FLOAT_EQ(registers[i][vertical ? 1 : 0], c.offsets[i] * 0.5f) << i;
                EXPECT_EQ(registers[i][vertical ? 0 : 1], 0.0f);
                EXPECT_EQ(registers[i][2], c.weights[i]);
            }
        }
    }
    EXPECT_EQ(CBlurBuffer::ShaderName(5, true, false), "ps_shadeoff5g.fx");
    EXPECT_EQ(CBlurBuffer::ShaderName(11, false, true), "ps_shadeoff11w.fx");
    // The packing tool and the engine derive the key separately; if they disagreed, a packed blur
    // shader would not be found at run time.
    for (const slkpack::BlurVariant& blur : slkpack::BlurVariants())
        EXPECT_EQ(slkpack::BlurKey(blur), CShaderNumber().GetKey(blur.name, 20)) << blur.name;

    // The shadow map's blur sends the plain 5 taps in texels of its size, across then down.
    CShadowMap& map = *Make(10); // 4 x 4
    // An empty pass is enough, because the blur runs when the pass ends whether or not anything
    // was drawn.
    ASSERT_TRUE(map.BeginPass());
    ASSERT_TRUE(map.EndPass());
    const auto& writes = BlurShader().log.writes;
    ASSERT_EQ(writes.size(), 2u);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(writes[pass].reg, 0);
        EXPECT_EQ(writes[pass].count, 5);
        // With 4 texels a side the taps run from -2 / 4 = -0.5 to 0.5. Adding pass to the index
        // picks x for the first blur and y for the second.
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(writes[pass].values[4 * i + pass], (i - 2) / 4.0f);
    }
}

TEST_F(ShadowMapTest, CasterConstantsPlainAndBlendedFromRegisterFour)
{
    CShadowMap& map = *Make();
    ShadowSharedRecord shared;
    map.SetShared(shared);
    CSphereVolumeList unit;
    unit.Add({{0, 0, 0}, 1});
    ASSERT_TRUE(map.Fit(0, unit, 0, 1));
    ASSERT_TRUE(map.BeginPass());
    const math::Matrix4 world = Translation(1, 2, 3);
    math::Matrix4 toMap;
    math::MultiplyMatrix(map.LightViewProjection(), world, toMap);

    ASSERT_TRUE(map.RenderCaster(world, false, nullptr, nullptr));
    ASSERT_EQ(Caster(false).log.writes.size(), 1u);
    EXPECT_EQ(Caster(false).log.writes[0].reg, 0);
    // The plain shader gets the matrix in storage order, unlike the blended one below, which gets
    // it transposed.
    EXPECT_EQ(Caster(false).log.writes[0].values, std::vector<float>(toMap.m, toMap.m + 16));

    // A turn of 90 degrees about y after a move, and the identity slot.
    math::Matrix4 turn;
    math::MakeRotationYMatrix(turn, 90);
    turn(3, 0) = 4, turn(3, 1) = 6, turn(3, 2) = 8;
    const std::vector<math::Matrix4> bones = {Identity(), turn};
    // Slot 0 takes bones[1], the turn, while the marker in slot 1 stands for no movement and is
    // not an index into bones.
    const std::vector<std::uint32_t> palette = {1, kIdentityBone};
    ASSERT_TRUE(map.RenderCaster(world, true, &bones, &palette));
    EXPECT_EQ(Caster(false).log.sets, 1);
    EXPECT_EQ(Caster(true).log.sets, 1);
    ASSERT_EQ(Caster(true).log.writes.size(), 1u);
    const shadertest::Write& block = Caster(true).log.writes[0];
    EXPECT_EQ(block.reg, 0);
    // Four registers hold the matrix and two slots take two registers each, 4 + 2 * 2 = 8. Bone
    // data therefore starts at register 4, which is float 16 of the block.
    ASSERT_EQ(block.count, 8);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(block.values[4 * r + c], toMap(c, r)) << "transposed";
    const math::Quaternion q = math::QuaternionFromMatrix(turn);
    const float* real = &block.values[16];
    const float* dual = &block.values[20];
    EXPECT_FLOAT_EQ(real[0], q.x);
    EXPECT_FLOAT_EQ(real[3], q.w);
    // Decoding the pair gives the translation back: t = 2 · dual · conjugate(real).
    const float tx = 2 * (real[3] * dual[0] - dual[3] * real[0] + (real[1] * dual[2] - real[2] * dual[1]));
    const float ty = 2 * (real[3] * dual[1] - dual[3] * real[1] + (real[2] * dual[0] - real[0] * dual[2]));
    const float tz = 2 * (real[3] * dual[2] - dual[3] * real[2] + (real[0] * dual[1] - real[1] * dual[0]));
    EXPECT_NEAR(tx, 4, 1e-5f);
    EXPECT_NEAR(ty, 6, 1e-5f);
    EXPECT_NEAR(tz, 8, 1e-5f);
    // Slot 1 begins at float 24, after the matrix and the 8 floats of slot 0, and its real part is
    // the identity quaternion.
    EXPECT_EQ(std::vector<float>(block.values.begin() + 24, block.values.begin() + 28),
              (std::vector<float>{0, 0, 0, 1}));

    // Back to plain: the blended set ends and the plain one begins again.
    ASSERT_TRUE(map.RenderCaster(world, false, nullptr, nullptr));
    EXPECT_EQ(Caster(false).log.sets, 2);
    // A bone past the matrices fails the draw.
    const std::vector<std::uint32_t> bad = {2};
    // Two matrices allow indices 0 and 1, so 2 is just past the end.
    EXPECT_FALSE(map.RenderCaster(world, true, &bones, &bad));
    EXPECT_FALSE(map.RenderCaster(world, true, nullptr, &palette));
    // The refused draws leave the pass open, so it can still be ended normally.
    ASSERT_TRUE(map.EndPass());
}

TEST_F(ShadowMapTest, DiscCasterAndItsRefreshAfterAReset)
{
    CShadowMap& map = *Make();
    // Buffers in order of creation: disc vertices, the debug sprite, the blur's sprite...
    shadowtest::FakeVertexBuffer* disc = nullptr;
    // The disc is found by its size, 32 rim vertices plus the centre, so the test does not depend
    // on which buffer was made first.
    for (const auto& b : rig.vertexBuffers)
        if (b->vertexCount == 33)
            disc = b.get();
    ASSERT_NE(disc, nullptr);
    EXPECT_TRUE(disc->dynamic);
    EXPECT_EQ(disc->kinds, std::vector<std::int32_t>{1});
    // A vertex is three floats, so vertex 8 starts at float 24. Its angle is 8 * 360 / 32 = 90
    // degrees, with the sine in x and the cosine in z.
    EXPECT_NEAR(disc->Float(3 * 8), 1.0f, 1e-6f) << "vertex 8 at 90 degrees: sin = 1";
    EXPECT_NEAR(disc->Float(3 * 8 + 2), 0.0f, 1e-6f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(disc->Float(3 * 32 + i), 0.0f) << "the centre";
    ASSERT_EQ(rig.indexBuffers.size(), 1u);
    const auto& indices = rig.indexBuffers[0]->indices;
    // There are 32 triangles of 3 indices, each joining two neighbouring rim vertices to the
    // centre at 32. The last one wraps from 31 back to 0 to close the disc.
    ASSERT_EQ(indices.size(), 96u);
    EXPECT_FALSE(rig.indexBuffers[0]->wide);
    EXPECT_EQ((std::vector<std::uint16_t>(indices.begin(), indices.begin() + 3)),
              (std::vector<std::uint16_t>{0, 1, 32}));
    EXPECT_EQ((std::vector<std::uint16_t>(indices.end() - 3, indices.end())), (std::vector<std::uint16_t>{31, 0, 32}));

    ASSERT_TRUE(map.BeginPass());
    ASSERT_TRUE(map.DrawCaster(Identity()));
    ASSERT_TRUE(map.EndPass());
    ASSERT_EQ(disc->indexedDraws.size(), 1u);
    // The pair is the vertex count and the triangle count.
    EXPECT_EQ(disc->indexedDraws[0], (std::pair<int, int>{33, 32}));

    // A device reset empties the buffers; the refresh writes them again.
    disc->filled = false;
    // Zeroing the memory makes the later check meaningful: a sine of 1 can come back only if the
    // refresh writes the vertices again.
    disc->memory.assign(disc->memory.size(), 0);
    rig.indexBuffers[0]->filled = false;
    ASSERT_TRUE(split.Refresh());
    EXPECT_NEAR(disc->Float(3 * 8), 1.0f, 1e-6f);
    EXPECT_EQ(rig.indexBuffers[0]->indices[95], 32);
    EXPECT_TRUE(split.DrawDebugSprites());
}

} // namespace
} // namespace sealengine
