// The loop CG sprite on the real sprite engine: its frames, its clock, its
// settings and placement, its record, and its part in the holder's frame.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

using Fixture = testsupport::SpriteEngineFixture;

// Each test gets its own engine with four CGs under known names and builds its loop sprites on
// that engine through services_. Those sprites are locals of the test body, so they are gone
// before the members here are destroyed.
class LoopCGTest : public ::testing::Test {
protected:
    // The sizes differ from CG to CG, so a size read back tells which frame it came from: a width
    // of 12 can be f2 alone.
    LoopCGTest() : fixture_({{"f1", 10, 10}, {"f2", 12, 8}, {"f3", 14, 6}, {"g7", 4, 4}})
    {
        services_.sprites = &sprites_;
    }
    // Asks the engine's scene and not the loop sprite, so engine sprites left behind by a failed
    // or replaced series would be counted too.
    std::size_t EngineSprites() { return fixture_.Engine().GetModel().GetCurrentScene().sprites.Count(); }
    // The numbers come in series order, which lets the tests index them by frame: entry 2 belongs
    // to f3 in a series that starts at f1.
    std::vector<int> Numbers(const CLoopCGSprite& s)
    {
        std::vector<int> numbers;
        s.CollectSpriteNumbers(numbers);
        return numbers;
    }
    // Which frames' engine sprites show.
    std::vector<int> Shown(const CLoopCGSprite& s)
    {
        // Entry i is the show flag of frame i, so {0, 1, 0} means that the second frame alone is
        // visible.
        std::vector<int> shown;
        for (int n : Numbers(s))
            shown.push_back(fixture_.Sprite(n)->show);
        return shown;
    }

    // Declared before the wrapper and the services, so it is destroyed after them.
    Fixture fixture_;
    CSpriteEngineWrapper sprites_;
    PartsServices services_;
    CProjection projection_{1024, 768};
};

TEST_F(LoopCGTest, FramesComeDueWithTheTimePassed)
{
    CLoopCGSprite s(&services_);
    // The arguments are the name format, the first number, the frame count and the time per frame:
    // f1, f2 and f3 at 100 each.
    ASSERT_TRUE(s.SetCG("f%d", 1, 3, 100));
    s.SetShow(true);
    // The rows build on one another, so their order matters. From frame 0 with nothing elapsed,
    // 250 gives two frames and 50 over. Then 60 makes 110: one frame, wrapping to 0, and 10 over.
    // Then 1000 makes 1010: ten frames, and 10 % 3 leaves one frame on.
    const struct {
        int step;
        int frame;
        int elapsed;
    } steps[] = {
        {250, 0, 0},   // the first step only ends the restart
        {250, 2, 50},  // 50 + 250: two frames on
        {60, 0, 10},   // 2 + 1 wraps
        {1000, 1, 10}, // whole cycles are skipped
        {0, 1, 10},    // nothing passed
        {-500, 1, 10}, // never backwards
    };
    for (const auto& k : steps) {
        s.AdvanceTime(k.step);
        // Showing the sprite again must light the current frame alone. Passing the flag on to all
        // frames would draw three pictures at once.
        s.SetShow(true);
        EXPECT_EQ(s.GetCurrentFrame(), k.frame) << k.step;
        EXPECT_EQ(s.GetElapsed(), k.elapsed) << k.step;
        std::vector<int> want(3, 0);
        want[std::size_t(k.frame)] = 1;
        EXPECT_EQ(Shown(s), want) << k.step;
        EXPECT_EQ(s.GetSpriteNumber(), Numbers(s)[std::size_t(k.frame)]);
    }
    EXPECT_EQ(s.GetWidth(), 12) << "the current frame's picture";
    // A reset keeps the frame; the next step again only ends the restart.
    s.ResetTime();
    // Had this step counted, 10 + 500 would be five frames, and 1 + 5 would wrap to frame 0.
    // Staying at 1 shows that it was swallowed.
    s.AdvanceTime(500);
    EXPECT_EQ(s.GetCurrentFrame(), 1);
    EXPECT_EQ(s.GetElapsed(), 0);
    // The same series again starts over without loading anew.
    const std::vector<int> numbers = Numbers(s);
    // Cleared first, so that the flag checked below can come from SetCG alone.
    s.ClearDirty();
    ASSERT_TRUE(s.SetCG("f%d", 1, 3, 100));
    EXPECT_TRUE(s.IsDirty());
    EXPECT_EQ(Numbers(s), numbers);
    EXPECT_EQ(s.GetCurrentFrame(), 0);
    EXPECT_EQ(Shown(s), (std::vector<int>{1, 0, 0}));
    // Setting a series restarts the clock too: without that, 150 would already reach frame 1.
    s.AdvanceTime(150);
    EXPECT_EQ(s.GetCurrentFrame(), 0);
    // No frames, or no period: the clock stands still.
    CLoopCGSprite none(&services_);
    // A count of 0 is accepted as an empty series and answered true, unlike a series with a CG
    // that does not load.
    ASSERT_TRUE(none.SetCG("f%d", 1, 0, 100));
    none.AdvanceTime(10);
    none.AdvanceTime(500);
    EXPECT_EQ(none.GetSpriteNumber(), -1);
    EXPECT_FALSE(none.IsCreated());
    EXPECT_FALSE(none.HitTest(0, 0, {0, 0, 1, 1, 1, 0, 0, 0, projection_}, false));
    // With no frame to place, the answer is 0 and not the x of 5 passed in.
    EXPECT_EQ(none.GetLeft({5, 5, 1, 1, 1, 0, 0, 0, projection_}), 0.0f);
    CLoopCGSprite still(&services_);
    // A period of 0 cannot divide the time passed, so the frames load but the clock has to leave
    // them at the first one.
    ASSERT_TRUE(still.SetCG("f%d", 1, 3, 0));
    still.AdvanceTime(10);
    still.AdvanceTime(500);
    EXPECT_EQ(still.GetCurrentFrame(), 0);
}

TEST_F(LoopCGTest, AFrameThatDoesNotLoadLeavesNoFramesAndNoSeries)
{
    CLoopCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("f%d", 1, 3, 100));
    // Cleared so that the dirty check below proves that a failed SetCG marks the sprite as
    // changed: what was on screen is gone.
    s.ClearDirty();
    // f4 is missing: f2 and f3 loaded before it go again, and the old series.
    EXPECT_FALSE(s.SetCG("f%d", 2, 3, 100));
    EXPECT_EQ(s.GetFrameCount(), 0);
    EXPECT_TRUE(s.GetSpriteNumbers().empty());
    // Zero covers both groups: the three frames of the old series and the two made before f4
    // failed.
    EXPECT_EQ(EngineSprites(), 0u);
    EXPECT_EQ(s.format, "");
    EXPECT_EQ(s.count, 0);
    EXPECT_FALSE(s.IsCreated());
    EXPECT_TRUE(s.IsDirty());
    std::vector<std::string> names;
    s.GetCGNames(names);
    EXPECT_TRUE(names.empty());
    // The old series loads again when asked for.
    ASSERT_TRUE(s.SetCG("f%d", 1, 3, 100));
    EXPECT_EQ(s.GetFrameCount(), 3);
    EXPECT_EQ(EngineSprites(), 3u);
    // Once the missing CG is there, the failed series loads too.
    fixture_.AddCG({"f4", 2, 2});
    ASSERT_TRUE(s.SetCG("f%d", 2, 3, 100));
    // Still three and not six: the frames of the series before went when this one replaced them.
    EXPECT_EQ(EngineSprites(), 3u);
    // Seeded with an entry to show that GetCGNames appends to the caller's list and does not clear
    // it.
    names = {"before"};
    s.GetCGNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"before", "f2", "f3", "f4"}));
    // Too many frames are refused before any is made.
    EXPECT_FALSE(s.SetCG("g7", 0, CLoopCGSprite::kMaxFrames + 1, 100));
    // The CG g7 exists, so the refusal can come only from the count. As with a failed load, the
    // old series is dropped as well.
    EXPECT_EQ(EngineSprites(), 0u);
    ASSERT_TRUE(s.SetCG("g7", 0, 5, 100)) << "a format without a number repeats one CG";
    EXPECT_EQ(EngineSprites(), 5u);
}

TEST_F(LoopCGTest, SettingsAndPlacementReachEveryFrame)
{
    CLoopCGSprite s(&services_);
    // Alpha and show are given while there are no frames, so the sprite has to remember them and
    // apply them when SetCG makes the engine sprites.
    s.SetAlpha(90);
    s.SetShow(true);
    ASSERT_TRUE(s.SetCG("f%d", 1, 3, 100));
    s.SetZ(7);
    s.SetDrawType(2);
    // Colour parts are held to 0..255, so 300 arrives as 255 in the engine sprite.
    s.SetAddColor(300, 1, 2);
    s.SetTextureOptions(3, true);
    for (int n : Numbers(s)) {
        const chipmunk::CSprite& e = *fixture_.Sprite(n);
        EXPECT_EQ(e.alpha, 90) << "settings given before the frames were made";
        EXPECT_EQ(e.z, 7);
        EXPECT_EQ(e.drawType, 2);
        EXPECT_EQ(e.addColor[0], 255);
        EXPECT_EQ(e.textureOption2, 1);
    }
    EXPECT_EQ(Shown(s), (std::vector<int>{1, 0, 0}));
    // Each frame is placed by its own clipped size.
    s.SetClipRect(2, 1, 9, 4);
    // The third value is the origin mode; 5 puts the given point at the centre of the clipped
    // picture.
    s.Update({100, 50, 5, 1, 1, 0, 0, 0, projection_});
    const std::vector<int> numbers = Numbers(s);
    // The clip is 9 by 4 and halves are cut to whole numbers, so x is 100 - 9 / 2 = 96 and y is 50
    // - 4 / 2 = 48. The three agree although the pictures are 10, 12 and 14 wide, because the clip
    // size is what counts.
    const struct {
        float x, y;
    } placed[] = {{100 - 4, 48}, {100 - 4, 48}, {100 - 4, 48}};
    for (std::size_t i = 0; i < 3; ++i) {
        const chipmunk::CSprite& e = *fixture_.Sprite(numbers[i]);
        EXPECT_EQ(e.x, placed[i].x) << i;
        EXPECT_EQ(e.y, placed[i].y) << i;
        EXPECT_EQ(e.clipRect.width, 9);
    }
    EXPECT_EQ(s.GetLeft({100, 50, 5, 1, 1, 0, 0, 0, projection_}), 96.0f);
    // The left and top edges belong to the picture and the right edge does not: 96 hits, while 96
    // + 9 = 105 misses.
    EXPECT_TRUE(s.HitTest(96, 48, {100, 50, 5, 1, 1, 0, 0, 0, projection_}, false));
    EXPECT_FALSE(s.HitTest(105, 48, {100, 50, 5, 1, 1, 0, 0, 0, projection_}, false)) << "past the clip";
    s.Update({100, 50, 1, 2, 2, 0, 0, 30, projection_});
    for (int n : numbers)
        EXPECT_TRUE(fixture_.Sprite(n)->transformed) << n;
    // A clip size from a save beyond any picture places without overflow.
    s.SetClipRect(0, 0, INT_MIN, 1);
    // Mode 9 moves the picture left by its full width, and negating INT_MIN would overflow an int.
    // The expected value is what a width held at -1.0e9 gives: 100 + 1.0e9.
    EXPECT_EQ(s.GetLeft({100, 50, 9, 1, 1, 0, 0, 0, projection_}), 100.0f + 1.0e9f);
    s.Update({100, 50, 9, 1, 1, 0, 0, 0, projection_});
    // Gone with the sprite.
    s.SetCG("", 0, 0, 0);
    // The loop sprite itself is still alive here, so it was clearing the series, and not the
    // destructor, that released the engine sprites.
    EXPECT_EQ(EngineSprites(), 0u);
}

TEST_F(LoopCGTest, RecordCarriesTheSeriesAndTheClipRectangle)
{
    CLoopCGSprite s(&services_);
    ASSERT_TRUE(s.SetCG("f%d", 1, 3, 100));
    s.SetClipRect(-1, 2, 3, 4);
    fileimage::CFileImageMaker record;
    ASSERT_TRUE(s.Save(record));
    // Written out by hand, so that a change of field order is caught even if Save and Load change
    // together. The order is format, first number, count, period, then the clip's x, y, width and
    // height.
    fileimage::CFileImageMaker want;
    want.WriteString("f%d").WriteInt(1).WriteInt(3).WriteInt(100);
    want.WriteInt(-1).WriteInt(2).WriteInt(3).WriteInt(4);
    EXPECT_EQ(record.GetBuffer(), want.GetBuffer());
    // Tries each length from 0 to one byte short of the whole, so a record cut inside the string
    // or in the middle of an int must be refused too.
    for (std::size_t size = 0; size < want.GetBuffer().size(); ++size) {
        CLoopCGSprite cut(&services_);
        fileimage::CFileImageAnalyser reader(want.GetBuffer().data(), size);
        EXPECT_FALSE(cut.Load(reader)) << size;
    }
    // A series gone since the save leaves no frames and the load goes on.
    fileimage::CFileImageMaker gone;
    gone.WriteString("h%d").WriteInt(1).WriteInt(3).WriteInt(100).WriteInt(0).WriteInt(0).WriteInt(5).WriteInt(5);
    CLoopCGSprite loaded(&services_);
    fileimage::CFileImageAnalyser reader(gone.GetBuffer().data(), gone.GetBuffer().size());
    // No CG is named h1, yet Load answers true: a missing picture is not a broken record, and
    // whatever follows in the same image must still be read.
    EXPECT_TRUE(loaded.Load(reader));
    EXPECT_EQ(loaded.GetFrameCount(), 0);
    // The clip comes after the series in the record, so finding it here shows that reading went on
    // past the failed series.
    EXPECT_EQ(loaded.clip, (std::array<int, 4>{0, 0, 5, 5}));
}

// A part's loop CG goes through the part's record into a part that held
// another series, which it replaces; the loaded one starts at frame 0.
TEST(LoopCGPart, SavedAndLoadedThroughThePart)
{
    partstest::EngineHarness h;
    for (int i = 1; i <= 3; ++i)
        h.AddCG("f" + std::to_string(i), 4 + i, 4);
    h.AddCG("g1", 3, 3);
    CLoopCGSprite* source = h.stack().FindComponent(1)->MakePartsView()->Parts().GetLoopCGSprite(1);
    ASSERT_TRUE(source->SetCG("f%d", 1, 3, 100));
    source->SetClipRect(1, 0, 4, 4);
    CLoopCGSprite* old = h.stack().FindComponent(2)->MakePartsView()->Parts().GetLoopCGSprite(1);
    ASSERT_TRUE(old->SetCG("g%d", 1, 1, 50));
    std::vector<std::int32_t> saved;
    // Saved from part 1 and loaded into part 2, so the record must not depend on the number of the
    // part it came from.
    ASSERT_TRUE(h.engine().SavePart(1, saved));
    ASSERT_TRUE(h.engine().LoadPart(2, saved));
    // Fetched again because the load may replace the sprites a part holds, which would leave the
    // old pointer dangling.
    CLoopCGSprite* loaded = h.stack().FindComponent(2)->GetPartsView()->Parts().GetLoopCGSprite(1);
    EXPECT_EQ(loaded->format, "f%d");
    EXPECT_EQ(loaded->period, 100);
    EXPECT_EQ(loaded->clip, (std::array<int, 4>{1, 0, 4, 4}));
    std::vector<std::string> names;
    loaded->GetCGNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_EQ(loaded->GetFrameCount(), 3);
    // Three frames of part 1 and three of part 2; a leftover frame of the "g%d" series would make
    // seven.
    EXPECT_EQ(h.sprites.Engine().RefreshSpriteList().size(), 6u) << "the old series' engine sprite went";
    h.Frame({}, 40);
    h.Frame({}, 40);
    EXPECT_EQ(loaded->GetCurrentFrame(), 0);
    EXPECT_EQ(loaded->GetElapsed(), 40) << "the first frame only ended the restart";
}

// The engine sprites by number: size, position, draw order, shown.
std::vector<std::string> Sprites(partstest::EngineHarness& h)
{
    std::vector<std::string> out;
    for (int n : h.sprites.Engine().RefreshSpriteList()) {
        const chipmunk::CSprite* s = h.Sprite(n);
        // The engine number leads the line, so two engines compare equal only if they also gave
        // out the same numbers in the same order.
        out.push_back(std::to_string(n) + " " + std::to_string(s->GetWidth()) + "x" + std::to_string(s->GetHeight()) +
                      " at " + std::to_string(s->x) + "," + std::to_string(s->y) + " z" + std::to_string(s->z) +
                      (s->show ? " shown" : " hidden") + " a" + std::to_string(s->alpha) + " clip" +
                      std::to_string(s->clipRect.width) + (s->transformed ? " projected" : ""));
    }
    return out;
}

// The f pictures are 5, 6 and 7 wide and 4 high, the g pictures 3 wide and 3, 4 and 5 high. No two
// sizes match, so a line from Sprites identifies its picture.
void AddFrames(partstest::EngineHarness& h)
{
    for (int i = 1; i <= 3; ++i) {
        h.AddCG("f" + std::to_string(i), 4 + i, 4);
        h.AddCG("g" + std::to_string(i), 3, 2 + i);
    }
}

// The result of SetCG is not checked here, which lets a caller ask for a series that has no CGs,
// as "x%d" below does.
CLoopCGSprite* LoopPart(partstest::EngineHarness& h, int number, float x, const char* format, int slot = 1)
{
    CGUIComponent* part = h.stack().GetRoot()->Parts().GetComponent(number);
    part->Model().x = x;
    CLoopCGSprite* loop = part->MakePartsView()->Parts().GetLoopCGSprite(slot);
    loop->SetCG(format, 1, 3, 100);
    return loop;
}

// The state that gets saved: a plain loop, a loop with a clip and half alpha, and a still CG, so
// that each of these shows up in the compared lines.
void BuildLoops(partstest::EngineHarness& h)
{
    LoopPart(h, 1, 10, "f%d");
    LoopPart(h, 2, 50, "g%d")->SetClipRect(0, 1, 2, 2);
    h.stack().FindComponent(2)->Model().alpha = 128;
    h.stack().FindComponent(3)->MakePartsView()->Parts().GetCGSprite(1)->SetCG("f1", 0);
}

// What the engine shows over frames after a whole load.
std::vector<std::string> ShownAfterLoad(const std::function<void(partstest::EngineHarness&)>& prior,
                                        const std::vector<std::int32_t>& saved)
{
    partstest::EngineHarness h;
    AddFrames(h);
    if (prior)
        prior(h);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(h.engine().LoadAll(saved));
    std::vector<std::string> out;
    // Five frames of 70 against a period of 100: the first ends the restart and the other four add
    // up to 280, enough for two changes of picture.
    for (int frame = 0; frame < 5; ++frame) {
        h.Frame({}, 70);
        for (const std::string& line : Sprites(h))
            out.push_back(std::to_string(frame) + ": " + line);
    }
    return out;
}

TEST(LoopCGPart, AWholeLoadShowsWhatALoadIntoANewEngineShows)
{
    std::vector<std::int32_t> saved;
    {
        // The saving engine lives in this block only, so it is gone before the loading ones start
        // and just the saved words are carried over.
        partstest::EngineHarness h;
        AddFrames(h);
        BuildLoops(h);
        h.Frame({}, 70);
        h.Frame({}, 70);
        ASSERT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    }
    // With no prior state, this is the reference that the loads into used engines are held to.
    const std::vector<std::string> fresh = ShownAfterLoad(nullptr, saved);
    ASSERT_EQ(fresh.size(), 5u * 7u) << "six frames and one CG each time";
    const std::pair<const char*, std::function<void(partstest::EngineHarness&)>> priors[] = {
        {"the same loops, run on",
         [](partstest::EngineHarness& h) {
             BuildLoops(h);
             // One frame ends the restart and six add 420, so the old loops stand at frame 1 with
             // 20 elapsed. None of that may survive the load.
             for (int i = 0; i < 7; ++i)
                 h.Frame({}, 70);
         }},
        {"other series in the same parts and slots",
         [](partstest::EngineHarness& h) {
             // The series are swapped between parts 1 and 2, and part 3 has a loop in the slot
             // where the saved state has a still CG.
             LoopPart(h, 1, 0, "g%d");
             LoopPart(h, 2, 0, "f%d");
             LoopPart(h, 3, 0, "f%d");
             h.Frame({}, 70);
             h.Frame({}, 70);
         }},
        {"loops in other slots, one failed",
         [](partstest::EngineHarness& h) {
             // Slots 2 and 3 are not used by the saved state, so the load has to empty them as
             // well as fill slot 1.
             LoopPart(h, 1, 0, "f%d", 2);
             LoopPart(h, 2, 0, "x%d", 1);
             LoopPart(h, 3, 0, "g%d", 3);
             h.Frame({}, 70);
         }},
    };
    for (const auto& [what, prior] : priors)
        EXPECT_EQ(ShownAfterLoad(prior, saved), fresh) << what;
}

// A part whose only change is its loop's clock is updated every frame (never
// passed over as quiet), and a new series' frames take the part's draw order.
TEST(LoopCGPart, RunsEveryFrameAndKeepsItsDrawOrder)
{
    partstest::EngineHarness h;
    AddFrames(h);
    CGUIComponentList& root = h.stack().GetRoot()->Parts();
    // Parts 1 and 3 hold still CGs, to give the loop in part 2 a neighbour on each side in the
    // draw order.
    root.GetComponent(1)->MakePartsView()->Parts().GetCGSprite(1)->SetCG("f1", 0);
    CLoopCGSprite* loop = LoopPart(h, 2, 0, "f%d");
    CGUIComponent* part = root.GetComponent(2);
    root.GetComponent(3)->MakePartsView()->Parts().GetCGSprite(1)->SetCG("f1", 0);
    std::vector<int> shownFrames;
    for (int i = 0; i < 6; ++i) {
        h.Frame({}, 60);
        // Stays -1 if no frame shows, so a loop that has vanished differs from one standing at
        // frame 0.
        int shown = -1;
        const std::vector<int> numbers = loop->GetSpriteNumbers();
        for (std::size_t f = 0; f < numbers.size(); ++f)
            if (h.Sprite(numbers[f])->show)
                shown = int(f);
        shownFrames.push_back(shown);
    }
    // Time elapsed within the frame runs 0, 60, 20, 80, 40, 0. In the last step 40 + 60 is exactly
    // 100, which already counts as a full period and wraps frame 2 to 0.
    EXPECT_EQ(shownFrames, (std::vector<int>{0, 0, 1, 1, 2, 0}));
    const auto z = [&](int number) { return h.SlotSprite(root.GetComponent(number), 1)->z; };
    const auto framesZ = [&] {
        std::vector<int> zs;
        for (int n : loop->GetSpriteNumbers())
            zs.push_back(h.Sprite(n)->z);
        return zs;
    };
    const int before = z(1), after = z(3);
    const int drawOrder = loop->GetSettings().z;
    EXPECT_LT(before, drawOrder) << "parts equal in place go by number";
    EXPECT_LT(drawOrder, after);
    EXPECT_EQ(framesZ(), std::vector<int>(3, drawOrder));
    // A new series between frames; nothing else of the part changes.
    ASSERT_TRUE(loop->SetCG("g%d", 1, 3, 100));
    // SetCG made new engine sprites, and this one frame must bring them to the part's place in the
    // draw order. It also ends the restart of the clock.
    h.Frame({}, 60);
    EXPECT_EQ(framesZ(), std::vector<int>(3, drawOrder));
    // The part hidden keeps the clock running, and every frame hidden.
    part->Model().show = false;
    // The field above is written directly, so the change has to be marked by hand.
    part->Model().dirty = true;
    h.Frame({}, 60);
    h.Frame({}, 60);
    for (int n : loop->GetSpriteNumbers())
        EXPECT_EQ(h.Sprite(n)->show, 0);
    // Two hidden frames of 60 make 120: one picture on and 20 over, so the clock did run while
    // nothing showed.
    EXPECT_EQ(loop->GetElapsed(), 20);
}

} // namespace
} // namespace partsengine
