/*
 * Checks how CBackCGView turns back CG records into sprites, textures and draw states, with a
 * recording engine in place of a device. Pictures come from a real archive through the game
 * texture manager, while buffers and textures are fakes that note what is asked of them. A test
 * fills a CBackCGModel, hands the view its manager, calls Build and then Draw, and reads the
 * result from the engine. The fakes stay owned by the engine, so their counts can still be read
 * after the view has released them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/render3d/back_cg_view.h"
#include "engine3d/scene/back_cg_model.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/stub_texture.h"

namespace sealengine {
namespace {

using testtextures::Pictures;

// A sprite's vertex buffer in memory; counts its strip draws.
class QuadBuffer : public IVertexBuffer {
public:
    // Release only counts and never deletes, because BackEngine owns the object. The count starts
    // at 1 for the reference the view receives.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int count, const std::int32_t*, int, bool) override
    {
        memory.assign(std::size_t(count) * CSprite::kVertexSize, 0);
        return true;
    }
    void ReleaseBuffer() override {}
    bool IsCreated() override { return true; }
    void* Lock() override { return memory.data(); }
    bool Unlock() override { return true; }
    int GetVertexCount() override { return 4; }
    bool SetStream() override { return true; }
    bool DrawTriangles(int, int) override { return false; }
    bool DrawIndexedTriangles(int, int, int, int, int) override { return false; }
    bool DrawStrip() override { return ++strips, true; }
    bool DrawLines() override { return false; }
    bool IsFilled() override { return true; }

    // x, y of corner i.
    std::pair<float, float> Corner(int i) const
    {
        // The position comes first in a vertex, so its first two floats are x and y. They are
        // copied out because the memory is plain bytes.
        float xy[2];
        std::memcpy(xy, memory.data() + std::size_t(i) * CSprite::kVertexSize, sizeof xy);
        return {xy[0], xy[1]};
    }

    int refs = 1, strips = 0;
    std::vector<std::uint8_t> memory;
};

// A texture that keeps the size of the image it was filled from.
class SizedTexture : public testsupport::StubTexture {
public:
    SizedTexture()
    {
        alpha = false;
        width = height = 0;
    }
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    // The size is noted even when the fill is refused, so only the return value tells the view
    // that it failed.
    bool CreateFromSurface(ISurface* surface, bool) override
    {
        width = surface->GetWidth(), height = surface->GetHeight();
        return canFill;
    }
    bool SetToStage(int stage) override { return stages.push_back(stage), true; }
    int refs = 1;
    bool canFill = true;
    std::vector<int> stages;
};

// Hands out a recorded buffer per sprite and a texture per picture; keeps
// every one so a test can read them after the view let go.
class BackEngine : public testsupport::FakeGraphEngine {
public:
    BackEngine()
    {
        // The vector holds owning pointers, so the raw pointer given to the view stays valid when
        // later buffers make the vector grow.
        makeVertexBuffer = [this]() -> IVertexBuffer* { return buffers.emplace_back(new QuadBuffer).get(); };
        makeTexture = [this]() -> ITexture* {
            if (!giveTextures)
                return nullptr;
            auto& t = textures.emplace_back(new SizedTexture);
            // The flag is copied when the texture is made; changing fillTextures later affects
            // only textures handed out after that.
            t->canFill = fillTextures;
            return t.get();
        };
    }
    // Counts the textures that someone still holds a reference to, which after a reload or release
    // shows whether the old ones were given back.
    int LiveTextures() const
    {
        int live = 0;
        for (const auto& t : textures)
            live += t->refs > 0;
        return live;
    }
    bool giveTextures = true, fillTextures = true;
    std::vector<std::unique_ptr<QuadBuffer>> buffers;
    std::vector<std::unique_ptr<SizedTexture>> textures;
};

// Named pictures are found under their name plus .bmp, numbered ones as CG and five digits, so
// number 42 needs CG00042.png.
const std::map<std::string, testtextures::Size> kPictures = {
    {"Back\\sky.bmp", {300, 200, false}},
    {"Back\\glass.bmp", {8, 4, true}},
    {"CG\\CG00042.png", {16, 8, false}},
};

TEST(BackCGViewTest, PlacesAndSizesEachPictureFromItsRecord)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kPictures);
    struct Case {
        const char* what;
        float size, px, py, scrollFactor;
        math::Vector3 scroll;
        int viewportX, viewportY;
        float left, top, width, height;
    };
    const Case cases[] = {
        {"doubled", 2.0f, 10, 20, 1.0f, {0, 0, 0}, 0, 0, 10, 20, 600, 400},
        {"viewport corner", 1.0f, 10, 20, 1.0f, {0, 0, 0}, 5, 7, 15, 27, 300, 200},
        // 8 (scroll scale) x scroll x scroll factor
        {"scrolled", 0.5f, 0, 0, 0.5f, {1, -2, 9}, 0, 0, 4, -8, 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BackEngine engine;
        CBackCGModel model;
        ASSERT_TRUE(model.SetName(3, "Back\\sky"));
        BackCGRecord& r = *model.Record(3);
        // The 99 in z must not show up in the result: the expected corners depend on x and y only.
        r.sizeFactor = c.size, r.position = {c.px, c.py, 99}, r.scrollFactor = c.scrollFactor;
        CBackCGView view;
        view.SetGameTextures(pictures.manager);
        ASSERT_TRUE(view.Build(c.scroll, model, c.viewportX, c.viewportY, &engine));
        ASSERT_EQ(view.GetPictureCount(), 16);
        ASSERT_EQ(engine.buffers.size(), 1u) << "only the named slot gets a sprite";
        EXPECT_TRUE(view.GetSprite(3).IsCreated());
        EXPECT_FALSE(view.GetSprite(0).IsCreated());
        // The half-pixel offset moves every corner by -0.5.
        const QuadBuffer& quad = *engine.buffers[0];
        EXPECT_EQ(quad.Corner(0), std::make_pair(c.left - 0.5f, c.top - 0.5f));
        // Corner 3 is the lower right one. For the doubled case it is 10 + 300 * 2 - 0.5 = 609.5
        // across and 20 + 200 * 2 - 0.5 = 419.5 down.
        EXPECT_EQ(quad.Corner(3), std::make_pair(c.left + c.width - 0.5f, c.top + c.height - 0.5f));
        ASSERT_EQ(engine.textures.size(), 1u);
        // The texture keeps the picture's 300 pixels in each case, as the size factor acts on the
        // quad and not on the image.
        EXPECT_EQ(engine.textures[0]->width, 300);
    }
    EXPECT_TRUE(errors.texts.empty());
}

TEST(BackCGViewTest, ReloadsPicturesOnlyWhenANameOrNumberChanged)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kPictures);
    BackEngine engine;
    CBackCGModel model;
    CBackCGView view;
    view.SetGameTextures(pictures.manager);

    ASSERT_TRUE(view.Build(model, &engine, 0, 0)) << "sixteen empty slots";
    EXPECT_TRUE(engine.textures.empty());

    ASSERT_TRUE(model.SetNumber(0, 42));
    ASSERT_TRUE(model.SetName(1, "Back\\glass"));
    ASSERT_TRUE(view.Build(model, &engine, 0, 0));
    const CGameTexture* cg = view.GetPicture(0);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->baseReduction, -1) << "a game CG";
    EXPECT_EQ(cg->image->GetWidth(), 16);
    EXPECT_EQ(view.GetPicture(1)->name, "Back\\glass.bmp");
    EXPECT_EQ(engine.textures.size(), 2u);

    ASSERT_TRUE(model.SetNumber(0, 42)); // the same number
    ASSERT_TRUE(view.Build(model, &engine, 0, 0));
    EXPECT_EQ(engine.textures.size(), 2u) << "nothing reloaded";
    // Two slots are in use and two builds have run since they were filled, 2 * 2 = 4; the build of
    // empty slots made none.
    EXPECT_EQ(engine.buffers.size(), 4u) << "sprites are remade every build";

    // A name on the numbered slot clears its number, and every picture reloads.
    ASSERT_TRUE(model.SetName(0, "Back\\sky"));
    EXPECT_EQ(model.Record(0)->cgNumber, -1);
    ASSERT_TRUE(view.Build(model, &engine, 0, 0));
    EXPECT_EQ(view.GetPicture(0)->image->GetWidth(), 300);
    // Only slot 0 changed, but the glass picture in slot 1 is loaded again too: 2 + 2.
    EXPECT_EQ(engine.textures.size(), 4u);
    EXPECT_EQ(engine.LiveTextures(), 2) << "the old textures were released";

    // A number on it empties the name again.
    ASSERT_TRUE(model.SetNumber(0, 42));
    EXPECT_EQ(model.Record(0)->name, "");
    ASSERT_TRUE(view.Build(model, &engine, 0, 0));
    EXPECT_EQ(view.GetPicture(0)->baseReduction, -1);

    view.Release();
    EXPECT_EQ(view.GetPictureCount(), 0);
    EXPECT_EQ(engine.LiveTextures(), 0);
    // The manager drops only entries nobody refers to, so the view must be released first; a count
    // of 0 then proves that it kept no reference.
    pictures.manager->ReleaseUnused();
    EXPECT_EQ(pictures.manager->GetEntryCount(), 0u) << "every picture's reference given back";
    EXPECT_TRUE(view.Draw(&engine)) << "nothing to draw after a release";
    EXPECT_TRUE(errors.texts.empty());
}

TEST(BackCGViewTest, DrawsEachVisiblePictureWithItsAlpha)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kPictures);
    // An opaque picture at exactly 1 is drawn without blending and only the white factor is set.
    // Any other alpha blends, with the value clamped and put into the factor's top byte: 1.5 gives
    // FF, -0.5 gives 00 and 0.5 gives 7F. A picture with its own alpha blends even at 1, with
    // alpha operation 6 in place of 3.
    struct Case {
        const char* name;
        float alpha;
        int blend, alphaOp;
        std::vector<std::uint32_t> factors; // the last restores white
    };
    const Case cases[] = {
        {"Back\\sky", 1.0f, 0, 1, {0xFFFFFFFFu}},
        {"Back\\sky", 1.5f, 1, 3, {0xFF000000u, 0xFFFFFFFFu}},
        {"Back\\sky", -0.5f, 1, 3, {0x00000000u, 0xFFFFFFFFu}},
        {"Back\\sky", 0.5f, 1, 3, {0x7F000000u, 0xFFFFFFFFu}},
        {"Back\\glass", 1.0f, 1, 6, {0xFF000000u, 0xFFFFFFFFu}}, // the image's own alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.alpha);
        BackEngine engine;
        CBackCGModel model;
        ASSERT_TRUE(model.SetName(2, c.name));
        model.Record(2)->alpha = c.alpha;
        CBackCGView view;
        view.SetGameTextures(pictures.manager);
        ASSERT_TRUE(view.Build(model, &engine, 0, 0));
        ASSERT_TRUE(view.Draw(&engine));
        EXPECT_EQ(engine.buffers.at(0)->strips, 1);
        EXPECT_EQ(engine.textures.at(0)->stages, std::vector<int>{0});
        const std::vector<std::string> states = {"z 0", "z write 0", "lighting 0", "blend " + std::to_string(c.blend),
                                                 "lighting 1"};
        EXPECT_EQ(engine.stateCalls, states);
        // The first entry carries the case's alpha operation; the second is the same in every case
        // and comes after the draw's own setup.
        const std::vector<std::array<int, 3>> ops = {{1, 0, c.alphaOp}, {0, 0, 1}};
        EXPECT_EQ(engine.stageOps, ops);
        EXPECT_EQ(engine.textureFactors, c.factors);
        EXPECT_EQ(engine.samplerCalls, (std::vector<std::array<int, 3>>{{0, 1, 0}}));
    }

    BackEngine engine;
    CBackCGModel model;
    ASSERT_TRUE(model.SetName(0, "Back\\sky"));
    // A hidden record still gets its sprite in Build. It is Draw that skips it, and with nothing
    // else to show no device state is touched.
    model.Record(0)->visible = false;
    CBackCGView view;
    view.SetGameTextures(pictures.manager);
    ASSERT_TRUE(view.Build(model, &engine, 0, 0));
    ASSERT_TRUE(view.Draw(&engine));
    EXPECT_EQ(engine.buffers.at(0)->strips, 0) << "hidden";
    EXPECT_TRUE(engine.stateCalls.empty());
}

TEST(BackCGViewTest, AFailedBuildReportsAndIsRetriedByTheNextOne)
{
    testsupport::SealErrorCapture errors;
    Pictures pictures(kPictures);
    BackEngine engine;
    CBackCGModel model;
    CBackCGView view;
    view.SetGameTextures(pictures.manager);

    ASSERT_TRUE(model.SetName(0, "Back\\sky"));
    // The archive has no CG numbered 7, so slot 0 loads and slot 1 fails.
    ASSERT_TRUE(model.SetNumber(1, 7));
    EXPECT_FALSE(view.Build(model, &engine, 0, 0));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find("7番\n背景ＣＧの生成に失敗しました"), std::string::npos) << errors.texts[0];
    EXPECT_EQ(view.GetPictureCount(), 1) << "the picture loaded before the failure stays";
    EXPECT_TRUE(view.Draw(&engine)) << "no textures: nothing drawn";

    // The name replaces the number in the slot, so this report quotes the name where the first one
    // quoted the number.
    ASSERT_TRUE(model.SetName(1, "Back\\none"));
    errors.texts.clear();
    EXPECT_FALSE(view.Build(model, &engine, 0, 0));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find("Back\\none\n背景ＣＧの生成に失敗しました"), std::string::npos);

    // Textures the device refuses fail the build and are tried again.
    ASSERT_TRUE(model.SetName(1, ""));
    engine.giveTextures = false;
    EXPECT_FALSE(view.Build(model, &engine, 0, 0));
    engine.giveTextures = true;
    // Now the engine hands out a texture but filling it fails, a later step than getting none at
    // all. The reports are cleared in between so that the count below covers this build alone.
    engine.fillTextures = false;
    errors.texts.clear();
    EXPECT_FALSE(view.Build(model, &engine, 0, 0));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find("ピクセルサイズ = (300 x 200)"), std::string::npos);
    EXPECT_EQ(engine.LiveTextures(), 0) << "the unfilled texture was released";
    engine.fillTextures = true;
    // No name or number has changed since the failed build, so the view must remember the failure
    // or it would skip loading and succeed without a texture.
    ASSERT_TRUE(view.Build(model, &engine, 0, 0)) << "the same records, retried";
    ASSERT_TRUE(view.Draw(&engine));
    // Every failed build may have left buffers in the list, so the newest one is the sprite that
    // was drawn.
    EXPECT_EQ(engine.buffers.back()->strips, 1);

    // A view without a manager fails with one report as soon as a record names a picture.
    CBackCGView noManager;
    errors.texts.clear();
    EXPECT_FALSE(noManager.Build(model, &engine, 0, 0));
    EXPECT_EQ(errors.texts.size(), 1u);
}

} // namespace
} // namespace sealengine
