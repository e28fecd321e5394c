/*
 * Checks the engine's text service: a current style, pictures of text and dashes handed to
 * numbered sprites, and text widths. Setters change the style that later calls use, so the order
 * of calls within a test matters. A fake sprite target stands at the receiving end and keeps its
 * own reference to each picture it accepts. The last test switches to a font pack written to a
 * temporary folder, whose glyph shapes are computed, so widths and pixels can be compared exactly.
 */
#include "render/sprites/engine_text_sprites.h"

#include <gtest/gtest.h>

#include <map>

#include "base/common/string_wrapper.h"
#include "base/interfaces/sprite_picture_target.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/sprites/font_pack.h"
#include "render/surface_factory.h"
#include "tests/support/fixed_font.h"
#include "tests/support/test_support.h"
#include "tools/fnapack/fna_writer.h"

namespace {

using chipmunk::CEngineTextSprites;

// Sprites as the engine will keep them: one picture each, with the engine's own reference.
class FakeSprites : public chipmunk::ISpritePictureTarget {
public:
    // Gives back the one reference held for each number. The tests keep this object local, so that
    // happens before TearDown releases the surface factory.
    ~FakeSprites()
    {
        for (auto& [number, picture] : pictures)
            picture->Release();
    }
    bool SetSpritePicture(int number, ISurface* picture) override
    {
        if (refuse)
            return false;
        // The new reference is taken before the old one is released, so setting the picture a
        // sprite already has cannot free it in between.
        picture->AddRef();
        // Looks the number up with count, because operator[] would insert a null picture to
        // release.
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
        // The factory must exist before Init receives it, and TearDown releases the text service
        // before the factory.
        kSurfaceFactoryComponent.create(ComponentContext{});
        text_.Init(GetSurfaceFactoryComponent(), &graph_, "C:\\game\\", "game.dat");
    }
    void TearDown() override
    {
        text_.Release();
        kSurfaceFactoryComponent.release();
    }

    // Declared before text_, which keeps working with its address, so it is destroyed after it.
    graph::CGraph graph_;
    CEngineTextSprites text_;
};

TEST_F(EngineTextSpritesTest, StyleDefaultsAndSetters)
{
    // A reference to the live style: the checks below see each setter's effect without fetching it
    // again.
    const chipmunk::CTextSpriteProperty& p = text_.GetProperty();
    EXPECT_EQ(p.fontType, 0);
    EXPECT_EQ(p.size, 16);
    // Four bytes add up to 4 * 255 only if every one of them is 255, so the default text is opaque
    // white.
    EXPECT_EQ(p.textColor[0] + p.textColor[1] + p.textColor[2] + p.textColor[3], 4 * 255);
    EXPECT_EQ(p.edgeColor[3], 255);
    EXPECT_EQ(p.edgeColor[0] + p.edgeColor[1] + p.edgeColor[2], 0);
    EXPECT_EQ(text_.GetManager().GetCreater().GetFontPackPath(), "C:\\game\\gameFont.fnl");

    // Colours keep the low bytes, alpha 255.
    struct Case {
        int r, g, b;
        std::uint8_t bytes[4];
    };
    // 256 is 0x100 and keeps 0, -1 keeps 255, and 0x1234 keeps 0x34; nothing is clamped.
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
    // At the default size 16 a single-byte character takes half the size in width, 8, and the full
    // size in height.
    EXPECT_EQ(sprites.pictures[5]->GetWidth(), 8);
    EXPECT_EQ(sprites.pictures[5]->GetHeight(), 16);
    EXPECT_FALSE(text_.SetSpriteText(sprites, nullptr, 7));

    ASSERT_TRUE(text_.SetSpriteDash(sprites, 40, 12, 7));
    EXPECT_EQ(sprites.pictures[7]->GetWidth(), 40);
    // A width of 0 is refused before the target is called, so number 8 gets no entry.
    EXPECT_FALSE(text_.SetSpriteDash(sprites, 0, 12, 8));
    EXPECT_FALSE(sprites.pictures.count(8));

    // A bad size from the caller fails the call; the sprite keeps what it had.
    text_.SetFontSize(0);
    // The failure leaves the target alone: sprite 5 still has its 8 pixel wide picture.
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
    // The service takes Shift-JIS bytes, so the literal is converted first; the character takes a
    // full cell of 16.
    common::CStringWrapper full(platform::text::Sjis("あ"));
    int width = -1;
    EXPECT_TRUE(text_.GetTextSize(&full, &width));
    EXPECT_EQ(width, 16);
    text_.SetEdgeWidth(2.0f);
    EXPECT_TRUE(text_.GetTextSize(&full, &width));
    // The edge is added on both sides: 16 + 2 * 2.
    EXPECT_EQ(width, 20);
    EXPECT_FALSE(text_.GetTextSize(&full, nullptr));
    EXPECT_FALSE(text_.GetTextSize(nullptr, &width));
    // A pack font without its pack measures as the system cell and says so.
    text_.SetFontType(512);
    EXPECT_FALSE(text_.GetTextSize(&full, &width));
    EXPECT_EQ(width, 20);
}

TEST_F(EngineTextSpritesTest, TheFixedWidthTestFontMeasuresAndDrawsAsItsShapeSays)
{
    testsupport::TempFolder folder;
    testsupport::WriteFixedFontPack(folder.Path(), "game.dat");
    // Init is called again to look in the temporary folder. The trailing backslash is needed
    // because the pack's name is appended directly to the folder.
    text_.Init(GetSurfaceFactoryComponent(), &graph_, platform::fs::FromNativePath(folder.Path()) + "\\", "game.dat");
    text_.SetFontType(testsupport::kFixedFontType);
    FakeSprites sprites;
    for (int size : {16, 24}) {
        text_.SetFontSize(size);
        // Each character is measured from its glyph, so "AB" is twice "A".
        int a = -1, b = -1;
        common::CStringWrapper first("A"), second("B");
        ASSERT_TRUE(text_.GetTextSize(&first, &a));
        ASSERT_TRUE(text_.GetTextSize(&second, &b));
        EXPECT_EQ(a, size / 2);
        EXPECT_EQ(a + b, 2 * a);
        // Two-byte characters are a full size wide, 16 or 24, twice the width of "A".
        for (const char* full : {"\x81\x5C", "\x82\xA0", "\x81\x40"}) {
            common::CStringWrapper text(full);
            int width = -1;
            EXPECT_TRUE(text_.GetTextSize(&text, &width));
            EXPECT_EQ(width, size);
        }
        // The space is included to check that a glyph without ink still gives a picture of the
        // right width, fully transparent.
        for (const char* glyph : {"A", "\x81\x5C", " "}) {
            common::CStringWrapper text(glyph);
            ASSERT_TRUE(text_.SetSpriteText(sprites, &text, 1));
            ISurface* picture = sprites.pictures[1];
            const int code = chipmunk::GetFontPackCharacterCode(glyph);
            ASSERT_EQ(picture->GetWidth(), fnapack::FixedWidthAdvance(code, size));
            ASSERT_EQ(picture->GetHeight(), size);
            // Counts pixels whose alpha, byte 3, is not 255 on ink and 0 elsewhere. One total per
            // glyph gives one failure message instead of one per pixel.
            int wrong = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < picture->GetWidth(); ++x)
                    wrong += picture->GetPixelAddress(x, y)[3] != (fnapack::FixedWidthInk(code, size, x, y) ? 255 : 0);
            EXPECT_EQ(wrong, 0) << glyph << " at size " << size;
        }
    }
}

} // namespace
