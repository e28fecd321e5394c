// Widget views on the engine: the inner parts that draw them, the events
// they report under their own part, their plain looks and their records.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/surface.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_plain_cg.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "platform/text/sjis.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

using partstest::InputFrame;
using Log = std::vector<std::string>;
using Words = std::vector<int>;

// The keys are those held during the frame. A click on a part therefore takes three frames: one to
// hover, one with key 1, and one without it, which is the release. Key 2 is the right button,
// which calls off a drag.
InputFrame At(int x, int y, std::set<int> keys = {}) { return InputFrame{x, y, true, std::move(keys), 0, 0}; }

// The state is used as the slot number on the inner part's view. Inner part 0 is the button's face
// or the check box's square; a check box has its label as inner part 1.
CConstructionSprite* StateSprite(CGUIWidgetView* view, int state, std::size_t inner = 0)
{
    return view->InnerParts()[inner]->GetPartsView()->Parts().GetConstructionSprite(state);
}

// The step's kind and the words that follow, up to the count.
Words Step(const CConstructionProcess& step, std::initializer_list<CConstructionProcess::Word> words)
{
    // The braces make a list of one element holding the kind. Parentheses would make that many
    // zeros instead.
    Words out{step.Kind()};
    for (auto w : words)
        out.push_back(step.values[w]);
    return out;
}

// Button 10 at (100, 100), 200 x 30, input active, its first frame seen.
struct ButtonScenario : ::testing::Test {
    ButtonScenario()
    {
        part = h.stack().FindComponent(10);
        part->Model().x = 100;
        part->Model().y = 100;
        button = part->MakeButtonView();
        // Input is switched on before the first frame, and the cursor at (0, 0) is off the button,
        // so no hover begins. Draining into first leaves each test an empty log to start from.
        h.stack().ActivateInput();
        h.Frame(At(0, 0));
        first = h.Drain();
    }
    partstest::EngineHarness h;
    CGUIComponent* part = nullptr;
    CGUIButtonView* button = nullptr;
    Log first;
};

TEST_F(ButtonScenario, AClickReachesTheScriptUnderTheButtonsNumber)
{
    EXPECT_EQ(first, (Log{"10:23()"})); // event 0, once
    // The cursor enters: display state 2 is the hovered look, 3 the pressed one and 1 the normal
    // one. Log lines read part:event(arguments), and though the inner part is what the cursor
    // meets, each line carries the button's number 10.
    h.Frame(At(150, 110));
    EXPECT_EQ(h.Drain(), (Log{"10:1(150,110)", "10:6(150,110,0)", "10:2(150,110)"}));
    EXPECT_EQ(button->GetDisplayState(), 2);
    h.Frame(At(150, 110, {1}));
    EXPECT_EQ(h.Drain(), (Log{"10:18()", "10:6(150,110,16)", "10:14(1)", "10:16(1)"}));
    EXPECT_EQ(button->InnerParts()[0]->GetView()->GetDisplayState(), 3);
    // The release is what makes the click, so event 5 first appears here. Event 6 comes with each
    // frame over the button; its last argument is 0 on hovering, 16 on the press and 32 on the
    // release.
    h.Frame(At(150, 110));
    EXPECT_EQ(h.Drain(), (Log{"10:6(150,110,32)", "10:5(150,110,1)", "10:17(1)"}));
    // A button is never the layer's last clicked part.
    EXPECT_EQ(h.stack().GetInputLayer()->GetClickedPart(), 0);
    h.Frame(At(500, 500));
    EXPECT_EQ(h.Drain(), (Log{"10:3(500,500)"}));
    EXPECT_EQ(button->GetDisplayState(), 1);
}

TEST_F(ButtonScenario, ADisabledButtonSwallowsTheClickOnly)
{
    button->Model().Set(button->Model().enabled, false);
    h.Frame(At(150, 110));
    h.Frame(At(150, 110, {1}));
    h.Drain();
    // Compared with the release of an enabled button, only 10:5 is absent. Events 6 and 17 still
    // arrive, and so does event 3 when the cursor leaves.
    h.Frame(At(150, 110));
    EXPECT_EQ(h.Drain(), (Log{"10:6(150,110,32)", "10:17(1)"}));
    h.Frame(At(500, 500));
    EXPECT_EQ(h.Drain(), (Log{"10:3(500,500)"}));
}

TEST_F(ButtonScenario, TheInnerPartFollowsTheOuterPart)
{
    CGUIComponent* parent = h.stack().FindComponent(11);
    parent->Model().x = 7;
    parent->Model().alpha = 128;
    parent->Model().addColor[0] = 200;
    part->SetParent(11);
    part->Model().originMode = 5;
    part->Model().addColor[0] = 100;
    part->Model().multiplyColor[1] = 128;
    // The inner part takes over the outer part's values during a frame, so one has to run before
    // they are read. The reference below stays on the same model and shows what later frames
    // write.
    h.Frame(At(0, 0));
    const CGUIModel& inner = button->InnerParts()[0]->Model();
    // The parent adds 7 to the part's 100, and origin mode 5 takes off half of the 200 x 30 size:
    // 107 - 100 = 7 across and 100 - 15 = 85 down.
    EXPECT_EQ(inner.x, 107.0f - 100); // the centre on the part's position
    EXPECT_EQ(inner.y, 100.0f - 15);
    EXPECT_EQ(inner.alpha, 128);
    // The parent's 200 and the part's 100 add up to 300, which is held to 255. The multiply colour
    // is set on the part alone and arrives as it is.
    EXPECT_EQ(inner.addColor[0], 255);
    EXPECT_EQ(inner.multiplyColor[1], 128);
    EXPECT_EQ(button->GetLeft(1), 7.0f);
    // The inner part plays the button's sounds and acts as a plain button.
    const CGUIPartsView* innerView = button->InnerParts()[0]->GetPartsView();
    EXPECT_TRUE(innerView->IsClickable());
    EXPECT_FALSE(innerView->IsReportClick());
    button->Model().Set(button->Model().cursorSound, 7, false);
    h.Frame(At(0, 0));
    // The cursor sound sits in state 2, the hovered one, and gets there with the frame, not with
    // the Set call.
    EXPECT_EQ(innerView->GetStateSound(2), 7);
    part->Model().show = false;
    h.Frame(At(0, 0));
    EXPECT_FALSE(inner.show);
    EXPECT_EQ(h.Drain(), Log{}); // no second event 0
}

TEST_F(ButtonScenario, ChangesBetweenBeginAndEndUpdateRebuildOnce)
{
    // A build marks the sprite changed: nothing is built while updates are
    // held, the last values once at the end, nothing for an unchanged model.
    CConstructionSprite* normal = StateSprite(button, 1);
    // Outside BeginUpdate and EndUpdate a change builds at once, so the steps already hold "x"
    // here. Clearing the mark afterwards means that any later mark comes from the held updates.
    button->Model().SetText("x");
    normal->ClearDirty();
    button->BeginUpdate();
    button->Model().SetText("a");
    button->Model().SetText("b");
    EXPECT_FALSE(normal->IsDirty());
    // Guards back() below, which may not be called on an empty list.
    ASSERT_FALSE(normal->processes.empty());
    EXPECT_EQ(normal->processes.back().text, "x");
    button->EndUpdate();
    EXPECT_TRUE(normal->IsDirty());
    EXPECT_EQ(normal->processes.back().text, "b");
    normal->ClearDirty();
    button->BeginUpdate();
    button->Model().SetText("b"); // unchanged
    button->EndUpdate();
    EXPECT_FALSE(normal->IsDirty());
}

TEST_F(ButtonScenario, PlainLooksOfTheModelsSizeWithThePressedLabelMoved)
{
    button->Model().SetText("ab");
    for (int state = 1; state <= 3; ++state) {
        const std::vector<CConstructionProcess>& steps = StateSprite(button, state)->processes;
        ASSERT_GE(steps.size(), 3u) << state;
        // The first step creates the surface at the model's size, 200 x 30. The look's steps
        // follow, and the label comes last so that it lies on top.
        EXPECT_EQ(Step(steps.front(), {CConstructionProcess::kWidth, CConstructionProcess::kHeight}),
                  (Words{1, 200, 30}));
        EXPECT_EQ(steps[1].Kind(), 9) << state; // the gradation of the look
        const CConstructionProcess& text = steps.back();
        EXPECT_EQ(text.Kind(), 7);
        EXPECT_EQ(text.text, "ab");
        // Two characters of the fixed-width font, centred in the 3-pixel margin.
        const int shift = state == 3 ? 1 : 0;
        // The label is compared with state 1's and not with fixed numbers, so the check does not
        // depend on how wide the font measures. Only state 3 differs, by one pixel right and one
        // down.
        EXPECT_EQ(text.values[CConstructionProcess::kX], StateSprite(button, 1)->processes.back().values[CConstructionProcess::kX] + shift);
        EXPECT_EQ(text.values[CConstructionProcess::kY], StateSprite(button, 1)->processes.back().values[CConstructionProcess::kY] + shift);
    }
    EXPECT_EQ(button->GetStateWidth(1), 200);
    EXPECT_EQ(button->GetStateHeight(1), 30);
}

TEST_F(ButtonScenario, ANormalCGAloneGivesStateOneAndTheSize)
{
    // Only the picture for the normal state exists. State 1 then starts with a step of kind 2 and
    // takes the picture's 40 x 20, while state 2 has no picture and keeps the plain look that
    // starts with kind 1.
    h.AddCG(std::string("b") + platform::text::Sjis("／通常"), 40, 20);
    static_cast<CGUIButtonModel&>(button->Model()).SetCGName("b");
    EXPECT_EQ(StateSprite(button, 1)->processes.front().Kind(), 2);
    EXPECT_EQ(StateSprite(button, 2)->processes.front().Kind(), 1);
    EXPECT_EQ(button->GetStateWidth(1), 40);
    EXPECT_EQ(button->GetStateHeight(1), 20);
    // The same base name again rebuilds nothing.
    StateSprite(button, 1)->ClearDirty();
    static_cast<CGUIButtonModel&>(button->Model()).SetCGName("b");
    EXPECT_FALSE(StateSprite(button, 1)->IsDirty());
}

TEST_F(ButtonScenario, TheRecordRoundTripsAndEveryShortRecordFails)
{
    CGUIButtonModel& m = static_cast<CGUIButtonModel&>(button->Model());
    // Neighbouring fields get different values, such as sounds 7 and 8 or colours 1, 2 and 3, so
    // that two fields read in the wrong order show up as a difference.
    m.SetSize(50, 20);
    m.Set(m.draggable, true);
    m.Set(m.enabled, false);
    m.Set(m.color, std::array<int, 3>{1, 2, 3});
    m.SetTextStyle(CCharSpriteProperty(512, 24, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60));
    m.Set(m.cursorSound, 7);
    m.Set(m.clickSound, 8);
    m.SetCGName("pic");
    m.SetText("label");
    m.Set(m.textAlign, 9);
    m.Set(m.charSpacing, -2);
    m.Set(m.lineSpacing, 4);
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(button->Save(image));
    const std::vector<unsigned char>& bytes = image.GetBuffer();
    // The text colour goes blue first.
    EXPECT_EQ(bytes[2 * 4 + 3 + 5 * 4], 30);

    CGUIButtonView* other = h.stack().FindComponent(12)->MakeButtonView();
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(other->Load(reader, false));
    const CGUIWidgetModel& got = other->Model();
    EXPECT_EQ(std::tuple(got.width, got.height, got.draggable, got.enabled, got.color),
              std::tuple(50, 20, true, false, std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(got.style, m.style);
    EXPECT_EQ(std::tuple(got.cursorSound, got.clickSound, got.cgName, got.text, got.textAlign, got.charSpacing,
                         got.lineSpacing),
              std::tuple(7, 8, std::string("pic"), std::string("label"), 9, -2, 4));
    // The part names must match as well, all of them built on the base name "pic".
    EXPECT_EQ(got.partNames, m.partNames);
    // Tries each length from 0 to one byte short of the whole record. The reader is told the
    // shorter size, so Load has to notice the end wherever it falls, between two fields or inside
    // one.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        fileimage::CFileImageAnalyser cut(bytes.data(), size);
        EXPECT_FALSE(other->Load(cut, false)) << size;
    }
}

// The margin is 3 pixels on each side. Centred across, 200 - 6 - 20 = 174 is left over, and half
// of it plus the margin gives 90; at the far edge, 200 - 3 - 20 = 177. For an empty box 0 - 6 - 11
// = -17, halved to -8, plus 3 gives -5. The last row's huge negative text width would carry x past
// the int range, so it stops at INT32_MAX.
TEST(WidgetText, PlacedByAlignmentInsideTheMarginAndHeldToInt)
{
    const struct {
        int alignment, w, h, tw, th, x, y;
    } cases[] = {
        {5, 200, 30, 20, 16, 3 + 174 / 2, 3 + 8 / 2}, {1, 200, 30, 20, 16, 3, 3},
        {9, 200, 30, 20, 16, 177, 11},                 {5, 0, 0, 11, 11, -5, -5}, // -17 / 2 rounds toward zero
        {0, 200, 30, 20, 16, 0, 0},                   {3, 1025, 30, INT32_MIN, 16, INT32_MAX, 3},
    };
    for (const auto& c : cases) {
        // Both start at -1, a value no row expects, so a call that writes nothing fails even for
        // alignment 0, where the result is 0, 0.
        int x = -1, y = -1;
        PlaceWidgetText(c.alignment, c.w, c.h, c.tw, c.th, x, y);
        EXPECT_EQ(std::pair(x, y), std::pair(c.x, c.y)) << c.alignment;
    }
}

TEST(PlainLook, BackgroundsBordersAndGlyphsAsSteps)
{
    partstest::EngineHarness h;
    CLLParts& parts = h.stack().FindComponent(1)->MakePartsView()->Parts();
    // Builds one look in slot 1 and returns its steps without the surface step in front, so index
    // 0 is the look's first own step. Creating the surface starts the list afresh, which is why
    // calls can share the slot without their steps adding up.
    const auto steps = [&](CGUIPlainCG::Background background, CGUIPlainCG::Glyph glyph, int w, int hh,
                           int base = 200) {
        CGUIPlainCG look(base, base, base);
        look.Choose(background, glyph);
        // Choose only records the wish; AddProcess turns it into steps and clears the pending
        // mark.
        EXPECT_TRUE(look.IsPending());
        parts.GetConstructionSprite(1)->AddCreatePixelOnlyProcess(w, hh);
        look.AddProcess(parts, w, hh, 1);
        EXPECT_FALSE(look.IsPending());
        std::vector<CConstructionProcess> out = parts.GetConstructionSprite(1)->processes;
        out.erase(out.begin());
        return out;
    };
    using P = CConstructionProcess;
    const auto colour = [](const P& s) { return Words{s.values[P::kRed], s.values[P::kGreen], s.values[P::kBlue]}; };
    std::vector<P> normal = steps(CGUIPlainCG::kNormal, CGUIPlainCG::kNoGlyph, 16, 16);
    // One gradation, two horizontal bands and four vertical lines make seven steps.
    ASSERT_EQ(normal.size(), 7u);
    // With base 200 the face runs from 200 + 10 to 200 - 10. The bands are two pixels high: 200 +
    // 40 = 240 at the top, and 200 - 90 = 110 at row 14 of 16.
    EXPECT_EQ(Step(normal[0], {P::kWidth, P::kHeight, P::kRed, P::kEndRed}), (Words{9, 16, 16, 210, 190}));
    EXPECT_EQ(Step(normal[1], {P::kY, P::kHeight, P::kRed}), (Words{10, 0, 2, 240}));
    EXPECT_EQ(Step(normal[2], {P::kY, P::kHeight, P::kRed}), (Words{10, 14, 2, 110}));
    EXPECT_EQ(Step(normal[6], {P::kX, P::kY, P::kX2, P::kY2, P::kRed, P::kAlpha}), (Words{18, 15, 1, 15, 13, 110, 255}));
    // Pressed, the light and dark bands change places.
    std::vector<P> down = steps(CGUIPlainCG::kDown, CGUIPlainCG::kNoGlyph, 16, 16);
    EXPECT_EQ(colour(down[1]), (Words{150, 150, 150}));
    EXPECT_EQ(colour(down[2]), (Words{240, 240, 240}));
    // Disabled: two panels, the second in the base colour.
    std::vector<P> disabled = steps(CGUIPlainCG::kDisabled, CGUIPlainCG::kNoGlyph, 16, 16);
    // Two full panels of seven steps each, so index 7 is the gradation of the second one, which
    // covers the first when drawn.
    ASSERT_EQ(disabled.size(), 14u);
    EXPECT_EQ(Step(disabled[7], {P::kRed, P::kEndRed}), (Words{9, 240, 230}));
    // Below 8 pixels no border; a base near the end is left to clamp when drawn.
    EXPECT_EQ(steps(CGUIPlainCG::kNormal, CGUIPlainCG::kNoGlyph, 7, 16).size(), 1u);
    // 240 + 40 = 280 is stored as it is; the steps may hold colours above 255.
    EXPECT_EQ(colour(steps(CGUIPlainCG::kOn, CGUIPlainCG::kNoGlyph, 16, 16, 240)[1]), (Words{280, 280, 280}));

    // An up arrow of 10 x 10: four rows of lines from the point down.
    std::vector<P> up = steps(CGUIPlainCG::kNormal, CGUIPlainCG::kUpArrow, 10, 10);
    ASSERT_EQ(up.size(), 7u + 4u);
    // The point is a line of a single pixel at (5, 3). The fourth row, at y 6, runs from x 7 to x
    // 3, so the arrow is five pixels wide there.
    EXPECT_EQ(Step(up[7], {P::kX, P::kY, P::kX2, P::kY2, P::kRed}), (Words{18, 5, 3, 5, 3, 0}));
    EXPECT_EQ(Step(up[10], {P::kX, P::kY, P::kX2, P::kY2}), (Words{18, 7, 6, 3, 6}));
    // An arrow of glyph height 0 adds nothing.
    EXPECT_EQ(steps(CGUIPlainCG::kNormal, CGUIPlainCG::kUpArrow, 16, 0).size(), 1u);
    // The check mark: two columns down, then six rising, shifted when pressed.
    std::vector<P> check = steps(CGUIPlainCG::kNormal, CGUIPlainCG::kCheck, 16, 16);
    ASSERT_EQ(check.size(), 7u + 2u + 6u);
    // The mark's first column is two pixels tall, from (3, 8) to (3, 9). In the pressed look the
    // same column starts at x 4.
    EXPECT_EQ(Step(check[7], {P::kX, P::kY, P::kX2, P::kY2}), (Words{18, 3, 8, 3, 9}));
    std::vector<P> pressed = steps(CGUIPlainCG::kDown, CGUIPlainCG::kCheck, 16, 16);
    EXPECT_EQ(pressed[7].values[P::kX], 4);
    // No routine: nothing, and no longer pending.
    CGUIPlainCG none(1, 2, 3);
    none.AddProcess(parts, 16, 16, 1);
    EXPECT_FALSE(none.IsPending());
}

} // namespace
} // namespace partsengine

namespace partsengine {
namespace {

// Check box 10 at (100, 100), input active, its first frame seen.
struct CheckBoxScenario : ::testing::Test {
    CheckBoxScenario()
    {
        part = h.stack().FindComponent(10);
        part->Model().x = 100;
        part->Model().y = 100;
        box = part->MakeCheckBoxView();
        h.stack().ActivateInput();
        h.Frame(At(0, 0));
        first = h.Drain();
    }
    CGUICheckBoxModel& M() { return box->Model(); }
    partstest::EngineHarness h;
    CGUIComponent* part = nullptr;
    CGUICheckBoxView* box = nullptr;
    Log first;
};

TEST_F(CheckBoxScenario, AClickTogglesAndReportsAsOnePart)
{
    EXPECT_EQ(first, (Log{"10:23()"}));
    h.Frame(At(105, 105));
    EXPECT_EQ(h.Drain(), (Log{"10:2(105,105)", "10:1(105,105)", "10:6(105,105,0)"}));
    EXPECT_EQ(box->GetDisplayState(), 1); // the first hover time is 0
    h.Frame(At(105, 105, {1}));
    h.Drain();
    h.Frame(At(105, 105));
    // The click is reported twice, first at the cursor's position and then relative to the part:
    // 105 - 100 = 5. The change of state, event 22, comes between the two.
    EXPECT_EQ(h.Drain(), (Log{"10:5(105,105,1)", "10:17(1)", "10:22(1)", "10:5(5,5,1)", "10:6(105,105,32)"}));
    EXPECT_TRUE(M().checked);
    h.Frame(At(500, 500));
    EXPECT_EQ(h.Drain(), (Log{"10:3(500,500)"}));
    // The script setting the state it has sends nothing.
    box->SetChecked(true);
    EXPECT_EQ(h.Drain(), Log{});
}

TEST_F(CheckBoxScenario, ALabelBesideTheBoxCentredAgainstIt)
{
    // Without text the check box is just its 16-pixel square and the inner part for the label
    // stays hidden.
    EXPECT_EQ(box->GetStateWidth(1), 16);
    EXPECT_FALSE(box->InnerParts()[1]->Model().show);
    M().SetText("abc");
    int tw = 0, th = 0;
    // The expected width comes from the function that measures widget text, not from a fixed
    // number, so the test holds for whatever font is in use. The 10 added below is the gap between
    // square and label.
    MeasureWidgetText("abc", M().style, 0, 0, tw, th);
    ASSERT_GT(tw, 0);
    EXPECT_EQ(box->GetStateWidth(1), 16 + 10 + tw);
    EXPECT_EQ(box->GetStateHeight(1), std::max(16, th));
    h.Frame(At(0, 0));
    const CGUIModel& label = box->InnerParts()[1]->Model();
    EXPECT_TRUE(label.show);
    EXPECT_EQ(label.x, 100.0f + 16 + 10);
    // The taller of the two sets the height, and each is centred in it by itself. The halves are
    // taken separately and rounded down, so th / 2 must not be folded into one division here.
    EXPECT_EQ(label.y, 100.0f + std::max(16, th) / 2 - th / 2);
    EXPECT_EQ(box->InnerParts()[0]->Model().y, 100.0f + std::max(16, th) / 2 - 8);
}

TEST_F(CheckBoxScenario, AFrameWithNothingChangedPlacesNoInnerPartAgain)
{
    // Without input: a hit test places the sprite it tests.
    h.stack().DeactivateInput();
    M().SetText("abc");
    CGUIComponent* label = box->InnerParts()[1];
    h.AddCG("cg16x16", 16, 16);
    // Gives the label a CG sprite in slot 1, whose position can then be read and changed just like
    // that of the square.
    static_cast<CCGSprite*>(label->GetPartsView()->Parts().SetSpriteType(kCGSprite, 1))->SetCG("cg16x16", 0);
    h.Frame(At(0, 0));
    chipmunk::CSprite* boxSprite = h.SlotSprite(box->InnerParts()[0], 1);
    chipmunk::CSprite* labelSprite = h.SlotSprite(label, 1);
    ASSERT_TRUE(boxSprite && labelSprite);
    ASSERT_EQ(labelSprite->x, 100.0f + 16 + 10);
    // Moved behind the parts' back: only a placement pushed again would undo it.
    boxSprite->x = labelSprite->x = -1.0f;
    h.Frame(At(0, 0));
    EXPECT_EQ(boxSprite->x, -1.0f);
    EXPECT_EQ(labelSprite->x, -1.0f);
    // This x is written straight into the model, so the change is marked by hand through dirty.
    // The next frame then places both sprites again: the square at 50 and the label at 50 + 16 +
    // 10 = 76.
    part->Model().x = 50;
    part->Model().dirty = true;
    h.Frame(At(0, 0));
    EXPECT_EQ(boxSprite->x, 50.0f);
    EXPECT_EQ(labelSprite->x, 50.0f + 16 + 10);
}

TEST_F(CheckBoxScenario, TextInBoxCheckedLooksPressedInEveryState)
{
    M().SetText("x");
    // This puts the text inside the square. The checked state can then no longer be told from a
    // check mark, so it is shown by the pressed look in all three states, and the separate label
    // is hidden.
    M().Set(M().showLabel, true);
    box->SetChecked(true);
    for (int state = 1; state <= 3; ++state) {
        const auto& steps = StateSprite(box, state)->processes;
        ASSERT_GE(steps.size(), 3u);
        EXPECT_EQ(steps[1].values[CConstructionProcess::kRed], 200) << state; // down: c -> c - 20
        EXPECT_EQ(steps[1].values[CConstructionProcess::kEndRed], 180) << state;
        EXPECT_EQ(steps.back().Kind(), 7) << state;
    }
    h.Frame(At(0, 0));
    EXPECT_FALSE(box->InnerParts()[1]->Model().show);
    // Check mark mode: the check mark on the normal panel.
    M().Set(M().showLabel, false);
    EXPECT_EQ(StateSprite(box, 1)->processes[1].values[CConstructionProcess::kRed], 210);
    // One step for the surface, seven for the normal panel, then two falling and six rising
    // columns of the check mark: 16 in all.
    EXPECT_EQ(StateSprite(box, 1)->processes.size(), 1u + 7u + 2u + 6u);
}

TEST_F(CheckBoxScenario, TheUncheckedNormalCGSetsTheBoxSize)
{
    // Only the unchecked normal picture exists. It gives the model its size, 20 x 12, and turns
    // slot 1 into a CG sprite, while slot 2 keeps the drawn look.
    h.AddCG(std::string("c") + platform::text::Sjis("／通常"), 20, 12);
    M().SetCGName("c");
    EXPECT_EQ(std::pair(M().width, M().height), std::pair(20, 12));
    EXPECT_EQ(box->InnerParts()[0]->GetPartsView()->Parts().GetSprite(1)->GetType(), kCGSprite);
    EXPECT_EQ(box->InnerParts()[0]->GetPartsView()->Parts().GetSprite(2)->GetType(), kConstructionSprite);
}

TEST_F(CheckBoxScenario, TheRecordRoundTripsAndEveryShortRecordFails)
{
    M().SetSize(20, 18);
    M().Set(M().draggable, true);
    box->SetChecked(true);
    M().SetTextStyle(CCharSpriteProperty(512, 24, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60));
    M().Set(M().clickSound, 8, false);
    M().SetCGName("pic");
    M().SetText("label");
    M().Set(M().textAlign, 6);
    M().Set(M().showLabel, true);
    M().Set(M().lineSpacing, 3);
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(box->Save(image));
    const std::vector<unsigned char>& bytes = image.GetBuffer();
    CGUICheckBoxView* other = h.stack().FindComponent(12)->MakeCheckBoxView();
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(other->Load(reader, false));
    const CGUIWidgetModel& got = other->Model();
    EXPECT_EQ(std::tuple(got.width, got.height, got.draggable, got.checked, got.clickSound, got.cgName, got.text,
                         got.textAlign, got.showLabel, got.lineSpacing),
              std::tuple(20, 18, true, true, 8, std::string("pic"), std::string("label"), 6, true, 3));
    EXPECT_EQ(got.style, M().style);
    EXPECT_EQ(got.partNames.size(), 6u);
    // As with the button, each record cut short by one byte or more has to be refused.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        fileimage::CFileImageAnalyser cut(bytes.data(), size);
        EXPECT_FALSE(other->Load(cut, false)) << size;
    }
}

} // namespace
} // namespace partsengine

namespace partsengine {
namespace {

TEST(RadioButtonBox, ClickingAMemberChecksItAloneAndTheCheckedOneStays)
{
    partstest::EngineHarness h;
    CGUICheckBoxView* boxes[2];
    for (int i = 0; i < 2; ++i) {
        // The parts are 10 at x 100 and 20 at x 300, so a click at x 305 lands on the second
        // square.
        CGUIComponent* part = h.stack().FindComponent(10 + 10 * i);
        part->Model().x = 100.0f + 200 * i;
        part->Model().y = 100;
        boxes[i] = part->MakeCheckBoxView();
    }
    CGUIRadioButtonBoxView* radio = h.stack().FindComponent(30)->MakeRadioButtonBoxView();
    boxes[0]->SetChecked(true);
    radio->AddMember(10);
    radio->AddMember(20);
    h.stack().ActivateInput();
    h.Frame(At(0, 0));
    h.Drain();
    // Makes a full click at x and returns only the check box events. What hovering and pressing
    // send is drained away first, since the change comes with the release. The cursor then moves
    // off, so that the next click starts with a new hover.
    const auto click = [&](int x) {
        h.Frame(At(x, 105));
        h.Frame(At(x, 105, {1}));
        h.Drain();
        h.Frame(At(x, 105));
        Log checks;
        for (const std::string& line : h.Drain())
            if (line.find(":22(") != std::string::npos)
                checks.push_back(line);
        h.Frame(At(0, 0));
        return checks;
    };
    // Part 10 loses its mark before the script hears that 20 has gained one, because the
    // radio-button box reacts as a listener and listeners come first.
    EXPECT_EQ(click(305), (Log{"10:22(0)", "20:22(1)"}));
    EXPECT_FALSE(boxes[0]->Model().checked);
    EXPECT_TRUE(boxes[1]->Model().checked);
    // The checked member clicked again stays checked, and the script hears nothing.
    EXPECT_EQ(click(305), Log{});
    EXPECT_TRUE(boxes[1]->Model().checked);
}

TEST(RadioButtonBox, TheRecordIsTheMemberNumbers)
{
    partstest::EngineHarness h;
    CGUIRadioButtonBoxView* radio = h.stack().FindComponent(30)->MakeRadioButtonBoxView();
    // Writes the words as a record and loads it into the one shared box. The result of Load goes
    // out through ok, because the return value is a copy of the member list.
    const auto load = [&](std::vector<int> words, bool dropLinks, bool& ok) {
        fileimage::CFileImageMaker image;
        for (int w : words)
            image.WriteInt(w);
        fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetBuffer().size());
        ok = radio->Load(reader, dropLinks);
        return radio->Model().members;
    };
    bool ok = false;
    // The first word is the count and three numbers follow. The repeated 5 keeps only its later
    // place, the same rule as adding a member twice.
    EXPECT_EQ(load({3, 5, 6, 5}, false, ok), (std::vector<int>{6, 5}));
    EXPECT_TRUE(ok);
    fileimage::CFileImageMaker saved;
    radio->Save(saved);
    // The count and the two members left, 6 and 5, at four bytes each.
    EXPECT_EQ(saved.GetBuffer().size(), 12u);
    // A negative count is read as an empty list and is no failure.
    EXPECT_EQ(load({-4}, false, ok), std::vector<int>{});
    EXPECT_TRUE(ok);
    // With dropLinks set the numbers are still read, and the load succeeds, but none is kept.
    EXPECT_EQ(load({2, 5, 6}, true, ok), std::vector<int>{});
    EXPECT_TRUE(ok);
    // The count promises three numbers and two follow, so the load fails. Below, not even the
    // count is there.
    load({3, 5, 6}, false, ok);
    EXPECT_FALSE(ok);
    load({}, false, ok);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace partsengine

namespace partsengine {
namespace {

// Layout box 5 at (0, 0) with three children of 10 x 20.
struct LayoutBox : ::testing::Test {
    LayoutBox()
    {
        layout = h.stack().FindComponent(5)->MakeLayoutBoxView();
        for (int i = 1; i <= 3; ++i) {
            // The children start at (500, 500), far from where the box puts them, so a position
            // still at 500 shows that no arranging took place.
            children.push_back(h.MakeCGPart(i, 500, 500, 10, 20));
            children.back()->SetParent(5);
        }
    }
    // Arranging happens during a frame, so one is run before the positions are read. They come
    // back in the order in which the children were made.
    std::vector<std::pair<float, float>> Placed()
    {
        h.Frame({});
        std::vector<std::pair<float, float>> out;
        for (CGUIComponent* child : children)
            out.emplace_back(child->Model().x, child->Model().y);
        return out;
    }
    std::pair<int, int> Size() { return {layout->GetStateWidth(1), layout->GetStateHeight(1)}; }
    CGUILayoutBoxModel& M() { return layout->Model(); }
    partstest::EngineHarness h;
    CGUILayoutBoxView* layout = nullptr;
    std::vector<CGUIComponent*> children;
    using Points = std::vector<std::pair<float, float>>;
};

TEST_F(LayoutBox, ColumnsWrapRowsAndTheirSizes)
{
    EXPECT_EQ(Placed(), (Points{{0, 0}, {0, 20}, {0, 40}}));
    EXPECT_EQ(Size(), std::pair(10, 60));
    M().Set(M().wrap, true);
    // Two cells fill 20 + 20 = 40 of the 50; a third would reach 60, so it opens a second column
    // at x 10. The size becomes two columns by the longer one, 20 x 40.
    M().Set(M().lengthLimit, 50);
    EXPECT_EQ(Placed(), (Points{{0, 0}, {0, 20}, {10, 0}}));
    EXPECT_EQ(Size(), std::pair(20, 40));
    // Mode 2 lays the cells side by side, so the limit now applies to widths: 10 + 10 + 10 = 30
    // fits within 50 and one row is enough.
    M().Set(M().layoutMode, 2);
    EXPECT_EQ(Placed(), (Points{{0, 0}, {10, 0}, {20, 0}}));
    EXPECT_EQ(Size(), std::pair(30, 20));
    // A cell alone longer than the wrap length still takes a line of its own.
    M().Set(M().lengthLimit, 5);
    EXPECT_EQ(Placed(), (Points{{0, 0}, {0, 20}, {0, 40}}));
    // Another mode leaves the children and measures nothing.
    children[0]->Model().x = 77;
    M().Set(M().layoutMode, 3);
    EXPECT_EQ(Placed()[0].first, 77.0f);
    EXPECT_EQ(Size(), std::pair(0, 0));
}

TEST_F(LayoutBox, MarginsAndTheCornerTheChildrenStartFrom)
{
    M().Set(M().margins, std::array<int, 4>{1, 2, 3, 4});
    children[1]->Model().marginTop = 5;
    children[1]->Model().marginLeft = 6;
    // The box's margins are in the order top, bottom, left, right, so the first child stands at
    // (3, 1). The second adds its own margins: 3 + 6 = 9 across and 1 + 20 + 5 = 26 down. The
    // third follows at 26 + 20 = 46, without the 6.
    EXPECT_EQ(Placed(), (Points{{3, 1}, {9, 26}, {3, 46}}));
    // The cells measure 10 + 6 = 16 by 20 + 25 + 20 = 65; the box's left and right margins are
    // added to the first number, top and bottom to the second.
    EXPECT_EQ(Size(), std::pair(16 + 3 + 4, 65 + 1 + 2));
    children[1]->Model().marginTop = children[1]->Model().marginLeft = 0;
    M().Set(M().margins, std::array<int, 4>{});
    M().Set(M().layoutOrigin, 9);
    // From the bottom right corner of the 10 x 60 area the children go upwards. Each also gets
    // origin mode 9, so its position means its own bottom right corner.
    EXPECT_EQ(Placed(), (Points{{10, 60}, {10, 40}, {10, 20}}));
    EXPECT_EQ(children[0]->Model().originMode, 9);
}

TEST_F(LayoutBox, AnEmptyBoxIsItsMarginsAndAHiddenClipperStillArranges)
{
    CGUILayoutBoxView* empty = h.stack().FindComponent(7)->MakeLayoutBoxView();
    empty->Model().Set(empty->Model().margins, std::array<int, 4>{1, 2, 3, 4});
    EXPECT_EQ(std::pair(empty->GetStateWidth(1), empty->GetStateHeight(1)), std::pair(7, 3));
    h.stack().FindComponent(5)->Model().show = false;
    EXPECT_EQ(Placed()[2], (std::pair(500.0f, 500.0f)));
    // A hidden box leaves its children where they are, unless another part uses it as an alpha
    // clipper. Its contents matter then, so it arranges them although it is not shown.
    h.stack().FindComponent(9)->SetAlphaClipperNumber(5);
    EXPECT_EQ(Placed()[2], (std::pair(0.0f, 40.0f)));
}

TEST_F(LayoutBox, TheRecordRoundTripsAndEveryShortRecordFails)
{
    M().Set(M().layoutMode, 2);
    M().Set(M().wrap, true);
    M().Set(M().lengthLimit, 33);
    M().Set(M().layoutOrigin, 5);
    M().Set(M().margins, std::array<int, 4>{1, 2, 3, 4});
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(layout->Save(image));
    const std::vector<unsigned char>& bytes = image.GetBuffer();
    // Seven four-byte words, namely mode, length limit, origin and four margins, and a single byte
    // for wrap make 29.
    EXPECT_EQ(bytes.size(), 4u * 7 + 1);
    CGUILayoutBoxView* other = h.stack().FindComponent(8)->MakeLayoutBoxView();
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(other->Load(reader, false));
    const CGUIWidgetModel& got = other->Model();
    EXPECT_EQ(std::tuple(got.layoutMode, got.wrap, got.lengthLimit, got.layoutOrigin, got.margins),
              std::tuple(2, true, 33, 5, std::array<int, 4>{1, 2, 3, 4}));
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        fileimage::CFileImageAnalyser cut(bytes.data(), size);
        EXPECT_FALSE(other->Load(cut, false)) << size;
    }
}

} // namespace
} // namespace partsengine

namespace partsengine {
namespace {

// One colour of a grey pixel, or -1 when the pixel is not grey and opaque.
int Grey(const chipmunk::CSprite* sprite, int x, int y)
{
    // A separate value for a sprite or surface that is not there, so that a failing probe can be
    // told from a pixel of the wrong colour, which gives -1.
    if (!sprite || !sprite->GetSurface())
        return -2;
    const unsigned char* p = sprite->GetSurface()->GetPixelAddress(x, y);
    return p[0] == p[1] && p[1] == p[2] && p[3] == 255 ? p[0] : -1;
}

struct Probe {
    int x, y, grey;
};

TEST(PlainLookPixels, PanelsBandsArrowsAndCheckMarksAsDrawn)
{
    using L = CGUIPlainCG;
    const struct {
        const char* what;
        L::Background background;
        L::Glyph glyph;
        int w, h, base;
        // On a face without band or glyph the value falls with the row, in whole steps. For 210 to
        // 190 over 16 rows, row 13 has 20 * 13 / 16 = 16.25, so 210 - 16 = 194; over 10 rows, row
        // 3 gives 210 - 6 = 204. Each glyph's black pixels are paired with a face pixel just
        // outside, which pins down its edge.
        std::vector<Probe> probes;
    } cases[] = {
        {"normal: 210 fading to 190 between a light top and a dark bottom band", L::kNormal, L::kNoGlyph, 16, 16, 200,
         {{8, 0, 240}, {8, 1, 240}, {8, 2, 208}, {8, 8, 200}, {8, 13, 194}, {8, 14, 110}, {8, 15, 110},
          // Two light columns at the left, two dark at the right; the outer
          // dark one starts a row higher, the outer light one ends a row lower.
          {0, 8, 240}, {1, 8, 240}, {14, 8, 110}, {15, 8, 110}, {15, 1, 110}, {14, 1, 240}, {0, 14, 240},
          {1, 14, 110}}},
        {"on, near white: the light band and the face clamp to 255", L::kOn, L::kNoGlyph, 16, 16, 240,
         {{8, 0, 255}, {8, 8, 255}, {8, 15, 150}}},
        {"down: the dark band on top and the light one below", L::kDown, L::kNoGlyph, 16, 16, 200,
         {{8, 0, 150}, {8, 2, 198}, {8, 15, 240}, {0, 8, 150}, {15, 8, 240}}},
        {"disabled: the second panel in the base colour lies over the first", L::kDisabled, L::kNoGlyph, 16, 16, 200,
         {{8, 0, 230}, {8, 8, 235}, {8, 15, 240}}},
        {"seven wide: no border, the face alone", L::kNormal, L::kNoGlyph, 7, 16, 200,
         {{0, 0, 210}, {3, 8, 200}, {6, 15, 192}}},
        {"check mark: a short stroke down, then the long one up", L::kNormal, L::kCheck, 16, 16, 200,
         {{3, 8, 0}, {3, 9, 0}, {3, 7, 202}, {4, 10, 0}, {5, 10, 0}, {5, 11, 0}, {10, 5, 0}, {10, 6, 0}, {10, 4, 205}}},
        {"check mark pressed: a pixel lower and further right", L::kDown, L::kCheck, 16, 16, 200,
         {{4, 9, 0}, {4, 10, 0}, {3, 8, 190}}},
        {"up arrow: the point at the top", L::kNormal, L::kUpArrow, 10, 10, 200,
         {{5, 3, 0}, {4, 3, 204}, {3, 6, 0}, {7, 6, 0}, {2, 6, 198}}},
        {"down arrow: the point at the bottom", L::kNormal, L::kDownArrow, 10, 10, 200,
         {{5, 7, 0}, {4, 7, 196}, {3, 4, 0}, {7, 4, 0}}},
        {"left arrow: the point at the left", L::kNormal, L::kLeftArrow, 10, 10, 200,
         {{3, 5, 0}, {3, 4, 202}, {6, 3, 0}, {6, 7, 0}}},
        {"right arrow: the point at the right", L::kNormal, L::kRightArrow, 10, 10, 200,
         {{7, 5, 0}, {7, 4, 202}, {4, 3, 0}, {4, 7, 0}}},
        {"disabled arrow: grey on the pale panel", L::kDisabled, L::kUpArrow, 10, 10, 200, {{5, 3, 180}, {4, 3, 237}}},
    };
    partstest::EngineHarness h;
    int number = 1;
    for (const auto& c : cases) {
        // Each case gets a part of its own, so nothing drawn for an earlier one can show through.
        CGUIComponent* part = h.stack().FindComponent(number++);
        CLLParts& parts = part->MakePartsView()->Parts();
        CConstructionSprite* s = parts.GetConstructionSprite(1);
        s->AddCreatePixelOnlyProcess(c.w, c.h);
        L look(c.base, c.base, c.base);
        look.Choose(c.background, c.glyph);
        look.AddProcess(parts, c.w, c.h, 1);
        // The steps only describe the picture; Build draws them. The pixels can be read only after
        // it has succeeded, hence the ASSERT.
        ASSERT_TRUE(s->Build()) << c.what;
        const chipmunk::CSprite* drawn = h.SlotSprite(part, 1);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Grey(drawn, p.x, p.y), p.grey) << c.what << " at " << p.x << ", " << p.y;
    }
}

TEST_F(ButtonScenario, TheButtonsPlainLooksAsDrawn)
{
    // Away from the label: the face at the left, the bands at the middle.
    h.Frame(At(0, 0));
    CGUIComponent* inner = button->InnerParts()[0];
    // The button is 30 rows high, so at row 15 half of the 20-step fall is used up: 210 gives 200
    // in state 1, 240 gives 230 in state 2 and 200 gives 190 in state 3. At row 2 the fall is 1.
    const struct {
        int state;
        std::vector<Probe> probes;
    } cases[] = {
        {1, {{100, 0, 240}, {100, 29, 110}, {5, 2, 209}, {5, 15, 200}, {199, 15, 110}}},
        {2, {{100, 0, 240}, {100, 29, 110}, {5, 2, 239}, {5, 15, 230}}},
        {3, {{100, 0, 150}, {100, 29, 240}, {5, 2, 199}, {5, 15, 190}, {0, 15, 150}}},
    };
    for (const auto& c : cases)
        for (const Probe& p : c.probes)
            EXPECT_EQ(Grey(h.SlotSprite(inner, c.state), p.x, p.y), p.grey)
                << "state " << c.state << " at " << p.x << ", " << p.y;
    // Disabled, every state shows the pale panel.
    button->Model().Set(button->Model().enabled, false);
    for (int state = 1; state <= 3; ++state)
        EXPECT_EQ(Grey(h.SlotSprite(inner, state), 100, 0), 230) << state;
}

TEST_F(CheckBoxScenario, TheCheckedBoxShowsItsCheckMark)
{
    h.Frame(At(0, 0));
    CGUIComponent* inner = box->InnerParts()[0];
    // This is the top pixel of the mark's first column. Unchecked it shows the face at half
    // height, 210 - 10 = 200.
    EXPECT_EQ(Grey(h.SlotSprite(inner, 1), 3, 8), 200); // no mark yet
    box->SetChecked(true);
    EXPECT_EQ(Grey(h.SlotSprite(inner, 1), 3, 8), 0);
    EXPECT_EQ(Grey(h.SlotSprite(inner, 1), 5, 11), 0);
    // The top band is still the light one, so state 1 keeps its normal panel under the mark. In
    // state 3 the panel is pressed, and the mark is looked for one pixel further right and down.
    EXPECT_EQ(Grey(h.SlotSprite(inner, 1), 8, 0), 240);
    EXPECT_EQ(Grey(h.SlotSprite(inner, 3), 4, 9), 0);
}

} // namespace
} // namespace partsengine

namespace partsengine {
namespace {

// The events of a log that concern dragging (7-13).
Log DragEvents(const Log& log)
{
    Log out;
    for (const std::string& line : log) {
        // The number parsed starts after the colon and stops at the bracket, so
        // "10:8(150,110,170,130)" gives 8.
        const int type = std::stoi(line.substr(line.find(':') + 1));
        if (type >= 7 && type <= 13)
            out.push_back(line);
    }
    return out;
}

TEST_F(ButtonScenario, ADraggableButtonFollowsTheMouseAndDropsUnderItsOwnNumber)
{
    h.MakeCGPart(20, 400, 100, 100, 100, false);
    button->Model().Set(button->Model().draggable, true);
    h.Frame(At(150, 110));
    h.Frame(At(150, 110, {1}));
    h.Drain();
    // The cursor went 20 right and 20 down since the press, and the part goes the same way from
    // (100, 100). Event 8 carries the point of the press and then the present one.
    h.Frame(At(170, 130, {1}));
    EXPECT_EQ(DragEvents(h.Drain()), (Log{"10:7()", "10:8(150,110,170,130)"}));
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(120.0f, 120.0f));
    // Over the target: it hears the button's number, never the inner part's.
    h.Frame(At(420, 150, {1}));
    // The target reaches from x 400 to 500, so the cursor is now over it. It hears event 10 on
    // entry, 11 while the cursor moves over it, then 12 and 13 at the drop, each with the dragged
    // part's number first.
    EXPECT_EQ(DragEvents(h.Drain()), (Log{"10:8(150,110,420,150)", "20:10(10)"}));
    h.Frame(At(421, 150, {1}));
    EXPECT_EQ(DragEvents(h.Drain()), (Log{"10:8(150,110,421,150)", "20:11(10,421,150)"}));
    h.Frame(At(421, 150));
    EXPECT_EQ(DragEvents(h.Drain()), (Log{"10:9()", "20:12(10,421,150)", "20:13(10)"}));
    // The dropped button stays where it was let go, and is drawn there.
    h.Frame(At(421, 150));
    // The whole way counts from the press: 100 + 421 - 150 = 371 and 100 + 150 - 110 = 140.
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(371.0f, 140.0f));
    EXPECT_EQ(button->GetLeft(1), 371.0f);
    // The sprite is read from the slot of the state now shown, since that is the one the frame
    // places.
    const int shown = button->InnerParts()[0]->GetView()->GetDisplayState();
    ASSERT_NE(h.SlotSprite(button->InnerParts()[0], shown), nullptr);
    EXPECT_EQ(h.SlotSprite(button->InnerParts()[0], shown)->x, 371);
    EXPECT_EQ(h.SlotSprite(button->InnerParts()[0], shown)->y, 140);
}

TEST_F(ButtonScenario, AButtonThatIsNotDraggableStaysAndReportsNoDrag)
{
    h.Frame(At(150, 110));
    h.Frame(At(150, 110, {1}));
    h.Frame(At(170, 130, {1}));
    h.Frame(At(170, 130));
    h.Frame(At(170, 130));
    // Nothing was drained since the hover, so this covers the press, the move and the release
    // together.
    EXPECT_EQ(DragEvents(h.Drain()), Log{});
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(100.0f, 100.0f));
    EXPECT_EQ(button->InnerParts()[0]->Model().x, 100.0f);
}

TEST_F(CheckBoxScenario, OnlyADragOfTheLabelMovesTheCheckBox)
{
    M().SetText("abc");
    M().Set(M().draggable, true);
    h.Frame(At(0, 0));
    h.Drain();
    // The box itself: nothing reaches the script and the check box stays.
    h.Frame(At(105, 105));
    h.Frame(At(105, 105, {1}));
    h.Frame(At(115, 115, {1}));
    h.Frame(At(115, 115));
    h.Frame(At(0, 0));
    EXPECT_EQ(DragEvents(h.Drain()), Log{});
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(100.0f, 100.0f));
    EXPECT_EQ(box->InnerParts()[0]->Model().x, 100.0f);

    const CGUIModel& label = box->InnerParts()[1]->Model();
    // One pixel inside the label's corner, so the press meets the label and not the square or the
    // gap between them.
    const int x = int(label.x) + 1, y = int(label.y) + 1;
    h.Frame(At(x, y));
    h.Frame(At(x, y, {1}));
    h.Drain();
    h.Frame(At(x + 10, y + 5, {1}));
    EXPECT_EQ(DragEvents(h.Drain()),
              (Log{"10:7()", "10:8(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 10) +
                   "," + std::to_string(y + 5) + ")"}));
    // The check box moves as far as the cursor, its label kept beside it.
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(110.0f, 105.0f));
    h.Frame(At(x + 10, y + 5));
    EXPECT_EQ(DragEvents(h.Drain()), (Log{"10:9()"}));
    // The inner parts take up the new position during a frame, so one more is run before they are
    // compared.
    h.Frame(At(x + 10, y + 5));
    EXPECT_EQ(std::pair(label.x, label.y), std::pair(110.0f + 16 + 10, 105.0f));
    EXPECT_EQ(box->InnerParts()[0]->Model().x, 110.0f);
}

TEST_F(ButtonScenario, ADraggedButtonMovesAsFarAsTheCursorWhereverItsPictureSits)
{
    // Centred on its position under a parent: the picture sits apart from
    // the part's own position, which still moves by the cursor's way alone.
    h.stack().FindComponent(11)->Model().x = 50;
    part->SetParent(11);
    part->Model().originMode = 5;
    button->Model().Set(button->Model().draggable, true);
    h.Frame(At(0, 0));
    // The picture: 50 + 100 - 100 = 50 to 250 across, 85 to 115 down.
    h.Frame(At(60, 90));
    h.Frame(At(60, 90, {1}));
    h.Frame(At(75, 95, {1}));
    // The cursor moved by 15 and 5, and the part goes from (100, 100) to (115, 105). Taking the
    // picture's left edge of 50 as the start would give 65 instead.
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(115.0f, 105.0f));
    h.Frame(At(75, 95));
    h.Frame(At(75, 95));
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(115.0f, 105.0f));
    EXPECT_EQ(button->InnerParts()[0]->Model().x, 50.0f + 115 - 100);
    // The right button puts it back where the drag began.
    h.Frame(At(75, 95, {1}));
    h.Frame(At(90, 99, {1}));
    // The second drag began with the part at (115, 105), and that is where key 2 returns it, not
    // to the place it had before the first drag.
    h.Frame(At(90, 99, {1, 2}));
    EXPECT_EQ(std::pair(part->Model().x, part->Model().y), std::pair(115.0f, 105.0f));
}

} // namespace
} // namespace partsengine
