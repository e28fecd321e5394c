// The sprite holder of a plain part: the shown state and its fallback, the
// slot kinds, the per-frame update and the holder's record.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/ll_parts.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

// A holder with its own sprite engine and projection, so a test can choose which states have a
// picture and then look at the engine sprites that result. Pictures are set in the constructor
// body, after the members exist.
struct Slots {
    // Slots holding the picture; the others stay empty CG sprites.
    explicit Slots(const std::set<int>& pictures)
    {
        for (int slot : pictures)
            parts.GetCGSprite(slot)->SetCG("pic", 0);
    }
    // Goes from the holder's slot to the engine sprite by number. The result can be null for a
    // slot that has nothing to draw, so tests on possibly empty slots check it first.
    const chipmunk::CSprite* Drawn(int slot) { return engine.Sprite(parts.GetSprite(slot)->GetSpriteNumber()); }
    // Declared before the holder on purpose: members are built in this order and destroyed in
    // reverse, so the engine is there for the holder's whole life.
    testsupport::SpriteEngineFixture engine{{{"pic", 10, 10}}};
    CLLParts parts;
    CProjection projection{1024, 768};
};

TEST(PartSpriteHolder, SelectingAStateFallsBackToAStateWithSomethingToShow)
{
    // The fallback looks downwards and ends at state 1. With pictures in 1 and 3, selecting 2
    // gives 1, not 3; with 1 and 2, selecting 3 gives 2. An empty state 0 and the numbers 4 and -1
    // also give 1. With fallback off, selecting 2 stays at 2 although that slot is empty.
    const struct {
        std::set<int> pictures;
        bool fallback;
        int select;
        int shown;
    } cases[] = {
        {{1}, true, 3, 1},       {{1, 2}, true, 3, 2},     {{1, 3}, true, 2, 1}, {{1, 2, 3}, true, 3, 3},
        {{1}, true, 0, 1},       {{0, 1}, true, 0, 0},     {{1}, false, 2, 2},   {{1}, true, 4, 1},
        {{1}, true, -1, 1},
    };
    for (const auto& c : cases) {
        Slots s(c.pictures);
        s.parts.fallback = c.fallback;
        // Cleared just before SetState, so the flag checked below can come from that call alone.
        // Selecting a state that resolves to 1 leaves it clear, since 1 is already the shown
        // state.
        s.parts.dirty = false;
        s.parts.SetState(c.select, false);
        EXPECT_EQ(s.parts.shownState, c.shown) << c.select;
        // Only a new shown state makes the holder dirty.
        EXPECT_EQ(bool(s.parts.dirty), c.shown != 1) << c.select;
    }
}

TEST(PartSpriteHolder, StateZeroHidesEverySpriteAndAnEmptyStateShowsNothing)
{
    for (const bool fallback : {true, false}) {
        Slots s({0, 1, 2, 3});
        // Two ways to show nothing: the first run selects state 0, which has a picture but is
        // never drawn; the second selects state 2 and then empties it.
        s.parts.SetState(fallback ? 0 : 2, false);
        // The comma puts both assignments under the if. Fallback has to go off as well, or the
        // emptied state 2 would give way to the picture in state 1.
        if (!fallback)
            s.parts.GetCGSprite(2)->SetCG("", 0), s.parts.fallback = false;
        s.parts.Update({1, 2, 1, 1, 1, 0, 0, 0, s.projection}, CSpriteLook{}, true, false, true);
        for (int slot = 0; slot < 4; ++slot) {
            const chipmunk::CSprite* drawn = s.Drawn(slot);
            // A slot without an engine sprite counts as hidden, just like one whose show flag is
            // off.
            EXPECT_TRUE(!drawn || !drawn->show) << slot << " fallback " << fallback;
        }
    }
}

TEST(PartSpriteHolder, SlotKindsAreKeptUnlessAnotherIsAskedAndUnknownKindsAreAlwaysFresh)
{
    Slots s({});
    CSprite* gauge = s.parts.SetSpriteType(kHGaugeSprite, 2);
    EXPECT_EQ(gauge->GetType(), kHGaugeSprite);
    s.parts.dirty = false;
    // Asking for the kind already in the slot returns the same object and leaves the holder
    // unmarked, so gauge settings survive repeated calls.
    EXPECT_EQ(s.parts.SetSpriteType(kHGaugeSprite, 2), gauge);
    EXPECT_EQ(s.parts.GetHGaugeSprite(2), gauge);
    EXPECT_FALSE(s.parts.dirty);
    // Kind 10 matches nothing: a new CG sprite every time.
    CSprite* first = s.parts.SetSpriteType(10, 2);
    EXPECT_EQ(first->GetType(), kCGSprite);
    // The extra reference keeps the first sprite alive after the slot lets go of it. Otherwise the
    // second could be allocated at the same address and the comparison of pointers would mean
    // nothing.
    first->AddRef();
    CSprite* second = s.parts.SetSpriteType(10, 2);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetType(), kCGSprite);
    EXPECT_TRUE(s.parts.dirty);
    first->Release();
    // Kind 11 keeps the CG sprite there.
    EXPECT_EQ(s.parts.SetSpriteType(kCGSprite, 2), second);
    // Slots run from 0 to 3, so 4 gives null both when setting a kind and when asking for a typed
    // sprite.
    EXPECT_EQ(s.parts.SetSpriteType(kCGSprite, 4), nullptr);
    EXPECT_EQ(s.parts.GetTextSprite(4), nullptr);
}

TEST(PartSpriteHolder, AHiddenPartThatClipsAnotherStillPlacesItsStateOneSprite)
{
    for (const bool force : {false, true}) {
        Slots s({1, 2});
        s.parts.SetState(2, false);
        // The part is not shown in either run; the flag after that is the one that varies. With it
        // set, the state 1 sprite is moved to x 30 although state 2 is the shown one; without it
        // the sprite stays at 0. Neither run turns a sprite's show flag on.
        s.parts.Update({30, 40, 1, 1, 1, 0, 0, 0, s.projection}, CSpriteLook{}, false, force, true);
        EXPECT_EQ(s.Drawn(1)->x, force ? 30 : 0);
        EXPECT_FALSE(s.Drawn(1)->show);
        EXPECT_FALSE(s.Drawn(2)->show);
    }
}

TEST(PartSpriteHolder, TheRecordHoldsFallbackAndEachSlotsKindAndSprite)
{
    Slots from({});
    // A different kind in each slot, so a record that mixed up the slot order would be noticed on
    // loading.
    const int kinds[] = {kTextSprite, kNumeralSprite, kHGaugeSprite, kCGSprite};
    for (int slot = 0; slot < 4; ++slot)
        from.parts.SetSpriteType(kinds[slot], slot);
    from.parts.GetTextSprite(0)->SetText("abc");
    from.parts.fallback = false;
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(from.parts.Save(image));
    const std::vector<unsigned char>& bytes = image.GetBuffer();
    // The record opens with one fallback byte and a four-byte slot count, so anything holding
    // slots is longer than five bytes.
    ASSERT_GT(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 0);
    // The low byte of the slot count, which follows the fallback byte directly.
    EXPECT_EQ(bytes[1], 4);

    CLLParts to;
    // Cleared so that the check after loading proves Load itself marks the holder dirty.
    to.dirty = false;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(to.Load(reader));
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(to.GetSprite(slot)->GetType(), kinds[slot]) << slot;
    EXPECT_FALSE(to.fallback);
    EXPECT_TRUE(to.dirty);

    // Every cut short fails without harm.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // A fresh holder for each length, so nothing read from a longer or shorter piece carries
        // over into the next attempt.
        CLLParts cut;
        fileimage::CFileImageAnalyser part(bytes.data(), size);
        EXPECT_FALSE(cut.Load(part)) << size;
    }
}

TEST(PartSpriteHolder, ACountOfNoneReadsNoSlotAndMoreThanFourFails)
{
    // A count of 0 or below reads no slot and still succeeds. The fallback byte 2 gives false, so
    // a nonzero byte is not enough to switch it on. A count of 5 fails.
    const struct {
        unsigned char fallback;
        int count;
        bool loads;
        bool fallbackAfter;
    } cases[] = {{1, 0, true, true}, {2, -3, true, false}, {0, 0, true, false}, {1, 5, false, true}};
    for (const auto& c : cases) {
        Slots s({});
        fileimage::CFileImageMaker image;
        image.WriteU8(c.fallback);
        image.WriteInt(c.count);
        // Four empty CG slots, then a fifth that has no place.
        if (c.count > 4)
            for (int slot = 0; slot < 5; ++slot) {
                // The fifth slot is written out in full, so the failure comes from the count and
                // not from the data running out.
                image.WriteInt(kCGSprite);
                CCGSprite::SaveEmpty(image);
            }
        fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetBuffer().size());
        EXPECT_EQ(s.parts.Load(reader), c.loads) << c.count;
        EXPECT_EQ(s.parts.fallback, c.fallbackAfter) << c.count;
    }
}

TEST(PartSpriteHolder, HitTestAndPositionFollowThePartThroughItsParent)
{
    partstest::EngineHarness h;
    CGUIComponent* parent = h.MakeCGPart(1, 100, 50, 20, 20);
    CGUIComponent* part = h.MakeCGPart(2, 5, 6, 20, 20);
    part->SetParent(1);
    // A reference into the part's view: the changes to slots and fallback below act on the live
    // part.
    CLLParts& parts = part->GetPartsView()->Parts();
    parts.GetCGSprite(3)->SetCG("", 0);
    h.Frame({});
    // Parent and part add up: 100 + 5 = 105 across and 50 + 6 = 56 down.
    EXPECT_EQ(parts.GetLeft(1, part), 105.0f);
    EXPECT_EQ(parts.GetTop(1, part), 56.0f);
    // Nothing to show: the part's own total position; outside 0-3: 0.
    EXPECT_EQ(parts.GetLeft(3, part), 105.0f);
    EXPECT_EQ(parts.GetTop(4, part), 0.0f);
    // State 3 is empty and falls back to the state 1 picture.
    EXPECT_TRUE(parts.HitTest(part, 110, 60, 3, false));
    // The point (10, 10) lies outside the part's area, which starts at (105, 56).
    EXPECT_FALSE(parts.HitTest(part, 10, 10, 3, false));
    parts.fallback = false;
    EXPECT_FALSE(parts.HitTest(part, 110, 60, 3, false));
    // Moving the parent puts the part at x 5 to 25, so the point (10, 60) now hits. No frame runs
    // in between: the hit test works from the current model values, not from the last drawn
    // position.
    parent->Model().x = 0;
    EXPECT_TRUE(parts.HitTest(part, 10, 60, 1, false));
}

TEST(PartSpriteHolder, OnlyStatesTwoAndThreeHoldTheirSounds)
{
    partstest::EngineHarness h;
    CLLParts& parts = h.stack().FindComponent(1)->MakePartsView()->Parts();
    // State 1 remembers the number but holds no sound for it. State 2 does both, and setting 0
    // there lets the held sound go. State 4 is out of range: the call is ignored and the number
    // reads as 0.
    parts.SetStateSound(1, 5);
    EXPECT_EQ(parts.GetStateSoundNumber(1), 5);
    EXPECT_EQ(parts.GetHeldSoundNumber(1), 0);
    parts.SetStateSound(2, 5);
    EXPECT_EQ(parts.GetHeldSoundNumber(2), 5);
    parts.SetStateSound(2, 0);
    EXPECT_EQ(parts.GetHeldSoundNumber(2), 0);
    parts.SetStateSound(4, 5);
    EXPECT_EQ(parts.GetStateSoundNumber(4), 0);
}

} // namespace
} // namespace partsengine
