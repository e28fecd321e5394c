// The combo box on the engine: its box, text and drop-down button, the tint
// of the focus, the events it reports and its record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

using partstest::InputFrame;
using Log = std::vector<std::string>;
using P = CConstructionProcess;

// Nothing is pressed by default, so a click takes a frame with {1} and then one without it.
InputFrame At(int x, int y, std::set<int> keys = {}) { return InputFrame{x, y, true, std::move(keys), 0, 0}; }

// Combo box 10 at (100, 100), 200 x 16, input active, its first frame seen.
struct ComboBox : ::testing::Test {
    // The first frame's messages go into first, so a later Drain in a test returns only what that
    // test caused.
    ComboBox()
    {
        part = h.stack().FindComponent(10);
        part->Model().x = 100;
        part->Model().y = 100;
        combo = part->MakeComboBoxView();
        h.stack().ActivateInput();
        h.Frame(At(0, 0));
        first = h.Drain();
    }
    CGUIComboBoxModel& M() { return combo->Model(); }
    CConstructionSprite* BoxSprite() { return combo->Box()->GetPartsView()->Parts().GetConstructionSprite(1); }
    CTextSprite* Text() { return combo->TextPart()->GetPartsView()->Parts().GetTextSprite(1); }
    // Reads the colour of the inner box, not of part 10 itself, so it shows the focus tint already
    // combined with the part's own colour.
    std::vector<int> BoxTint()
    {
        const CGUIModel& m = combo->Box()->Model();
        return {m.multiplyColor[0], m.multiplyColor[1], m.multiplyColor[2]};
    }
    partstest::EngineHarness h;
    CGUIComponent* part = nullptr;
    CGUIComboBoxView* combo = nullptr;
    Log first;
};

// The 200 wide combo splits into a 184 wide box and a 16 wide button, which puts the button at x =
// 100 + 184 = 284.
TEST_F(ComboBox, AWhiteBoxWithTheDropDownButtonInTheLast16Pixels)
{
    EXPECT_EQ(first, (Log{"10:23()"}));
    const std::vector<P>& steps = BoxSprite()->processes;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(std::tuple(steps[0].Kind(), steps[0].values[P::kWidth], steps[0].values[P::kHeight]),
              std::tuple(1, 184, 16));
    EXPECT_EQ(std::tuple(steps[1].values[P::kWidth], steps[1].values[P::kRed], steps[1].values[P::kAlpha]),
              std::tuple(184, 255, 255));
    EXPECT_EQ(combo->DropButton()->GetViewType(), kButtonView);
    const CGUIWidgetModel& button = combo->DropButton()->GetWidgetView()->model;
    EXPECT_EQ(std::pair(button.width, button.height), std::pair(16, 16));
    EXPECT_EQ(combo->DropButton()->Model().x, 100.0f + 184);
    // The text starts 8 right of and 2 below the box's corner. It lets the cursor pass, which
    // leaves the box as the part that is clicked.
    EXPECT_EQ(std::pair(combo->TextPart()->Model().x, combo->TextPart()->Model().y), std::pair(108.0f, 102.0f));
    EXPECT_TRUE(combo->Box()->GetPartsView()->IsClickable());
    EXPECT_TRUE(combo->TextPart()->GetPartsView()->IsPassCursor());
    // The button draws the down-arrow looks: a panel with lines after it.
    const std::vector<P>& arrow = combo->DropButton()
                                      ->GetWidgetView()
                                      ->InnerParts()[0]
                                      ->GetPartsView()
                                      ->Parts()
                                      .GetConstructionSprite(1)
                                      ->processes;
    // Stops the test here if the list is short, since the checks below index it from both ends.
    ASSERT_GT(arrow.size(), 8u);
    EXPECT_EQ(arrow[1].Kind(), 9);
    EXPECT_EQ(arrow.back().Kind(), 7); // the button's own (empty) label comes last
    EXPECT_EQ(arrow[arrow.size() - 2].Kind(), 18);
    // With a CG the box is the CG.
    h.AddCG("box", 120, 16);
    // The CG replaces both steps of the plain box with a single one, and Set alone is enough: no
    // frame runs in between.
    M().Set(M().cgName, std::string("box"));
    ASSERT_EQ(BoxSprite()->processes.size(), 1u);
    EXPECT_EQ(BoxSprite()->processes[0].cgName, "box");
}

TEST_F(ComboBox, TheFocusTintsTheBoxBlue)
{
    h.Frame(At(0, 0));
    EXPECT_EQ(BoxTint(), (std::vector<int>{254, 254, 255}));
    combo->Box()->GetPartsView()->Controller().SetFocus();
    h.Frame(At(0, 0));
    EXPECT_EQ(BoxTint(), (std::vector<int>{199, 199, 255}));
    // The part's own colour is multiplied first.
    part->Model().multiplyColor[0] = 128;
    h.Frame(At(0, 0));
    // 128 * 199 / 255 is 99.9 and must give 100, so the product is rounded, not cut off. Without
    // the focus, 128 * 254 / 255 is just under 127.5 and gives 127.
    EXPECT_EQ(BoxTint(), (std::vector<int>{100, 199, 255}));
    // The text takes the part's own colour but not the focus tint, although the box still has the
    // focus here.
    EXPECT_EQ(combo->TextPart()->Model().multiplyColor[0], 128);
    Log events = h.Drain();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "10:18()");
    // The flag is cleared directly, with no call that could report it, so the next frame has to
    // notice the loss, restore the tint and send event 19.
    combo->Box()->GetPartsView()->Controller().hasFocus = false;
    h.Frame(At(0, 0));
    EXPECT_EQ(BoxTint(), (std::vector<int>{127, 254, 255}));
    EXPECT_EQ(h.Drain(), (Log{"10:19()"}));
}

TEST_F(ComboBox, AClickOnTheButtonReachesTheScriptUnderTheComboNumber)
{
    // The middle of the button, which covers 284..300 x 100..116. The four frames enter it, press,
    // release and leave.
    const int x = 100 + 184 + 8, y = 108;
    h.Frame(At(x, y));
    h.Frame(At(x, y, {1}));
    h.Frame(At(x, y));
    h.Frame(At(600, 600));
    Log got;
    for (const std::string& m : h.Drain()) {
        EXPECT_EQ(m.rfind("10:", 0), 0u) << m; // never under an inner part's number
        // Skips the "10:" prefix; stoi then stops at the opening bracket, which leaves the event
        // type.
        const int type = std::stoi(m.substr(3));
        // Other event types are let through unchecked, apart from their number; the kept ones must
        // match in order.
        if (type == 5 || (type >= 14 && type <= 17) || type == 1 || type == 3)
            got.push_back(m);
    }
    EXPECT_EQ(got, (Log{"10:1(292,108)", "10:14(1)", "10:16(1)", "10:5(292,108,1)", "10:17(1)", "10:3(600,600)"}));
    EXPECT_EQ(combo->GetDisplayState(), 1);
}

TEST_F(ComboBox, TheSameTextTwiceRebuildsOnce)
{
    M().SetText("abc");
    EXPECT_EQ(Text()->GetText(), "abc");
    // SetText("abc") has already rebuilt the box, so the dirty flag must be cleared first or it
    // would hide whether the second call rebuilds.
    BoxSprite()->ClearDirty();
    M().SetText("abc");
    EXPECT_FALSE(BoxSprite()->IsDirty());
    // Default height and insets: the text is drawn at size 12, clipped to the box.
    EXPECT_EQ(Text()->GetStyle().size, 12);
    EXPECT_EQ(Text()->GetClipRect().width, 184);
    // Height 16 less the inset of 2 above and below leaves 12, the same sum that gives the text
    // size.
    EXPECT_EQ(Text()->GetClipRect().height, 12);
}

TEST_F(ComboBox, TextOfNoSizeIsNotDrawn)
{
    M().SetText("abc");
    // Makes sure the text is drawn to begin with, so that empty lines below can only come from the
    // size.
    ASSERT_FALSE(Text()->GetLines().empty());
    // The size is the height less twice the inset: 4 - 2 * 2 = 0 draws nothing, 5 - 2 * 2 = 1 is
    // just enough. With the inset -(1 << 30) the sum 16 + 2^31 is past the int range; wrapped, it
    // would turn negative and the text would vanish.
    const struct {
        int height, yInset;
        bool drawn;
    } cases[] = {{4, 2, false}, {16, 1 << 30, false}, {16, -(1 << 30), true}, {5, 2, true}};
    for (const auto& c : cases) {
        M().SetSize(200, c.height);
        // A field written directly needs Notify to reach the sprites. The model keeps "abc"
        // throughout, so the text comes back once the size allows it.
        M().listValueB = c.yInset, M().Notify();
        EXPECT_EQ(Text()->GetText(), c.drawn ? "abc" : "") << c.height << " " << c.yInset;
        EXPECT_EQ(Text()->GetLines().empty(), !c.drawn) << c.height << " " << c.yInset;
    }
}

TEST_F(ComboBox, TheRecordRoundTripsThroughAPartLoad)
{
    M().SetSize(150, 20);
    M().listValueA = 5, M().listValueB = 3, M().Notify();
    M().Set(M().cgName, std::string("pic"));
    M().SetText("chosen");
    M().SetTextStyle(CCharSpriteProperty(0, 14, 10, 20, 30, 1.0f, 0.5f, 40, 50, 60));
    M().Set(M().scriptValue, -4);
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(combo->Save(image));
    const std::vector<unsigned char>& bytes = image.GetBuffer();
    // Four ints, "pic" and "chosen" each with a closing zero byte, ten ints and a last int: 71
    // bytes, with no padding after the strings.
    EXPECT_EQ(bytes.size(), 4u * 4 + 4 + 7 + 4 * 10 + 4);
    EXPECT_EQ(bytes[4 * 4 + 4 + 7 + 2 * 4], 30); // the text colour, blue first

    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(10, saved));
    // Called only so that part 20 exists before the load; the load itself gives it its combo box
    // view.
    h.stack().FindComponent(20);
    ASSERT_TRUE(h.engine().LoadPart(20, saved));
    auto* copy = static_cast<CGUIComboBoxView*>(h.stack().FindComponent(20)->GetWidgetView());
    // The cast above is unchecked, so the type has to be confirmed before the model is read.
    ASSERT_EQ(copy->GetType(), kComboBoxView);
    const CGUIWidgetModel& got = copy->model;
    EXPECT_EQ(std::tuple(got.width, got.height, got.listValueA, got.listValueB, got.cgName, got.text, got.scriptValue),
              std::tuple(150, 20, 5, 3, std::string("pic"), std::string("chosen"), -4));
    EXPECT_EQ(got.style, M().style);
    // The loaded text must already be in the sprite, as no frame has run since the load.
    EXPECT_EQ(copy->TextPart()->GetPartsView()->Parts().GetTextSprite(1)->GetText(), "chosen");
    // Each shorter prefix, from 0 to 70 bytes, must be refused, so no field at the end of the
    // record is optional.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        fileimage::CFileImageAnalyser cut(bytes.data(), size);
        EXPECT_FALSE(copy->Load(cut, false)) << size;
    }
}

} // namespace
} // namespace partsengine
