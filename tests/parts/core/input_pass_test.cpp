// The input pass of a layer and the parts controller: the events each input
// sequence gives, frame by frame.
#include <gtest/gtest.h>

#include <set>

#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/sprites/engine_wrappers.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

using partstest::InputFrame;
using Log = std::vector<std::string>;

InputFrame At(int x, int y, std::set<int> keys = {}) { return InputFrame{x, y, true, std::move(keys), 0, 0}; }

// Parts 10 (at 100,100) and 20 (at 300,300), 100 x 100 each, input active.
struct InputPass : ::testing::Test {
    InputPass()
    {
        h.MakeCGPart(10, 100, 100, 100, 100);
        h.MakeCGPart(20, 300, 300, 100, 100);
        h.stack().ActivateInput();
        h.Frame(At(0, 0)); // the first pass with a cursor only records it
        h.Drain();
    }
    partstest::EngineHarness h;
};

TEST_F(InputPass, EnterHoverPressClickLeave)
{
    h.Frame(At(150, 150));
    EXPECT_EQ(h.Drain(), (Log{"10:1(150,150)", "10:6(150,150,0)", "10:2(150,150)"}));
    h.Frame(At(150, 150)); // still: hover ticks only
    EXPECT_EQ(h.Drain(), (Log{"10:6(150,150,16)"}));
    h.Frame(At(150, 150, {1}));
    EXPECT_EQ(h.Drain(), (Log{"10:18()", "10:6(150,150,32)", "10:14(1)", "10:16(1)"}));
    EXPECT_EQ(h.stack().FindComponent(10)->GetView()->GetDisplayState(), 3);
    h.Frame(At(150, 150));
    EXPECT_EQ(h.Drain(), (Log{"10:6(150,150,48)", "10:5(150,150,1)", "10:17(1)"}));
    EXPECT_EQ(h.stack().GetInputLayer()->GetClickedPart(), 10);
    EXPECT_EQ(h.stack().FindComponent(10)->GetView()->GetDisplayState(), 2);
    h.Frame(At(500, 500));
    EXPECT_EQ(h.Drain(), (Log{"10:3(500,500)"}));
    EXPECT_EQ(h.stack().GetInputLayer()->GetClickedPart(), 0);
}

TEST_F(InputPass, FocusMovesWithPressesLostBeforeGained)
{
    h.Frame(At(150, 150, {1}));
    h.Frame(At(150, 150));
    h.Drain();
    h.Frame(At(350, 350, {1}));
    const Log log = h.Drain();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "10:19()");
    EXPECT_EQ(log[1], "20:18()");
    // A press on empty screen gives the focus to the background.
    h.Frame(At(350, 350));
    h.Drain();
    h.Frame(At(600, 20, {1}));
    EXPECT_EQ(h.Drain().front(), "20:19()");
}

TEST_F(InputPass, APressTakesTheFocusFromAHiddenPartToo)
{
    CGUIModel& hidden = h.stack().FindComponent(10)->Model();
    const struct {
        int x, y;
        Log lost; // the holder (the background while 10 is hidden), then 10
    } presses[] = {
        {350, 350, {"10:19()", "20:18()"}}, // on another part
        {600, 20, {"10:19()"}},             // on empty screen, the background holding it already
    };
    for (const auto& p : presses) {
        hidden.show = true;
        h.Frame(At(150, 150, {1}));
        h.Frame(At(150, 150));
        hidden.show = false;
        h.Drain();
        h.Frame(At(p.x, p.y, {1}));
        h.Frame(At(p.x, p.y));
        Log focus;
        for (const std::string& m : h.Drain())
            if (m.find(":18(") != std::string::npos || m.find(":19(") != std::string::npos)
                focus.push_back(m);
        EXPECT_EQ(focus, p.lost) << p.x;
        // Shown again, it does not take the wheel from the part pressed last.
        hidden.show = true;
        InputFrame wheel = At(p.x, p.y);
        wheel.wheelFirst = 1;
        h.Frame(wheel);
        const Log log = h.Drain();
        EXPECT_EQ(std::find(log.begin(), log.end(), "10:4(1,0)"), log.end()) << p.x;
    }
}

TEST_F(InputPass, ReleasingAwayFromThePartOnlySendsKeyUp)
{
    h.Frame(At(150, 150, {1}));
    h.Frame(At(600, 600, {1}));
    h.Drain();
    h.Frame(At(600, 600));
    EXPECT_EQ(h.Drain(), (Log{"10:17(1)"}));
    EXPECT_EQ(h.stack().FindComponent(10)->GetView()->GetDisplayState(), 1);
}

TEST_F(InputPass, DragMovesByTheCursorAndDropsOnTheTarget)
{
    h.stack().FindComponent(10)->GetPartsView()->SetDraggable(true);
    h.Frame(At(150, 150));
    h.Frame(At(150, 150, {1})); // the cursor does not move: no drag yet
    h.Drain();
    h.Frame(At(160, 170, {1}));
    CGUIModel& model = h.stack().FindComponent(10)->Model();
    EXPECT_EQ(model.x, 110.0f);
    EXPECT_EQ(model.y, 120.0f);
    Log log = h.Drain();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "10:7()");
    EXPECT_EQ(log[1], "10:8(150,150,160,170)");

    h.Frame(At(350, 350, {1}));
    log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "20:10(10)"), log.end());
    h.Frame(At(351, 350, {1}));
    log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "20:11(10,351,350)"), log.end());

    h.Frame(At(351, 350));
    log = h.Drain();
    const auto end = std::find(log.begin(), log.end(), "10:9()");
    const auto drop = std::find(log.begin(), log.end(), "20:12(10,351,350)");
    const auto left = std::find(log.begin(), log.end(), "20:13(10)");
    ASSERT_NE(end, log.end());
    ASSERT_NE(drop, log.end());
    ASSERT_NE(left, log.end());
    EXPECT_LT(end, drop);
    EXPECT_LT(drop, left);
}

TEST_F(InputPass, RightButtonCancelsTheDragAndPutsThePartBack)
{
    h.stack().FindComponent(10)->GetPartsView()->SetDraggable(true);
    h.Frame(At(150, 150, {1}));
    h.Frame(At(170, 150, {1}));
    h.Drain();
    h.Frame(At(180, 150, {1, 2}));
    const Log log = h.Drain();
    EXPECT_EQ(log.size() >= 2 ? Log(log.begin(), log.begin() + 2) : log, (Log{"10:8(150,150,150,150)", "10:9()"}));
    CGUIModel& model = h.stack().FindComponent(10)->Model();
    EXPECT_EQ(model.x, 100.0f);
    // Until the right button is up nothing but bookkeeping runs.
    h.Frame(At(190, 150, {1, 2}));
    EXPECT_TRUE(h.Drain().empty());
    EXPECT_EQ(model.x, 100.0f);
}

TEST_F(InputPass, RemovingTheDraggedPartOrTheDropTargetEndsTheirParts)
{
    h.stack().FindComponent(10)->GetPartsView()->SetDraggable(true);
    h.Frame(At(150, 150));
    h.Frame(At(150, 150, {1}));
    h.Frame(At(350, 350, {1})); // over part 20, the drop target
    h.stack().RemoveComponent(20);
    h.Frame(At(360, 350, {1}));
    h.stack().FindComponent(10)->SetType(kListBoxView, 0); // the dragged part's controller goes too
    h.Frame(At(370, 350, {1}));
    h.Frame(At(370, 350, {1, 2}));
    h.Frame(At(370, 350));
    h.Drain();
}

TEST_F(InputPass, KeyRepeatAfterMoreThan500ThenEvery80Milliseconds)
{
    // Strokes of a held Enter, as milliseconds after the press, for frames of
    // each length: the first repeat in the first frame past 500 ms, then the
    // first frame past each further 80 ms.
    const struct {
        int frame;
        std::vector<int> strokes;
    } cases[] = {
        {10, {0, 510, 600, 690, 780}}, {20, {0, 520, 620, 720}}, {80, {0, 560, 720}},
        {100, {0, 600, 700, 800}},     {250, {0, 750}},
    };
    for (const auto& c : cases) {
        h.Frame(At(150, 150, {1})); // part 10 takes the focus
        h.Frame(At(150, 150));
        h.Drain();
        std::vector<int> strokes;
        for (int t = 0; t <= 800; t += c.frame) {
            h.Frame(At(150, 150, {13}), c.frame);
            for (const std::string& m : h.Drain())
                if (m == "10:16(13)")
                    strokes.push_back(t);
        }
        EXPECT_EQ(strokes, c.strokes) << c.frame << " ms frames";
        h.Frame(At(150, 150)); // released: the next press waits the full first delay again
        h.Drain();
    }
}

TEST_F(InputPass, LeftButtonHeldAwayFromTheFocusPartGivesNoStroke)
{
    h.Frame(At(600, 600, {1})); // the background takes the focus
    h.Frame(At(600, 600));
    // Part 10 holds the focus while the left button goes down away from it.
    h.stack().GetInputLayer()->GetBackgroundController()->hasFocus = false;
    h.stack().FindComponent(10)->GetPartsView()->Controller().SetFocus();
    h.Drain();
    h.stack().FindComponent(10)->GetPartsView()->Controller().keyStates[0] = 0;
    h.input.frame = At(600, 600, {1});
    h.stack().FindComponent(10)->GetPartsView()->Controller().UpdateKeys();
    h.stack().FindComponent(10)->GetPartsView()->Controller().repeatElapsed = 600;
    h.stack().FindComponent(10)->GetPartsView()->Controller().UpdateKeys();
    EXPECT_EQ(h.Drain(), (Log{"10:14(1)", "10:15(1)"}));
}

TEST_F(InputPass, OnlyTheInputLayerAndOnlyShownPartsGetInput)
{
    CGUIControllerStack& s = h.stack();
    // Below the pushed layer (a dialog's) a check box and a draggable part do
    // not answer either.
    CGUIComponent* boxPart = s.FindComponent(30);
    boxPart->Model().x = 500;
    boxPart->Model().y = 500;
    CGUICheckBoxView* box = boxPart->MakeCheckBoxView();
    s.FindComponent(10)->GetPartsView()->SetDraggable(true);
    // The check box's first frame, the cursor away from it.
    h.Frame(At(700, 700));
    h.Drain();
    s.PushLayer(s.AllocateNumber(), -1); // current: the input layer from now on
    s.ActivateInput();
    h.Frame(At(150, 150));
    h.Frame(At(150, 150, {1}));
    h.Frame(At(250, 250, {1}));
    h.Frame(At(250, 250));
    h.Frame(At(505, 505, {1}));
    h.Frame(At(505, 505));
    EXPECT_TRUE(h.Drain().empty());
    EXPECT_FALSE(box->Model().checked);
    EXPECT_EQ(s.FindComponent(10)->Model().x, 100.0f);

    s.SelectCurrentLayer(s.Layers().front()->GetId());
    h.stack().FindComponent(10)->Model().show = false;
    h.Frame(At(150, 150));
    h.Frame(At(150, 150, {1}));
    EXPECT_TRUE(h.Drain().empty());
}

TEST_F(InputPass, PassCursorPartDoesNotBlockTheHoverBelowAndIsNeverPressed)
{
    CGUIComponent* cover = h.MakeCGPart(30, 100, 100, 100, 100, false);
    cover->SetZ(5);
    cover->GetPartsView()->SetPassCursor(true);
    h.Frame(At(150, 150));
    Log log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "30:1(150,150)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "10:1(150,150)"), log.end());
    h.Frame(At(150, 150, {1}));
    log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "10:18()"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "30:18()"), log.end());
}

TEST_F(InputPass, OverlappingPartsTheLaterInDrawOrderTakesThePress)
{
    h.MakeCGPart(40, 120, 120, 100, 100)->SetZ(1);
    h.Frame(At(150, 150, {1}));
    const Log log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "40:18()"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "10:18()"), log.end());
}

TEST_F(InputPass, AButtonHeldAtActivationIsNoPress)
{
    CGUIControllerStack& s = h.stack();
    s.DeactivateInput();
    h.input.frame = At(150, 150, {1});
    s.ActivateInput();
    h.Frame(At(150, 150, {1}));
    h.Frame(At(150, 150, {1}));
    Log log = h.Drain();
    EXPECT_EQ(std::find(log.begin(), log.end(), "10:18()"), log.end());
    h.Frame(At(150, 150));
    h.Frame(At(150, 150, {1}));
    log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "10:18()"), log.end());
}

TEST_F(InputPass, InactiveInputGivesNoEventsAndACursorOutsideTheWindowLeavesEveryPart)
{
    h.Frame(At(150, 150));
    h.Drain();
    EXPECT_EQ(h.stack().FindComponent(10)->GetView()->GetDisplayState(), 2);
    // Out of the window, neither captured nor focused: the part under it
    // before is left all the same (at 0, 0: no position can be read), and
    // shows its normal look again.
    InputFrame outside = At(150, 150);
    outside.inside = false;
    h.Frame(outside);
    EXPECT_EQ(h.Drain(), (Log{"10:3(0,0)"}));
    EXPECT_EQ(h.stack().FindComponent(10)->GetView()->GetDisplayState(), 1);
    h.Frame(outside);
    EXPECT_TRUE(h.Drain().empty());
    h.Frame(At(160, 160)); // back: only recorded
    EXPECT_TRUE(h.Drain().empty());
    h.Frame(At(160, 160));
    EXPECT_EQ(h.Drain(), (Log{"10:1(160,160)", "10:6(160,160,0)", "10:2(160,160)"}));

    h.stack().DeactivateInput();
    h.Frame(At(170, 170, {1}));
    EXPECT_TRUE(h.Drain().empty());
}

TEST_F(InputPass, TheBackgroundPressSoundPlaysOnAClickOnEmptyScreen)
{
    h.stack().backgroundPressSound = 8;
    h.Frame(At(700, 20));
    CGUIPartsView* background = h.stack().GetInputLayer()->GetBackground()->GetPartsView();
    EXPECT_EQ(background->GetStateSound(3), 8);
    EXPECT_EQ(background->Parts().GetHeldSoundNumber(3), 8);
    h.Frame(At(700, 20, {1}));
    h.Frame(At(700, 20));
    EXPECT_EQ(h.sounds.played, (std::vector<int>{8}));
    EXPECT_TRUE(h.Drain().empty()); // the background's events reach no script
}

TEST_F(InputPass, WheelGoesToTheFocusPart)
{
    h.Frame(At(150, 150, {1}));
    h.Frame(At(150, 150));
    h.Drain();
    InputFrame wheel = At(600, 600);
    wheel.wheelFirst = 2;
    h.Frame(wheel);
    const Log log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "10:4(2,0)"), log.end());
}

// The state slot whose picture is drawn, -1 when none is.
int DrawnSlot(CGUIComponent* part)
{
    int drawn = -1;
    for (int slot = 0; slot < 4; ++slot) {
        const int number = part->GetPartsView()->Parts().GetSprite(slot)->GetSpriteNumber();
        const chipmunk::CSprite* sprite =
            GetChipmunkSpriteEngineComponent()->GetModel().GetCurrentScene().sprites.Find(number);
        if (sprite && sprite->show)
            drawn = slot;
    }
    return drawn;
}

TEST(StateFallback, AStateWithNothingToShowGivesWayUnlessThePartsStateIsLocked)
{
    const struct {
        std::set<int> pictures; // slots holding a CG
        int state;
        bool locked;
        int shown; // GetDisplayState
        int drawn;
    } cases[] = {
        {{1}, 2, false, 1, 1},       {{1}, 3, false, 1, 1},       {{1, 2}, 3, false, 2, 2},
        {{1, 3}, 2, false, 1, 1},    {{1, 2, 3}, 3, false, 3, 3}, {{1}, 0, false, 1, 1},
        {{0, 1}, 0, false, 0, -1}, // slot 0 is never drawn
        {{1}, 2, true, 2, -1},     // no fallback while the state is locked
    };
    for (const auto& c : cases) {
        partstest::EngineHarness h;
        CGUIComponent* part = h.MakeCGPart(1, 10, 10, 20, 20);
        CLLParts& slots = part->GetPartsView()->Parts();
        slots.GetCGSprite(0)->SetCG(c.pictures.count(0) ? "cg20x20" : "", 0);
        // Selected while it has a picture: the state is resolved again
        // when its picture goes.
        part->GetPartsView()->SetDisplayState(c.state);
        for (int slot = 1; slot < 4; ++slot)
            if (!c.pictures.count(slot))
                slots.GetCGSprite(slot)->SetCG("", 0);
        part->Model().stateLock = c.locked;
        h.Frame({});
        EXPECT_EQ(part->GetView()->GetDisplayState(), c.shown) << "state " << c.state;
        EXPECT_EQ(DrawnSlot(part), c.drawn) << "state " << c.state;
    }
}

TEST(StateFallback, APartWithOnlyItsNormalPictureIsDrawnUnderTheCursorAndWhileDragged)
{
    // A draggable gem and the slot it is dropped on, each with nothing but a
    // state 1 picture: neither may vanish on hover, press, drag or drop.
    partstest::EngineHarness h;
    CGUIComponent* gem = h.MakeCGPart(10, 100, 100, 50, 50, false);
    CGUIComponent* slot = h.MakeCGPart(20, 300, 100, 60, 60, false);
    for (CGUIComponent* part : {gem, slot})
        for (int state = 2; state < 4; ++state)
            part->GetPartsView()->Parts().GetCGSprite(state)->SetCG("", 0);
    gem->SetZ(1);
    gem->GetPartsView()->SetDraggable(true);
    h.stack().ActivateInput();
    h.Frame(At(0, 0));

    h.Frame(At(120, 120));
    h.Frame(At(120, 120, {1}));
    EXPECT_EQ(DrawnSlot(gem), 1);
    h.Frame(At(320, 125, {1}));
    EXPECT_EQ(gem->Model().x, 300.0f);
    EXPECT_EQ(gem->Model().y, 105.0f);
    EXPECT_EQ(h.SlotSprite(gem, 1)->x, 300);
    EXPECT_EQ(DrawnSlot(gem), 1);
    EXPECT_EQ(DrawnSlot(slot), 1);
    h.Drain();
    h.Frame(At(320, 125));
    const Log log = h.Drain();
    EXPECT_NE(std::find(log.begin(), log.end(), "20:12(10,320,125)"), log.end());
    EXPECT_EQ(DrawnSlot(gem), 1);
    EXPECT_EQ(DrawnSlot(slot), 1);
}

} // namespace
} // namespace partsengine
