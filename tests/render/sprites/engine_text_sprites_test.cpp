#include "render/sprites/engine_text_sprites.h"

#include <gtest/gtest.h>

#include <map>

#include "base/common/string_wrapper.h"
#include "base/interfaces/sprite_picture_target.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/surface_factory.h"

namespace {

using chipmunk::CEngineTextSprites;

// Sprites as the engine will keep them: one picture each, with the engine's own reference.
class FakeSprites : public chipmunk::ISpritePictureTarget {
public:
    ~FakeSprites()
    {
        for (auto& [number, picture] : pictures)
            picture->Release();
    }
    bool SetSpritePicture(int number, ISurface* picture) override
    {
        if (refuse)
            return false;
        picture->AddRef();
        if (pictures.count(number))
            pictures[number]->Release();
        pictures[number] = picture;
        return true;
    }
    std::map<int, ISurface*> pictures;
    bool refuse = false;
};

class EngineTextSpritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kSurfaceFactoryComponent.create(ComponentContext{});
        text_.Init(GetSurfaceFactoryComponent(), &graph_, "C:\\game\\", "game.dat");
    }
    void TearDown() override
    {
        text_.Release();
        kSurfaceFactoryComponent.release();
    }

    graph::CGraph graph_;
    CEngineTextSprites text_;
};

TEST_F(EngineTextSpritesTest, StyleDefaultsAndSetters)
{
    const chipmunk::CTextSpriteProperty& p = text_.GetProperty();
    EXPECT_EQ(p.fontType, 0);
    EXPECT_EQ(p.size, 16);
    EXPECT_EQ(p.textColor[0] + p.textColor[1] + p.textColor[2] + p.textColor[3], 4 * 255);
    EXPECT_EQ(p.edgeColor[3], 255);
    EXPECT_EQ(p.edgeColor[0] + p.edgeColor[1] + p.edgeColor[2], 0);
    EXPECT_EQ(text_.GetManager().GetCreater().GetFontPackPath(), "C:\\game\\gameFont.fnl");

    // Colours keep the low bytes, alpha 255.
    struct Case {
        int r, g, b;
        std::uint8_t bytes[4];
    };
    for (const Case& c : {Case{255, 0, 0, {255, 0, 0, 255}}, Case{256, 0, 0, {0, 0, 0, 255}},
                          Case{-1, 0x1234, 7, {255, 0x34, 7, 255}}}) {
        text_.SetTextColor(c.r, c.g, c.b);
        text_.SetEdgeColor(c.r, c.g, c.b);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p.textColor[i], c.bytes[i]);
            EXPECT_EQ(p.edgeColor[i], c.bytes[i]);
        }
    }
    text_.SetFontType(1);
    text_.SetFontSize(20);
    text_.SetBoldWidth(1.5f);
    text_.SetEdgeWidth(2.5f);
    EXPECT_EQ(p.fontType, 1);
    EXPECT_EQ(p.size, 20);
    EXPECT_EQ(p.boldWidth, 1.5f);
    EXPECT_EQ(p.edgeWidth, 2.5f);
}

TEST_F(EngineTextSpritesTest, TextAndDashPicturesGoToTheSprites)
{
    FakeSprites sprites;
    common::CStringWrapper a("A");
    ASSERT_TRUE(text_.SetSpriteText(sprites, &a, 5));
    ASSERT_TRUE(text_.SetSpriteText(sprites, &a, 6));
    // One cached picture shared by both sprites.
    EXPECT_EQ(sprites.pictures[5], sprites.pictures[6]);
    EXPECT_EQ(sprites.pictures[5]->GetWidth(), 8);
    EXPECT_EQ(sprites.pictures[5]->GetHeight(), 16);
    EXPECT_FALSE(text_.SetSpriteText(sprites, nullptr, 7));

    ASSERT_TRUE(text_.SetSpriteDash(sprites, 40, 12, 7));
    EXPECT_EQ(sprites.pictures[7]->GetWidth(), 40);
    EXPECT_FALSE(text_.SetSpriteDash(sprites, 0, 12, 8));
    EXPECT_FALSE(sprites.pictures.count(8));

    // A bad size from the caller fails the call; the sprite keeps what it had.
    text_.SetFontSize(0);
    EXPECT_FALSE(text_.SetSpriteText(sprites, &a, 5));
    EXPECT_EQ(sprites.pictures[5]->GetWidth(), 8);
    text_.SetFontSize(16);

    // A sprite that cannot be made fails the call, and nothing leaks.
    sprites.refuse = true;
    EXPECT_FALSE(text_.SetSpriteText(sprites, &a, 9));
    EXPECT_FALSE(text_.SetSpriteDash(sprites, 40, 12, 9));
}

TEST_F(EngineTextSpritesTest, MeasuringText)
{
    common::CStringWrapper full(platform::text::Sjis("あ"));
    int width = -1;
    EXPECT_TRUE(text_.GetTextSize(&full, &width));
    EXPECT_EQ(width, 16);
    text_.SetEdgeWidth(2.0f);
    EXPECT_TRUE(text_.GetTextSize(&full, &width));
    EXPECT_EQ(width, 20);
    EXPECT_FALSE(text_.GetTextSize(&full, nullptr));
    EXPECT_FALSE(text_.GetTextSize(nullptr, &width));
    // A pack font without its pack measures as the system cell and says so.
    text_.SetFontType(512);
    EXPECT_FALSE(text_.GetTextSize(&full, &width));
    EXPECT_EQ(width, 20);
}

} // namespace
