// Flat animations played on the real sprite engine: key composition, the
// pictures of stop-motion series, and the layer views' stepping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/flat/flat.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_matrix.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/geometry.h"
#include "render/sprites/sprite.h"
#include "tests/support/sprite_engine_fixture.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

class FlatPlayTest : public ::testing::Test {
protected:
    FlatPlayTest() : fixture_(std::vector<testsupport::SpriteEngineFixture::CG>{}) {}
    ~FlatPlayTest() override { data_.Reset(); }

    CFlatData& Load(const std::string& text)
    {
        std::vector<unsigned char> file;
        std::string error;
        EXPECT_TRUE(flatc::CompileFlat(text, file, error)) << error;
        data_ = RefPtr<CFlatData>::Adopt(new CFlatData);
        EXPECT_TRUE(data_->Load(file.data(), std::int64_t(file.size())));
        return *data_.Get();
    }
    RefPtr<CFlatSpriteView> NewSpriteView()
    {
        return RefPtr<CFlatSpriteView>::Adopt(new CFlatSpriteView(&sprites_, nullptr, nullptr, &projection_, nullptr));
    }
    // The index of the picture a frame shows, -1 for none.
    static int Picked(const CFlatSpriteView& v, int frame)
    {
        const CLLSprite* p = v.SelectPicture(frame);
        for (std::size_t i = 0; i < v.GetPictureCount(); ++i)
            if (v.GetPicture(i) == p)
                return int(i);
        return -1;
    }

    testsupport::SpriteEngineFixture fixture_;
    CSpriteEngineWrapper sprites_;
    CProjection projection_{1024, 768};
    RefPtr<CFlatData> data_;
};

TEST_F(FlatPlayTest, StopMotionPicturesByLoopMode)
{
    CFlatData& data = Load("header short\nlibrary\n picture \"fire.png\" png 4 4\n picture \"fire_01.png\" png 4 4\n"
                           " picture \"fire_02.png\" png 4 4\nend");
    const struct {
        int loopMode;
        std::vector<int> pictures; // on frames 0, 1, 2 ...
    } cases[] = {
        {2, {0, 0, 1, 1, 2, 2, 1, 1, 0, 0, 1, 1}},
        {0, {0, 0, 1, 1, 2, 2, 2, 2, 2, 2}},
        {1, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1}},
        {7, {0, 0, 1, 1, 2, 2, 2, 2, 2, 2}}, // outside the format: played once
        {-1, {0, 0, 1, 1, 2, 2, 2, 2}},
        {3, {0, 0, 0, 0}}, // a single picture
    };
    for (const auto& c : cases) {
        auto v = NewSpriteView();
        v->SetUp(c.loopMode, &data, "fire.png", 2);
        ASSERT_EQ(v->GetPictureCount(), c.loopMode == 3 ? 1u : 3u) << c.loopMode;
        for (std::size_t f = 0; f < c.pictures.size(); ++f)
            EXPECT_EQ(Picked(*v.Get(), int(f)), c.pictures[f]) << "mode " << c.loopMode << " frame " << f;
    }
}

TEST_F(FlatPlayTest, SeriesNamesKeepTheBaseAndLowerTheExtension)
{
    CFlatData& data = Load("header short\nlibrary\n picture \"Fire_01.png\" png 4 4\n picture \"Fire_02.PNG\" png 4 4\n"
                           " picture \"bare_01.\" png 4 4\nend");
    auto v = NewSpriteView();
    v->SetUp(1, &data, "Fire.PNG", 1); // no first picture: the series starts with the second
    ASSERT_EQ(v->GetPictureCount(), 1u);
    EXPECT_EQ(v->GetPictureName(0), "Fire_01.png");
    v->SetUp(1, &data, "bare", 1);
    ASSERT_EQ(v->GetPictureCount(), 1u);
    EXPECT_EQ(v->GetPictureName(0), "bare_01.");
    v->SetUp(1, &data, "fire.png", 0); // no frames per picture: no pictures
    EXPECT_EQ(v->GetPictureCount(), 0u);
    EXPECT_EQ(v->SelectPicture(0), nullptr);
}

TEST_F(FlatPlayTest, KeysCombineDownTheChain)
{
    CFlatData& data = Load("header short version 9\ntimeline\n layer \"a\" \"pic\" kind 3\n"
                           "  key mul 128 128 128 alpha 255 add 200 0 0 texopt 1\n"
                           "  key mul 128 128 128 alpha 128 add 100 0 0 blend 2 texopt 1 src 10 0 500 20 flip 0 1\n"
                           "  key pos 100 100 origin 5 texopt 1\n"
                           "  key src 64 0 10 10 texopt 0\n"
                           "end\nlibrary\n picture \"pic\" png 64 64\n picture \"half\" png 64 32\nend");
    const auto& keys = data.GetMainTimeLine()->Layers().at(0)->graphicKeys;
    CFlatKeyDataGraphicMatrix m(&projection_);
    m.Compose(*keys[0].Get());
    m.Compose(*keys[1].Get());
    EXPECT_EQ(m.mulColor[0], 64);
    EXPECT_EQ(m.alpha, 128);
    EXPECT_EQ(m.addColor[0], 300);
    EXPECT_EQ(m.blend, 2);
    EXPECT_TRUE(m.flipH);
    EXPECT_EQ(m.srcX, 10);
    CFlatKeyDataGraphicMatrix twice = m;
    twice.Compose(*keys[1].Get()); // flips invert again; a blend of 0 would keep 2
    EXPECT_FALSE(twice.flipH);

    auto v = NewSpriteView();
    v->SetUp(3, &data, "pic", 0);
    v->SetFrame(0, true, -1, m);
    chipmunk::CSprite* s = v->GetPicture(0)->GetSprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->addColor[0], 255); // 300 drawn as 255
    EXPECT_EQ(s->multiplyColor[0], 64);
    EXPECT_EQ(s->alpha, 128);
    EXPECT_EQ(s->drawType, 2);
    EXPECT_EQ(s->show, 1);
    // x 10 to 64, y 0 to 20, mirrored: the left corner reads x 64.
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kLeftTop].u, 64);
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kRightBottom].u, 10);
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kRightBottom].v, 20);

    // Origin mode 5 centres a 64 x 32 picture on the key's position.
    auto half = NewSpriteView();
    half->SetUp(3, &data, "half", 0);
    CFlatKeyDataGraphicMatrix centred(&projection_);
    centred.Compose(*keys[2].Get());
    half->SetFrame(0, true, -1, centred);
    chipmunk::CVertex4 lt, rb;
    ASSERT_TRUE(half->GetPicture(0)->GetSprite()->GetScreenVertex(chipmunk::CSprite::kLeftTop, lt));
    ASSERT_TRUE(half->GetPicture(0)->GetSprite()->GetScreenVertex(chipmunk::CSprite::kRightBottom, rb));
    EXPECT_NEAR(lt.x, 68, 0.01);
    EXPECT_NEAR(lt.y, 84, 0.01);
    EXPECT_NEAR(rb.x, 132, 0.01);
    EXPECT_NEAR(rb.y, 116, 0.01);

    // A source rectangle starting at the picture's width shows the whole picture.
    CFlatKeyDataGraphicMatrix whole(&projection_);
    whole.Compose(*keys[3].Get());
    EXPECT_EQ(whole.textureOption, 0);
    v->SetFrame(1, false, 7, whole);
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kRightBottom].u, 64);
    EXPECT_EQ(s->show, 0);
    EXPECT_EQ(s->alphaClipper, 7);
    EXPECT_EQ(s->textureOption1, 0);
}

TEST_F(FlatPlayTest, ColourProductsOfHugeKeysStayInRange)
{
    CFlatData& data = Load("header short\ntimeline\n layer \"a\" \"pic\" kind 3\n"
                           "  key mul 2147483647 -2147483647 0 alpha 2147483647 add 2147483647 0 0\nend");
    const auto& key = *data.GetMainTimeLine()->Layers().at(0)->graphicKeys[0].Get();
    CFlatKeyDataGraphicMatrix m(&projection_);
    for (int i = 0; i < 3; ++i)
        m.Compose(key);
    EXPECT_GE(m.mulColor[0], 0);
    EXPECT_LE(m.mulColor[1], 0);
    EXPECT_EQ(m.addColor[0], 2147483647);
}

} // namespace
} // namespace partsengine
