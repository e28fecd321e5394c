// What the state-slot sprites keep, clamp and ignore of what their setters are given.
#include <gtest/gtest.h>

#include <functional>

#include "parts/core/ll_parts.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/text_sprite.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

// Each row names a setter call and the same change made directly to a default style. Comparing
// whole styles catches a setter that touches a second field.
TEST(TextSprite, StyleSettersChangeOneFieldAndMarkOnlyAChange)
{
    const struct {
        const char* what;
        std::function<void(CTextSprite&)> set;
        // Takes a default style and changes it to what the setter should leave; a row that expects
        // no change leaves it alone.
        std::function<void(CCharSpriteProperty&)> expect; // the default style changed so
        bool dirty;
    } cases[] = {
        {"font", [](CTextSprite& s) { s.SetFont(3); }, [](CCharSpriteProperty& p) { p.fontType = 3; }, true},
        {"same size", [](CTextSprite& s) { s.SetFontSize(16); }, [](CCharSpriteProperty&) {}, false},
        {"size", [](CTextSprite& s) { s.SetFontSize(24); }, [](CCharSpriteProperty& p) { p.size = 24; }, true},
        {"text colour clamped", [](CTextSprite& s) { s.SetTextColor(300, -1, 128); },
         [](CCharSpriteProperty& p) { p.textColor[0] = 255, p.textColor[1] = 0, p.textColor[2] = 128; }, true},
        {"edge colour", [](CTextSprite& s) { s.SetEdgeColor(1, 2, 3); },
         [](CCharSpriteProperty& p) { p.edgeColor[0] = 1, p.edgeColor[1] = 2, p.edgeColor[2] = 3; }, true},
        {"char width", [](CTextSprite& s) { s.SetCharWidth(1.5f); }, [](CCharSpriteProperty& p) { p.charWidth = 1.5f; },
         true},
        {"edge width", [](CTextSprite& s) { s.SetEdgeWidth(2.5f); }, [](CCharSpriteProperty& p) { p.edgeWidth = 2.5f; },
         true},
        {"same style", [](CTextSprite& s) { s.SetCharSpriteProperty(CCharSpriteProperty()); },
         [](CCharSpriteProperty&) {}, false},
        {"whole style",
         [](CTextSprite& s) { s.SetCharSpriteProperty(CCharSpriteProperty(1, 20, 1, 2, 3, 0, 0, 4, 5, 6)); },
         [](CCharSpriteProperty& p) { p = CCharSpriteProperty(1, 20, 1, 2, 3, 0, 0, 4, 5, 6); }, true},
    };
    for (const auto& c : cases) {
        // Each row gets a new sprite, so no row depends on the style left by another.
        CTextSprite s;
        s.AddText("abc");
        // Adding text is a change of its own; clearing the mark here leaves only what the setter
        // does.
        s.dirty = false;
        c.set(s);
        CCharSpriteProperty expected;
        c.expect(expected);
        EXPECT_TRUE(s.GetStyle() == expected) << c.what;
        EXPECT_EQ(bool(s.dirty), c.dirty) << c.what;
        // A style change lays the text out anew, and the text itself must come through that
        // unchanged.
        EXPECT_EQ(s.GetText(), "abc") << c.what;
    }
}

TEST(TextSprite, ClipRectWithANegativeValueChangesNothing)
{
    CTextSprite s;
    s.SetClipRect(0, 16, 100, 16);
    EXPECT_EQ(s.clip, (std::array<int, 4>{0, 16, 100, 16}));
    s.dirty = false;
    // One negative value refuses the whole call. The valid 5s are not stored either, and the width
    // is not clamped to 0.
    s.SetClipRect(5, 5, -1, 5);
    EXPECT_EQ(s.clip, (std::array<int, 4>{0, 16, 100, 16}));
    EXPECT_FALSE(s.dirty);
    s.SetClipRect(0, 16, 100, 16); // unchanged
    EXPECT_FALSE(s.dirty);
}

// The sprite draws its digits either from a CG strip (mode 1) or in a text style (mode 2). It
// keeps the data of both, so a rebuild is due when the data or the mode changes, and only then.
TEST(NumeralSprite, StripAndTextStyleSwitchModeAndRebuildOnlyOnAChange)
{
    CNumeralSprite n;
    const std::vector<int> widths{10, 12, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    n.SetCGStrip("num", widths);
    EXPECT_EQ(n.glyphMode, 1);
    EXPECT_EQ(n.cgName, "num");
    EXPECT_EQ(n.glyphWidths, widths);
    EXPECT_EQ(n.rebuilds, 1);
    // Same name, same widths, same mode: the glyphs in place still fit, so nothing is rebuilt.
    n.SetCGStrip("num", widths);
    EXPECT_EQ(n.rebuilds, 1);
    // The style equals the one held since construction, so comparing styles alone would skip the
    // rebuild and leave the strip's glyphs in use.
    n.SetCharSpriteProperty(CCharSpriteProperty()); // the same style, another mode
    EXPECT_EQ(n.glyphMode, 2);
    EXPECT_EQ(n.rebuilds, 2);
    n.SetCharSpriteProperty(CCharSpriteProperty());
    EXPECT_EQ(n.rebuilds, 2);
    // Name and widths match the kept ones, but the mode is 2 by now, which alone makes this the
    // third rebuild.
    n.SetCGStrip("num", widths); // back to the strip kept from before
    EXPECT_EQ(n.glyphMode, 1);
    EXPECT_EQ(n.rebuilds, 3);
}

using P = CConstructionProcess;

// A step is an array of words plus a CG name, a text, a style and a flag. Each row adds one step
// and lists the words it must set, while everything unlisted must stay at its default.
TEST(ConstructionSprite, EachAdderFillsItsStepsWords)
{
    // The steps that name a CG are refused when it does not exist, so the picture has to be there
    // for the rows that use it.
    testsupport::SpriteEngineFixture engine({{"cg", 8, 8}});
    const CCharSpriteProperty style(1, 20, 1, 2, 3, 0, 0, 4, 5, 6);
    const struct {
        std::function<bool(CConstructionSprite&)> add;
        // The number expected in the step's kind word. The checks below also use it to tell which
        // steps carry a CG name, a text or a style.
        int kind;
        std::vector<std::pair<P::Word, int>> words; // the rest keep their defaults
        // The expected value of the step's final flag; only the multiply filter row passes true
        // for it.
        bool whole;
    } cases[] = {
        {[](auto& s) { return s.AddCreateProcess(64, 32); }, 0, {{P::kWidth, 64}, {P::kHeight, 32}}, false},
        {[](auto& s) { return s.AddCreatePixelOnlyProcess(64, 32); }, 1, {{P::kWidth, 64}, {P::kHeight, 32}}, false},
        {[](auto& s) { return s.AddCreateFromCGProcess("cg"); }, 2, {}, false},
        {[](auto& s) { return s.AddFillProcess(1, 2, 3, 4, 5, 6, 7); },
         3,
         {{P::kX, 1}, {P::kY, 2}, {P::kWidth, 3}, {P::kHeight, 4}, {P::kRed, 5}, {P::kGreen, 6}, {P::kBlue, 7}},
         false},
        {[](auto& s) { return s.AddFillAlphaOnlyProcess(1, 2, 3, 4, 9); },
         5,
         {{P::kX, 1}, {P::kY, 2}, {P::kWidth, 3}, {P::kHeight, 4}, {P::kAlpha, 9}},
         false},
        {[](auto& s) { return s.AddGradationProcess(1, 2, 3, 4, 5, 6, 7, 8, 9, 10); },
         9,
         {{P::kX, 1},
          {P::kY, 2},
          {P::kWidth, 3},
          {P::kHeight, 4},
          {P::kRed, 5},
          {P::kGreen, 6},
          {P::kBlue, 7},
          {P::kEndRed, 8},
          {P::kEndGreen, 9},
          {P::kEndBlue, 10}},
         false},
        {[](auto& s) { return s.AddCopyCGPartProcess("cg", 1, 2, 3, 4, 5, 6, 7, 8, 2); },
         12,
         {{P::kX, 1},
          {P::kY, 2},
          {P::kWidth, 3},
          {P::kHeight, 4},
          {P::kSourceX, 5},
          {P::kSourceY, 6},
          {P::kSourceWidth, 7},
          {P::kSourceHeight, 8},
          {P::kScaling, 2}},
         false},
        {[](auto& s) { return s.AddMultiplyFilterProcess(1, 2, 3, 4, 5, 6, 7, true); },
         17,
         {{P::kX, 1}, {P::kY, 2}, {P::kWidth, 3}, {P::kHeight, 4}, {P::kRed, 5}, {P::kGreen, 6}, {P::kBlue, 7}},
         true},
        {[](auto& s) { return s.AddLineProcess(1, 2, 3, 4, 5, 6, 7, 8); },
         18,
         {{P::kX, 1},
          {P::kY, 2},
          {P::kX2, 3},
          {P::kY2, 4},
          {P::kRed, 5},
          {P::kGreen, 6},
          {P::kBlue, 7},
          {P::kAlpha, 8}},
         false},
        {[&](auto& s) { return s.AddCopyTextProcess(1, 2, "text", style, 3, 4); },
         8,
         {{P::kX, 1}, {P::kY, 2}, {P::kCharSpace, 3}, {P::kLineSpace, 4}},
         false},
    };
    for (const auto& c : cases) {
        CConstructionSprite s;
        // A step to stand in front of the tested one, so the list size shows whether the adder
        // appended to the list or started it over.
        s.AddCreateProcess(1, 1);
        ASSERT_TRUE(c.add(s)) << c.kind;
        // Kinds 0, 1 and 2 are the create steps, and the list is down to that one step after them.
        const bool creates = c.kind <= 2;
        ASSERT_EQ(s.processes.size(), creates ? 1u : 2u) << c.kind; // a create step starts a new list
        const P& step = s.processes.back();
        P expected;
        // Building on a default step and comparing the whole array also catches an adder that
        // writes a word it should leave alone.
        expected.values[P::kKind] = c.kind;
        for (const auto& [word, value] : c.words)
            expected.values[word] = value;
        EXPECT_EQ(step.values, expected.values) << c.kind;
        EXPECT_EQ(step.final, c.whole) << c.kind;
        // Only the create-from-CG step (2) and the CG copy (12) name a picture; for the others the
        // name must stay empty.
        EXPECT_EQ(step.cgName, c.kind == 2 || c.kind == 12 ? "cg" : "") << c.kind;
        EXPECT_EQ(step.text, c.kind == 8 ? "text" : "") << c.kind;
        // The copied text is the one step here that brings a style along; the others keep the
        // default one.
        EXPECT_TRUE(step.style == (c.kind == 8 ? style : CCharSpriteProperty())) << c.kind;
    }
}

TEST(ConstructionSprite, AMissingCGAddsNothingThoughACreateStepStillStartsANewList)
{
    testsupport::SpriteEngineFixture engine;
    ASSERT_TRUE(engine.Start());
    CConstructionSprite s;
    // A default step has the kind -1, which belongs to none of the adders, and a scaling word of 1
    // instead of 0.
    EXPECT_EQ(P().values[P::kKind], -1);
    EXPECT_EQ(P().values[P::kScaling], 1);
    s.AddCreateProcess(8, 8);
    // An ordinary step with a missing CG is refused before the list is touched, so the create step
    // stays.
    EXPECT_FALSE(s.AddBlendCGPartProcess("missing", 0, 0, 1, 1, 0, 0, 1, 1, 1));
    EXPECT_EQ(s.processes.size(), 1u);
    // Here the list is emptied before the CG is found missing. A false result therefore does not
    // mean that nothing changed: the earlier steps are gone.
    EXPECT_FALSE(s.AddCreateFromCGProcess("missing"));
    EXPECT_TRUE(s.processes.empty());
    EXPECT_FALSE(s.IsCreated()); // nothing is drawn before the build
}

TEST(ConstructionSprite, StepsAndClipSurviveTheRecordAndAShortRecordFails)
{
    testsupport::SpriteEngineFixture engine({{"cg", 8, 8}});
    CConstructionSprite s;
    s.AddCreateProcess(64, 32);
    CCharSpriteProperty style(1, 20, 1, 2, 3, 1.5f, 2.5f, 4, 5, 6);
    // An odd alpha, to show that the record drops it: the loaded style has 255 there, which is why
    // the expectation is changed after the load.
    style.textColor[3] = 7; // alphas are not kept
    s.AddBlendTextProcess(1, 2, "text", style, 3, 4);
    s.AddBlendCGPartProcess("cg", 1, 2, 3, 4, 5, 6, 7, 8, 2);
    s.AddGrayscaleFilterProcess(1, 2, 3, 4, true);
    s.AddLineProcess(1, 2, 3, 4, 5, 6, 7, 8);
    s.Append(P()); // a default step
    s.SetClip({1, 2, 3, 4});
    fileimage::CFileImageMaker image;
    s.Save(image);

    CConstructionSprite back;
    // The reader works on the maker's buffer, so the image has to stay alive while it is read.
    fileimage::CFileImageAnalyser whole(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(back.Load(whole));
    style.textColor[3] = 255;
    // The loop below indexes both lists, so a difference in size has to end the test here.
    ASSERT_EQ(back.processes.size(), s.processes.size());
    for (std::size_t i = 0; i < s.processes.size(); ++i) {
        const P& a = s.processes[i];
        const P& b = back.processes[i];
        EXPECT_EQ(a.values, b.values) << i;
        EXPECT_EQ(a.cgName, b.cgName) << i;
        EXPECT_EQ(a.text, b.text) << i;
        EXPECT_EQ(a.final, b.final) << i;
        // Step 1 is the blended text, the one step that was given a style.
        EXPECT_TRUE(b.style == (i == 1 ? style : CCharSpriteProperty())) << i;
    }
    EXPECT_EQ(back.clip, (std::array<int, 4>{1, 2, 3, 4}));

    // Lengths of nothing, of a cut near the start and of all but the last byte: a record short by
    // a single byte must fail too.
    for (std::size_t size : {std::size_t(0), std::size_t(8), image.GetSize() - 1}) {
        fileimage::CFileImageAnalyser cut(image.GetBuffer().data(), size);
        EXPECT_FALSE(CConstructionSprite().Load(cut)) << size;
    }
    fileimage::CFileImageMaker topBit;
    // A step count with its top bit set, followed by the four clip values. The count is taken as
    // no steps, neither as 1 nor as some two billion, so the clip is read directly after it.
    topBit.WriteU32(0x80000001u).WriteInt(1).WriteInt(2).WriteInt(-1).WriteInt(4);
    fileimage::CFileImageAnalyser topBitReader(topBit.GetBuffer().data(), topBit.GetSize());
    ASSERT_TRUE(back.Load(topBitReader));
    // The sprite still held the steps of the load before, and even a record without steps must
    // clear them.
    EXPECT_TRUE(back.processes.empty());
    EXPECT_EQ(back.clip, (std::array<int, 4>{1, 2, 3, 4})); // a negative width keeps the clip
}

} // namespace
} // namespace partsengine
