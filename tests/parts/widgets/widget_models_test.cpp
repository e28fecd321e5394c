// The widget models' own operations and the check box, list box and
// radio-button box views built on them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"
#include "platform/text/sjis.h"
#include "tests/support/parts_harness.h"

using namespace partsengine;

namespace {

// Models hold this through a plain observer pointer, so each test declares it before the models it
// watches. It counts calls, not changed values: one update that changes two values adds 1.
struct Counter final : IUpdateEvent {
    void OnModelUpdate() override { ++count; }
    int count = 0;
};

// The base is joined as given, while each suffix goes through Sjis first. Order matters, because
// the result is compared with partNames as a whole list.
std::vector<std::string> Names(const std::string& base, std::initializer_list<const char*> suffixes)
{
    std::vector<std::string> names;
    for (const char* suffix : suffixes)
        names.push_back(base + platform::text::Sjis(suffix));
    return names;
}

// Takes a model through a new name, the same name and the empty name. The count must be 1 after
// the second call and 2 after the third; with the empty name the list is not emptied, it holds the
// bare suffixes.
template <class Model>
void ExpectCGNames(std::initializer_list<const char*> suffixes)
{
    Counter counter;
    Model m;
    m.observer = &counter;
    m.SetCGName("b");
    EXPECT_EQ(m.cgName, "b");
    EXPECT_EQ(m.partNames, Names("b", suffixes));
    m.SetCGName("b"); // unchanged: nothing
    EXPECT_EQ(counter.count, 1);
    m.SetCGName("");
    EXPECT_EQ(m.partNames, Names("", suffixes));
    EXPECT_EQ(counter.count, 2);
}

} // namespace

TEST(WidgetModels, SetCGNameDerivesEachWidgetsPartNamesOnceAChange)
{
    ExpectCGNames<CGUIButtonModel>({"／通常", "／オン", "／ダウン", "／無効"});
    ExpectCGNames<CGUICheckBoxModel>(
        {"／通常", "／オン", "／ダウン", "／チェック／通常", "／チェック／オン", "／チェック／ダウン"});
    ExpectCGNames<CGUIVScrollbarModel>({"／上ボタン", "／下ボタン", "／バー", "／背景"});
    ExpectCGNames<CGUIHScrollbarModel>({"／左ボタン", "／右ボタン", "／バー", "／背景"});
    ExpectCGNames<CGUIMultiTextBoxModel>({"／横スクロール", "／縦スクロール", "／背景"});
}

TEST(WidgetModels, SetTextStyleCopiesOnlyADifferentStyleAndTheTextBoxFollowsWithItsInnerHeight)
{
    const CCharSpriteProperty style(1, 20, 1, 2, 3, 0.5f, 1.0f, 4, 5, 6);
    Counter counter;
    CGUIListBoxModel list;
    list.observer = &counter;
    list.SetTextStyle(style);
    list.SetTextStyle(style);
    EXPECT_EQ(list.style, style);
    EXPECT_EQ(counter.count, 1);

    // The same counter now watches a second model, so the 2 expected below is one update from the
    // list box and one from this box, the latter covering both style and inner height.
    CGUITextBoxModel box;
    box.observer = &counter;
    box.width = 200, box.height = 40, box.margin = 6;
    box.SetTextStyle(style);
    EXPECT_EQ(box.innerHeight, 34);
    // The text box's font size is its height less the margin, whatever the style says.
    CCharSpriteProperty sized = style;
    sized.size = 34;
    EXPECT_EQ(box.style, sized);
    EXPECT_EQ(counter.count, 2);
}

// The last position is total - visible and the ratio is the position's share of it: 100 - 10 = 90,
// so 45 gives 0.5. Going the other way, ratio 0.5 over a range of 9 gives 4.5, which becomes
// position 4, while the ratio stays 0.5 and does not turn into 4 / 9.
TEST(WidgetModels, ScrollPositionsAreHeldToTheRange)
{
    struct Case {
        int total, visible;
        bool byRatio;
        int position;
        float ratio;
        int wantPosition;
        float wantRatio;
    } cases[] = {
        {100, 10, false, -5, 0, 0, 0.0f},       {100, 10, false, 1000, 0, 90, 1.0f},
        {100, 10, false, 45, 0, 45, 0.5f},      {10, 10, false, 3, 0, 0, 1.0f}, // no range: position 0, ratio 1
        {10, 1, true, 0, 0.5f, 4, 0.5f},                                        // truncated, the ratio as asked
        {10, 1, true, 0, 2.0f, 9, 1.0f},        {10, 1, true, 0, -1.0f, 0, 0.0f},
        {10, 1, true, 0, 0.0f / 0.0f, 9, 1.0f}, // NaN
    };
    for (const Case& c : cases) {
        CGUIVScrollbarModel bar;
        bar.total = c.total, bar.visible = c.visible;
        if (c.byRatio)
            bar.SetPositionRatio(c.ratio);
        else
            bar.SetPosition(c.position);
        EXPECT_EQ(bar.position, c.wantPosition) << c.total << " " << c.position << " " << c.ratio;
        EXPECT_FLOAT_EQ(bar.ratio, c.wantRatio) << c.total << " " << c.position << " " << c.ratio;
    }
    Counter counter;
    CGUIHScrollbarModel bar;
    bar.observer = &counter;
    bar.total = 100, bar.visible = 10;
    // Position 90 ends the 100 - 10 range, so its ratio is already 1 and the next call finds
    // nothing to change. Assigning total and visible directly sent no update either.
    bar.SetPosition(90);
    bar.SetPositionRatio(1.0f); // the same place: nothing
    EXPECT_EQ(counter.count, 1);
}

TEST(WidgetModels, ListBoxItemsAndSelection)
{
    CGUIListBoxModel m;
    // An index past the end appends, so 1000 puts "c" after "b", and 0 then puts "a" in front. In
    // the empty list -7 can only become index 0.
    m.InsertItem(-7, "b");
    m.InsertItem(1000, "c");
    m.InsertItem(0, "a");
    EXPECT_EQ(m.items, (std::vector<std::string>{"a", "b", "c"}));
    m.SetItemText(3, "x"); // out of range: nothing
    m.SetItemText(-1, "x");
    m.SetItemText(1, "B");
    EXPECT_EQ(m.items, (std::vector<std::string>{"a", "B", "c"}));

    const struct {
        int select, want;
    } selects[] = {{1, 1}, {9, 2}, {-4, -1}};
    for (const auto& s : selects) {
        m.Select(s.select);
        EXPECT_EQ(m.selection, s.want) << s.select;
    }
    // Removing an item selects the index before it, wherever the selection was: removing 2 moves
    // it from 0 to 1, and removing 0 gives 0 - 1 = -1, no selection.
    m.Select(0);
    m.RemoveItem(5); // out of range: nothing
    EXPECT_EQ(m.items.size(), 3u);
    m.RemoveItem(2); // the item before is selected
    EXPECT_EQ(m.selection, 1);
    m.RemoveItem(0); // nothing before it
    EXPECT_EQ(m.selection, -1);
    EXPECT_EQ(m.items, (std::vector<std::string>{"B"}));
}

TEST(WidgetViews, ListBoxSelectionSendsTheRequestedIndex)
{
    partstest::EngineHarness h;
    CGUIListBoxView* list = h.stack().FindComponent(5)->MakeListBoxView();
    list->InsertItem(0, "a");
    // The list has one item, so the model holds the 7 to index 0, yet the event carries the 7 that
    // was asked for: part 5, event 24, argument 7.
    list->SetSelection(7);
    EXPECT_EQ(list->model.selection, 0);
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"5:24(7)"}));
}

namespace {

// Hears every event; during event 22 it may set the check box back.
struct Listener final : IEventObserver {
    int OnEvent(IEventSender*, const GUIEvent& event) override
    {
        heard.push_back(event.slot * 10 + event.args[0]);
        // The pointer is cleared before SetChecked runs, so a notification from inside that call
        // could not flip the box again. The model already holds the new state here, which is why
        // negating it restores the old one.
        if (CGUICheckBoxView* box = std::exchange(setBack, nullptr))
            box->SetChecked(!box->model.checked);
        return 0;
    }
    std::vector<int> heard;
    CGUICheckBoxView* setBack = nullptr;
};

} // namespace

TEST(WidgetViews, CheckBoxTellsItsListenersBeforeTheScript)
{
    partstest::EngineHarness h;
    CGUICheckBoxView* box = h.stack().FindComponent(3)->MakeCheckBoxView();
    Listener listener;
    box->AddListener(&listener);
    box->SetChecked(true);
    box->SetChecked(true); // unchanged: nothing
    EXPECT_EQ(listener.heard, (std::vector<int>{221}));
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"3:22(1)"}));

    // A listener that sets the old state back keeps the script from hearing it.
    listener.setBack = box;
    // The listener hears 220, that is event 22 with argument 0, and checks the box again. Once the
    // listeners are done the state equals the one before the call, so the script is told nothing;
    // the inner change does not reach the listener either.
    box->SetChecked(false);
    EXPECT_TRUE(box->model.checked);
    EXPECT_TRUE(h.Drain().empty());
    EXPECT_EQ(listener.heard, (std::vector<int>{221, 220}));

    box->RemoveListener(&listener);
    box->SetChecked(false);
    EXPECT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"3:22(0)"}));
}

namespace {

// On a part that already is a check box this must hand back the same view with its state, since
// tests use it to read checked. On a part of another kind it changes the kind.
CGUICheckBoxView* Check(partstest::EngineHarness& h, int number)
{
    return h.stack().FindComponent(number)->MakeCheckBoxView();
}

} // namespace

TEST(WidgetViews, RadioButtonBoxKeepsOneMemberChecked)
{
    partstest::EngineHarness h;
    Check(h, 1)->SetChecked(true);
    Check(h, 2)->SetChecked(true);
    Check(h, 3);
    h.Drain();
    CGUIRadioButtonBoxView* radio = h.stack().FindComponent(10)->MakeRadioButtonBoxView();
    // Parts 1 and 2 are both checked when they join, so 1 keeps its mark and 2 loses it. Part 10
    // is the radio-button box itself and 99 was never made a check box; neither enters the list.
    for (int number : {1, 2, 3, 3, 10, 99})
        radio->AddMember(number);
    EXPECT_EQ(radio->model.members, (std::vector<int>{1, 2, 3})); // the same twice: once, at the end
    EXPECT_FALSE(Check(h, 2)->model.checked);                     // a second checked member is unchecked
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"2:22(0)"}));

    Check(h, 3)->SetChecked(true);
    // Listeners are told before the script, so the box unchecks 1, which reports at once, before
    // the script hears of 3.
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"1:22(0)", "3:22(1)"}));
    Check(h, 3)->SetChecked(false); // the checked member stays checked, and nothing is heard
    EXPECT_TRUE(Check(h, 3)->model.checked);
    EXPECT_TRUE(h.Drain().empty());

    // A member made another kind is made a check box again by the next walk, with a fresh model.
    h.stack().FindComponent(1)->MakeButtonView();
    radio->RemoveMember(2);
    EXPECT_EQ(radio->model.members, (std::vector<int>{1, 3}));
    // The kind is read before Check touches part 1 again, because Check would itself turn a button
    // into a check box and hide the result.
    EXPECT_EQ(h.stack().FindComponent(1)->GetViewType(), kCheckBoxView);
    EXPECT_FALSE(Check(h, 2)->HasListener(radio));
    EXPECT_TRUE(Check(h, 1)->HasListener(radio));

    radio->ClearMembers();
    EXPECT_TRUE(radio->model.members.empty());
    EXPECT_FALSE(Check(h, 1)->HasListener(radio));
    Check(h, 1)->SetChecked(true);
    EXPECT_TRUE(Check(h, 3)->model.checked);
}

TEST(WidgetViews, AGoneRadioButtonBoxIsHeardNoMore)
{
    partstest::EngineHarness h;
    CGUIRadioButtonBoxView* radio = h.stack().FindComponent(10)->MakeRadioButtonBoxView();
    Check(h, 1);
    radio->AddMember(1);
    // A box can go in two ways: its part gets another view, as here, or the part is removed, as
    // below. Either way it has to leave its members' listener lists, or the next change of check
    // box 1 would call an object that is gone.
    h.stack().FindComponent(10)->MakeButtonView();
    Check(h, 1)->SetChecked(true); // no box to reach
    radio = h.stack().FindComponent(11)->MakeRadioButtonBoxView();
    radio->AddMember(1);
    h.stack().RemoveComponent(11);
    // A box still listening would put the mark back on its only checked member, so the 1:22(0) in
    // the log shows that none is.
    Check(h, 1)->SetChecked(false);
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"1:22(1)", "1:22(0)"}));
}

TEST(WidgetViews, ARadioButtonBoxAtWorkIsNotRemadeUnderItself)
{
    // Box 10 unchecks member 2 for member 1; box 12 checks 2 again, so box
    // 13, which lists part 10 as a member, walks its members while box 10 is
    // still at work: part 10 must keep its view.
    partstest::EngineHarness h;
    Check(h, 1);
    Check(h, 2)->SetChecked(true);
    CGUIRadioButtonBoxView* boxes[3];
    const std::vector<int> members[3] = {{1, 2}, {2}, {2, 10}};
    for (int i = 0; i < 3; ++i) {
        boxes[i] = h.stack().FindComponent(i == 0 ? 10 : 11 + i)->MakeRadioButtonBoxView();
        // Writing the list straight into the model links no listeners, so they are added by hand.
        // Their order on check box 2 matters: box 10, then 12, which restores the mark, then 13,
        // which walks a list holding part 10.
        boxes[i]->model.members = members[i];
        Check(h, 2)->AddListener(boxes[i]);
    }
    Check(h, 1)->AddListener(boxes[0]);
    h.Drain();
    Check(h, 1)->SetChecked(true);
    EXPECT_EQ(h.stack().FindComponent(10)->GetViewType(), kRadioButtonBoxView);
    EXPECT_TRUE(Check(h, 2)->model.checked);
    // Check box 2 was unchecked and checked again within the one call and ends as it began, so
    // only the change of 1 is reported.
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"1:22(1)"}));
}

TEST(PartsViewSlots, HelpersSetTheSlotsSpritesAndIgnoreSlotsOutsideTheFour)
{
    partstest::EngineHarness h;
    h.AddCG("gauge", 10, 4);
    CGUIPartsView* v = h.stack().FindComponent(1)->MakePartsView();

    // A negative value leaves that one of the CG's clip rectangle as it was.
    EXPECT_TRUE(v->SetCGRect(1, 1, 2, 3, 4));
    EXPECT_TRUE(v->SetCGRect(1, -1, 5, -1, 6));
    EXPECT_EQ(v->Parts().GetCGSprite(1)->clip, (std::array<int, 4>{1, 5, 3, 6}));

    // Gauges: a CG that does not load fails; the same name again succeeds.
    EXPECT_FALSE(v->SetHGaugeCGName(2, "none"));
    EXPECT_TRUE(v->SetHGaugeCGName(2, "gauge"));
    EXPECT_TRUE(v->SetHGaugeCGName(2, "gauge"));
    EXPECT_EQ(v->GetHGaugeCGName(2), "gauge");
    EXPECT_TRUE(v->SetVGaugeCGName(3, "gauge"));
    EXPECT_EQ(v->GetVGaugeCGName(3), "gauge");
    EXPECT_EQ(v->Parts().GetSprite(3)->GetType(), kVGaugeSprite);

    // Numerals: a glyph name format rebuilds once a change, and back to one CG per glyph.
    EXPECT_TRUE(v->SetNumeralCGName(0, "n%d"));
    CNumeralSprite* n = v->Parts().GetNumeralSprite(0);
    EXPECT_TRUE(v->SetNumeralCGName(0, "n%d"));
    EXPECT_EQ(n->rebuilds, 1);
    // With the mode moved off 0 by hand, the same name is no longer a repeat: the setter puts the
    // mode back to 0 and rebuilds a second time.
    n->glyphMode = 2;
    EXPECT_TRUE(v->SetNumeralCGName(0, "n%d"));
    EXPECT_EQ(std::pair(n->glyphMode, n->rebuilds), std::pair(0, 2));
    EXPECT_EQ(v->GetNumeralCGName(0), "n%d");
    EXPECT_TRUE(v->SetNumeralRect(0, -1, 2, 3, 4)); // all four as given
    EXPECT_EQ(n->clip, (std::array<int, 4>{-1, 2, 3, 4}));

    v->AddTextHighlight(1, 2, 3, 255, 0, 0);
    const std::vector<CTextHighlightModel>& ranges = v->Parts().GetTextSprite(1)->GetHighlights();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(std::vector<int>({ranges[0].first, ranges[0].length, ranges[0].r, ranges[0].g, ranges[0].b}),
              std::vector<int>({2, 3, 255, 0, 0}));

    const CCharSpriteProperty style(0, 12, 1, 2, 3, 0.0f, 0.0f, 0, 0, 0);
    EXPECT_TRUE(v->AddBlendTextProcess(2, style, 4, 5, "a", 1, 2));
    EXPECT_TRUE(v->AddCopyTextProcess(2, style, 6, 7, "b", 0, 0));
    const auto& steps = v->Parts().GetConstructionSprite(2)->processes;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(std::pair(steps[0].Kind(), steps[1].Kind()), std::pair(7, 8));
    EXPECT_EQ(std::pair(steps[0].text, steps[0].style), std::pair(std::string("a"), style));

    // A flat sprite without data stands on its end and seeks nowhere.
    EXPECT_TRUE(v->IsFlatAtEnd(3));
    EXPECT_FALSE(v->SetFlatFrame(3, 5));
    EXPECT_EQ(v->GetFlatInfoText(3), "");

    // The nearest numbers outside slots 0 to 3. AddTextHighlight gives no result to check, so
    // there the call only has to return.
    for (int state : {-1, 4}) {
        EXPECT_FALSE(v->SetHGaugeCGName(state, "gauge"));
        EXPECT_FALSE(v->SetNumeralCGName(state, "n"));
        EXPECT_FALSE(v->SetCGRect(state, 0, 0, 1, 1));
        EXPECT_FALSE(v->SetNumeralRect(state, 0, 0, 1, 1));
        EXPECT_FALSE(v->AddCopyTextProcess(state, style, 0, 0, "c", 0, 0));
        EXPECT_EQ(v->GetCGName(state), "");
        v->AddTextHighlight(state, 0, 1, 0, 0, 0);
    }
}

TEST(WidgetViews, ARadioButtonBoxSavedBeforeItsMembersKeepsThemApartAfterALoad)
{
    partstest::EngineHarness h;
    // The box takes number 1 and its members 2 and 3, so its record comes first and is read back
    // before theirs.
    CGUIRadioButtonBoxView* radio = h.stack().FindComponent(1)->MakeRadioButtonBoxView();
    Check(h, 2)->SetChecked(true);
    Check(h, 3);
    radio->AddMember(2);
    radio->AddMember(3);
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    h.engine().Clear();
    h.stack().EnsureRoot();
    ASSERT_TRUE(h.engine().LoadAll(saved));
    h.Drain();
    // This works only if the loaded box listens to the loaded check boxes: checking 3 makes it
    // uncheck 2, whose event therefore comes first.
    Check(h, 3)->SetChecked(true);
    EXPECT_FALSE(Check(h, 2)->model.checked);
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"2:22(0)", "3:22(1)"}));
}
