// The parts inspector's reads of the running parts and sprite engines: what
// each answers, and that no read makes, retypes or changes anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devtools/monitors/parts/parts_engine_wrapper.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/parts_harness.h"
#include "tools/flatc/flat_text.h"

namespace dpparts {
namespace {

using partsengine::CGUIComponent;
using partsengine::CGUIPartsView;
using W = CPartsEngineWrapper;

// A small stage: a CG part, a button, a check box, a text part with two
// pieces, a loop CG, a gauge, a numeral cut from a strip, and a part whose
// states hold different kinds.
struct Stage : ::testing::Test {
    // Parts 1 to 8 are made here and later tests depend on these numbers and values. Number 9
    // stays unmade, so it serves as the missing part. The frame at the end runs after all parts
    // are filled, so the reads see engine sprites that a frame has already gone through.
    Stage()
    {
        // The fractional position is deliberate: PartValues expects x back as 100.7, so a read
        // that cut it to a whole number would fail. The size also matters, because the picture is
        // named after it and StateSpriteValues expects "cg40x20".
        h.MakeCGPart(1, 100.7f, 50.2f, 40, 20);
        h.stack().FindComponent(2)->MakeButtonView()->Model().SetText("ok");
        h.stack().FindComponent(3)->MakeCheckBoxView();

        // Two pieces give indexes 0 and 1 for the decorated text reads, so 2 is the first index
        // past the end. The spacings are set after both pieces were added, and the read of piece 0
        // still expects a character spacing of 2.
        CGUIPartsView* text = h.stack().FindComponent(4)->MakePartsView();
        partsengine::CTextSprite* t = text->Parts().GetTextSprite(1);
        t->AddText("AB");
        t->AddText("C");
        t->SetCharSpace(2);
        t->SetLineSpace(5);

        for (const char* name : {"f1", "f2", "f3"})
            h.AddCG(name, 8, 8);
        // The pattern is filled in from 1 for three pictures, which gives f1, f2 and f3, the names
        // registered just above. The last argument, 100, is what GetLoopCGPeriod answers.
        h.stack().FindComponent(5)->MakePartsView()->Parts().GetLoopCGSprite(1)->SetCG("f%d", 1, 3, 100);

        CGUIPartsView* gauge = h.stack().FindComponent(6)->MakePartsView();
        gauge->Parts().GetHGaugeSprite(1)->SetCG("f1");
        gauge->Parts().GetHGaugeSprite(1)->SetRate(25.0f, 50.0f);

        h.AddCG("strip", 120, 10);
        partsengine::CNumeralSprite* n = h.stack().FindComponent(7)->MakePartsView()->Parts().GetNumeralSprite(1);
        // Twelve glyphs of width 10 use up the 120 wide strip exactly. The value 42 needs two of
        // them, which is why a later test expects two engine sprites for this part.
        n->SetCGStrip("strip", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
        n->value = 42;
        n->spacing = 3;
        // The value and spacing are plain fields assigned directly, so the sprite is rebuilt once
        // both are set. Rebuilding before the assignments would leave the glyphs without them.
        n->Rebuild();

        // States 1, 2 and 3 each get another kind, with different content, on one part. That makes
        // it the best witness for retyping: a read that asked for the wrong kind through a making
        // accessor would replace one of these sprites.
        CGUIPartsView* mixed = h.stack().FindComponent(8)->MakePartsView();
        mixed->Parts().GetCGSprite(1)->SetCG("f1", 0);
        mixed->Parts().GetTextSprite(2)->SetTextColor(10, 20, 30);
        mixed->Parts().GetTextSprite(2)->AddText("x");
        mixed->Parts().GetVGaugeSprite(3);
        h.Frame({});
    }

    partstest::EngineHarness h;
};

// Every read, of every part and state, through both accessors.
void ReadEverything(int number, int state)
{
    // Answers are thrown away in this helper; only side effects count. Most of the calls ask for a
    // kind the state does not hold, and that is the point, since those are the reads that could
    // retype a slot.
    int r = 7, g = 7, b = 7;
    STextStyle style;
    std::string text;
    std::vector<std::string> names;
    std::vector<int> widths;
    SPartValues values;
    W::GetPartsType(number, state);
    W::Exists(number);
    W::GetSpriteNumbers(number, state);
    W::GetAddColor(number, r, g, b);
    W::GetMultiplyColor(number, r, g, b);
    W::GetPartValues(number, values);
    W::GetWidth(number, state);
    W::GetHeight(number, state);
    W::GetOnCursorSound(number);
    W::GetClickSound(number);
    W::GetClick(number);
    W::GetPassCursor(number);
    W::GetHitPixel(number);
    W::GetCGName(number, state);
    W::GetLoopCGNames(number, state, names);
    W::GetLoopCGPeriod(number, state);
    W::GetTextStyle(number, state, style);
    W::GetDecoratedText(number, state, 0, style, text);
    W::GetHGaugeCGName(number, state);
    W::GetHGaugeNumerator(number, state);
    W::GetVGaugeDenominator(number, state);
    W::GetNumeralValue(number, state);
    W::GetNumeralCGStripWidths(number, state, widths);
    W::GetCGDetectionCGName(number, state);
    W::GetFlatName(number, state);
    W::IsFlatAtEnd(number, state);
    // The numbers gathered by the wrapper are passed on to the sprite engine's own reads. The list
    // can hold -1 for a state without an engine sprite, so the engine is asked about such a number
    // too.
    for (const int sprite : W::GetSpriteNumbers(number, state)) {
        CSpriteEngine::GetSpriteX(sprite);
        CSpriteEngine::IsSpriteShown(sprite);
    }
}

TEST_F(Stage, ReadingEveryPartAndStateChangesNothing)
{
    const auto before = h.Take();
    // Two snapshots that both failed to read would prove nothing when compared, so the test stops
    // here unless the first one was really taken.
    ASSERT_TRUE(before.read);
    // Twelve numbers by six states give 72 rounds. The numbers take in negative, zero, made and
    // unmade parts. The states run from one below slot 0 to one above slot 3, so both ends of the
    // slot range are crossed.
    for (int number : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000})
        for (int state = -1; state <= 4; ++state)
            ReadEverything(number, state);
    EXPECT_EQ(h.Take(), before);
    // Absence is checked with IsComponentExists and not with FindComponent, which the fixture uses
    // to obtain parts it has not made before. Asking through it would spoil the check.
    EXPECT_FALSE(h.stack().IsComponentExists(9));
    EXPECT_TRUE(W::Exists(8));
    EXPECT_EQ(W::GetPartsType(8, 1), kTypeCG);
    EXPECT_EQ(W::GetPartsType(8, 2), kTypeText);
    EXPECT_EQ(W::GetPartsType(8, 3), kTypeVGauge);
}

TEST_F(Stage, MissingPartsAnswerFailureValues)
{
    for (int number : {0, -3, 9}) {
        SCOPED_TRACE(number);
        // Three different values are used so that the check below notices a swapped channel as
        // well as an overwritten one.
        int r = 7, g = 8, b = 9;
        W::GetAddColor(number, r, g, b);
        W::GetMultiplyColor(number, r, g, b);
        EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({7, 8, 9})); // nothing written
        EXPECT_FALSE(W::Exists(number));
        EXPECT_EQ(W::GetPartsType(number), 0);
        // A missing part answers 0 here. That differs from -1, which stands for a state sprite
        // that exists but has no engine sprite.
        EXPECT_EQ(W::GetFirstSpriteNumber(number, 1), 0);
        SPartValues values;
        EXPECT_FALSE(W::GetPartValues(number, values));
        EXPECT_EQ(W::GetOnCursorSound(number), 0);
        EXPECT_FALSE(W::GetClick(number));
        EXPECT_EQ(W::GetCGName(number, 1), "");
        STextStyle style;
        EXPECT_FALSE(W::GetTextStyle(number, 1, style));
    }
    EXPECT_FALSE(h.stack().IsComponentExists(9));
}

TEST_F(Stage, WrongKindsLeaveTheSpriteInPlace)
{
    // The list starts with an entry of its own to show that asking a CG part for loop names
    // neither clears nor extends the caller's list. A caller that reuses a list must therefore
    // clear it itself.
    std::vector<std::string> names{"kept"};
    W::GetLoopCGNames(1, 1, names);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_EQ(W::GetLoopCGPeriod(1, 1), 0);
    EXPECT_EQ(W::GetNumeralValue(1, 1), 0);
    EXPECT_EQ(W::GetHGaugeNumerator(7, 1), 0.0f);
    EXPECT_EQ(W::GetCGName(4, 1), "");
    // The kinds are read again after the mismatched requests above. Parts 1, 7 and 4 were each
    // asked for something they are not, and each must still hold the sprite it was made with.
    EXPECT_EQ(W::GetPartsType(1, 1), kTypeCG);
    EXPECT_EQ(W::GetPartsType(7, 1), kTypeNumeral);
    EXPECT_EQ(W::GetPartsType(4, 1), kTypeText);
    // A widget is no plain part: no sounds or flags, whatever its inner parts hold.
    EXPECT_EQ(W::GetClickSound(2), 0);
    EXPECT_FALSE(W::GetClick(2));
}

TEST_F(Stage, TypesPerState)
{
    for (int state = 0; state <= 4; ++state) {
        // A button's type is 0, which is also the answer for a missing part and for a state
        // outside the slots. Code that must tell these apart has to ask Exists as well.
        EXPECT_EQ(W::GetPartsType(2, state), 0); // button, whatever the state
        EXPECT_EQ(W::GetPartsType(3, state), 1); // check box
    }
    EXPECT_EQ(W::GetPartsType(8, 0), kTypeCG); // an untouched slot is a CG sprite
    EXPECT_EQ(W::GetPartsType(8, 4), 0);       // outside the slots
    EXPECT_TRUE(W::IsTextSprite(8, 2));
    EXPECT_FALSE(W::IsTextSprite(8, 1));
    EXPECT_TRUE(W::IsNumeralSprite(7, 1));
    EXPECT_TRUE(W::IsLoopCGSprite(5, 1));
}

TEST_F(Stage, StateSpriteValues)
{
    EXPECT_EQ(W::GetCGName(1, 1), "cg40x20");
    std::vector<std::string> names;
    W::GetLoopCGNames(5, 1, names);
    EXPECT_EQ(names, (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_EQ(W::GetLoopCGPeriod(5, 1), 100);
    EXPECT_EQ(W::GetHGaugeCGName(6, 1), "f1");
    EXPECT_EQ(W::GetHGaugeNumerator(6, 1), 25.0f);
    EXPECT_EQ(W::GetHGaugeDenominator(6, 1), 50.0f);
    EXPECT_EQ(W::GetNumeralValue(7, 1), 42);
    EXPECT_EQ(W::GetNumeralMode(7, 1), 1);
    EXPECT_EQ(W::GetNumeralSpacing(7, 1), 3);
    EXPECT_EQ(W::GetNumeralCGName(7, 1), "strip");
    std::vector<int> widths;
    EXPECT_TRUE(W::GetNumeralCGStripWidths(7, 1, widths));
    EXPECT_EQ(widths.size(), 12u);

    // The sprite's current style with its spacings; each piece with the style it was added in.
    STextStyle style;
    ASSERT_TRUE(W::GetTextStyle(8, 2, style));
    EXPECT_EQ(std::vector<int>(style.textColor, style.textColor + 3), (std::vector<int>{10, 20, 30}));
    // Neither the size here nor the red value of 255 for part 4 below was set by the fixture, so
    // these two lines pin the defaults of a new text sprite.
    EXPECT_EQ(style.size, 16);
    ASSERT_TRUE(W::GetTextStyle(4, 1, style));
    EXPECT_EQ(style.textColor[0], 255);
    EXPECT_EQ(std::vector<int>({style.charSpace, style.lineSpace}), std::vector<int>({2, 5}));
    std::string text;
    // The style is reset because the previous read already left a character spacing of 2 in it.
    // Without the reset, the check below would pass even if GetDecoratedText wrote no spacing.
    style = STextStyle{};
    ASSERT_TRUE(W::GetDecoratedText(4, 1, 0, style, text));
    EXPECT_EQ(text, "AB");
    EXPECT_EQ(style.charSpace, 2);
    // This time the style is reused without a reset: it still holds spacing 2 from part 4, and the
    // read must overwrite it with part 8's own 0.
    ASSERT_TRUE(W::GetDecoratedText(8, 2, 0, style, text));
    EXPECT_EQ(style.textColor[0], 10);
    EXPECT_EQ(style.charSpace, 0);
    ASSERT_TRUE(W::GetDecoratedText(4, 1, 1, style, text));
    EXPECT_EQ(text, "C");
    text = "untouched";
    // Part 4 has pieces 0 and 1 only. Index 2 and index -1 both fail, and the text passed in keeps
    // its old contents, so callers must look at the result before using it.
    EXPECT_FALSE(W::GetDecoratedText(4, 1, 2, style, text));
    EXPECT_FALSE(W::GetDecoratedText(4, 1, -1, style, text));
    EXPECT_EQ(text, "untouched");
}

TEST_F(Stage, WidgetsGatherTheSpritesOfTheirInnerParts)
{
    for (int number : {2, 3}) {
        SCOPED_TRACE(number);
        const auto* widget = h.stack().FindComponent(number)->GetWidgetView();
        ASSERT_NE(widget, nullptr);
        std::vector<int> expected;
        // The expected list is built by hand, inner part by inner part and states 1 to 3 within
        // each. The wrapper must match it in order too, since the first entry decides which sprite
        // the inspector shows.
        for (CGUIComponent* inner : widget->InnerParts())
            for (int state = 1; state <= 3; ++state)
                inner->CollectSpriteNumbers(state, expected);
        ASSERT_FALSE(expected.empty());
        // Whatever state is asked, and the first is the one the inspector reads.
        for (int state = 1; state <= 3; ++state)
            EXPECT_EQ(W::GetSpriteNumbers(number, state), expected);
        EXPECT_EQ(W::GetFirstSpriteNumber(number, 1), expected.front());
        EXPECT_NE(h.Sprite(expected.front()), nullptr);
    }
    // A list box's scroll bar is a widget among its inner parts: its sprites
    // come once, not once for each state asked of it.
    partsengine::CGUIListBoxView* list = h.stack().FindComponent(30)->MakeListBoxView();
    for (int i = 0; i < 3; ++i)
        list->InsertItem(1 << 30, "item" + std::to_string(i));
    h.Frame({});
    std::vector<int> numbers = W::GetSpriteNumbers(30, 1);
    // Several states may report -1 because they have no engine sprite. Those repeats are not
    // double counting, so they are removed before the search for duplicates.
    std::erase(numbers, -1);
    ASSERT_FALSE(numbers.empty());
    std::vector<int> sorted = numbers;
    // Sorting puts equal numbers side by side, where adjacent_find can see them: 5, 7, 5 becomes
    // 5, 5, 7. A copy is sorted, and the gathered list keeps its order.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    std::vector<int> bar;
    // Having no duplicates would also hold if the scroll bar were left out altogether. Its own
    // first sprite is therefore looked up in the gathered list.
    list->ScrollBar()->CollectSpriteNumbers(1, bar);
    std::erase(bar, -1);
    ASSERT_FALSE(bar.empty());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), bar.front()), numbers.end());

    // A plain part's own state sprite.
    const int first = W::GetFirstSpriteNumber(1, 1);
    EXPECT_EQ(first, h.SlotSprite(h.stack().FindComponent(1), 1)->GetNumber());
    // A numeral: one engine sprite a glyph.
    EXPECT_EQ(W::GetSpriteNumbers(7, 1).size(), 2u);
}

TEST_F(Stage, EngineSpritesByNumber)
{
    const int number = W::GetFirstSpriteNumber(1, 1);
    ASSERT_NE(h.Sprite(number), nullptr);
    // Positions are cut toward zero, not rounded down: -3.7 gives -3 where a floor would give -4,
    // and 50.9 gives 50.
    h.Sprite(number)->x = -3.7f;
    h.Sprite(number)->y = 50.9f;
    EXPECT_EQ(CSpriteEngine::GetSpriteX(number), -3);
    EXPECT_EQ(CSpriteEngine::GetSpriteY(number), 50);
    EXPECT_TRUE(CSpriteEngine::IsSpriteShown(number));
    h.Sprite(number)->show = 0;
    EXPECT_FALSE(CSpriteEngine::IsSpriteShown(number));
    // A value of 1e20 does not fit an int, and converting it directly is undefined in C++. The
    // read is expected to clamp it to the largest int instead.
    h.Sprite(number)->x = 1e20f;
    EXPECT_EQ(CSpriteEngine::GetSpriteX(number), INT32_MAX);

    const int unknown = 987654;
    EXPECT_EQ(CSpriteEngine::GetSpriteX(unknown), 0);
    EXPECT_EQ(CSpriteEngine::GetSpriteY(unknown), 0);
    EXPECT_FALSE(CSpriteEngine::IsSpriteShown(unknown));
    EXPECT_EQ(h.Sprite(unknown), nullptr); // not made by asking
}

TEST_F(Stage, PartValues)
{
    CGUIComponent* part = h.stack().FindComponent(1);
    part->Model().SetAddColor(1, 2, 3);
    part->Model().fastMultiplier = 5;
    // The two sounds live on states, not on the part as a whole: the on-cursor sound is read from
    // state 2 and the click sound from state 3. Different numbers show a mix-up.
    part->GetPartsView()->SetStateSound(2, 11);
    part->GetPartsView()->SetStateSound(3, 12);
    part->GetPartsView()->SetAlphaHitTest(true);
    int r = 0, g = 0, b = 0;
    W::GetAddColor(1, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 3}));
    W::GetMultiplyColor(1, r, g, b);
    // The multiply colour was not set in this test, so 255 for each channel is its neutral
    // starting value. It also shows that setting the add colour leaves it alone.
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 255, 255}));
    SPartValues v;
    ASSERT_TRUE(W::GetPartValues(1, v));
    EXPECT_FLOAT_EQ(v.x, 100.7f);
    EXPECT_EQ(v.speedRate, 5);
    EXPECT_EQ(v.originMode, 1);
    EXPECT_EQ(W::GetOnCursorSound(1), 11);
    EXPECT_EQ(W::GetClickSound(1), 12);
    EXPECT_TRUE(W::GetClick(1));
    EXPECT_TRUE(W::GetHitPixel(1));
    EXPECT_FALSE(W::GetPassCursor(1));
    EXPECT_EQ(W::GetWidth(1, 1), 40);
    EXPECT_EQ(W::GetHeight(1, 1), 20);
}

// One picture layer over frames 0 to 4.
const char kAnim[] = "header short fps 30 part 101 51 draworder 1\ntimeline\n"
                     " layer \"a\" \"pic\" kind 3\n  key pos 10 10 repeat 5\nend\n"
                     "library\n picture \"pic\" png 8 8\nend";

TEST_F(Stage, FlatAndConstructionReads)
{
    std::vector<unsigned char> file;
    std::string error;
    ASSERT_TRUE(flatc::CompileFlat(kAnim, file, error)) << error;
    h.sprites.WriteFile("codeFlat.qvk", qvktest::Bytes(qvktest::Archive({{"anim", {file.begin(), file.end()}}})));
    // The order matters: the archive is written first, then Init runs, and only then is "anim"
    // looked up by SetFlatName.
    h.engine().Flat().Init();
    CGUIPartsView* flats = h.stack().FindComponent(20)->MakePartsView();
    partsengine::CFlatSprite* playing = flats->Parts().GetFlatSprite(1);
    ASSERT_TRUE(playing->SetFlatName("anim", &h.engine().Flat()));
    playing->playing = true;
    ASSERT_TRUE(flats->Parts().GetFlatSprite(2)->SetFlatName("anim", &h.engine().Flat()));
    flats->Parts().GetFlatSprite(3); // no animation
    CGUIPartsView* built = h.stack().FindComponent(21)->MakePartsView();
    partsengine::CConstructionSprite* steps = built->Parts().GetConstructionSprite(1);
    ASSERT_TRUE(steps->AddCreateProcess(16, 8));
    ASSERT_TRUE(steps->AddFillProcess(0, 0, 4, 4, 1, 2, 3));
    h.Frame({});
    // The snapshot is taken after the frame, because running a frame may itself move a playing
    // animation. From here to the second snapshot there are only reads.
    const auto before = h.Take();
    ASSERT_TRUE(before.read);

    // Stopped only with an animation whose playing flag is clear.
    EXPECT_FALSE(W::IsFlatStopped(20, 1));
    EXPECT_TRUE(W::IsFlatStopped(20, 2));
    EXPECT_FALSE(W::IsFlatStopped(20, 3));
    EXPECT_EQ(W::GetFlatName(20, 2), "anim");
    // The key repeats for 5 frames starting at 0, so the last frame is 4. A flat sprite without an
    // animation answers -1 instead, and a part that is no flat sprite answers 0.
    EXPECT_EQ(W::GetFlatEndFrame(20, 1), 4);
    EXPECT_EQ(W::GetFlatEndFrame(20, 3), -1);
    EXPECT_EQ(W::GetFlatCurrentFrame(20, 3), 0);
    EXPECT_FALSE(W::IsFlatAtEnd(20, 1));
    EXPECT_TRUE(W::IsFlatAtEnd(20, 3));
    EXPECT_EQ(W::GetFlatEndFrame(1, 1), 0); // a CG part

    EXPECT_EQ(W::GetConstructionProcessCount(21, 1), 2);
    EXPECT_EQ(W::GetConstructionProcess(21, 1, 1).Kind(), steps->GetProcess(1).Kind());
    // Two steps were added, so 0 and 1 are the valid indexes. A step past the end, or one asked of
    // a CG part, comes back with kind -1, which marks an empty answer.
    EXPECT_EQ(W::GetConstructionProcess(21, 1, 2).Kind(), -1);
    EXPECT_EQ(W::GetConstructionProcess(1, 1, 0).Kind(), -1);
    EXPECT_EQ(W::GetConstructionProcessCount(1, 1), 0);
    EXPECT_EQ(W::GetCGParameter(1, 1), 0);
    EXPECT_EQ(h.Take(), before);
    EXPECT_EQ(W::GetPartsType(1, 1), kTypeCG);
}

} // namespace
} // namespace dpparts
