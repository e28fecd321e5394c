// Events, alpha clippers, the per-part model and the part node.
#include <gtest/gtest.h>

#include <limits>

#include "parts/core/alpha_clipper.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/cg_name_format.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_hscrollbar_view.h"
#include "parts/widgets/gui_layout_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "parts/widgets/gui_vscrollbar_view.h"
#include "platform/text/sjis.h"
#include "platform/ui/clipboard.h"
#include "services/libraries/clipboard.h"
#include "tests/support/message_capture.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

// Writes its name and the event's slot into a log shared between recorders, so one list shows both
// who was called and in which order. The log is kept by reference and must outlive the recorder;
// the answer is fixed so that a test can tell whose value came back.
struct Recorder final : IEventObserver {
    explicit Recorder(std::vector<std::string>& log, std::string name, int answer = 0)
        : log_(log),
          name_(std::move(name)),
          answer_(answer)
    {}
    int OnEvent(IEventSender*, const GUIEvent& e) override
    {
        log_.push_back(name_ + std::to_string(e.slot));
        return answer_;
    }
    std::vector<std::string>& log_;
    std::string name_;
    int answer_;
};

TEST(Events, SubjectRegistersOnceKeepsOrderAndAnswersForCursorEnterOnly)
{
    std::vector<std::string> log;
    Recorder a(log, "a", 7), b(log, "b", 9);
    CEventObserverBase relay;
    EXPECT_EQ(relay.OnEvent(nullptr, MakeEvent(kCursorEnter, 1, 2)), 0); // no observers
    relay.AddObserver(&a);
    relay.AddObserver(&b);
    // Adding the same observer again neither doubles its calls nor moves it behind b, as the log
    // at the end shows.
    relay.AddObserver(&a);
    // Removing null, or an observer that was not registered, changes nothing.
    relay.RemoveObserver(nullptr);
    Recorder absent(log, "x");
    relay.RemoveObserver(&absent);
    // Both observers are called and the answer of the last one wins: a gives 7, b gives 9. For the
    // click below both are called too, but the result is 0 whatever they answer.
    EXPECT_EQ(relay.OnEvent(nullptr, MakeEvent(kCursorEnter, 1, 2)), 9);
    EXPECT_EQ(relay.OnEvent(nullptr, MakeEvent(kClick, 1, 2, 1)), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a5", "b5"}));
}

TEST(AlphaClippers, EntriesStayAtCountZeroAndTopBitCountsLoadEmpty)
{
    partstest::EngineHarness h;
    CGUIComponent* p1 = h.stack().FindComponent(1);
    CGUIComponent* p2 = h.stack().FindComponent(2);
    CAlphaClipperManager& clippers = h.stack().AlphaClippers();
    p1->SetAlphaClipperNumber(10);
    p2->SetAlphaClipperNumber(10);
    // Setting the number a part already has must not count it twice; the count stays at 2 for the
    // two parts.
    p2->SetAlphaClipperNumber(10);
    EXPECT_EQ(clippers.GetCount(10), 2);
    // Changing the number takes the part off the old entry and puts it on the new one: 10 drops
    // from 2 to 1, 11 starts at 1.
    p1->SetAlphaClipperNumber(11);
    EXPECT_EQ(clippers.GetCount(10), 1);
    EXPECT_EQ(clippers.GetCount(11), 1);
    // Removing a part takes its use off the count as well. The entry for 10 stays at 0, and part
    // 10 still answers as a clipper.
    h.stack().RemoveComponent(2);
    EXPECT_TRUE(clippers.Has(10));
    EXPECT_EQ(clippers.GetCount(10), 0);
    EXPECT_TRUE(h.stack().FindComponent(10)->IsAlphaClipperInTree());

    fileimage::CFileImageMaker image;
    // Read as a signed number this count is negative, so no entries follow it. Loading succeeds
    // and also replaces the entries made above with an empty list.
    image.WriteU32(0x80000000u);
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    EXPECT_TRUE(clippers.Load(reader));
    EXPECT_TRUE(clippers.Entries().empty());
}

TEST(ClipboardWrapper, GoesThroughTheClipboardComponent)
{
    platform::ui::SetClipboardText("before");
    CClipboardWrapper wrapper;
    wrapper.SetText("lost"); // no component: nothing changes
    EXPECT_EQ(platform::ui::GetClipboardText(), "before");
    EXPECT_EQ(wrapper.GetText(), "");

    // The wrapper built earlier starts working once the component exists, so it does not fix its
    // target when it is constructed.
    kClipboardComponent.create({});
    wrapper.SetText(platform::text::Sjis("切り取り"));
    EXPECT_EQ(platform::ui::GetClipboardText(), platform::text::Sjis("切り取り"));
    // Text put on the clipboard past the wrapper is seen too: GetText reads the current contents,
    // not the last text it set.
    platform::ui::SetClipboardText("outside");
    EXPECT_EQ(wrapper.GetText(), "outside");
    // The component is global, so it is released here; left in place it would change what other
    // tests find.
    kClipboardComponent.release();
}

TEST(Model, ColoursClampAndOnlyChangesMarkDirty)
{
    CGUIModel m;
    m.dirty = false;
    // Each channel is held to 0..255 before it is stored: 300 becomes 255, -5 becomes 0 and 128
    // passes through.
    m.SetAddColor(300, -5, 128);
    EXPECT_EQ(std::vector<int>(m.addColor, m.addColor + 3), (std::vector<int>{255, 0, 128}));
    EXPECT_TRUE(m.dirty);
    m.dirty = false;
    // These are the values already stored after clamping, so nothing changes and the model stays
    // unmarked.
    m.SetAddColor(255, 0, 128);
    EXPECT_FALSE(m.dirty);
}

TEST(Model, InsertChildMovesOrAppends)
{
    CGUIModel m;
    for (int n : {1, 2, 3})
        m.InsertChild(n, 99);
    // A position past the end appended above, giving 1, 2, 3. A number already in the list is
    // moved, not added again: 3 goes to the front. A negative position counts as the front, so 1
    // then lands before 3.
    m.InsertChild(3, 0);
    EXPECT_EQ(m.children, (std::vector<int>{3, 1, 2}));
    m.InsertChild(1, -4);
    EXPECT_EQ(m.children, (std::vector<int>{1, 3, 2}));
}

TEST(Model, MotionsAdvanceWithFastMultiplierShakeOnlyAfterBeginAndPopWithoutPushKeepsAll)
{
    CGUIModel m;
    m.AddMoveMotion(0, 0, 100, 50, 0, 100, "");
    m.AddShakeMotion(20, 20, 1000, 2000);
    m.StartMotions();
    // The end time is the latest end among the motions: the move ends at 100, the shake at 2000.
    EXPECT_EQ(m.motionEndTime, 2000);
    m.UpdateMotions(10, true);
    // A fast update counts three times: a step of 10 gives time 30, and the move from 0 to 100
    // over 100 units stands at x 30.
    EXPECT_EQ(m.motionTime, 30);
    EXPECT_FLOAT_EQ(m.x, 30.0f);
    EXPECT_EQ(m.shakeX, 0);
    m.shakeX = 7; // left alone before the shake begins
    // Time is now 930, still short of the shake's start at 1000, so the value placed by hand must
    // survive.
    m.UpdateMotions(900, false);
    EXPECT_EQ(m.shakeX, 7);
    m.UpdateMotions(500, false); // 1430: amplitude 20 * 0.57
    // The offset reaches half the amplitude to either side: 20 * 570 / 1000 is 11.4, half of that
    // is 5.7, so 6 is the bound after rounding.
    EXPECT_LE(std::abs(m.shakeX), 6);

    // There is no saved set to go back to, so the pop must leave the time and the current motions
    // alone instead of emptying them.
    m.PopMotions();
    EXPECT_EQ(m.motionTime, 1430);
    EXPECT_FALSE(m.Motions().xMotion.IsEmpty());
}

TEST(Model, RecordRoundTripsChildrenStacksAndMotions)
{
    CGUIModel m;
    m.tag = 42;
    m.x = 1.5f;
    // Deliberately unsorted: the order of the children carries meaning and must come back as it
    // was.
    m.children = {4, 9, 2};
    m.AddShakeMotion(3, 4, 0, 10);
    m.savedMotionTimes = {5, 6};
    m.savedEndTimes = {7, 8};
    m.Motions().cgMotion.Add(CMotionDataInt(0, 3, 0, 30, {}, "cg%02d"));
    // Four different values, one negative and one close to the 32-bit limit, so swapped fields, a
    // lost sign or a narrower type would show.
    m.marginTop = 1, m.marginBottom = -2, m.marginLeft = 3, m.marginRight = 2000000000;
    fileimage::CFileImageMaker image;
    m.Save(image);
    // The margins close the record: without its last word it is short.
    CGUIModel cut;
    fileimage::CFileImageAnalyser shortReader(image.GetBuffer().data(), image.GetSize() - 4);
    EXPECT_FALSE(cut.Load(shortReader));
    CGUIModel back;
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(back.Load(reader));
    // Load has to use up exactly what Save wrote. Leftover bytes would shift whatever follows the
    // model in a larger record.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(back.tag, 42);
    EXPECT_EQ(back.x, 1.5f);
    EXPECT_EQ(back.children, m.children);
    EXPECT_EQ(back.savedMotionTimes, m.savedMotionTimes);
    EXPECT_EQ(back.savedEndTimes, m.savedEndTimes);
    EXPECT_EQ(back.Motions().shakeXMotion.Segments().size(), 1u);
    EXPECT_EQ(back.Motions().cgMotion.Segments()[0].StringValue(), "cg%02d");
    EXPECT_EQ((std::vector<int>{back.marginTop, back.marginBottom, back.marginLeft, back.marginRight}),
              (std::vector<int>{1, -2, 3, 2000000000}));
}

TEST(Model, SpriteCornersComeBackHomogeneousAndAgreeWithTheScreenPoints)
{
    // On an 800 x 600 projection a corner lies at depth 20 after the turn:
    // w = 20, z = 20 * 1.5 - 15 = 15, and x / w, y / w are the screen point
    // over the half width and height, y upwards.
    partstest::PartsMainSystem screen(800, 600); // the game view a new model's projection is built for
    CGUIModel model;
    math::Matrix4 identity{}, scale{}, quarter{};
    for (int i = 0; i < 4; ++i)
        identity(i, i) = scale(i, i) = quarter(i, i) = 1.0f;
    scale(0, 0) = 2.0f;
    scale(1, 1) = 3.0f;
    // The matrix acts on row vectors: (x, y) becomes (x * m00 + y * m10, x * m01 + y * m11). With
    // 1 at (0, 1) and -1 at (1, 0) that is (-y, x).
    quarter(0, 0) = quarter(1, 1) = 0.0f; // a quarter turn: (x, y) to (-y, x), y upwards
    quarter(0, 1) = 1.0f;
    quarter(1, 0) = -1.0f;
    // Corners are offsets from the pivot with y downwards, as on the screen: (100, -50) from (300,
    // 200) is the point (400, 150). The expected output is x, y, z and w before the division.
    const struct {
        const char* name;
        const math::Matrix4& m;
        float corner[2];
        float pivot[2];
        float out[4];
    } cases[] = {
        // Screen point (400, 150): 20 * 400 / 400, -20 * 150 / 300.
        {"unturned", identity, {100, -50}, {300, 200}, {20, -10, 15, 20}},
        // Offsets 200, -150 from (200, 150): the point (400, 0).
        {"scaled", scale, {100, -50}, {200, 150}, {20, 0, 15, 20}},
        // 150 to the right turns to 150 upwards: (400, 150) from (400, 300).
        {"quarter turn", quarter, {150, 0}, {400, 300}, {20, -10, 15, 20}},
    };
    for (const auto& c : cases) {
        float homogeneous[1][4], screen[1][2];
        const float corner[1][2] = {{c.corner[0], c.corner[1]}};
        model.ProjectSpriteCorners(corner, 1, c.m, c.pivot[0], c.pivot[1], homogeneous);
        model.ProjectSpriteCorners2D(corner, 1, c.m, c.pivot[0], c.pivot[1], screen);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(homogeneous[0][k], c.out[k], 1e-3f) << c.name << " component " << k;
        // The two functions must agree: dividing by w and scaling by half the screen size gives
        // the 2D result. The y line below changes sign because the screen counts downwards.
        EXPECT_NEAR(screen[0][0], homogeneous[0][0] / homogeneous[0][3] * 400, 1e-2f) << c.name;
        EXPECT_NEAR(screen[0][1], -homogeneous[0][1] / homogeneous[0][3] * 300, 1e-2f) << c.name;
    }

    // Several corners come back in their order.
    const float corners[2][2] = {{0, 0}, {100, -50}};
    float out[2][4];
    model.ProjectSpriteCorners(corners, 2, identity, 300, 200, out);
    // The first corner is the pivot itself, (300, 200): 20 * 300 / 400 is 15, and -20 * 200 / 300
    // is -13.33. The second is the unturned case from the table.
    EXPECT_NEAR(out[0][0], 15, 1e-3f);
    EXPECT_NEAR(out[0][1], -40.0f / 3, 1e-3f);
    EXPECT_NEAR(out[1][0], 20, 1e-3f);
}

TEST(Model, CGNamesComeFromOneIntegerConversionOnly)
{
    EXPECT_EQ(FormatCGName("cg%03d", 7), "cg007");
    // Just the integer conversion is filled in. Other conversions such as %s and %n are copied as
    // text, so a name from data cannot make the formatter read arguments that were not passed. A
    // doubled percent sign becomes one, and an oversized width leaves the name as it is.
    EXPECT_EQ(FormatCGName("%s%d%n", 5), "%s5%n");
    EXPECT_EQ(FormatCGName("100%%", 1), "100%");
    EXPECT_EQ(FormatCGName("%99999999d", 1), "%99999999d");
}

TEST(Component, ParentCycleShowsTheChainAndCutsOnlyTheNewLink)
{
    // Catches the message text, so the wording can be checked and no box has to be closed by hand.
    testsupport::MessageCapture boxes;
    partstest::EngineHarness h;
    CGUIComponent* p5 = h.stack().FindComponent(5);
    CGUIComponent* p7 = h.stack().FindComponent(7);
    ASSERT_TRUE(p7->SetParent(5));
    // Part 5 is already the parent of 7, so this link would close a ring. It is refused and 5
    // stays without a parent, while the older link from 7 to 5 is kept.
    EXPECT_FALSE(p5->SetParent(7));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "パーツの親子関係に循環が発生しました。\n子 5 -> 7 -> 5 親");
    EXPECT_EQ(p5->Model().parent, 0);
    EXPECT_EQ(p7->Model().parent, 5);
    // A part as its own parent is the shortest ring and is refused as well.
    EXPECT_FALSE(p5->SetParent(5));
}

TEST(Component, ParentNumberResolvesOnceThePartExists)
{
    partstest::EngineHarness h;
    CGUIComponent* child = h.stack().FindComponent(3);
    // The link is stored as a number, so it is accepted before part 8 exists. GetParent returns
    // null until then and does not create the part.
    EXPECT_TRUE(child->SetParent(8));
    EXPECT_EQ(child->GetParent(), nullptr);
    // Looking up the number creates the part, and at that point the waiting child also appears in
    // its list of children.
    CGUIComponent* parent = h.stack().FindComponent(8);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(parent->Model().children, (std::vector<int>{3}));
}

TEST(Component, TotalsCombineWithAncestors)
{
    partstest::EngineHarness h;
    CGUIComponent* parent = h.stack().FindComponent(1);
    CGUIComponent* child = h.stack().FindComponent(2);
    child->SetParent(1);
    parent->SetAlpha(128);
    child->SetAlpha(128);
    // Alphas multiply over 255: 128 * 128 / 255 is 64 after rounding down. The child's fade rate
    // of 0.5 then halves it to 32.
    EXPECT_EQ(child->GetTotalAlpha(), 64);
    child->Model().fadeRate = 0.5f;
    EXPECT_EQ(child->GetTotalAlpha(), 32);
    parent->Model().SetAddColor(200, 10, 1);
    child->Model().SetAddColor(100, 20, 2);
    // Add colours are summed and held at 255: 200 + 100 gives 255, while 10 + 20 and 1 + 2 stay
    // below the limit.
    EXPECT_EQ(child->GetTotalAddColorR(), 255);
    EXPECT_EQ(child->GetTotalAddColorG(), 30);
    EXPECT_EQ(child->GetTotalAddColorB(), 3);
    parent->Model().SetMultiplyColor(128, 255, 0);
    child->Model().SetMultiplyColor(128, 51, 255);
    // Multiply colours combine as a product over 255: 128 with 128 gives 64, 255 leaves the other
    // value unchanged, and 0 makes the total 0.
    EXPECT_EQ(child->GetTotalMultiplyColorR(), 64);
    EXPECT_EQ(child->GetTotalMultiplyColorG(), 51);
    EXPECT_EQ(child->GetTotalMultiplyColorB(), 0);
    // Colours from a damaged save count as held to 0..255: no overflow, no total outside it.
    parent->Model().addColor[1] = std::numeric_limits<int>::max();
    child->Model().addColor[2] = -1000;
    EXPECT_EQ(child->GetTotalAddColorG(), 255);
    // The child's -1000 counts as 0, so the parent's 1 is what remains.
    EXPECT_EQ(child->GetTotalAddColorB(), 1);
    parent->Model().multiplyColor[1] = std::numeric_limits<int>::max();
    child->Model().multiplyColor[1] = std::numeric_limits<int>::max();
    child->Model().multiplyColor[2] = -7;
    EXPECT_EQ(child->GetTotalMultiplyColorG(), 255);
    EXPECT_EQ(child->GetTotalMultiplyColorB(), 0);
    parent->Model().x = 10;
    child->Model().x = 5;
    child->Model().shakeX = 2;
    // The child's shake offset is part of its position: 10 + 5 + 2.
    EXPECT_EQ(child->GetTotalX(), 17.0f);
    parent->SetZ(5);
    EXPECT_EQ(child->GetTotalZ(), 5);

    // A fade rate from a damaged save far outside 0..1, or not a number.
    child->Model().fadeRate = 1.0e10f;
    // The child's alpha times its fade rate is held to 255 before the parent's share is applied,
    // so 255 * 128 / 255 gives 128. Holding just the rate to 1 would have given 64.
    EXPECT_EQ(child->GetTotalAlpha(), 128);
    child->Model().fadeRate = std::numeric_limits<float>::quiet_NaN();
    // Not-a-number fails ordinary comparisons, so a plain range check could let it through to the
    // integer conversion; the part counts as fully faded instead.
    EXPECT_EQ(child->GetTotalAlpha(), 0);
}

TEST(Component, MessageWindowLinkHidesThePartAndItsChildren)
{
    partstest::EngineHarness h;
    CGUIComponent* parent = h.stack().FindComponent(1);
    CGUIComponent* child = h.stack().FindComponent(2);
    child->SetParent(1);
    // The flag is set on the parent alone. The child follows because visibility is worked out
    // through its ancestors, and the argument decides whether linked parts may show.
    parent->Model().messageWindowLink = true;
    EXPECT_TRUE(child->IsTotalShow(true));
    EXPECT_FALSE(child->IsTotalShow(false));
    EXPECT_FALSE(parent->IsTotalShow(false));
}

TEST(Component, CheckBoxLinkHidesWhileUnchecked)
{
    partstest::EngineHarness h;
    CGUIComponent* part = h.stack().FindComponent(1);
    part->SetCheckBoxLink(2);
    EXPECT_TRUE(part->IsTotalShow(true)); // no such part: no link
    // A new check box starts unchecked, so the link takes effect and hides the part as soon as the
    // box exists.
    CGUIWidgetView* box = h.stack().FindComponent(2)->MakeWidgetView(kCheckBoxView);
    EXPECT_FALSE(part->IsTotalShow(true));
    box->SetChecked(true);
    EXPECT_TRUE(part->IsTotalShow(true));
}

TEST(Component, SetTypeSwitchesBetweenWidgetsAndSpriteKinds)
{
    partstest::EngineHarness h;
    CGUIComponent* part = h.stack().FindComponent(1);
    // A sprite kind applies to one state's slot and keeps the parts view.
    part->SetType(kLoopCGSprite, 1);
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(1)->GetType(), kLoopCGSprite);
    // Here the number selects a widget, so the view is replaced as a whole: the sprites go with it
    // and GetPartsView returns null.
    part->SetType(5, 0);
    EXPECT_EQ(part->GetViewType(), kListBoxView);
    EXPECT_EQ(part->GetPartsView(), nullptr);
    // Going back to a sprite kind builds a new parts view. Slot 1 is therefore a plain CG sprite
    // again and not the looping one set earlier.
    part->SetType(11, 2);
    ASSERT_NE(part->GetPartsView(), nullptr);
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(2)->GetType(), kCGSprite);
    EXPECT_EQ(part->GetPartsView()->Parts().GetSprite(1)->GetType(), kCGSprite); // the old sprites are gone
    // A type that names neither a widget nor a sprite kind leaves the part with a parts view.
    part->SetType(-1, 0);
    EXPECT_EQ(part->GetViewType(), kPartsView);
}

TEST(Component, MakeFamilyGivesEachViewOnceAndTheTypeItNames)
{
    partstest::EngineHarness h;
    CGUIComponent* part = h.stack().FindComponent(1);
    using Make = CGUIWidgetView* (*)(CGUIComponent*);
    // The rows all run on the same part, so each make function also has to replace the view left
    // by the row before it. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const struct {
        Make make;
        int type;
    } cases[] = {
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeButtonView(); }, kButtonView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeCheckBoxView(); }, kCheckBoxView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeVScrollbarView(); }, kVScrollbarView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeHScrollbarView(); }, kHScrollbarView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeTextBoxView(); }, kTextBoxView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeListBoxView(); }, kListBoxView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeComboBoxView(); }, kComboBoxView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeMultiTextBoxView(); }, kMultiTextBoxView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeLayoutBoxView(); }, kLayoutBoxView},
        {[](CGUIComponent* p) -> CGUIWidgetView* { return p->MakeRadioButtonBoxView(); }, kRadioButtonBoxView},
    };
    for (const auto& c : cases) {
        CGUIWidgetView* view = c.make(part);
        ASSERT_NE(view, nullptr) << c.type;
        EXPECT_EQ(view->GetType(), c.type);
        // A mark in the view's state: if the second call rebuilt the view, even at the same
        // address, the text would be lost.
        view->model.text = "kept";
        EXPECT_EQ(c.make(part), view) << c.type; // already that kind: the same view, its state kept
        EXPECT_EQ(view->model.text, "kept");
    }
    // The parts view is not a widget view, so asking for it here gives null, as does a number that
    // names no view.
    EXPECT_EQ(part->MakeWidgetView(kPartsView), nullptr);
    EXPECT_EQ(part->MakeWidgetView(-1), nullptr);
}

TEST(Component, ScreenCornersFollowTheOriginMode)
{
    partstest::EngineHarness h;
    CGUIComponent* part = h.MakeCGPart(1, 10, 10, 5, 5);
    // With this mode the origin sits at the middle of the picture. Half of 5 is 2 in whole
    // numbers, so the 5-wide picture runs from 10 - 2 = 8 to 13. Corners come as top left, top
    // right, bottom left, bottom right.
    part->Model().originMode = 5;
    float c[4][2];
    part->GetScreenCorners(1, c);
    const float expected[4][2] = {{8, 8}, {13, 8}, {8, 13}, {13, 13}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i][0], expected[i][0]);
        EXPECT_EQ(c[i][1], expected[i][1]);
    }
    // Unturned but scaled by 1: the projection gives the same corners.
    part->Model().rotateZ = 360.0f;
    part->Model().scaleX = 2.0f;
    part->GetScreenCorners(1, c);
    // Scaling works outwards from the origin at x 10, which has 2 pixels on its left and 3 on its
    // right: doubled, the edges are 6 and 16. The vertical scale is untouched, so the top stays at
    // 8.
    EXPECT_NEAR(c[0][0], 10 - 2 * 2, 0.01f);
    EXPECT_NEAR(c[1][0], 10 + 2 * 3, 0.01f);
    EXPECT_NEAR(c[0][1], 8, 0.01f);
}

} // namespace
} // namespace partsengine
