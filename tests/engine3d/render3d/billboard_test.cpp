/*
 * Checks CBillboard, a textured quad that shows one frame of a picture sequence, from loading to
 * the final release. Frames come from a real archive, while the engine, buffer, textures and
 * renderer are fakes that record calls and references. The order under test is manager, Load,
 * CreateDeviceObjects, Update, Draw: Load fetches the pictures, CreateDeviceObjects makes the
 * device side, Update writes the four vertices and picks the frame, and Draw passes one set of
 * parameters to the renderer before it draws the strip. Several steps answer true while doing
 * nothing, so the tests read the recorded effects as well as the results.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/render3d/billboard.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/renderer.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/stub_texture.h"

namespace sealengine {
namespace {

using testtextures::Pictures;

// A vertex buffer in memory that records what the billboard asks of it.
class FakeVertexBuffer : public IVertexBuffer {
public:
    // The buffer is a member of DrawEngine and is never deleted through Release. Its count starts
    // at 1 for the engine, so a value of 2 means the billboard holds it.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int count, const std::int32_t* k, int kindCount, bool isDynamic) override
    {
        // The attempt and its arguments are recorded before the refusal, so a failed Create is
        // counted too, while vertexCount keeps its old value.
        ++creates;
        kinds.assign(k, k + kindCount);
        dynamic = isDynamic;
        if (!canCreate)
            return false;
        vertexCount = count;
        memory.assign(static_cast<std::size_t>(count) * CBillboard::kVertexSize, 0);
        return true;
    }
    void ReleaseBuffer() override {}
    bool IsCreated() override { return vertexCount > 0; }
    void* Lock() override { return memory.data(); }
    bool Unlock() override { return true; }
    int GetVertexCount() override { return vertexCount; }
    bool SetStream() override { return streams.push_back(true), true; }
    bool DrawTriangles(int, int) override { return false; }
    bool DrawIndexedTriangles(int, int, int, int, int) override { return false; }
    bool DrawStrip() override { return ++strips, true; }
    bool DrawLines() override { return false; }
    bool IsFilled() override { return true; }

    // A vertex is read as 11 floats: position in 0 to 2, normal in 3 to 5, colour in 6, and two
    // pairs of texture coordinates in 7 to 10. kVertexSize must not exceed these 44 bytes, or the
    // copy would run past the vector.
    std::vector<float> Vertex(int i) const
    {
        std::vector<float> v(11);
        std::memcpy(v.data(), memory.data() + CBillboard::kVertexSize * i, CBillboard::kVertexSize);
        return v;
    }
    // The colour sits after the six floats of position and normal, at byte 6 * 4 = 24, and is read
    // as an integer because its bits are not a meaningful float.
    std::uint32_t Colour(int i) const
    {
        std::uint32_t c;
        std::memcpy(&c, memory.data() + CBillboard::kVertexSize * i + 24, 4);
        return c;
    }

    int refs = 1, creates = 0, vertexCount = 0, strips = 0;
    bool canCreate = true, dynamic = false;
    std::vector<bool> streams;
    std::vector<std::int32_t> kinds;
    std::vector<std::uint8_t> memory;
};

// A texture that only answers whether it has alpha and counts references.
class FakeTexture : public testsupport::StubTexture {
public:
    explicit FakeTexture(bool withAlpha)
    {
        alpha = withAlpha;
        width = height = 4;
    }
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    // Starts at 0, unlike the buffer's count, because the engine adds a reference each time it
    // hands the texture out. The value is therefore exactly what the billboard holds.
    int refs = 0;
};

// A renderer that keeps every draw's parameters instead of shading.
class RecordingRenderer : public CRenderer {
public:
    // The parameters are kept even when the shader is refused; accept decides only the answer.
    bool SetupShader(const CDrawParam& draw) override
    {
        draws.push_back(draw);
        return accept;
    }
    std::vector<CDrawParam> draws;
    bool accept = true;
};

// An engine handing out one buffer and one fake texture per picture.
class DrawEngine : public testsupport::FakeGraphEngine {
public:
    // Both callbacks capture this, so the engine has to stay where it was built. alpha is copied
    // and decides what each texture says about itself, whatever its picture holds.
    explicit DrawEngine(bool alpha = true)
    {
        makeVertexBuffer = [this]() -> IVertexBuffer* {
            ++bufferRequests;
            if (!hasBuffer)
                return nullptr;
            buffer.AddRef();
            return &buffer;
        };
        cachedTexture = [this, alpha](ISurface* surface) -> ITexture* {
            if (!textureFor)
                return nullptr;
            // The same surface gets the same texture again with one more reference. Map nodes do
            // not move, so pointers handed out earlier stay valid as frames are added.
            auto [it, fresh] = textures.try_emplace(surface, alpha);
            it->second.AddRef();
            return &it->second;
        };
    }
    FakeVertexBuffer buffer;
    std::map<ISurface*, FakeTexture> textures;
    bool hasBuffer = true, textureFor = true;
    int bufferRequests = 0;
};

const std::map<std::string, testtextures::Size> kSpark = {
    {"Fx\\Spark\\Spark.png", {4, 4, true}},
    {"Fx\\Spark\\Spark[1].png", {4, 4, true}},
    {"Fx\\Spark\\Spark[2].png", {8, 4, true}},
};

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
    return m;
}

TEST(BillboardTest, FrameNamesAddTheLastComponentAndANumber)
{
    // The frame's file is the name, a backslash, the name's last component and, from index 1 on,
    // the index in brackets. Index 0 has no number.
    struct Case {
        const char* name;
        int index;
        const char* file;
    };
    const Case cases[] = {
        {"Fx\\Spark", 0, "Fx\\Spark\\Spark.png"},
        {"Fx\\Spark", 1, "Fx\\Spark\\Spark[1].png"},
        {"Fx\\Spark", 12, "Fx\\Spark\\Spark[12].png"},
        {"Fx\\Spark\\", 2, "Fx\\Spark\\[2].png"}, // nothing after the last backslash
        {"Spark", 0, "Spark\\Spark.png"},
        {"", 0, "\\.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBillboard::FrameFileName(c.name, c.index), c.file) << c.name << " " << c.index;
}

TEST(BillboardTest, LoadsTheSequenceThroughTheGameTextureManager)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kSpark);
    // Made with new because the last Release destroys the billboard; it must not be touched after
    // that call returns 0.
    auto* billboard = new CBillboard;
    EXPECT_FALSE(billboard->Load("Fx\\Spark", 1)) << "no manager";
    billboard->SetGameTextureManager(pictures.manager);

    ASSERT_TRUE(billboard->Load("Fx\\Spark", 1));
    ASSERT_EQ(billboard->GetPictures().size(), 1u);
    EXPECT_EQ(billboard->GetPictures()[0]->name, "Fx\\Spark\\Spark.png");
    EXPECT_TRUE(billboard->IsLoaded("Fx\\Spark", 1));
    // IsLoaded compares the frame count as well as the name, so a sequence loaded with one frame
    // does not count as loaded with three.
    EXPECT_FALSE(billboard->IsLoaded("Fx\\Spark", 3));
    EXPECT_FALSE(billboard->IsLoaded("Fx\\Other", 1));

    ASSERT_TRUE(billboard->Load("Fx\\Spark", 3));
    EXPECT_EQ(billboard->GetPictures().size(), 3u);
    // The first frame was already in the manager, so the longer load adds only two entries.
    EXPECT_EQ(pictures.manager->GetEntryCount(), 3u);

    // A count of 0 succeeds, but it still replaces the earlier sequence, so the three pictures are
    // let go.
    EXPECT_TRUE(billboard->Load("Fx\\Spark", 0)) << "nothing to load";
    EXPECT_TRUE(billboard->GetPictures().empty());
    EXPECT_TRUE(billboard->IsLoaded("Fx\\Spark", 0));
    EXPECT_EQ(billboard->Release(), 0);
    pictures.manager->ReleaseUnused();
    EXPECT_EQ(pictures.manager->GetEntryCount(), 0u) << "every picture's reference given back";
}

TEST(BillboardTest, AMissingPictureFailsTheLoadAndLeavesItUnloaded)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures({{"Fx\\Spark\\Spark.png", {4, 4, true}}, {"Fx\\Spark\\Spark[1].png", {4, 4, true}}});
    CBillboard billboard;
    billboard.SetGameTextureManager(pictures.manager);
    ASSERT_TRUE(billboard.Load("Fx\\Spark", 2));
    // Frames 0 and 1 exist and frame 2 does not, so the load stops at its last picture.
    EXPECT_FALSE(billboard.Load("Fx\\Spark", 3));
    EXPECT_FALSE(billboard.IsLoaded("Fx\\Spark", 3));
    EXPECT_FALSE(billboard.IsLoaded("Fx\\Spark", 2)) << "the earlier load is dropped";
    EXPECT_EQ(billboard.GetPictures().size(), 2u) << "the pictures fetched so far stay";
    // The name is emptied on failure, so the billboard does not pass for loaded although it still
    // holds two pictures.
    EXPECT_EQ(billboard.GetName(), "");
}

TEST(BillboardTest, LoadsOnAWorkerAndMakesItsDeviceObjectsOnTheMainThread)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kSpark);
    DrawEngine engine;
    CBillboard billboard;
    billboard.SetGameTextureManager(pictures.manager);
    bool loaded = false;
    std::thread worker([&] { loaded = billboard.Load("Fx\\Spark", 3); });
    // loaded is written by the worker and read here without a lock, which is sound only because
    // join comes first.
    worker.join();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(billboard.CreateDeviceObjects(&engine));
    EXPECT_TRUE(billboard.IsReady());
    EXPECT_EQ(engine.textures.size(), 3u);
}

// A loaded, ready billboard of the three spark frames.
struct Ready {
    explicit Ready(bool alpha = true) : engine(alpha)
    {
        billboard.SetGameTextureManager(pictures.manager);
        EXPECT_TRUE(billboard.Load("Fx\\Spark", 3));
        EXPECT_TRUE(billboard.CreateDeviceObjects(&engine));
        EXPECT_TRUE(billboard.IsReady());
    }
    // billboard is declared after pictures and engine, so it is destroyed before the manager and
    // the fake device objects it refers to.
    testsupport::SealErrorCapture errors;
    Pictures pictures{kSpark};
    DrawEngine engine;
    CBillboard billboard;
    RecordingRenderer renderer;
};

TEST(BillboardTest, DeviceObjectsAreOneTexturePerPictureAndAFourVertexBuffer)
{
    Ready r;
    EXPECT_EQ(r.engine.textures.size(), 3u);
    EXPECT_EQ(r.engine.buffer.vertexCount, 4);
    EXPECT_EQ(r.engine.buffer.kinds, (std::vector<std::int32_t>{1, 2, 4, 6, 7}));
    EXPECT_TRUE(r.engine.buffer.dynamic);

    // Again: the buffer is kept, the textures are taken anew.
    EXPECT_TRUE(r.billboard.CreateDeviceObjects(&r.engine));
    EXPECT_EQ(r.engine.bufferRequests, 1);
    EXPECT_EQ(r.engine.buffer.creates, 1);
    // The second call must give back the old references when it takes new ones; otherwise each
    // count would be 2.
    for (auto& [surface, texture] : r.engine.textures)
        EXPECT_EQ(texture.refs, 1);

    r.billboard.ReleaseTextures();
    for (auto& [surface, texture] : r.engine.textures)
        EXPECT_EQ(texture.refs, 0);
}

TEST(BillboardTest, AFailedDeviceObjectLeavesItUnreadyAndSaysWhy)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kSpark);
    {
        DrawEngine engine;
        engine.textureFor = false;
        CBillboard billboard;
        billboard.SetGameTextureManager(pictures.manager);
        ASSERT_TRUE(billboard.Load("Fx\\Spark", 3));
        // Clears whatever loading may have reported, so the count below belongs to the device step
        // alone.
        errors.texts.clear();
        EXPECT_TRUE(billboard.CreateDeviceObjects(&engine)) << "answers true, draws nothing";
        EXPECT_FALSE(billboard.IsReady());
        // All three textures are refused but there is one report, with the size of the first
        // frame; the third is 8 x 4.
        ASSERT_EQ(errors.texts.size(), 1u);
        EXPECT_NE(errors.texts[0].find("ピクセルサイズ = (4 x 4)"), std::string::npos);
        // CreateTextures does pass the failure on, so a caller of CreateDeviceObjects has to ask
        // IsReady instead of trusting the answer.
        EXPECT_FALSE(billboard.CreateTextures(&engine));
    }
    {
        DrawEngine engine;
        engine.hasBuffer = false;
        CBillboard billboard;
        billboard.SetGameTextureManager(pictures.manager);
        ASSERT_TRUE(billboard.Load("Fx\\Spark", 3));
        EXPECT_TRUE(billboard.CreateDeviceObjects(&engine));
        EXPECT_FALSE(billboard.IsReady());
        EXPECT_FALSE(billboard.CreateVertexBuffer(&engine));
        engine.hasBuffer = true;
        // A buffer that is handed out but cannot be created must count as a failure just like no
        // buffer at all.
        engine.buffer.canCreate = false;
        EXPECT_FALSE(billboard.CreateVertexBuffer(&engine));
        // Unready: an update changes nothing.
        EXPECT_TRUE(billboard.Update(Identity(), 0, {1, 0, 0}, {0, 1, 0}));
        EXPECT_EQ(billboard.GetCurrentImage(), -1);
    }
}

TEST(BillboardTest, UpdateSpansTheQuadAroundThePositionOnTheAxes)
{
    Ready r;
    r.billboard.SetPosition({10.0f, 20.0f, 30.0f});
    // A corner is a distance along the first axis, one along the second, and a number that goes
    // into the vertex unchanged as float 9. Corner 0 becomes (10, 20, 30) - 1 * (1, 0, 0) + 1 *
    // (0, 1, 0) = (9, 21, 30).
    r.billboard.SetCorners({{{-1, 1, 0.25f}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}}});
    ASSERT_TRUE(r.billboard.Update(Identity(), 1, {1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(r.billboard.GetCurrentImage(), 1);

    const float expected[4][11] = {
        {9, 21, 30, 0, 0, -1, 0, 0, 0, 0.25f, 0},
        {11, 21, 30, 0, 0, -1, 0, 1, 0, 0, 0},
        {9, 19, 30, 0, 0, -1, 0, 0, 1, 0, 0},
        {11, 19, 30, 0, 0, -1, 0, 1, 1, 0, 0},
    };
    for (int k = 0; k < 4; ++k) {
        std::vector<float> v = r.engine.buffer.Vertex(k);
        // Float 6 is the colour. Its bits, all ones, form a NaN that compares unequal to
        // everything, so it is checked as an integer below.
        for (int i = 0; i < 11; ++i)
            if (i != 6) {
                EXPECT_FLOAT_EQ(v[i], expected[k][i]) << "vertex " << k << " float " << i;
            }
        EXPECT_EQ(r.engine.buffer.Colour(k), 0xFFFFFFFFu);
    }

    // Rotated axes and other texture coordinates.
    r.billboard.SetPosition({0, 0, 0});
    r.billboard.SetCorners({{{2, 0, 0}, {0, 3, 0}, {0, 0, 0}, {1, 1, 0}}});
    r.billboard.SetTexCoords({{{0.5f, 0.25f}, {1, 1}, {0, 0}, {0.75f, 0.5f}}});
    // The first axis now points along z, so corner 0, two units along it, lands at (0, 0, 2). The
    // normal is the second axis crossed with the first and turns to (1, 0, 0).
    ASSERT_TRUE(r.billboard.Update(Identity(), 0, {0, 0, 1}, {0, 1, 0}));
    std::vector<float> v0 = r.engine.buffer.Vertex(0), v1 = r.engine.buffer.Vertex(1);
    EXPECT_EQ((std::vector<float>{v0[0], v0[1], v0[2], v0[3], v0[4], v0[5], v0[7], v0[8]}),
              (std::vector<float>{0, 0, 2, 1, 0, 0, 0.5f, 0.25f}));
    EXPECT_EQ((std::vector<float>{v1[0], v1[1], v1[2]}), (std::vector<float>{0, 3, 0}));
}

TEST(BillboardTest, DepthIsThePositionsProjectedZ)
{
    Ready r;
    r.billboard.SetPosition({1.0f, 2.0f, 3.0f});
    // Points are multiplied as rows, so column 2 gives the depth and column 3 gives w, with row 3
    // as the offset. For z = 3 the depth is 3 * 2 + 1 = 7. The identity's column 3 keeps w at 1.
    math::Matrix4 m = Identity();
    m(2, 2) = 2.0f; // d = 2 z + 1
    m(3, 2) = 1.0f;
    ASSERT_TRUE(r.billboard.Update(m, 0, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FLOAT_EQ(r.billboard.GetDepth(), 7.0f) << "w = 1: not divided";
    m(2, 3) = 1.0f; // w = z + 1 = 4
    ASSERT_TRUE(r.billboard.Update(m, 0, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FLOAT_EQ(r.billboard.GetDepth(), 7.0f / 4.0f);
    m(2, 3) = 0.0f;
    // With w at 0 a division would give infinity, so the undivided 7 is expected.
    m(3, 3) = 0.0f; // w = 0: not divided
    ASSERT_TRUE(r.billboard.Update(m, 0, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FLOAT_EQ(r.billboard.GetDepth(), 7.0f);
}

TEST(BillboardTest, DrawsTheCurrentFrameInTheBlendedPassOnly)
{
    Ready r;
    r.billboard.SetDrawFactor(0.5f);
    r.billboard.SetGrayscale(0.75f);
    ASSERT_TRUE(r.billboard.Update(Identity(), 2, {1, 0, 0}, {0, 1, 0}));
    // In the other passes Draw answers true without reaching the renderer or the engine, so a
    // caller can offer the billboard to each pass in turn.
    for (int pass : {0, 1, 2, 3, 5}) {
        EXPECT_TRUE(r.billboard.Draw(pass, &r.renderer, &r.engine));
    }
    EXPECT_TRUE(r.renderer.draws.empty());
    EXPECT_TRUE(r.engine.stateCalls.empty());

    ASSERT_TRUE(r.billboard.Draw(kPassTransparent, &r.renderer, &r.engine));
    EXPECT_EQ(r.engine.buffer.streams.size(), 1u);
    EXPECT_EQ(r.engine.buffer.strips, 1);
    ASSERT_EQ(r.renderer.draws.size(), 1u);
    const CDrawParam& p = r.renderer.draws[0];
    // Beyond the pass's record: depth writes, unlit, blended by the
    // picture's alpha with the clear parts dropped, stage 0 clamped.
    testsupport::FakeGraphEngine asked;
    ApplyRenderState(asked, p.state);
    EXPECT_EQ(asked.stateCalls, (std::vector<std::string>{"z write 1", "lighting 0", "blend 1", "alpha test 1 1"}));
    EXPECT_EQ(asked.samplerCalls, (std::vector<std::array<int, 3>>{{0, -1, 1}}));
    ISurface* third = r.billboard.GetPictures()[2]->image.Get();
    // Update chose frame 2, so the texture must be the one made from the third picture's surface.
    EXPECT_EQ(p.texture, &r.engine.textures.at(third));
    // The key is the texture's address when asked for with true and 0 otherwise, so billboards
    // with the same texture get equal keys.
    EXPECT_EQ(r.billboard.GetSortKey(true), reinterpret_cast<std::uintptr_t>(p.texture));
    EXPECT_EQ(r.billboard.GetSortKey(false), 0u);
    EXPECT_FLOAT_EQ(p.factor, 0.5f);
    EXPECT_FLOAT_EQ(p.grayscale, 0.75f);
    EXPECT_EQ(p.zOffset, 1);
    EXPECT_EQ(p.normalMapTexture, nullptr);
    EXPECT_EQ(p.lightMapTexture, nullptr);
    // The world matrix stays the identity because Update has already written the vertices around
    // the position; a second placement would move them twice.
    EXPECT_EQ(p.worldMatrix.m[0], 1.0f);
    EXPECT_EQ(p.worldMatrix.m[1], 0.0f);
    EXPECT_EQ(p.multiplyColour[3], 1.0f);
    EXPECT_EQ(p.addColour[0], 0.0f);
    EXPECT_TRUE(r.billboard.IsTransparent());
}

TEST(BillboardTest, AnImageOutsideTheSequenceDrawsNothing)
{
    Ready r;
    // Valid frames are 0 to 2, so these are one below, one above and far beyond. Update accepts
    // them, and it is Draw and the sort key that treat them as no picture.
    for (int image : {-1, 3, 1000}) {
        ASSERT_TRUE(r.billboard.Update(Identity(), image, {1, 0, 0}, {0, 1, 0}));
        EXPECT_TRUE(r.billboard.Draw(kPassTransparent, &r.renderer, &r.engine)) << image;
        EXPECT_EQ(r.billboard.GetSortKey(true), 0u) << image;
    }
    EXPECT_TRUE(r.renderer.draws.empty());
    EXPECT_EQ(r.engine.buffer.strips, 0);

    CBillboard fresh; // never loaded
    EXPECT_TRUE(fresh.Draw(kPassTransparent, &r.renderer, &r.engine));
}

TEST(BillboardTest, AnOpaquePictureIsDrawnWithoutBlendingOrAlphaTest)
{
    // The spark pictures do have alpha, but the fake textures say they have none. The blending
    // therefore follows the device texture and not the decoded picture.
    Ready r(false);
    ASSERT_TRUE(r.billboard.Update(Identity(), 0, {1, 0, 0}, {0, 1, 0}));
    ASSERT_TRUE(r.billboard.Draw(kPassTransparent, &r.renderer, &r.engine));
    ASSERT_EQ(r.renderer.draws.size(), 1u);
    testsupport::FakeGraphEngine asked;
    ApplyRenderState(asked, r.renderer.draws[0].state);
    EXPECT_EQ(asked.stateCalls, (std::vector<std::string>{"z write 1", "lighting 0", "blend 0"}));
    EXPECT_EQ(r.billboard.GetBlendKind(), CBillboard::kBlendNormal);
}

TEST(BillboardTest, ARefusedShaderFailsTheDraw)
{
    Ready r;
    r.renderer.accept = false;
    ASSERT_TRUE(r.billboard.Update(Identity(), 0, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(r.billboard.Draw(kPassTransparent, &r.renderer, &r.engine));
    // The shader is set up before the strip is drawn, so a refusal leaves nothing on the target.
    EXPECT_EQ(r.engine.buffer.strips, 0);
}

TEST(BillboardTest, ReleaseGivesBackEveryReference)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kSpark);
    DrawEngine engine;
    auto* billboard = new CBillboard;
    billboard->SetGameTextureManager(pictures.manager);
    ASSERT_TRUE(billboard->Load("Fx\\Spark", 3));
    ASSERT_TRUE(billboard->CreateDeviceObjects(&engine));
    EXPECT_EQ(billboard->AddRef(), 2);
    // A release that is not the last gives nothing back: the buffer still counts the engine's
    // reference and the billboard's.
    EXPECT_EQ(billboard->Release(), 1);
    EXPECT_EQ(engine.buffer.refs, 2);
    EXPECT_EQ(billboard->Release(), 0);
    // Only the engine's own reference is left once the billboard is gone.
    EXPECT_EQ(engine.buffer.refs, 1);
    for (auto& [surface, texture] : engine.textures)
        EXPECT_EQ(texture.refs, 0);
    pictures.manager->ReleaseUnused();
    EXPECT_EQ(pictures.manager->GetEntryCount(), 0u);
}

} // namespace
} // namespace sealengine
