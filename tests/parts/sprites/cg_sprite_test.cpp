// The CG sprite on the real sprite engine: loading with transforms, "<save>"
// files, thumbnails, the clip rectangle, placement and its save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "base/common/path.h"
#include "base/debug/debug_print.h"
#include "base/interfaces/surface.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "render/surface_factory.h"
#include "tests/support/message_capture.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"
#include "tools/cgconv/picture_writers.h"

namespace {

using namespace partsengine;
using platform::text::Sjis;
using Fixture = testsupport::SpriteEngineFixture;

// At namespace scope because the sink is a plain function pointer and cannot carry an object.
std::vector<std::string> g_debugTexts;
void KeepDebugText(const char* text) { g_debugTexts.emplace_back(text); }

// Every DebugPrint text while it lives.
struct DebugCapture {
    // Starts from an empty list, so a test can count the texts of its own capture alone. The list
    // and the sink are shared, so only one capture should live at a time.
    DebugCapture()
    {
        g_debugTexts.clear();
        SetDebugLogSink(KeepDebugText);
    }
    ~DebugCapture() { SetDebugLogSink(nullptr); }
};

// A w x h picture file whose pixel (x, y) has blue x and green y.
std::vector<unsigned char> PngFile(int w, int h)
{
    // The surface is only a scratch canvas for the encoder. It is released below, once the PNG
    // bytes are held in a vector of their own.
    ISurface* s = GetSurfaceFactoryComponent()->CreateSurfaceWithAlpha(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = s->GetPixelAddress(x, y);
            // The bytes of a pixel run blue, green, red, alpha. Coordinates wrap at 256, so a
            // pixel tells its source position only in pictures up to that size.
            p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y), p[2] = 0, p[3] = 255;
        }
    std::vector<unsigned char> bytes = cgconv::EncodePNG(*s);
    s->Release();
    return bytes;
}

// Each test gets a sprite engine whose archive holds "cg" with a thumbnail of its own, "plain"
// without one, and a CG whose name begins with "<SAVE>", to tell the archive from the save folder.
// CG sprites reach the engine through services_, which points at the wrappers beside it, so a
// sprite must not outlive the fixture.
class CGSpriteTest : public ::testing::Test {
protected:
    CGSpriteTest()
        : fixture_({{"cg", 100, 80}, {Sjis("サムネ／cg"), 40, 30}, {"plain", 20, 10}, {"<SAVE>shot\\a.png", 7, 3}})
    {
        surfaces_.Set(GetSurfaceFactoryComponent());
        graph_.Set(GetGraphComponent());
        services_.sprites = &sprites_;
        services_.spriteSurfaces = &surfaces_;
        services_.spriteGraph = &graph_;
    }

    // The modes count in rows of three from the top left: 1 puts the point at the picture's
    // top-left corner, 5 at its centre, 9 at its bottom right. Mind the order of the angles:
    // angleZ comes before angleY here but after it in the placement.
    CSpritePlacement At(float x, float y, int mode = 1, float scale = 1, float angleZ = 0, float angleY = 0)
    {
        return CSpritePlacement{x, y, mode, scale, scale, 0, angleY, angleZ, projection_};
    }
    // The sprite must have its picture already, as the engine sprite is used without a null check.
    const unsigned char* Pixel(CCGSprite& s, int x, int y)
    {
        return fixture_.Sprite(s.GetSpriteNumber())->GetSurface()->GetPixelAddress(x, y);
    }
    chipmunk::CSprite* Engine(CCGSprite& s) { return fixture_.Sprite(s.GetSpriteNumber()); }
    // Names beginning with "<save>" are read from this folder, so "<save>a.png" finds
    // SaveData/a.png.
    void WriteSaveFile(const std::string& name, int w, int h) { fixture_.WriteFile("SaveData/" + name, PngFile(w, h)); }

    Fixture fixture_;
    CProjection projection_{1024, 768};
    CSpriteEngineWrapper sprites_;
    CSurfaceFactory surfaces_;
    CGraph graph_;
    PartsServices services_;
};

TEST_F(CGSpriteTest, TransformsZeroToTwoLoadOthersStoreNothing)
{
    struct Case {
        int transform;
        bool loads;
        int blueAtOrigin; // the source column the top-left pixel shows
        int greenAtOrigin;
    };
    // Transform 1 mirrors left to right, so the top-left pixel shows source column 100 - 1 = 99.
    // Transform 2 turns the picture upside down and shows row 80 - 1 = 79. The colours of the
    // source pixels give their column and row.
    for (const Case& c : {Case{0, true, 0, 0}, Case{1, true, 99, 0}, Case{2, true, 0, 79}, Case{3, false, 0, 0},
                          Case{4, false, 0, 0}, Case{-1, false, 0, 0}}) {
        SCOPED_TRACE(c.transform);
        CCGSprite s(&services_);
        EXPECT_EQ(s.SetCG("cg", c.transform), c.loads);
        EXPECT_EQ(s.IsCreated(), c.loads);
        EXPECT_EQ(s.GetCGName(), c.loads ? "cg" : "");
        EXPECT_EQ(s.GetTransform(), c.loads ? c.transform : 0);
        // A refused transform leaves no engine sprite to read a pixel from.
        if (!c.loads)
            continue;
        EXPECT_EQ(s.GetWidth(), 100);
        EXPECT_EQ(s.GetHeight(), 80);
        EXPECT_EQ(Pixel(s, 0, 0)[0], c.blueAtOrigin);
        EXPECT_EQ(Pixel(s, 0, 0)[1], c.greenAtOrigin);
    }
}

TEST_F(CGSpriteTest, SameNameAndTransformDoNothingAnotherTransformReloads)
{
    WriteSaveFile("a.png", 5, 4);
    CCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("<save>a.png", 0));
    const int number = s.GetSpriteNumber();
    // The file changes size behind the sprite's back, so the width tells whether a call read it
    // again.
    WriteSaveFile("a.png", 9, 9);
    EXPECT_TRUE(s.SetCG("<save>a.png", 0));
    EXPECT_EQ(s.GetWidth(), 5) << "the file is not read again";
    EXPECT_TRUE(s.SetCG("<save>a.png", 1));
    EXPECT_EQ(s.GetWidth(), 9);
    EXPECT_EQ(s.GetSpriteNumber(), number) << "a new picture on the same engine sprite";
    // An empty name counts as success and takes the picture away.
    EXPECT_TRUE(s.SetCG("", 0));
    EXPECT_FALSE(s.IsCreated());
    EXPECT_EQ(fixture_.Sprite(number), nullptr) << "its number freed";
}

TEST_F(CGSpriteTest, SaveNamesStayInsideTheSaveFolder)
{
    WriteSaveFile("shot/a.png", 5, 4);
    fixture_.WriteFile("outside.png", PngFile(2, 2)); // where ".." would lead
    {
        CCGSprite s(&services_);
        EXPECT_TRUE(s.SetCG("<save>shot\\a.png", 0));
        EXPECT_EQ(s.GetWidth(), 5);
    }
    {
        CCGSprite s(&services_);
        EXPECT_TRUE(s.SetCG("<SAVE>shot\\a.png", 0)) << "a prefix differing in case names an archive CG";
        EXPECT_EQ(s.GetWidth(), 7);
    }
    // The file exists at this path, so a refusal cannot be put down to a missing file.
    const std::string absolute = "<save>" + fixture_.UserDataFolder() + "outside.png";
    // The names climb out directly, climb out after entering a real folder, start at a root or
    // name a drive, with both kinds of separator where that matters. The last names just the
    // parent folder.
    for (const std::string& name :
         {std::string("<save>..\\outside.png"), std::string("<save>../outside.png"),
          std::string("<save>shot\\..\\..\\outside.png"), std::string("<save>shot/../../outside.png"),
          std::string("<save>\\outside.png"), std::string("<save>/outside.png"), std::string("<save>C:\\outside.png"),
          absolute, std::string("<save>..")}) {
        SCOPED_TRACE(name);
        DebugCapture debug;
        CCGSprite s(&services_);
        EXPECT_FALSE(s.SetCG(name, 0));
        EXPECT_FALSE(s.IsCreated());
        // A refused name is reported exactly once, with the name as the caller gave it.
        ASSERT_EQ(g_debugTexts.size(), 1u);
        EXPECT_NE(g_debugTexts[0].find(Sjis("【") + name + Sjis("】")), std::string::npos);
    }
    // A trail byte 0x5C is no separator: "表" is 0x95 0x5C.
    EXPECT_TRUE(common::StaysInsideFolder(Sjis("表..a.png")));
}

TEST_F(CGSpriteTest, MissingCGIsReportedWithItsName)
{
    // With a picture shown and without one; a transform that cannot be made
    // is refused without a report.
    struct Case {
        bool held;
        const char* name;
        int transform;
        bool reported;
    };
    // The CGs asked for with transform 4 are in the archive, so those calls fail for the transform
    // alone and nothing is reported as missing.
    for (const Case& c : {Case{true, "none", 0, true}, Case{false, "none", 0, true}, Case{false, "none", 1, true},
                          Case{false, "cg", 4, false}, Case{true, "plain", 4, false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.held ? " held" : " fresh"));
        DebugCapture debug;
        CCGSprite s(&services_);
        if (c.held) {
            ASSERT_TRUE(s.SetCG("cg", 0));
        }
        // Counted after the held CG is in place, so that a sprite left behind by the failing call
        // would show up.
        const std::size_t sprites = fixture_.Engine().GetModel().GetCurrentScene().sprites.Count();
        EXPECT_FALSE(s.SetCG(c.name, c.transform));
        EXPECT_EQ(s.GetCGName(), c.held ? "cg" : "") << "a failed call stores nothing";
        EXPECT_EQ(s.GetWidth(), c.held ? 100 : 0) << "the picture shown stays";
        EXPECT_EQ(fixture_.Engine().GetModel().GetCurrentScene().sprites.Count(), sprites) << "no sprite is left";
        ASSERT_EQ(g_debugTexts.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(g_debugTexts[0], std::string(Sjis("ＣＧファイルが存在しませんでした。\n【")) + c.name + Sjis("】\n\n"));
        }
    }
}

TEST_F(CGSpriteTest, ThumbnailIsEnlargedAndSnappedToItsGrid)
{
    CCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("cg", 0));
    // Set only to show that thumbnail mode ignores it: the engine sprite's clip width is checked
    // to be 0 below.
    s.SetClipRect(10, 10, 20, 20);
    EXPECT_TRUE(s.SetReductionSize(4));
    ASSERT_TRUE(s.SetThumbnailMode(true));
    // The thumbnail is 40 x 30, and the reduction size 4 enlarges it to 160 x 120.
    EXPECT_EQ(s.GetWidth(), 160);
    EXPECT_EQ(s.GetHeight(), 120);
    struct Case {
        float x;
        int mode;
        float shownX;
    };
    // The mode's offset is taken off first, then the result is cut towards zero to a multiple of
    // 4. In mode 5, 13.7 - 80 is -66.3 and gives -64; -5 gives -4, not -8. In mode 3, 200 - 160 is
    // 40 and is on the grid already.
    for (const Case& c : {Case{13.7f, 1, 12}, Case{-5, 1, -4}, Case{200, 3, 40}, Case{13.7f, 5, -64}}) {
        SCOPED_TRACE(c.x);
        // The scale of 2 and the turn by 45 are there to be ignored.
        s.Update(At(c.x, 9, c.mode, 2.0f, 45));
        EXPECT_EQ(Engine(s)->x, c.shownX);
        EXPECT_EQ(Engine(s)->transformed, 0) << "no scale or turn";
        EXPECT_EQ(Engine(s)->clipRect.width, 0) << "no clip";
    }
    ASSERT_TRUE(s.SetThumbnailMode(false));
    EXPECT_EQ(s.GetWidth(), 100);

    // No thumbnail: the ordinary CG stays, placed by the grid.
    CCGSprite plain(&services_);
    // The archive has no thumbnail for this CG, yet turning the mode on succeeds and the grid
    // still applies: 13.7 becomes 12 and the turn by 30 is dropped.
    ASSERT_TRUE(plain.SetCG("plain", 0));
    plain.SetReductionSize(4);
    EXPECT_TRUE(plain.SetThumbnailMode(true));
    EXPECT_EQ(plain.GetWidth(), 20);
    plain.Update(At(13.7f, 0, 1, 1, 30));
    EXPECT_EQ(Engine(plain)->x, 12);
    EXPECT_EQ(Engine(plain)->transformed, 0);
}

TEST_F(CGSpriteTest, ThumbnailWithoutReductionSizeComplainsOnceInABox)
{
    testsupport::MessageCapture boxes;
    DebugCapture debug;
    CCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("plain", 0));
    s.SetThumbnailMode(true);
    // The first update complains in a box, the second only in the log, which gives the one text in
    // each list.
    s.Update(At(0, 0));
    s.Update(At(0, 0));
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(g_debugTexts.size(), 1u) << "later ones go to the log";
    // A size that is still unusable allows one more box, making two.
    s.SetReductionSize(-1);
    s.Update(At(0, 0));
    // The mode was on already; setting it again is enough to allow the third box.
    s.SetThumbnailMode(true);
    s.Update(At(0, 0));
    EXPECT_EQ(boxes.texts.size(), 3u) << "again after a size or a mode change";
}

TEST_F(CGSpriteTest, ClipRectangle)
{
    CCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("cg", 0));
    s.SetClipRect(5, 6, 30, 20);
    s.SetClipRect(0, 0, -1, 10);
    EXPECT_EQ(s.clip, (std::array<int, 4>{5, 6, 30, 20})) << "a negative value changes nothing";
    // The clipped size is what gets aligned: in mode 9 the left edge is 100 - 30 = 70 and the top
    // 100 - 20 = 80.
    EXPECT_EQ(s.GetLeft(At(100, 100, 9)), 70);
    EXPECT_EQ(s.GetTop(At(100, 100, 9)), 80);
    s.Update(At(100, 100, 9));
    EXPECT_EQ(Engine(s)->x, 70);
    EXPECT_EQ(Engine(s)->clipRect.x, 5);
    EXPECT_EQ(Engine(s)->clipRect.width, 30);
    // One zero side switches off the whole rectangle, its height of 10 included, so the top is 100
    // - 80 = 20.
    s.SetClipRect(0, 0, 0, 10);
    EXPECT_EQ(s.GetLeft(At(100, 100, 9)), 0) << "a width of 0 shows the whole CG";
    EXPECT_EQ(s.GetTop(At(100, 100, 9)), 20);
    EXPECT_EQ(s.GetWidth(), 100) << "the full size, unclipped";
    // From (5, 70) the 100 x 80 picture has 95 x 10 pixels left, which gives 100 - 95 = 5 and 100
    // - 10 = 90. Start plus size would overflow an int here, so the cut must not be worked out
    // from that sum.
    s.SetClipRect(5, 70, INT_MAX, INT_MAX);
    EXPECT_EQ(s.GetLeft(At(100, 100, 9)), 5) << "cut to the picture, however far it reaches";
    EXPECT_EQ(s.GetTop(At(100, 100, 9)), 90);
}

TEST_F(CGSpriteTest, PlainAndProjectedPlacement)
{
    CCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("plain", 0));
    struct Case {
        float scale, angleZ, angleY;
        int mode;
        bool projected;
        float x; // when plain
    };
    // Whole turns such as 360 or -720 count as no turn and stay on the plain path, while half a
    // degree or a changed scale takes the projected one. For the 20 pixel wide CG, mode 5 gives 50
    // - 10 = 40 and mode 9 gives 50 - 20 = 30. Modes 0 and 10, outside 1 to 9, place x as mode 1
    // does.
    for (const Case& c : {Case{1, 360, 0, 1, false, 50}, Case{1, -720, 0, 5, false, 40}, Case{1, 0, 360, 9, false, 30},
                          Case{1, 0.5f, 0, 1, true, 0}, Case{1, 90, 0, 1, true, 0}, Case{0.5f, 0, 0, 1, true, 0},
                          Case{1, 0, 0, 0, false, 50}, Case{1, 0, 0, 10, false, 50}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.angleZ << " " << c.angleY << " mode " << c.mode);
        s.Update(At(50, 60, c.mode, c.scale, c.angleZ, c.angleY));
        EXPECT_EQ(Engine(s)->transformed != 0, c.projected);
        if (!c.projected) {
            EXPECT_EQ(Engine(s)->x, c.x);
        }
    }
    // Turned by 90 about its top-left corner, the picture hangs left of it.
    s.Update(At(50, 60, 1, 1, 90));
    // The 20 x 10 picture now covers x 40 to 50 and y 60 to 80. Unturned it would cover x 50 to
    // 70, so the two points would answer the other way round.
    EXPECT_TRUE(s.HitTest(45, 65, At(50, 60, 1, 1, 90), false));
    EXPECT_FALSE(s.HitTest(55, 65, At(50, 60, 1, 1, 90), false));

    // Nothing visible under the matrix path: the last placement stays.
    s.Update(At(7, 8));
    // The rectangle starts at column 20 of a picture 20 wide, so nothing of it is left to draw.
    s.SetClipRect(20, 0, 5, 5);
    s.Update(At(50, 60, 1, 1, 90));
    // Still the plain placement made at x 7: the update at 50 was dropped whole, its turn
    // included.
    EXPECT_EQ(Engine(s)->transformed, 0);
    EXPECT_EQ(Engine(s)->x, 7);
}

TEST_F(CGSpriteTest, SettingsReachTheEngineSprite)
{
    CCGSprite s(&services_);
    // The z is not kept for later either way the test looks at it: there is no number, and the 7
    // set after loading is what the engine sprite shows.
    s.SetZ(5); // no engine sprite yet: nothing
    EXPECT_EQ(s.GetSpriteNumber(), -1);
    std::vector<int> numbers;
    s.CollectSpriteNumbers(numbers);
    // A sprite without an engine sprite still adds its -1, so whoever collects the numbers has to
    // expect it.
    EXPECT_EQ(numbers, std::vector<int>{-1});
    ASSERT_TRUE(s.SetCG("plain", 0));
    s.SetZ(7);
    s.SetShow(false);
    // Out of range on purpose, as are some of the colours below: alpha passes through as it is,
    // whereas colour parts are held to 0 to 255.
    s.SetAlpha(300);
    s.SetDrawType(2);
    s.SetAlphaClipper(4);
    s.SetAddColor(-5, 300, 7);
    s.SetMultiplyColor(1, 2, 999);
    s.SetTextureOptions(3, true);
    const chipmunk::CSprite& e = *Engine(s);
    EXPECT_EQ(e.z, 7);
    EXPECT_EQ(e.show, 0);
    EXPECT_EQ(e.alpha, 300) << "stored unchanged";
    EXPECT_EQ(e.drawType, 2);
    EXPECT_EQ(e.alphaClipper, 4);
    // The engine's colours have a fourth part that the setters do not take: 0 for the added
    // colour, 255 for the multiplied one.
    EXPECT_EQ(std::vector<int>(e.addColor, e.addColor + 4), (std::vector<int>{0, 255, 7, 0}));
    EXPECT_EQ(std::vector<int>(e.multiplyColor, e.multiplyColor + 4), (std::vector<int>{1, 2, 255, 255}));
    EXPECT_EQ(e.textureOption1, 3);
    EXPECT_EQ(e.textureOption2, 1);
}

// A frame's push in one pass must leave the sprite and its engine sprite as
// the placement and each setter of the look would, change marks included.
TEST_F(CGSpriteTest, ApplyInOnePassMatchesTheSeparateSetters)
{
    const CSpritePlacement p{12.5f, 30, 5, 1, 1, 0, 0, 0, projection_};
    // The default look, one with values out of range, and one with alpha 0 and other values past
    // the colour limits, so that both ways must clamp alike and agree on what counts as a change.
    for (const CSpriteLook& look : {CSpriteLook{}, CSpriteLook{300, 2, {-5, 300, 7}, {1, 2, 999}, 3, true},
                                    CSpriteLook{0, 0, {0, 0, 0}, {256, -1, 255}, 0, false}}) {
        SCOPED_TRACE(look.alpha);
        CCGSprite one(&services_), each(&services_);
        ASSERT_TRUE(one.SetCG("plain", 0));
        ASSERT_TRUE(each.SetCG("plain", 0));
        // Loading may leave a mark of its own, so both are cleared to compare only what the push
        // itself sets.
        one.ClearDirty();
        each.ClearDirty();
        one.Apply(p, look);
        each.Update(p);
        each.SetAlpha(look.alpha);
        each.SetDrawType(look.drawType);
        each.SetAddColor(look.addColor[0], look.addColor[1], look.addColor[2]);
        each.SetMultiplyColor(look.multiplyColor[0], look.multiplyColor[1], look.multiplyColor[2]);
        each.SetTextureOptions(look.textureOption, look.textureFlag);
        // Compared with each other and not with a fixed value, since a look that changes nothing
        // need not leave a mark.
        EXPECT_EQ(one.IsDirty(), each.IsDirty());
        const CSprite::Settings &a = one.GetSettings(), &b = each.GetSettings();
        EXPECT_EQ(std::tuple(a.alpha, a.drawType, a.addColor, a.multiplyColor, a.textureOption, a.textureFlag),
                  std::tuple(b.alpha, b.drawType, b.addColor, b.multiplyColor, b.textureOption, b.textureFlag));
        const chipmunk::CSprite &x = *Engine(one), &y = *Engine(each);
        EXPECT_EQ(std::tuple(x.x, x.y, x.alpha, x.drawType, x.textureOption1, x.textureOption2),
                  std::tuple(y.x, y.y, y.alpha, y.drawType, y.textureOption1, y.textureOption2));
        EXPECT_TRUE(std::equal(x.addColor, x.addColor + 4, y.addColor));
        EXPECT_TRUE(std::equal(x.multiplyColor, x.multiplyColor + 4, y.multiplyColor));
    }
}

TEST_F(CGSpriteTest, RecordSavedInThumbnailModeLoadsTheOrdinaryCG)
{
    CCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("cg", 1));
    s.SetReductionSize(4);
    ASSERT_TRUE(s.SetThumbnailMode(true));
    // Taken while the thumbnail is shown; the record has to name the ordinary CG and its transform
    // all the same.
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(s.Save(image));
    CCGSprite loaded(&services_);
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetBuffer().size());
    ASSERT_TRUE(loaded.Load(reader));
    EXPECT_FALSE(loaded.IsThumbnailMode());
    EXPECT_EQ(loaded.GetCGName(), "cg");
    EXPECT_EQ(loaded.GetTransform(), 1);
    EXPECT_EQ(loaded.GetWidth(), 100);
    EXPECT_EQ(Pixel(loaded, 0, 0)[0], 99) << "mirrored again";

    // Each shorter length, from an empty record to one byte missing, must fail to load.
    for (std::size_t size = 0; size < image.GetBuffer().size(); ++size) {
        CCGSprite shortRead(&services_);
        fileimage::CFileImageAnalyser cut(image.GetBuffer().data(), size);
        EXPECT_FALSE(shortRead.Load(cut)) << size;
    }
}

// The record is name, transform, then the clip rectangle; the rectangle is
// taken only with a CG that loads, and under the setter's rule.
TEST_F(CGSpriteTest, RecordCarriesTheClipRectangleOfALoadedCG)
{
    CCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("cg", 2));
    s.SetClipRect(1, 2, 30, 40);
    fileimage::CFileImageMaker saved;
    ASSERT_TRUE(s.Save(saved));
    fileimage::CFileImageMaker want;
    // The expected bytes are written by hand, so a change to the order or kind of the saved fields
    // shows up even if Save and Load still agree.
    want.WriteString("cg").WriteInt(2).WriteInt(1).WriteInt(2).WriteInt(30).WriteInt(40);
    EXPECT_EQ(saved.GetBuffer(), want.GetBuffer());

    struct Case {
        const char* name;
        std::array<int, 4> rect;
        const char* loadedName;
        std::array<int, 4> loadedClip;
    };
    // A rectangle with a negative value is dropped whole, leaving four zeros. A CG that is gone
    // does not fail the load: the record is read through, and the sprite stays empty without name
    // or rectangle.
    for (const Case& c : {Case{"cg", {1, 2, 30, 40}, "cg", {1, 2, 30, 40}},
                          Case{"cg", {-1, 2, 30, 40}, "cg", {0, 0, 0, 0}},
                          Case{"gone", {1, 2, 3, 4}, "", {0, 0, 0, 0}}}) {
        fileimage::CFileImageMaker record;
        record.WriteString(c.name).WriteInt(0);
        for (int v : c.rect)
            record.WriteInt(v);
        CCGSprite loaded(&services_);
        fileimage::CFileImageAnalyser reader(record.GetBuffer().data(), record.GetBuffer().size());
        ASSERT_TRUE(loaded.Load(reader)) << c.name;
        EXPECT_EQ(loaded.GetCGName(), c.loadedName) << c.name;
        EXPECT_EQ(loaded.clip, c.loadedClip) << c.name << " " << c.rect[0];
        // Only a sprite that got its CG reports engine sprite numbers.
        EXPECT_EQ(loaded.GetSpriteNumbers().empty(), *c.loadedName == '\0') << c.name;
    }
}

// A part's CG slots go through its save record: name, transform and picture
// come back in another part; a thumbnail comes back as the ordinary CG.
TEST(CGSpritePart, SavedAndLoadedThroughThePart)
{
    partstest::EngineHarness h;
    h.AddCG("cg", 12, 6);
    // Enlarged by the reduction size 2 this would be 6 wide, so the width of 12 checked at the end
    // can only be the ordinary CG's.
    h.AddCG(Sjis("サムネ／cg"), 3, 2);
    CGUIPartsView* view = h.stack().FindComponent(1)->MakePartsView();
    ASSERT_TRUE(view->Parts().GetCGSprite(1)->SetCG("cg", 1));
    ASSERT_TRUE(view->Parts().GetCGSprite(2)->SetCG("cg", 0));
    view->Parts().GetCGSprite(2)->SetReductionSize(2);
    ASSERT_TRUE(view->Parts().GetCGSprite(2)->SetThumbnailMode(true));
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(1, saved));
    h.stack().FindComponent(2)->MakePartsView();
    // The record taken from part 1 goes into part 2 while part 1 stays alive, so both hold their
    // pictures at the same time.
    ASSERT_TRUE(h.engine().LoadPart(2, saved));
    CLLParts& loaded = h.stack().FindComponent(2)->GetPartsView()->Parts();
    CCGSprite* mirrored = loaded.GetCGSprite(1);
    EXPECT_EQ(mirrored->GetCGName(), "cg");
    EXPECT_EQ(mirrored->GetTransform(), 1);
    ASSERT_NE(h.Sprite(mirrored->GetSpriteNumber()), nullptr);
    // Column 12 - 1 = 11 at the left edge: the picture itself was mirrored again, not just the
    // transform number restored.
    EXPECT_EQ(h.Sprite(mirrored->GetSpriteNumber())->GetSurface()->GetPixelAddress(0, 0)[0], 11);
    EXPECT_FALSE(loaded.GetCGSprite(2)->IsThumbnailMode());
    EXPECT_EQ(loaded.GetCGSprite(2)->GetWidth(), 12);
    // The loaded slot has an engine sprite of its own and does not share the one of the part it
    // was saved from.
    EXPECT_NE(loaded.GetCGSprite(2)->GetSpriteNumber(), view->Parts().GetCGSprite(2)->GetSpriteNumber());
}

} // namespace
