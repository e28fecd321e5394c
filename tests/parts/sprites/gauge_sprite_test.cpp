// The gauge sprites on the real sprite engine: the cut by value over
// maximum, the clip rectangle under it, placement plain and projected, the
// CG setter and the save record.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/gauge_sprite.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

// Runs gauges on three pictures, two of them 200 pixels long on the side that is cut. Only the
// sprite engine is set in the services, without surfaces or pixel operations.
class GaugeTest : public ::testing::Test {
protected:
    GaugeTest() { services_.sprites = &sprites_; }
    CSpritePlacement At(float x, float y, int mode = 1, float scale = 1, float angleZ = 0) const
    {
        return CSpritePlacement{x, y, mode, scale, scale, 0, 0, angleZ, projection_};
    }
    // The sprite must hold a picture: the number of a released sprite finds a null pointer, which
    // this would dereference.
    chipmunk::CSprite& Engine(const CSprite& s) { return *fixture_.Sprite(s.GetSpriteNumber()); }
    static std::array<int, 4> Clip(const chipmunk::CSprite& s)
    {
        return {s.clipRect.x, s.clipRect.y, s.clipRect.width, s.clipRect.height};
    }

    testsupport::SpriteEngineFixture fixture_{{{"wide", 200, 10}, {"tall", 10, 200}, {"hundred", 100, 10}}};
    CSpriteEngineWrapper sprites_;
    PartsServices services_;
    CProjection projection_{1024, 768};
};

TEST_F(GaugeTest, TheRatioCutsTheLeftOrTheBottomOfThePicture)
{
    // The cut side is value / maximum of its length, held between nothing and the whole and cut to
    // whole pixels: 25 / 100 of 200 is 50, and 1 / 3 of 100 is 33. A maximum of 0 or below shows
    // nothing instead of being divided by.
    const struct {
        bool vertical;
        const char* cg;
        float value, maximum;
        int filled; // pixels of the cut side shown
    } cases[] = {
        {false, "wide", 100, 100, 200}, {false, "wide", 25, 100, 50}, {false, "wide", -5, 100, 0},
        {false, "wide", 150, 100, 200}, {false, "wide", 5, 0, 0},     {false, "hundred", 1, 3, 33},
        {true, "tall", 25, 100, 50},    {true, "tall", 100, 100, 200}, {true, "tall", -5, 100, 0},
        {true, "tall", 5, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cg) + " " + std::to_string(c.value) + "/" + std::to_string(c.maximum));
        CHGaugeSprite h(&services_);
        CVGaugeSprite v(&services_);
        // Both gauges are made on each pass and one is used. The cast gives the two branches their
        // common base type, so g is bound to the object itself.
        CGaugeSprite& g = c.vertical ? static_cast<CGaugeSprite&>(v) : h;
        ASSERT_TRUE(g.SetCG(c.cg));
        g.SetRate(c.value, c.maximum);
        g.Update(At(10, 20));
        const chipmunk::CSprite& s = Engine(g);
        EXPECT_EQ(s.transformed, 0);
        EXPECT_EQ(s.x, 10);
        if (!c.vertical) {
            EXPECT_EQ(Clip(s), (std::array<int, 4>{0, 0, c.filled, 10}));
            EXPECT_EQ(s.y, 20);
        } else if (c.maximum > 0) {
            // The bottom stays where the full gauge's bottom is.
            EXPECT_EQ(Clip(s), (std::array<int, 4>{0, 200 - c.filled, 10, c.filled}));
            // At 25 of 100 the picture is cut to its rows 150 to 199 and moved down as far: y = 20
            // + 200 - 50 = 170, and 50 rows from there end at 220, as 200 rows do from 20.
            EXPECT_EQ(s.y, 20 + 200 - c.filled);
        } else {
            // A maximum of 0 or below leaves the cut at the top, {0, 0, 10, 0}, where a value
            // below 0 under a positive maximum gives {0, 200, 10, 0}.
            EXPECT_EQ(Clip(s), (std::array<int, 4>{0, 0, 10, 0}));
        }
        // The edges and size are the whole gauge's, whatever the ratio.
        EXPECT_EQ(g.GetLeft(At(10, 20, 9)), 10 - (c.vertical ? 10 : c.cg == std::string("wide") ? 200 : 100));
        EXPECT_EQ(g.GetTop(At(10, 20)), 20);
        // Asks the pixel that fills first, the left end of a horizontal gauge or the bottom row,
        // 20 + 199, of a vertical one, so each filled case in the table hits.
        EXPECT_EQ(g.HitTest(10, 20 + (c.vertical ? 199 : 0), At(10, 20), false), c.filled > 0);
    }
}

TEST_F(GaugeTest, TheCutIsOfThePictureUnderTheClipRectangle)
{
    const struct {
        std::array<int, 4> clip;
        std::array<int, 4> engineClip;
        bool hit; // at the gauge's top-left pixel
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 100, 10}, true},   // the whole picture
        {{20, 2, 100, 5}, {20, 2, 50, 5}, true}, // half of what the rectangle leaves
        {{0, 0, 0, 10}, {0, 0, 0, 10}, false},   // no width: nothing
        // No height: nothing either, never a clip the engine takes for none.
        {{0, 0, 10, 0}, {0, 0, 0, 1}, false},
    };
    for (const auto& c : cases) {
        CHGaugeSprite g(&services_);
        ASSERT_TRUE(g.SetCG("wide"));
        g.SetRate(50, 100);
        g.SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        // No Update runs here, so the setters and the hit test alone must bring the cut to the
        // engine sprite. For {20, 2, 100, 5} at half, the width is 100 / 2 = 50 and the
        // rectangle's own corner stays.
        EXPECT_EQ(g.HitTest(0, 0, At(0, 0), false), c.hit) << c.clip[2];
        EXPECT_EQ(Clip(Engine(g)), c.engineClip) << c.clip[2];
    }
}

TEST_F(GaugeTest, ATurnedGaugeIsTheCutPictureProjectedAndPlainAgainAfterTheTurn)
{
    // Half of a 200-wide gauge lands where a 100-wide CG does.
    CHGaugeSprite g(&services_);
    ASSERT_TRUE(g.SetCG("wide"));
    g.SetRate(50, 100);
    CCGSprite cg(&services_);
    ASSERT_TRUE(cg.SetCG("hundred", 0));
    for (float angle : {90.0f, 30.0f}) {
        // Half of 200 is 100 pixels, so at the same scale and turn the four corners must match
        // those of the 100-wide CG. A cut that stretched or shifted the picture would move them.
        g.Update(At(300, 200, 1, 2, angle));
        cg.Update(At(300, 200, 1, 2, angle));
        ASSERT_EQ(Engine(g).transformed, 1);
        for (int corner = 0; corner < 4; ++corner) {
            chipmunk::CVertex4 a, b;
            Engine(g).GetScreenVertex(corner, a);
            Engine(cg).GetScreenVertex(corner, b);
            EXPECT_FLOAT_EQ(a.x, b.x) << corner;
            EXPECT_FLOAT_EQ(a.y, b.y) << corner;
        }
    }
    // The projected state must not stick: a plain placement after a turned one sets transformed
    // back to 0 and places by x and y again.
    g.Update(At(300, 200));
    EXPECT_EQ(Engine(g).transformed, 0);
    EXPECT_EQ(Engine(g).x, 300);

    // A vertical gauge's picture points are the bottom quarter.
    CVGaugeSprite v(&services_);
    ASSERT_TRUE(v.SetCG("tall"));
    v.SetRate(25, 100);
    // A scale other than 1 is enough for the projected path. A quarter of 200 rows is 50, so the
    // upper two corners take v 150 and the lower two v 200.
    v.Update(At(300, 200, 5, 1.5f));
    const chipmunk::CTexel* t = Engine(v).cornerTexels;
    EXPECT_EQ(std::vector<float>({t[0].u, t[0].v, t[1].u, t[1].v, t[2].v, t[3].v}),
              std::vector<float>({0, 150, 10, 150, 200, 200}));
}

TEST_F(GaugeTest, AMissingCGFailsAndKeepsTheNameAndPictureHeld)
{
    CHGaugeSprite g(&services_);
    std::vector<int> numbers;
    g.CollectSpriteNumbers(numbers);
    // A gauge without a picture still reports an entry, -1, and does not leave it out.
    EXPECT_EQ(numbers, std::vector<int>{-1});
    ASSERT_TRUE(g.SetCG("wide"));
    const int number = g.GetSpriteNumber();
    g.ClearDirty();
    EXPECT_FALSE(g.SetCG("none"));
    EXPECT_EQ(g.GetCGName(), "wide");
    EXPECT_EQ(g.GetSpriteNumber(), number);
    EXPECT_EQ(Engine(g).GetWidth(), 200);
    EXPECT_FALSE(g.IsDirty());
    EXPECT_TRUE(g.SetCG("wide"));
    EXPECT_FALSE(g.IsDirty());
    // Another CG keeps the engine sprite; no name lets it go.
    EXPECT_TRUE(g.SetCG("hundred"));
    // The picture changes within the same engine sprite, so the number stays valid across a change
    // of CG.
    EXPECT_EQ(g.GetSpriteNumber(), number);
    EXPECT_EQ(g.GetWidth(), 100);
    EXPECT_TRUE(g.SetCG(""));
    EXPECT_FALSE(g.IsCreated());
    EXPECT_EQ(fixture_.Sprite(number), nullptr);
    EXPECT_EQ(g.GetWidth(), 0);
}

TEST_F(GaugeTest, TheRecordRoundTripsAndAGoneCGLoadsWithoutAPicture)
{
    CVGaugeSprite g(&services_);
    ASSERT_TRUE(g.SetCG("tall"));
    g.SetRate(30, 60);
    g.SetClipRect(1, 2, 3, 4);
    fileimage::CFileImageMaker saved;
    ASSERT_TRUE(g.Save(saved));
    const std::vector<unsigned char>& bytes = saved.GetBuffer();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        CVGaugeSprite partial(&services_);
        fileimage::CFileImageAnalyser image(bytes.data(), cut);
        EXPECT_FALSE(partial.Load(image)) << cut;
    }
    CVGaugeSprite loaded(&services_);
    fileimage::CFileImageAnalyser image(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(image));
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetBuffer(), bytes);
    EXPECT_TRUE(loaded.IsCreated());

    fileimage::CFileImageMaker gone;
    gone.WriteString("gone").WriteFloat(1).WriteFloat(4);
    for (int v : {0, 0, 5, 5})
        gone.WriteInt(v);
    fileimage::CFileImageAnalyser goneImage(gone.GetBuffer().data(), gone.GetBuffer().size());
    CHGaugeSprite without(&services_);
    // The gauge holds "wide" before the load, so that picture must be let go, while value, maximum
    // and clip are still taken from the record.
    ASSERT_TRUE(without.SetCG("wide"));
    EXPECT_TRUE(without.Load(goneImage));
    EXPECT_FALSE(without.IsCreated());
    EXPECT_EQ(without.GetCGName(), "");
    EXPECT_EQ(std::pair(without.GetValue(), without.GetMaximum()), std::pair(1.0f, 4.0f));
    EXPECT_EQ(without.clip, (std::array<int, 4>{0, 0, 5, 5}));
}

TEST(GaugePart, APartsGaugeComesBackThroughLoadPartAndDrawsTheSame)
{
    partstest::EngineHarness h;
    h.AddCG("wide", 200, 10);
    CGUIComponent* part = h.stack().FindComponent(1);
    part->Model().x = 40;
    CLLParts& parts = part->MakePartsView()->Parts();
    ASSERT_TRUE(parts.GetHGaugeSprite(1)->SetCG("wide"));
    parts.GetHGaugeSprite(1)->SetRate(25, 100);
    // The gauge shows 25 / 100 of the clip's 120 pixels, which is 30, and not 50 of the CG's 200;
    // the copy must come to the same width.
    parts.GetHGaugeSprite(1)->SetClipRect(0, 0, 120, 10);
    h.Frame({});
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(1, saved));
    ASSERT_TRUE(h.engine().LoadPart(2, saved));
    h.Frame({});
    CGUIComponent* copy = h.stack().FindComponent(2);
    const chipmunk::CSprite* a = h.SlotSprite(part, 1);
    const chipmunk::CSprite* b = h.SlotSprite(copy, 1);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(std::tuple(b->x, b->y, b->show, b->clipRect.width, b->clipRect.height),
              std::tuple(a->x, a->y, a->show, 30, 10));
    // Part 2 was never given a gauge here, so the kind of sprite has to come from the record.
    EXPECT_EQ(copy->GetPartsView()->Parts().GetSprite(1)->GetType(), kHGaugeSprite);
}

} // namespace
} // namespace partsengine
