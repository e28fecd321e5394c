// The state-slot sprite interface: what each kind answers, the reference
// count, and the order in which the holder brings its slots up to date.
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/ll_parts.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

// The table covers sprites fresh from the factory, before anything was set on them, so it pins
// their defaults. Only the text, numeral, 3D layer and movie kinds refuse rotation and scale, and
// both answers go together in every row.
TEST(SpriteInterface, EachKindAnswersItsTypeDrawOrdersRotationAndScale)
{
    const struct {
        int kind;
        bool rotatesAndScales;
        int spriteNumber; // without anything to show
    } cases[] = {
        {kCGSprite, true, -1},           {kLoopCGSprite, true, -1},
        {kTextSprite, false, -1},        {kHGaugeSprite, true, -1},
        {kVGaugeSprite, true, -1},       {kNumeralSprite, false, -1},
        {kRectangleDetectionSprite, true, -1}, {kConstructionSprite, true, -1},
        {kCGDetectionSprite, true, -1},  {kFlatSprite, true, -1},
        {k3DLayerSprite, false, -1},     {kMovieSprite, false, -1},
    };
    for (const auto& c : cases) {
        CSprite* sprite = MakePartsSprite(c.kind);
        EXPECT_EQ(sprite->GetType(), c.kind);
        // A flat sprite takes its animation's draw orders, none before it has one.
        EXPECT_EQ(sprite->GetDrawOrderCount(), c.kind == kFlatSprite ? 0 : 1) << c.kind;
        EXPECT_EQ(sprite->CanRotate(), c.rotatesAndScales) << c.kind;
        EXPECT_EQ(sprite->CanScale(), c.rotatesAndScales) << c.kind;
        EXPECT_EQ(sprite->GetSpriteNumber(), c.spriteNumber) << c.kind;
        // The factory hands the sprite over with one reference, so this Release must reach 0, and
        // it is also the cleanup for the sprite made in this round.
        EXPECT_EQ(sprite->Release(), 0);
    }
    // Kind 10 is not refused with a null pointer: the factory falls back to a CG sprite, and the
    // cast below relies on exactly that type.
    CSprite* odd = MakePartsSprite(10);
    EXPECT_EQ(odd->GetType(), kCGSprite);
    EXPECT_EQ(static_cast<CCGSprite*>(odd)->GetReductionSize(), 0);
    odd->Release();
}

// A detection sprite inherits the whole setter interface but must ignore it: after each push its
// settings still equal those of a default-built Settings.
TEST(SpriteInterface, DetectionKindsTakeNoSettingsAndAreAlwaysThereToBeHit)
{
    const CProjection projection(1024, 768);
    for (int kind : {kRectangleDetectionSprite, kCGDetectionSprite}) {
        CSprite* sprite = MakePartsSprite(kind);
        // The rectangle's area is no setting to push: it never reads as dirty.
        if (kind == kRectangleDetectionSprite) {
            static_cast<CRectangleDetectionSprite*>(sprite)->SetRectangle(10, 10);
            EXPECT_FALSE(sprite->IsDirty());
        }
        // The placement reads x, y, origin mode, scale x and y, rotation x, y and z, then the
        // projection. A kind that kept settings would now hold the scale 2, 2 and the turn of 30
        // in its transform.
        sprite->Update({5, 5, 1, 2, 2, 0, 0, 30, projection});
        sprite->SetZ(4);
        sprite->SetShow(true);
        sprite->SetAlpha(9);
        sprite->SetDrawType(2);
        sprite->SetAlphaClipper(8);
        sprite->SetAddColor(1, 2, 3);
        sprite->SetMultiplyColor(1, 2, 3);
        sprite->SetTextureOptions(3, true);
        // Comparing with a default object rather than with literals keeps the check valid when a
        // default changes.
        const CSprite::Settings fresh;
        const CSprite::Settings& got = sprite->GetSettings();
        EXPECT_EQ(got.z, fresh.z);
        EXPECT_EQ(got.alpha, fresh.alpha);
        EXPECT_EQ(got.drawType, fresh.drawType);
        EXPECT_EQ(got.alphaClipper, fresh.alphaClipper);
        EXPECT_EQ(got.addColor, fresh.addColor);
        EXPECT_EQ(got.transform, fresh.transform);
        EXPECT_TRUE(sprite->IsCreated()) << kind;
        EXPECT_EQ(sprite->GetSpriteNumber(), -1);
        std::vector<int> numbers;
        // These kinds add nothing to the list at all, unlike an empty CG sprite or gauge, which
        // adds a -1. IsCreated is true all the same, since a hit area needs no engine sprite.
        sprite->CollectSpriteNumbers(numbers);
        EXPECT_TRUE(numbers.empty()) << kind;
        sprite->Release();
    }
    CRectangleDetectionSprite area;
    area.SetRectangle(10, 10);
    // Origin mode 1 puts the top left corner on (5, 5), so the 10 x 10 area ends at 15 on both
    // axes. The point (12, 12) lies inside; (16, 12) has the same y and misses by its x alone.
    EXPECT_TRUE(area.HitTest(12, 12, {5, 5, 1, 1, 1, 0, 0, 0, projection}, false));
    EXPECT_FALSE(area.HitTest(16, 12, {5, 5, 1, 1, 1, 0, 0, 0, projection}, false));
}

TEST(SpriteInterface, SettersClampColoursAndMarkOnlyAChange)
{
    CCGSprite sprite;
    // Cleared first, so that the dirty mark read further down can only come from the setters
    // called here.
    sprite.ClearDirty();
    sprite.SetAddColor(300, -4, 7);
    // Each channel is clamped to 0-255 by itself: 300 becomes 255 and -4 becomes 0. The setter
    // takes three channels; the fourth stays 0 here and 255 for the multiply colour, the values
    // that change nothing when added or multiplied.
    EXPECT_EQ(sprite.GetSettings().addColor, (std::array<int, 4>{255, 0, 7, 0}));
    sprite.SetMultiplyColor(-1, 256, 128);
    EXPECT_EQ(sprite.GetSettings().multiplyColor, (std::array<int, 4>{0, 255, 128, 255}));
    EXPECT_TRUE(sprite.IsDirty());
    sprite.ClearDirty();
    // These are the values already held, the clamped colour and the default draw type and texture
    // options, so none of the three calls may mark the sprite.
    sprite.SetAddColor(255, 0, 7);
    sprite.SetDrawType(0);
    sprite.SetTextureOptions(0, false);
    EXPECT_FALSE(sprite.IsDirty());
    // The option number stays 0 and only the flag differs, which is enough for a change.
    sprite.SetTextureOptions(0, true);
    EXPECT_TRUE(sprite.IsDirty());
    // The empty gauges name -1 for the inspector; the CG sprite too.
    std::vector<int> numbers;
    CHGaugeSprite gauge;
    gauge.CollectSpriteNumbers(numbers);
    sprite.CollectSpriteNumbers(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{-1, -1}));
}

TEST(SpriteInterface, ASpriteHeldElsewhereOutlivesItsSlot)
{
    testsupport::SpriteEngineFixture engine({{"pic", 6, 4}});
    // Counts the engine's own sprites in the current scene, which shows whether the picture behind
    // a parts sprite is still alive.
    const auto count = [&] { return engine.Engine().GetModel().GetCurrentScene().sprites.Count(); };
    CLLParts parts;
    CCGSprite* kept = parts.GetCGSprite(1);
    ASSERT_TRUE(kept->SetCG("pic", 0));
    // The slot holds the first reference and this is the second, so from here on the sprite needs
    // one Release from the test as well.
    EXPECT_EQ(kept->AddRef(), 2);
    // Changing the kind replaces the slot's sprite and drops the slot's reference. The new text
    // sprite has no text and so adds no engine sprite, which keeps the count below at 1.
    parts.SetSpriteType(kTextSprite, 1);
    // The slot let go; the other holder's reference keeps the sprite and its picture.
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(kept->GetCGName(), "pic");
    // The slot holds a text sprite by now, yet asking it for a CG sprite still gives one and not
    // null.
    EXPECT_NE(parts.GetCGSprite(1), nullptr);
    // The last reference goes here, and the engine sprite goes with it, as the next count shows.
    EXPECT_EQ(kept->Release(), 0);
    EXPECT_EQ(count(), 0u);
}

// Three CG sprites in slots 1-3, all shown pictures of 10 x 10.
struct Holder {
    // Slot 0 gets the picture as well, so that Drawn can be used for all four slots.
    Holder()
    {
        for (int slot = 0; slot < 4; ++slot)
            parts.GetCGSprite(slot)->SetCG("pic", 0);
    }
    // Looks the engine sprite up by number on each call, because a slot's sprite may have been
    // replaced since. It needs a slot that draws something: an empty one answers -1, so such slots
    // are checked through GetSettings instead.
    const chipmunk::CSprite& Drawn(int slot) { return *engine.Sprite(parts.GetSprite(slot)->GetSpriteNumber()); }
    // Declared before parts, so the engine is built before the slots that create sprites in it and
    // is destroyed after them.
    testsupport::SpriteEngineFixture engine{{{"pic", 10, 10}}};
    CLLParts parts;
    CProjection projection{1024, 768};
};

TEST(SpriteHolder, ShowsEveryStatePlacesTheShownOneWhenDirtyAndClearsThemAll)
{
    Holder h;
    CSpriteLook look;
    look.alpha = 100;
    look.drawType = 3;
    look.addColor = {300, -5, 7};
    look.multiplyColor = {1, 2, 3};
    look.textureOption = 2;
    look.textureFlag = true;
    h.parts.SetState(2, false);
    // The first flag after the look says whether the part is shown, and the last one whether the
    // part changed. Here both are true, so the state 2 sprite is placed and takes the look.
    h.parts.Update({10, 20, 1, 1, 1, 0, 0, 0, h.projection}, look, true, false, true);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(h.Drawn(slot).show, slot == 2 ? 1 : 0) << slot;
    // State 1 and state 3 were neither placed nor given the look, but their marks are cleared
    // along with the shown one's.
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_FALSE(h.parts.GetSprite(slot)->IsDirty()) << slot;
    EXPECT_EQ(h.Drawn(2).x, 10);
    EXPECT_EQ(h.Drawn(2).y, 20);
    EXPECT_EQ(h.Drawn(2).alpha, 100);
    const CSprite::Settings& shown = h.parts.GetSprite(2)->GetSettings();
    EXPECT_EQ(shown.drawType, 3);
    EXPECT_EQ(shown.addColor, (std::array<int, 4>{255, 0, 7, 0}));
    EXPECT_EQ(shown.multiplyColor, (std::array<int, 4>{1, 2, 3, 255}));
    EXPECT_EQ(shown.textureOption, 2);
    EXPECT_TRUE(shown.textureFlag);
    // The states not shown were not placed.
    EXPECT_EQ(h.Drawn(1).x, 0);
    EXPECT_EQ(h.parts.GetSprite(1)->GetSettings().drawType, 0);

    // Nothing changed: the shown sprite keeps its place.
    h.parts.ClearChanges();
    // The new position is passed on purpose: with the change flag false and the sprite clean, the
    // holder does not compare positions, so x stays 10 and not 50.
    h.parts.Update({50, 60, 1, 1, 1, 0, 0, 0, h.projection}, look, true, false, false);
    EXPECT_EQ(h.Drawn(2).x, 10);
    // The sprite itself changed: placed again.
    h.parts.GetCGSprite(2)->SetClip({0, 0, 5, 5});
    h.parts.Update({50, 60, 1, 1, 1, 0, 0, 0, h.projection}, look, true, false, false);
    EXPECT_EQ(h.Drawn(2).x, 50);
    EXPECT_FALSE(h.parts.GetSprite(2)->IsDirty());

    // A hidden part hides every state and places none, its marks cleared.
    h.parts.GetCGSprite(2)->SetClip({0, 0, 6, 6});
    // Even with the change flag true a hidden part is not placed: x stays at 50 and does not
    // become 70.
    h.parts.Update({70, 80, 1, 1, 1, 0, 0, 0, h.projection}, look, false, false, true);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(h.Drawn(slot).show) << slot;
    EXPECT_EQ(h.Drawn(2).x, 50);
    EXPECT_FALSE(h.parts.GetSprite(2)->IsDirty());
}

TEST(SpriteHolder, DrawOrdersGoOnePerStateAndTheClipperToStatesOneToThree)
{
    Holder h;
    h.parts.SetSpriteType(kTextSprite, 2); // draws nothing yet, still takes its order
    int counter = 5;
    // The counter is advanced in place: states 1, 2 and 3 take 5, 6 and 7, and 8 is left for
    // whatever is drawn next. Slot 0 takes none.
    h.parts.AssignZ(counter);
    EXPECT_EQ(counter, 8);
    EXPECT_EQ(h.Drawn(1).z, 5);
    // The text sprite has no engine sprite to look at, so its draw order is read from the settings
    // it keeps until it draws.
    EXPECT_EQ(h.parts.GetSprite(2)->GetSettings().z, 6);
    EXPECT_EQ(h.Drawn(3).z, 7);
    h.parts.SetAlphaClipper(12);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(h.parts.GetSprite(slot)->GetSettings().alphaClipper, slot == 0 ? -1 : 12) << slot;
    // The same clipper each frame is pushed once, but a replaced or reset
    // sprite, which starts without one, takes it again.
    h.parts.SetSpriteType(kCGSprite, 2);
    h.parts.SetAlphaClipper(12);
    EXPECT_EQ(h.parts.GetSprite(2)->GetSettings().alphaClipper, 12);
    h.parts.Reset();
    h.parts.SetAlphaClipper(12);
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ(h.parts.GetSprite(slot)->GetSettings().alphaClipper, 12) << slot;
}

// Parent and child carry values that combine differently: scales multiply, angles and positions
// add, and colours add or multiply with a clamp.
TEST(PlainPartsView, PassesThePartsTotalsToTheShownSprite)
{
    partstest::EngineHarness h;
    CGUIComponent* parent = h.MakeCGPart(1, 100, 50, 20, 10);
    parent->Model().scaleX = 2;
    parent->Model().rotateZ = 10;
    parent->Model().alpha = 128;
    parent->Model().addColor[0] = 200;
    parent->Model().multiplyColor[1] = 128;
    CGUIComponent* part = h.MakeCGPart(2, 5, 6, 20, 10);
    part->SetParent(1);
    part->Model().originMode = 5;
    part->Model().scaleX = 1.5f;
    part->Model().scaleY = -2;
    part->Model().rotateX = 30;
    part->Model().rotateY = 45;
    part->Model().rotateZ = 80;
    part->Model().alpha = 255;
    part->Model().addColor[0] = 100;
    part->Model().multiplyColor[1] = 128;
    part->Model().blendMode = 4;
    part->Model().textureOption = 3;
    part->Model().textureFlag = true;
    h.Frame({});
    const CSprite* sprite = part->GetPartsView()->Parts().GetSprite(1);
    const CSprite::Settings& got = sprite->GetSettings();
    // Scale x is 2 * 1.5 = 3 and rotation z is 10 + 80 = 90. Scale y totals -2 but arrives as 0,
    // so a negative scale does not mirror the picture.
    EXPECT_EQ(got.transform, (std::array<float, 5>{3, 0, 30, 45, 90}));
    // Compared by address: the settings point at the projection inside the part's model instead of
    // holding a copy, so the model has to outlive its use.
    EXPECT_EQ(got.projection, &part->Model().Projection());
    EXPECT_EQ(got.alpha, 128);
    EXPECT_EQ(got.drawType, 4);
    // Red adds up to 200 + 100 = 300 and is cut to 255.
    EXPECT_EQ(got.addColor, (std::array<int, 4>{255, 0, 0, 0}));
    // Green is 128 * 128 / 255, about 64.25, kept as 64. The untouched channels stay at 255.
    EXPECT_EQ(got.multiplyColor, (std::array<int, 4>{255, 64, 255, 255}));
    EXPECT_EQ(got.textureOption, 3);
    EXPECT_TRUE(got.textureFlag);
    // Scaled and turned, the engine sprite is drawn through the projection;
    // origin mode 5 puts the picture's centre on the part's total position.
    EXPECT_EQ(h.SlotSprite(part, 1)->transformed, 1);
    // The position is the plain sum 100 + 5 and 50 + 6; the parent's scale and turn do not move
    // the child.
    const CSpritePlacement placed{105, 56, 5, 3, 0, 30, 45, 90, part->Model().Projection()};
    // The origin offset is half of the unscaled 20 x 10 picture, 10 and 5, although scale x is 3
    // here. The scale is not worked into the left and top.
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(1)->GetLeft(placed), 105 - 10);
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(1)->GetTop(placed), 56 - 5);
}

// The one-walk totals must give what each total's own walk gives, down a
// chain with odd values (colours out of range, a fade, negative scale).
TEST(PlainPartsView, DrawTotalsInOneWalkMatchEachTotal)
{
    partstest::EngineHarness h;
    CGUIComponent* top = h.MakeCGPart(1, 10, 20, 20, 10);
    CGUIComponent* mid = h.MakeCGPart(2, 3.5f, -4, 20, 10);
    CGUIComponent* leaf = h.MakeCGPart(3, 1, 2, 20, 10);
    mid->SetParent(1);
    leaf->SetParent(2);
    top->Model().fadeRate = 0.5f;
    top->Model().alpha = 200;
    mid->Model().addColor[0] = 300;
    mid->Model().addColor[2] = -7;
    leaf->Model().addColor[0] = 40;
    leaf->Model().multiplyColor[1] = 100;
    mid->Model().multiplyColor[1] = 999;
    top->Model().scaleX = -2;
    mid->Model().scaleY = 1.5f;
    leaf->Model().rotateZ = 370;
    top->Model().rotateY = 15;
    for (CGUIComponent* part : {top, mid, leaf}) {
        const CGUIComponent::DrawTotals t = part->GetDrawTotals();
        // The floats are compared exactly, so the single walk has to combine the levels with the
        // same arithmetic as the separate getters. Reordering it could break this by a rounding
        // step.
        EXPECT_EQ(std::tuple(t.x, t.y, t.scaleX, t.scaleY, t.rotateX, t.rotateY, t.rotateZ),
                  std::tuple(part->GetTotalX(), part->GetTotalY(), part->GetTotalScaleX(), part->GetTotalScaleY(),
                             part->GetTotalRotateX(), part->GetTotalRotateY(), part->GetTotalRotateZ()));
        EXPECT_EQ(t.alpha, part->GetTotalAlpha());
        EXPECT_EQ(t.addColor, (std::array<int, 3>{part->GetTotalAddColorR(), part->GetTotalAddColorG(),
                                                  part->GetTotalAddColorB()}));
        EXPECT_EQ(t.multiplyColor, (std::array<int, 3>{part->GetTotalMultiplyColorR(),
                                                       part->GetTotalMultiplyColorG(),
                                                       part->GetTotalMultiplyColorB()}));
    }
    // Both ways could agree on a wrong value, so two results are fixed by hand: alpha 200 at a
    // fade rate of 0.5 gives 100, and red 300 + 40 ends at 255.
    EXPECT_EQ(leaf->GetDrawTotals().alpha, 100);
    EXPECT_EQ(leaf->GetDrawTotals().addColor[0], 255);
}

TEST(PlainPartsView, TheAlphaClipperIsTheClipperPartsStateOneSprite)
{
    partstest::EngineHarness h;
    CGUIComponent* clipper = h.MakeCGPart(1, 0, 0, 20, 10);
    CGUIComponent* part = h.MakeCGPart(2, 0, 0, 20, 10);
    part->SetAlphaClipperNumber(1);
    h.Frame({});
    const int number = clipper->GetPartsView()->Parts().GetSprite(1)->GetSpriteNumber();
    // Makes sure there is a real engine sprite number to compare with, and not the -1 of an empty
    // slot.
    ASSERT_GT(number, 0);
    // State 3 is not the state being shown, which proves that the clipper reaches the other states
    // too.
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(3)->GetSettings().alphaClipper, number);
    // A clipper of another kind leaves it; no clipper part clears it.
    clipper->GetPartsView()->Parts().SetSpriteType(kTextSprite, 1);
    h.Frame({});
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(3)->GetSettings().alphaClipper, number);
    // No part has the number 9, so the next frame resets the clipper to -1.
    part->SetAlphaClipperNumber(9);
    h.Frame({});
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(3)->GetSettings().alphaClipper, -1);
}

// Nothing on the part changes between these frames; the loop's clock has to advance anyway.
TEST(PlainPartsView, TimeDrivenSpritesMoveEveryFrameEvenWhenThePartIsQuiet)
{
    partstest::EngineHarness h;
    h.AddCG("f", 2, 2);
    CGUIComponent* part = h.stack().FindComponent(1);
    CLoopCGSprite* loop = part->MakePartsView()->Parts().GetLoopCGSprite(1);
    ASSERT_TRUE(loop->SetCG("f", 0, 2, 1000));
    part->Model().fastMultiplier = 4;
    h.Frame({}, 16); // ends the restart
    h.Frame({}, 16);
    h.Frame({}, 16);
    // The first frame only ends the restart and adds no time, so two frames of 16 give 32. The
    // part's multiplier of 4 is not applied in these frames.
    EXPECT_EQ(loop->GetElapsed(), 32);
    // With both flags set the multiplier does apply: 10 * 4 = 40, and 32 + 40 = 72.
    h.engine().Update(10, true, true);
    EXPECT_EQ(loop->GetElapsed(), 72);
    part->GetPartsView()->Parts().GetSprite(1)->ResetTime();
    EXPECT_EQ(loop->GetElapsed(), 0);
}

} // namespace
} // namespace partsengine
