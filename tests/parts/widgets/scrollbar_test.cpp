// Scroll bars on the engine: the value and its reports, the bar's length and
// the size guard, dragging the bar and clicking into the track, the arrows'
// key repeat, the layout of both kinds and their records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/widgets/gui_hscrollbar_view.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "parts/widgets/gui_vscrollbar_view.h"
#include "platform/text/sjis.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

using partstest::InputFrame;
using Log = std::vector<std::string>;
using P = CConstructionProcess;

InputFrame At(int x, int y, std::set<int> keys = {}) { return InputFrame{x, y, true, std::move(keys), 0, 0}; }

// The messages of one type.
Log OfType(const Log& log, int type)
{
    Log out;
    const std::string tag = ":" + std::to_string(type) + "(";
    for (const std::string& m : log)
        if (m.find(tag) != std::string::npos)
            out.push_back(m);
    return out;
}

std::vector<int> Words(const P& step, std::initializer_list<P::Word> words)
{
    std::vector<int> out{step.Kind()};
    for (P::Word w : words)
        out.push_back(step.values[w]);
    return out;
}

const std::vector<P>& Steps(CGUIComponent* inner, int state)
{
    return inner->GetPartsView()->Parts().GetConstructionSprite(state)->processes;
}

// Horizontal scroll bar 10 at (100, 100): 256 x 24, buttons of 24, total 100,
// visible 10 (range 90), so the track runs from x 124 to 332 and the bar is
// 20 long; input active, its first frame seen.
struct HScrollbar : ::testing::Test {
    HScrollbar()
    {
        part = h.stack().FindComponent(10);
        part->Model().x = 100;
        part->Model().y = 100;
        bar = part->MakeHScrollbarView();
        bar->model.SetRange(100, 10);
        h.stack().ActivateInput();
        h.Frame(At(0, 0));
        first = h.Drain();
    }
    CGUIWidgetModel& M() { return bar->model; }
    float BarX() { return bar->Bar()->Model().x; }
    partstest::EngineHarness h;
    CGUIComponent* part = nullptr;
    CGUIHScrollbarView* bar = nullptr;
    Log first;
};

TEST_F(HScrollbar, EveryChangeOfTheValueIsReportedOnceAsEvent20)
{
    EXPECT_EQ(first, (Log{"10:23()"})); // position 0, ratio 0: nothing to report yet
    const struct {
        const char* what;
        std::function<void(CGUIWidgetModel&)> change;
        int position;
        float ratio;
        Log reports;
    } cases[] = {
        {"beyond the end", [](CGUIWidgetModel& m) { m.SetPosition(1000); }, 90, 1.0f, {"10:20(90,90)"}},
        {"below 0", [](CGUIWidgetModel& m) { m.SetPosition(-5); }, 0, 0.0f, {"10:20(0,90)"}},
        {"a ratio, truncated", [](CGUIWidgetModel& m) { m.SetRange(10, 1), m.SetPositionRatio(0.5f); }, 4, 0.5f,
         {"10:20(4,9)"}},
        {"a ratio above 1", [](CGUIWidgetModel& m) { m.SetPositionRatio(2.0f); }, 9, 1.0f, {"10:20(9,9)"}},
        {"the same place again", [](CGUIWidgetModel& m) { m.SetPosition(9); }, 9, 1.0f, {}},
        {"a total that cuts the position", [](CGUIWidgetModel& m) { m.SetRange(100, 10), m.SetPosition(90),
                                                                     m.SetRange(50, 10); },
         40, 1.0f, {"10:20(40,40)"}},
        {"no range", [](CGUIWidgetModel& m) { m.SetRange(10, 10); }, 0, 1.0f, {"10:20(0,0)"}},
        {"the widest range", [](CGUIWidgetModel& m) { m.SetRange(INT32_MAX, -1), m.SetPositionRatio(1.0f); },
         INT32_MAX, 1.0f, {"10:20(2147483647,2147483647)"}},
    };
    for (const auto& c : cases) {
        c.change(M());
        EXPECT_EQ(M().position, c.position) << c.what;
        EXPECT_FLOAT_EQ(M().ratio, c.ratio) << c.what;
        h.Frame(At(0, 0));
        EXPECT_EQ(OfType(h.Drain(), 20), c.reports) << c.what;
    }
}

TEST_F(HScrollbar, TheBarsLengthFollowsTheShareShownAndTheSizeGuardWidens)
{
    EXPECT_EQ(bar->GetBarLength(), 20); // 208 / 100 x 10
    const std::vector<P>& normal = Steps(bar->Bar(), 1);
    ASSERT_EQ(normal.size(), 3u);
    EXPECT_EQ(Words(normal[0], {P::kWidth, P::kHeight}), (std::vector<int>{1, 20, 24}));
    EXPECT_EQ(Words(normal[1], {P::kRed, P::kAlpha}), (std::vector<int>{4, 160, 255}));
    EXPECT_EQ(Words(normal[2], {P::kRed, P::kEndRed}), (std::vector<int>{9, 140, 160}));
    EXPECT_EQ(Words(Steps(bar->Bar(), 3)[2], {P::kRed, P::kEndRed}), (std::vector<int>{9, 120, 140}));
    EXPECT_EQ(Words(Steps(bar->Track(), 1)[0], {P::kWidth, P::kHeight}), (std::vector<int>{1, 208, 24}));

    M().SetRange(-1, -10000); // no share to show: held to the track, not 2080000
    EXPECT_EQ(bar->GetBarLength(), 208);
    EXPECT_EQ(M().width, 256);
    M().SetRange(1000, 10);
    EXPECT_EQ(bar->GetBarLength(), 16); // 2.08 raised to the least length

    // Sounds and the step are stored without a rebuild; the sounds reach
    // the arrows and the bar at the next one.
    M().Set(M().cursorSound, 5, false);
    M().Set(M().step, 4, false);
    EXPECT_EQ(bar->Bar()->GetPartsView()->GetStateSound(2), 0);
    // Narrower than both buttons and the bar: the model is widened.
    M().SetSize(40, 24);
    EXPECT_EQ(bar->Bar()->GetPartsView()->GetStateSound(2), 5);
    EXPECT_EQ(bar->SecondButton()->GetWidgetView()->model.cursorSound, 5);
    EXPECT_EQ(M().width, 24 + 24 + 16);
    EXPECT_EQ(bar->GetStateWidth(1), 64);
    EXPECT_EQ(Words(Steps(bar->Track(), 1)[0], {P::kWidth, P::kHeight}), (std::vector<int>{1, 16, 24}));

    // A bar CG sets the length; the states without their own CG are plain.
    h.AddCG(std::string("s") + platform::text::Sjis("／バー／通常"), 30, 24);
    static_cast<CGUIHScrollbarModel&>(M()).SetCGName("s");
    EXPECT_EQ(bar->GetBarLength(), 30);
    EXPECT_EQ(M().width, 24 + 24 + 30);
    EXPECT_EQ(Steps(bar->Bar(), 1)[0].Kind(), 2);
    EXPECT_EQ(Words(Steps(bar->Bar(), 2)[0], {P::kWidth}), (std::vector<int>{1, 30}));
}

TEST_F(HScrollbar, WithoutRangeTheBarHidesTheArrowsAreDisabledAndNothingMoves)
{
    M().SetRange(10, 10);
    h.Frame(At(0, 0));
    EXPECT_EQ(bar->GetBarLength(), 0);
    EXPECT_FALSE(bar->Bar()->Model().show);
    EXPECT_FALSE(bar->FirstButton()->GetWidgetView()->model.enabled);
    h.Drain();
    for (const InputFrame& f : {At(200, 110, {1}), At(250, 110, {1}), At(250, 110), At(340, 110, {1}), At(340, 110)})
        h.Frame(f);
    EXPECT_EQ(std::pair(M().position, M().ratio), std::pair(0, 1.0f));
    EXPECT_FALSE(bar->Bar()->Model().stateLock);
    // The presses on the track and the arrow still reach the script.
    EXPECT_EQ(OfType(h.Drain(), 16), (Log{"10:16(1)", "10:16(1)"}));
    // With range again the arrows take their enabled look.
    M().SetRange(100, 10);
    EXPECT_TRUE(bar->FirstButton()->GetWidgetView()->model.enabled);
}

TEST_F(HScrollbar, AClickIntoTheTrackCentresTheBarThenDragsItUnderTheLock)
{
    // Free track 208 - 20 = 188: the cursor at 124 + 10 + 94 is half-way.
    h.Frame(At(228, 110));
    EXPECT_EQ(h.Drain(), (Log{"10:2(228,110)", "10:1(228,110)", "10:6(228,110,0)"}));
    h.Frame(At(228, 110, {1}));
    EXPECT_EQ(std::pair(M().position, M().ratio), std::pair(45, 0.5f));
    EXPECT_TRUE(bar->Bar()->Model().stateLock);
    EXPECT_EQ(bar->Bar()->GetView()->GetDisplayState(), 3);
    EXPECT_EQ(OfType(h.Drain(), 20), (Log{"10:20(45,90)"}));
    EXPECT_EQ(BarX(), 100.0f + 24 + 94);

    // The bar follows the cursor from where it was grabbed, also off the bar.
    const struct {
        int x, y, position;
    } drag[] = {{275, 110, 67}, {322, 300, 90}, {0, 300, 0}, {228, 500, 45}};
    for (const auto& d : drag) {
        h.Frame(At(d.x, d.y, {1}));
        EXPECT_EQ(M().position, d.position) << d.x;
        EXPECT_EQ(bar->Bar()->GetView()->GetDisplayState(), 3) << d.x;
    }
    h.Frame(At(228, 500));
    EXPECT_FALSE(bar->Bar()->Model().stateLock);
    h.Frame(At(228, 500));
    EXPECT_EQ(bar->Bar()->GetView()->GetDisplayState(), 1);
    EXPECT_EQ(M().position, 45);
}

TEST_F(HScrollbar, DraggingTheBarKeepsTheGrabOffset)
{
    M().SetPosition(45); // the bar at 218..238
    h.Frame(At(230, 110));
    h.Frame(At(230, 110, {1}));
    EXPECT_EQ(M().position, 45); // a press on the bar does not jump
    h.Frame(At(230 + 47, 110, {1}));
    EXPECT_EQ(M().position, 67);
    EXPECT_FLOAT_EQ(M().ratio, 0.75f);
    EXPECT_EQ(BarX(), 100.0f + 24 + 141);
    h.Frame(At(230 + 47, 110));
    EXPECT_FALSE(bar->Bar()->Model().stateLock);
}

TEST_F(HScrollbar, AHeldArrowStepsAtOnceAfter500MsThenEvery80Ms)
{
    M().SetPosition(50);
    M().Set(M().step, 3, false);
    h.Frame(At(340, 110)); // over the right arrow
    // Each frame: how long it took and the position after it.
    const struct {
        int elapsed, position;
    } held[] = {{16, 53}, {500, 53}, {1, 56}, {80, 56}, {1, 59}, {81, 62}, {81, 65}};
    int time = -16; // from the press
    for (const auto& f : held) {
        h.Frame(At(340, 110, {1}), f.elapsed);
        time += f.elapsed;
        EXPECT_EQ(M().position, f.position) << time;
    }
    // Off the arrow the repeat stops; the left arrow steps back.
    h.Frame(At(340, 300, {1}), 200);
    h.Frame(At(340, 300, {1}), 200);
    EXPECT_EQ(M().position, 65);
    h.Frame(At(340, 300));
    h.Frame(At(110, 110));
    h.Frame(At(110, 110, {1}));
    EXPECT_EQ(M().position, 62);
    const Log log = h.Drain();
    EXPECT_EQ(OfType(log, 20).back(), "10:20(62,90)");
    EXPECT_EQ(OfType(log, 14), (Log{"10:14(1)", "10:14(1)"}));
}

TEST_F(HScrollbar, HoverSumsOverTheInnerPartsAndTheFocusIsTheBars)
{
    h.Frame(At(110, 110), 10); // the left arrow
    h.Frame(At(110, 110), 10);
    h.Frame(At(200, 110), 10); // the track: the arrow's 10 ms are kept
    EXPECT_EQ(OfType(h.Drain(), 6), (Log{"10:6(110,110,0)", "10:6(110,110,10)", "10:6(200,110,10)"}));
    EXPECT_EQ(bar->GetDisplayState(), 1); // the track's first hover time is 0
    h.Frame(At(200, 110, {1}), 10);
    EXPECT_EQ(bar->GetDisplayState(), 2);
    EXPECT_TRUE(bar->HasFocus());
    EXPECT_EQ(OfType(h.Drain(), 18), (Log{"10:18()"}));
    h.Frame(At(200, 500), 10);
    h.Frame(At(0, 500, {1}), 10);
    const Log log = h.Drain();
    EXPECT_EQ(OfType(log, 3), (Log{"10:3(200,500)"}));
    EXPECT_EQ(OfType(log, 19), (Log{"10:19()"}));
    EXPECT_FALSE(bar->HasFocus());
    EXPECT_EQ(bar->GetDisplayState(), 1);
}

TEST_F(HScrollbar, HidingTheBarUnderTheCursorEndsItsHover)
{
    h.Frame(At(110, 110));
    part->Model().show = false;
    part->Model().dirty = true;
    h.Frame(At(110, 110));
    h.Frame(At(110, 110));
    EXPECT_EQ(OfType(h.Drain(), 3), (Log{"10:3(110,110)"}));
    h.Frame(At(110, 110));
    EXPECT_EQ(h.Drain(), Log{});
    EXPECT_EQ(bar->GetDisplayState(), 1);
}

// Both kinds laid out from the same model: position 45 of 90, origin mode 5.
TEST(Scrollbars, TheVerticalBarIsTheHorizontalTurned)
{
    for (const bool vertical : {false, true}) {
        partstest::EngineHarness h;
        CGUIComponent* part = h.stack().FindComponent(10);
        part->Model().x = 300;
        part->Model().y = 300;
        part->Model().originMode = 5;
        CGUIScrollbarView* bar = vertical ? static_cast<CGUIScrollbarView*>(part->MakeVScrollbarView())
                                          : static_cast<CGUIScrollbarView*>(part->MakeHScrollbarView());
        bar->model.SetRange(100, 10);
        bar->model.SetPosition(45);
        h.stack().ActivateInput();
        h.Frame(At(0, 0));
        EXPECT_EQ(bar->GetStateWidth(1), vertical ? 24 : 256) << vertical;
        EXPECT_EQ(bar->GetStateHeight(1), vertical ? 256 : 24) << vertical;
        // The top-left corner is (300 - 128, 300 - 12), turned for the vertical bar.
        const float across = 300 - 12, along = 300 - 128;
        const float wantAlong[4] = {along, along + 256 - 24, along + 24 + 94, along + 24};
        for (std::size_t i = 0; i < 4; ++i) {
            const CGUIModel& m = bar->InnerParts()[i]->Model();
            EXPECT_EQ(vertical ? m.y : m.x, wantAlong[i]) << vertical << i;
            EXPECT_EQ(vertical ? m.x : m.y, across) << vertical << i;
        }
        EXPECT_EQ(Words(Steps(bar->Bar(), 1)[0], {P::kWidth, P::kHeight}),
                  vertical ? (std::vector<int>{1, 24, 20}) : (std::vector<int>{1, 20, 24}));
        // The vertical bar keeps the cursor's moves to itself.
        const int x = vertical ? 300 : 300 - 128 + 30, y = vertical ? 300 - 128 + 30 : 300;
        h.Drain();
        h.Frame(At(x, y));
        EXPECT_EQ(OfType(h.Drain(), 2).size(), vertical ? 0u : 1u) << vertical;
        EXPECT_TRUE(bar->HitTest(x, y, true)) << vertical;
    }
}

// Each kind's record as saved, through the single-part load of the engine.
TEST(Scrollbars, TheRecordRoundTripsThroughThePartLoadAndEveryShortRecordFails)
{
    for (const int type : {kVScrollbarView, kHScrollbarView}) {
        partstest::EngineHarness h;
        CGUIWidgetView* view = h.stack().FindComponent(10)->MakeWidgetView(type);
        CGUIWidgetModel& m = view->model;
        m.Set(m.cursorSound, 7, false);
        m.Set(m.clickSound, 8, false);
        m.SetSize(30, 300);
        m.Set(m.buttonLength1, 20);
        m.Set(m.buttonLength2, 0);
        m.SetRange(200, 50);
        m.SetPosition(60);
        m.Set(m.step, 5, false);
        if (type == kVScrollbarView)
            static_cast<CGUIVScrollbarModel&>(m).SetCGName("pic");
        else
            static_cast<CGUIHScrollbarModel&>(m).SetCGName("pic");
        fileimage::CFileImageMaker image;
        ASSERT_TRUE(view->Save(image));
        const std::vector<unsigned char> bytes = image.GetBuffer();
        EXPECT_EQ(bytes.size(), 11u * 4u + 4u) << type;

        std::vector<std::int32_t> elements;
        ASSERT_TRUE(h.engine().SavePart(10, elements));
        ASSERT_TRUE(h.engine().LoadPart(12, elements));
        CGUIWidgetView* copy = h.stack().FindComponent(12)->GetWidgetView();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->GetType(), type);
        const CGUIWidgetModel& got = copy->model;
        EXPECT_EQ(std::tuple(got.cursorSound, got.clickSound, got.width, got.height, got.buttonLength1,
                             got.buttonLength2, got.total, got.visible, got.position, got.ratio, got.step, got.cgName),
                  std::tuple(7, 8, m.width, m.height, 20, 0, 200, 50, 60, 0.4f, 5, std::string("pic")))
            << type;
        EXPECT_EQ(got.partNames, m.partNames);
        // The sounds reach the inner parts at the load's rebuild.
        EXPECT_EQ(static_cast<CGUIScrollbarView*>(copy)->Bar()->GetPartsView()->GetStateSound(2), 7);

        for (std::size_t size = 0; size < bytes.size(); ++size) {
            fileimage::CFileImageAnalyser cut(bytes.data(), size);
            EXPECT_FALSE(copy->Load(cut, false)) << type << " " << size;
        }
        EXPECT_EQ(copy->model.position, 60); // a failed load leaves the model
    }
}

TEST(Scrollbars, ALoadedValueOutsideItsRangeIsHeld)
{
    partstest::EngineHarness h;
    CGUIHScrollbarView* view = h.stack().FindComponent(10)->MakeHScrollbarView();
    const struct {
        int total, visible, position;
        float ratio;
        int wantPosition;
        float wantRatio;
    } cases[] = {
        {100, 10, 500, std::nanf(""), 90, 1.0f},
        {100, 10, -3, -2.0f, 0, 0.0f},
        {10, 20, 5, 0.5f, 0, 0.5f},
        {100, 10, 30, 0.25f, 30, 0.25f}, // as saved
    };
    for (const auto& c : cases) {
        fileimage::CFileImageMaker image;
        image.WriteInt(0).WriteInt(0).WriteInt(256).WriteInt(24).WriteInt(24).WriteInt(24);
        image.WriteInt(c.total).WriteInt(c.visible).WriteInt(c.position).WriteFloat(c.ratio).WriteInt(1);
        image.WriteString("");
        fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetBuffer().size());
        ASSERT_TRUE(view->Load(reader, false));
        EXPECT_EQ(view->model.position, c.wantPosition) << c.position;
        EXPECT_EQ(view->model.ratio, c.wantRatio) << c.position;
    }
}

} // namespace
} // namespace partsengine
