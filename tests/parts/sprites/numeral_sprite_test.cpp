// The numeral sprite on the real sprite engine: its glyphs, their pictures in
// each mode, the row's layout under the clip rectangle, the leading-zero
// rule, its life in a part's slot and its save record.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/surface.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/numeral_sprite.h"
#include "platform/fs/native_path.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/fixed_font.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

constexpr int kMinus = CNumeralSprite::kMinusGlyph;
constexpr int kSep = CNumeralSprite::kSeparatorGlyph;

TEST(NumeralGlyphs, DigitsSignSeparatorsAndPadding)
{
    const struct {
        int value, minDigits;
        bool separators;
        std::vector<int> glyphs;
    } cases[] = {
        {1234567, 0, true, {1, kSep, 2, 3, 4, kSep, 5, 6, 7}},
        {-42, 5, false, {kMinus, 0, 0, 0, 4, 2}},
        {-42, 5, true, {kMinus, 0, 0, kSep, 0, 4, 2}},
        {0, 0, false, {0}},
        {123, 0, true, {1, 2, 3}},
        // The least value has digits of its own, not those of its negation.
        {INT_MIN, 0, true, {kMinus, 2, kSep, 1, 4, 7, kSep, 4, 8, 3, kSep, 6, 4, 8}},
        {INT_MAX, 0, false, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
    };
    for (const auto& c : cases) {
        CNumeralSprite n;
        n.value = c.value;
        n.showComma = c.separators;
        n.SetMinDigits(c.minDigits);
        EXPECT_EQ(n.GetGlyphIndices(), c.glyphs) << c.value << " " << c.minDigits;
    }
    CNumeralSprite n;
    n.SetMinDigits(-4);
    EXPECT_EQ(n.minDigits, 0);
    // Padding stops at the most digits, however many are asked for.
    n.SetMinDigits(INT_MAX);
    EXPECT_EQ(n.minDigits, INT_MAX);
    EXPECT_EQ(n.GetGlyphIndices().size(), std::size_t(CNumeralSprite::kMostDigits));
}

class NumeralTest : public ::testing::Test {
protected:
    NumeralTest()
    {
        for (int i = 0; i < 10; ++i)
            fixture_.AddCG({"d" + std::to_string(i), 10, 12});
        fixture_.AddCG({"d10", 6, 12}).AddCG({"d11", 4, 12}).AddCG({"strip", 40, 8});
        testsupport::WriteFixedFontPack(platform::fs::ToNativePath(fixture_.UserDataFolder()), "game.dat");
        fixture_.Start();
        services_.sprites = &sprites_;
    }
    CSpritePlacement At(float x, float y, int mode = 1) const
    {
        return CSpritePlacement{x, y, mode, 1, 1, 0, 0, 0, projection_};
    }
    // A numeral of the "d%d" CGs, shown.
    std::unique_ptr<CNumeralSprite> Numeral(int value, int spacing = 0)
    {
        auto n = std::make_unique<CNumeralSprite>(&services_);
        n->SetShow(true);
        n->value = value;
        n->spacing = spacing;
        n->SetCGFormat("d%d");
        return n;
    }
    static std::vector<chipmunk::CSprite*> Glyphs(const CNumeralSprite& n)
    {
        std::vector<chipmunk::CSprite*> out;
        for (CLLSprite* g : n.GetGlyphs())
            out.push_back(g->GetSprite());
        return out;
    }
    static std::vector<float> Xs(const CNumeralSprite& n)
    {
        std::vector<float> out;
        for (chipmunk::CSprite* s : Glyphs(n))
            out.push_back(s->x);
        return out;
    }
    static std::vector<int> Shown(const CNumeralSprite& n)
    {
        std::vector<int> out;
        for (chipmunk::CSprite* s : Glyphs(n))
            out.push_back(s->show);
        return out;
    }
    static CCharSpriteProperty Style()
    {
        CCharSpriteProperty s;
        s.fontType = testsupport::kFixedFontType;
        s.size = 16;
        return s;
    }

    testsupport::SpriteEngineFixture fixture_;
    CSpriteEngineWrapper sprites_;
    PartsServices services_;
    CProjection projection_{1024, 768};
};

TEST_F(NumeralTest, GlyphsSitSideBySideWithTheSpacingAndTheOriginModeMovesTheRow)
{
    const struct {
        int value, spacing, originMode;
        int width;
        std::vector<float> xs;
    } cases[] = {
        {123, 2, 1, 34, {100, 112, 124}},
        {123, -3, 1, 24, {100, 107, 114}}, // overlapping
        {123, 2, 3, 34, {66, 78, 90}},     // the right edge at x
        {-1, 0, 1, 16, {100, 106}},        // the minus sign's own width
    };
    for (const auto& c : cases) {
        auto n = Numeral(c.value, c.spacing);
        n->Rebuild();
        EXPECT_EQ(n->GetWidth(), c.width) << c.value;
        EXPECT_EQ(n->GetHeight(), 12);
        n->Update(At(100, 50, c.originMode));
        EXPECT_EQ(Xs(*n), c.xs) << c.value << " " << c.spacing;
        EXPECT_EQ(n->GetLeft(At(100, 50, c.originMode)), c.xs.front());
        for (chipmunk::CSprite* s : Glyphs(*n))
            EXPECT_EQ(std::tuple(s->y, s->transformed), std::tuple(50.0f, 0));
    }
}

TEST_F(NumeralTest, TheClipWindowCutsTheRowAndItsLeftEdgeLandsAtThePosition)
{
    auto n = Numeral(123, 2); // glyphs at 0, 12 and 24 of a row 34 wide
    const struct {
        std::array<int, 4> window;
        std::vector<std::array<int, 4>> clips;
        std::vector<float> xs;
    } cases[] = {
        {{0, 0, 0, 0}, {{0, 0, 10, 12}, {0, 0, 10, 12}, {0, 0, 10, 12}}, {100, 112, 124}},
        {{0, 0, 25, 12}, {{0, 0, 10, 12}, {0, 0, 10, 12}, {0, 0, 1, 12}}, {100, 112, 124}},
        {{12, 2, 15, 5}, {{12, 2, 0, 5}, {0, 2, 10, 5}, {0, 2, 3, 5}}, {100, 100, 112}},
        // No height: every glyph hidden, none given a clip the engine takes for none.
        {{0, 0, 20, 0}, {{0, 0, 10, 0}, {0, 0, 8, 0}, {0, 0, 0, 1}}, {100, 112, 124}},
    };
    for (const auto& c : cases) {
        n->SetClipRect(c.window[0], c.window[1], c.window[2], c.window[3]);
        n->Update(At(100, 50));
        std::vector<std::array<int, 4>> clips;
        for (chipmunk::CSprite* s : Glyphs(*n))
            clips.push_back({s->clipRect.x, s->clipRect.y, s->clipRect.width, s->clipRect.height});
        EXPECT_EQ(clips, c.clips) << c.window[0] << " " << c.window[2];
        EXPECT_EQ(Xs(*n), c.xs) << c.window[0] << " " << c.window[2];
    }
    n->SetClipRect(12, 2, 15, 5);
    EXPECT_TRUE(n->HitTest(100, 50, At(100, 50), false));  // the second glyph's first column
    EXPECT_FALSE(n->HitTest(115, 50, At(100, 50), false)); // the gap the window leaves out
    EXPECT_EQ(n->GetLeft(At(100, 50, 3)), 85);

    // A spacing far below 0 (from a save) makes a width below 0 that the
    // window and the origin modes still take.
    auto odd = Numeral(123, INT_MIN);
    EXPECT_EQ(odd->GetWidth(), -INT_MAX);
    for (const std::array<int, 4>& window : {std::array<int, 4>{0, 0, 0, 0}, std::array<int, 4>{65280, 0, 10, 12}}) {
        odd->SetClipRect(window[0], window[1], window[2], window[3]);
        odd->Update(At(0, 0, 9));
        EXPECT_GE(odd->GetLeft(At(0, 0, 3)), 0.0f);
    }
}

TEST_F(NumeralTest, LeadingZerosAndSeparatorsHideWithoutTheFlagButTheLastGlyphShows)
{
    const struct {
        int value, minDigits;
        bool separators;
        std::vector<int> shown;
    } cases[] = {
        {42, 5, false, {0, 0, 0, 1, 1}},
        {42, 5, true, {0, 0, 0, 0, 1, 1}},
        {0, 3, false, {0, 0, 1}},
        {-42, 5, false, {1, 1, 1, 1, 1, 1}}, // the minus sign comes first
        {100, 0, false, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto n = Numeral(c.value);
        n->showComma = c.separators;
        n->showLeadingZeros = false;
        n->SetMinDigits(c.minDigits);
        EXPECT_EQ(Shown(*n), c.shown) << c.value;
        // The flag is taken at the next SetShow, as the holder calls it every frame.
        n->showLeadingZeros = true;
        n->SetShow(true);
        EXPECT_EQ(Shown(*n), std::vector<int>(c.shown.size(), 1)) << c.value;
        n->SetShow(false);
        EXPECT_EQ(Shown(*n), std::vector<int>(c.shown.size(), 0)) << c.value;
    }
}

TEST_F(NumeralTest, EachModeGivesTheGlyphsTheirPictures)
{
    // A strip cut at the widths: glyph 2 from x 22, 8 wide; glyph 3 has no width and no picture.
    CNumeralSprite strip(&services_);
    strip.value = 23;
    strip.SetCGStrip("strip", {10, 12, 8});
    std::vector<int> numbers;
    strip.CollectSpriteNumbers(numbers);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_GT(numbers[0], 0);
    EXPECT_EQ(numbers[1], -1);
    EXPECT_TRUE(strip.IsCreated());
    ISurface* two = strip.GetGlyphs()[0]->GetSprite()->GetSurface();
    EXPECT_EQ(std::pair(two->GetWidth(), two->GetHeight()), std::pair(8, 8));
    EXPECT_EQ(two->GetPixelAddress(0, 0)[0], 22); // the fixture's pattern: blue is x
    EXPECT_EQ(strip.GetWidth(), 8);

    // Text: the half-width or full-width characters of the style.
    CNumeralSprite text(&services_);
    text.value = -12;
    text.SetCharSpriteProperty(Style());
    EXPECT_EQ(text.GetWidth(), 3 * 8);
    text.fullWidth = true;
    text.Rebuild();
    EXPECT_EQ(text.GetWidth(), 3 * 16);
    EXPECT_EQ(text.GetHeight(), 16);
    text.SetCharSpriteProperty(Style()); // the same style: nothing made anew
    EXPECT_EQ(text.rebuilds, 2);
    // A repeated glyph shows the picture drawn for its first.
    text.value = 1211;
    text.Rebuild();
    const std::vector<CLLSprite*>& glyphs = text.GetGlyphs();
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_NE(glyphs[0]->GetNumber(), glyphs[2]->GetNumber());
    EXPECT_EQ(glyphs[0]->GetSurface(), glyphs[2]->GetSurface());
    EXPECT_EQ(glyphs[0]->GetSurface(), glyphs[3]->GetSurface());
    EXPECT_NE(glyphs[0]->GetSurface(), glyphs[1]->GetSurface());
    EXPECT_EQ(text.GetWidth(), 4 * 16);

    // A format with no CG for a glyph leaves that glyph without a picture.
    CNumeralSprite format(&services_);
    format.value = 5;
    format.SetCGFormat("none%d");
    numbers.clear();
    format.CollectSpriteNumbers(numbers);
    EXPECT_EQ(numbers, std::vector<int>{-1});
    EXPECT_EQ(format.GetWidth(), 0);
}

TEST_F(NumeralTest, ARebuildLetsTheOldGlyphsGoAndDressesTheNewInTheLookGiven)
{
    auto n = Numeral(7);
    n->SetZ(40);
    n->SetAlpha(90);
    n->SetAlphaClipper(3);
    n->SetAddColor(300, 2, 3);
    n->SetTextureOptions(4, true);
    const std::size_t before = fixture_.Engine().GetModel().GetCurrentScene().sprites.Count();
    n->value = -7000;
    n->showComma = true;
    n->Rebuild();
    EXPECT_EQ(fixture_.Engine().GetModel().GetCurrentScene().sprites.Count(), before + 5);
    for (chipmunk::CSprite* s : Glyphs(*n))
        EXPECT_EQ(std::tuple(s->z, s->show, s->alpha, s->alphaClipper, s->addColor[0], s->textureOption2),
                  std::tuple(40, 1, 90, 3, 255, 1));
    n.reset();
    EXPECT_EQ(fixture_.Engine().GetModel().GetCurrentScene().sprites.Count(), before - 1);
}

TEST_F(NumeralTest, TheRecordRoundTripsInEachModeAndABadOneFails)
{
    const std::vector<int> widths{10, 12, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int mode = 0; mode < 3; ++mode) {
        CNumeralSprite n(&services_);
        n.SetShow(true);
        n.value = -1234;
        n.showComma = true;
        n.spacing = 3;
        n.SetMinDigits(6);
        n.showLeadingZeros = false;
        n.SetClipRect(1, 2, 30, 40);
        if (mode == 0)
            n.SetCGFormat("d%d");
        else if (mode == 1)
            n.SetCGStrip("strip", widths);
        else
            n.SetCharSpriteProperty(Style()), n.fullWidth = true, n.Rebuild();
        fileimage::CFileImageMaker saved;
        ASSERT_TRUE(n.Save(saved));
        const std::vector<unsigned char>& bytes = saved.GetBuffer();
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            CNumeralSprite partial(&services_);
            fileimage::CFileImageAnalyser image(bytes.data(), cut);
            EXPECT_FALSE(partial.Load(image)) << mode << " " << cut;
        }
        // Loaded over a numeral of other settings, as into a new one.
        auto loaded = Numeral(99, 5);
        loaded->SetCharSpriteProperty(Style());
        fileimage::CFileImageAnalyser image(bytes.data(), bytes.size());
        ASSERT_TRUE(loaded->Load(image)) << mode;
        fileimage::CFileImageMaker again;
        loaded->Save(again);
        EXPECT_EQ(again.GetBuffer(), bytes) << mode;
        EXPECT_EQ(loaded->GetGlyphIndices(), n.GetGlyphIndices());
        EXPECT_EQ(std::pair(loaded->GetWidth(), loaded->GetHeight()), std::pair(n.GetWidth(), n.GetHeight()));
        EXPECT_EQ(Shown(*loaded), Shown(n)) << mode;
    }
    // Mode 3, and a width count beyond the record, fail.
    for (const auto& [mode, count] : {std::pair(3, 0), std::pair(1, INT_MAX)}) {
        fileimage::CFileImageMaker bad;
        bad.WriteString("d%d").WriteInt(mode).WriteInt(count);
        for (int i = 0; i < 30; ++i)
            bad.WriteInt(0);
        CNumeralSprite n(&services_);
        fileimage::CFileImageAnalyser image(bad.GetBuffer().data(), bad.GetBuffer().size());
        EXPECT_FALSE(n.Load(image)) << mode;
        EXPECT_FALSE(n.IsCreated());
    }
}

// In a part: the holder's draw orders, visibility, placement and the quiet-part
// skip reach every glyph, new glyphs included; a part loaded from the save
// draws as the one saved.
TEST(NumeralPart, EveryGlyphFollowsThePartAndComesBackThroughLoadPart)
{
    partstest::EngineHarness h;
    for (int i = 0; i < 12; ++i)
        h.AddCG("n" + std::to_string(i), 8, 10);
    h.MakeCGPart(1, 0, 0, 4, 4); // a clipper
    CGUIComponent* part = h.stack().FindComponent(2);
    part->Model().x = 30;
    part->Model().y = 40;
    part->Model().alpha = 200;
    part->SetAlphaClipperNumber(1);
    CNumeralSprite* n = part->MakePartsView()->Parts().GetNumeralSprite(1);
    n->SetCGFormat("n%d");
    n->showComma = true;
    n->value = 1234;
    n->Rebuild();
    const auto drawn = [&](CGUIComponent* p) {
        std::vector<std::string> out;
        std::vector<int> numbers;
        p->CollectSpriteNumbers(1, numbers);
        for (int number : numbers) {
            const chipmunk::CSprite* s = h.Sprite(number);
            out.push_back(std::to_string(s->x) + "," + std::to_string(s->y) + " z" + std::to_string(s->z) +
                          (s->show ? " shown" : "") + " a" + std::to_string(s->alpha) + " clipper" +
                          std::to_string(s->alphaClipper));
        }
        return out;
    };
    h.Frame({});
    const std::vector<std::string> first = drawn(part);
    ASSERT_EQ(first.size(), 5u);
    // A quiet frame leaves the glyphs; a new value between frames is placed at the next.
    h.Frame({});
    EXPECT_EQ(drawn(part), first);
    n->value = 98765;
    n->Rebuild();
    h.Frame({});
    const std::vector<std::string> second = drawn(part);
    ASSERT_EQ(second.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(second[i].substr(second[i].find(" z")), first[0].substr(first[0].find(" z"))) << i;
    EXPECT_EQ(second[5].substr(0, second[5].find(" z")), std::to_string(70.0f) + "," + std::to_string(40.0f));

    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(2, saved));
    ASSERT_TRUE(h.engine().LoadPart(3, saved));
    h.Frame({});
    CGUIComponent* copy = h.stack().FindComponent(3);
    std::vector<std::string> copied = drawn(copy);
    ASSERT_EQ(copied.size(), second.size());
    for (std::size_t i = 0; i < copied.size(); ++i) // the copy draws one order further on
        EXPECT_EQ(copied[i].substr(0, copied[i].find(" z")), second[i].substr(0, second[i].find(" z"))) << i;
}

// A numeral motion builds the glyphs when its value moves, not at every frame
// it holds its last value.
TEST(NumeralPart, AMotionBuildsOnlyANewValue)
{
    partstest::EngineHarness h;
    for (int i = 0; i < 10; ++i)
        h.AddCG("n" + std::to_string(i), 8, 10);
    CGUIComponent* part = h.stack().FindComponent(1);
    CNumeralSprite* n = part->MakePartsView()->Parts().GetNumeralSprite(1);
    n->SetCGFormat("n%d");
    part->Model().Motions().numeralMotion.Add({10, 40, 0, 100, ""});
    part->Model().StartMotions();
    for (int i = 0; i < 8; ++i)
        part->UpdateMotion(20, false), h.Frame({});
    EXPECT_EQ(n->value, 40);
    const int rebuilds = n->rebuilds;
    std::vector<int> numbers;
    part->CollectSpriteNumbers(1, numbers);
    for (int i = 0; i < 3; ++i)
        part->UpdateMotion(20, false), h.Frame({});
    EXPECT_EQ(n->rebuilds, rebuilds);
    std::vector<int> later;
    part->CollectSpriteNumbers(1, later);
    EXPECT_EQ(later, numbers);
}

} // namespace
} // namespace partsengine
