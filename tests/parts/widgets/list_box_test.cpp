// The list box on the engine: rows made and released as the list changes,
// selection and scrolling, the wheel, clicks and hover, and its record.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/text_line_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_list_box_view.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

using partstest::InputFrame;
using Log = std::vector<std::string>;

InputFrame At(int x, int y, std::set<int> keys = {}) { return InputFrame{x, y, true, std::move(keys), 0, 0}; }

// List box 10 at (100, 100): 200 x 150, rows of 16 (nine fit), input active.
struct ListBox : ::testing::Test {
    ListBox()
    {
        part = h.stack().FindComponent(10);
        part->Model().x = 100;
        part->Model().y = 100;
        list = part->MakeListBoxView();
        h.stack().ActivateInput();
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->InsertItem(1 << 30, "item" + std::to_string(i));
    }
    CGUIListBoxModel& M() { return list->Model(); }
    const CGUIWidgetModel& Bar() { return list->ScrollBar()->GetWidgetView()->model; }
    std::string RowText(int i) { return list->GetRow(i)->GetPartsView()->Parts().GetTextSprite(1)->GetText(); }
    // What the sprite engine shows in each row's band of the list, left to
    // right: the characters of the rows' text whose engine sprites are shown
    // there, wherever the rows placed them.
    std::vector<std::string> Drawn()
    {
        const float top = part->Model().y;
        std::vector<std::map<float, char>> bands(std::size_t(list->GetRowCount()));
        for (int i = 0; i < list->GetRowCount(); ++i)
            for (const auto& line : list->GetRow(i)->GetPartsView()->Parts().GetTextSprite(1)->GetLines())
                for (int c = 0; c < line->GetCharSpriteCount(); ++c) {
                    const chipmunk::CSprite* s = h.Sprite(line->GetCharSprite(c).GetNumber());
                    if (!s || !s->show)
                        continue;
                    const int band = int((s->y - top) / float(M().itemHeight));
                    if (band >= 0 && band < int(bands.size()))
                        bands[std::size_t(band)][s->x] = line->GetText()[std::size_t(c)];
                }
        std::vector<std::string> out;
        for (const auto& band : bands) {
            out.emplace_back();
            for (const auto& [x, c] : band)
                out.back() += c;
        }
        return out;
    }
    // The items from the first one on, as many as rows.
    std::vector<std::string> From(int first)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetRowCount(); ++i)
            out.push_back(M().items[std::size_t(first + i)]);
        return out;
    }
    // Every row's text, after a frame.
    std::vector<std::string> Shown()
    {
        h.Frame(At(0, 0));
        std::vector<std::string> out;
        for (int i = 0; i < list->GetRowCount(); ++i)
            out.push_back(RowText(i));
        return out;
    }
    partstest::EngineHarness h;
    CGUIComponent* part = nullptr;
    CGUIListBoxView* list = nullptr;
};

TEST_F(ListBox, RowsFollowTheItemsAndTheScrollBarTheirRange)
{
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(list->ScrollBar()->GetViewType(), kVScrollbarView);
    Fill(10);
    ASSERT_EQ(list->GetRowCount(), 9);
    EXPECT_EQ(list->GetRow(0)->GetNumber(), 5);
    EXPECT_EQ(list->GetRow(8)->GetNumber(), 13);
    EXPECT_EQ(std::tuple(Bar().total, Bar().visible, Bar().width, Bar().height, Bar().buttonLength1),
              std::tuple(10, 9, 16, 150, 16));
    EXPECT_EQ(Shown()[8], "item8");
    // The rows sit inside the inset and show the row style: size 16 less the spare room.
    h.Frame(At(0, 0));
    EXPECT_EQ(list->GetRow(1)->Model().x, 102.0f);
    EXPECT_EQ(list->GetRow(1)->Model().y, 100.0f + 16 + 2);
    EXPECT_EQ(list->GetRow(0)->GetPartsView()->Parts().GetTextSprite(1)->GetStyle().size, 12);
    EXPECT_TRUE(list->GetRow(0)->GetPartsView()->IsClickable());
    EXPECT_FALSE(list->GetRow(0)->GetPartsView()->IsReportClick());
    EXPECT_EQ(list->ScrollBar()->Model().x, 100.0f + 200 - 16);

    for (int i = 9; i >= 3; --i)
        M().RemoveItem(i);
    EXPECT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(std::pair(Bar().total, Bar().visible), std::pair(3, 3)); // range 0
    EXPECT_EQ(Shown(), (std::vector<std::string>{"item0", "item1", "item2"}));
    M().items.clear(), M().Notify();
    EXPECT_EQ(list->GetRowCount(), 0);
}

TEST_F(ListBox, AHundredThousandItemsMakeOnlyTheVisibleRows)
{
    for (int i = 0; i < 100000; ++i)
        M().items.push_back(std::to_string(i));
    M().Notify();
    EXPECT_EQ(list->GetRowCount(), 9);
    // Scrolling changes what the rows show, never how many there are.
    list->SetTopIndex(50000);
    EXPECT_EQ(Shown().front(), "50000");
    EXPECT_EQ(M().scrollPos, 50000);
    list->SetTopIndex(1 << 30);
    EXPECT_EQ(Shown().back(), "99999");
    EXPECT_EQ(M().scrollPos, 100000 - 9);
    EXPECT_EQ(list->GetRowCount(), 9);
}

TEST_F(ListBox, InsertingClampsTheIndexAndLeavesTheSelection)
{
    const struct {
        int index;
        std::vector<std::string> want;
    } cases[] = {
        {-7, {"x", "a", "b"}},
        {1000, {"a", "b", "x"}},
        {1, {"a", "x", "b"}},
    };
    for (const auto& c : cases) {
        M().items = {"a", "b"};
        list->SetSelection(1);
        list->InsertItem(c.index, "x");
        EXPECT_EQ(M().items, c.want) << c.index;
        EXPECT_EQ(Shown(), c.want) << c.index;
        EXPECT_EQ(M().selection, 1) << c.index;
    }
}

TEST_F(ListBox, RemovingAnItemSelectsTheOneBeforeIt)
{
    const struct {
        int selected, removed, want;
    } cases[] = {
        {1, 4, 3}, // kept as stated: whichever item goes
        {1, 0, -1},
        {-1, 2, 1},
        {2, 9, 2}, // out of range: nothing
    };
    for (const auto& c : cases) {
        M().items.assign(6, "i");
        M().Notify();
        list->SetSelection(c.selected);
        list->Model().RemoveItem(c.removed);
        EXPECT_EQ(M().selection, c.want) << c.selected << " " << c.removed;
    }
}

TEST_F(ListBox, ANewSelectionScrollsIntoViewAtTheNextFrame)
{
    Fill(20);
    h.Frame(At(0, 0));
    h.Drain();
    const struct {
        int select, first;
    } cases[] = {
        {15, 15 - 9 + 1}, // below: the last visible row
        {10, 7},          // visible: no scroll
        {2, 2},           // above: the first visible row
        {40, 19 - 9 + 1}, // held to the last item
        {-1, 0},          // none: to the top
    };
    for (const auto& c : cases) {
        list->SetSelection(c.select);
        h.Frame(At(0, 0));
        EXPECT_EQ(list->GetFirstVisible(), c.first) << c.select;
        h.Frame(At(0, 0));
        EXPECT_EQ(M().scrollPos, c.first) << c.select;
        // The highlight stands under the selected row.
        const int selected = M().selection;
        EXPECT_EQ(list->SelectionPart()->Model().show, selected >= 0) << c.select;
        if (selected >= 0) {
            EXPECT_EQ(list->SelectionPart()->Model().y, 100.0f + 16 * (selected - c.first)) << c.select;
        }
    }
    // Event 23 carries the index as the script asked for it.
    EXPECT_EQ(h.Drain(), (Log{"10:24(15)", "10:24(10)", "10:24(2)", "10:24(40)", "10:24(-1)"}));
}

TEST_F(ListBox, TheWheelMovesThreeItemsANotchWhileTheListHasTheFocus)
{
    Fill(20); // range 11
    h.Frame(At(0, 0));
    std::vector<CPartsController*> controllers;
    list->CollectInputControllers(controllers);
    ASSERT_FALSE(controllers.empty());
    controllers.front()->SetFocus(); // the background's, as the script's focus call gives it
    const struct {
        int forward, backward, first;
    } cases[] = {
        {0, 2, 6}, // backward: towards the end
        {1, 0, 3},
        {0, 9, 11}, // held to the range
        {5, 0, 0},
    };
    for (const auto& c : cases) {
        InputFrame frame = At(0, 0);
        frame.wheelFirst = c.forward;
        frame.wheelSecond = c.backward;
        h.Frame(frame);
        EXPECT_EQ(list->GetFirstVisible(), c.first) << c.forward << " " << c.backward;
    }
    h.Frame(At(0, 0));
    EXPECT_EQ(Shown().front(), "item0");
    Log wheel;
    for (const std::string& m : h.Drain())
        if (m.find(":4(") != std::string::npos)
            wheel.push_back(m);
    EXPECT_EQ(wheel, (Log{"10:4(0,2)", "10:4(1,0)", "10:4(0,9)", "10:4(5,0)"}));
}

TEST_F(ListBox, ASelectionScrolledIntoViewIsDrawnInTheFrameThatScrollsAndClickedThere)
{
    Fill(20);
    h.Frame(At(0, 0));
    list->SetSelection(15); // below the rows
    h.Frame(At(0, 0));
    // The rows, the highlight and the bar stand at one scroll position.
    const std::vector<std::string> drawn = Drawn();
    EXPECT_EQ(drawn, From(7));
    EXPECT_TRUE(list->SelectionPart()->Model().show);
    EXPECT_EQ(list->SelectionPart()->Model().y, 100.0f + 16 * (15 - 7));
    EXPECT_EQ(M().scrollPos, 7);
    // A click on the first row chooses the item drawn there.
    h.Frame(At(250, 104));
    h.Frame(At(250, 104, {1}));
    h.Frame(At(250, 104));
    ASSERT_GE(M().selection, 0);
    EXPECT_EQ(M().items[std::size_t(M().selection)], drawn.front());
}

// Four rows of eight items (range 4): the wheel, the arrows and the bar
// move what the rows draw, and a click chooses the row drawn.
TEST_F(ListBox, WheelArrowAndBarScrollTheDrawnRowsAfterARowClick)
{
    M().SetSize(200, 64);
    Fill(8);
    h.Frame(At(250, 124));
    const auto wheel = [&](int x, int y, int forward, int backward) {
        InputFrame frame = At(x, y);
        frame.wheelFirst = forward;
        frame.wheelSecond = backward;
        h.Frame(frame);
    };
    const auto click = [&](int x, int y) {
        h.Frame(At(x, y));
        h.Frame(At(x, y, {1}));
        h.Frame(At(x, y));
    };
    // A click on the second row, right of its text: the hover highlight
    // under the cursor takes it (and the focus).
    click(250, 124);
    EXPECT_EQ(M().selection, 1);
    EXPECT_EQ(Drawn(), From(0));
    wheel(250, 124, 0, 1); // a notch right after the click
    EXPECT_EQ(Drawn(), From(3));
    // The cursor leaves the rows (the hover highlight hides): the list keeps the wheel.
    h.Frame(At(600, 600));
    wheel(600, 600, 0, 1);
    EXPECT_EQ(Drawn(), From(4)); // held to the range
    wheel(600, 600, 1, 0);       // the other way
    EXPECT_EQ(Drawn(), From(1));
    // The up arrow (284..300 x 100..116) steps one item back.
    click(292, 108);
    EXPECT_EQ(Drawn(), From(0));
    wheel(292, 108, 0, 1);
    EXPECT_EQ(Drawn(), From(3));
    wheel(292, 108, 1, 0);
    EXPECT_EQ(Drawn(), From(0));
    // Over the rows again, then the bar (16 long on a 32 track, at its top)
    // dragged to the end of the track.
    h.Frame(At(250, 140));
    h.Frame(At(292, 124));
    h.Frame(At(292, 124, {1}));
    h.Frame(At(292, 136, {1}));
    h.Frame(At(292, 150, {1}));
    h.Frame(At(292, 150));
    EXPECT_EQ(Drawn(), From(4));
    // A click on the third row chooses the item drawn there.
    const std::string third = Drawn()[2];
    click(250, 140);
    EXPECT_EQ(M().items[std::size_t(M().selection)], third);
    EXPECT_EQ(third, "item6");
}

TEST_F(ListBox, ClickingARowSelectsItAndHoverMarksIt)
{
    Fill(3);
    h.Frame(At(0, 0));
    EXPECT_EQ(h.Drain(), (Log{"10:23()"}));
    // The second row: its text is hit, and the hover highlight comes under it.
    h.Frame(At(104, 120));
    EXPECT_EQ(list->GetHoverIndex(), 1);
    h.Frame(At(104, 120));
    EXPECT_TRUE(list->HoverPart()->Model().show);
    EXPECT_EQ(list->HoverPart()->Model().y, 116.0f);
    EXPECT_EQ(list->GetDisplayState(), 2);
    h.Drain();
    for (int n = 0; n < 2; ++n) { // also when already selected
        h.Frame(At(104, 120, {1}));
        h.Frame(At(104, 120));
        Log got;
        for (const std::string& m : h.Drain())
            if (m.find(":24(") != std::string::npos || m.find(":5(") != std::string::npos)
                got.push_back(m);
        EXPECT_EQ(got, (Log{"10:24(1)", "10:5(104,120,1)"})) << n;
    }
    EXPECT_EQ(M().selection, 1);
    // Leaving: event 3, no item under the cursor, the hover highlight hidden.
    h.Frame(At(600, 600));
    h.Frame(At(600, 600));
    EXPECT_EQ(list->GetHoverIndex(), -1);
    EXPECT_FALSE(list->HoverPart()->Model().show);
    Log leave = h.Drain();
    ASSERT_FALSE(leave.empty());
    EXPECT_EQ(leave.front(), "10:3(600,600)");
}

TEST_F(ListBox, ARightClickOrOneBelowTheRowsSelectsNothing)
{
    Fill(3);
    h.Frame(At(0, 0));
    const GUIEvent right = MakeEvent(kClick, 104, 120, 2);
    const GUIEvent below = MakeEvent(kClick, 104, 100 + 3 * 16 + 1, 1);
    const GUIEvent scrollBar = MakeEvent(kClick, 100 + 200 - 8, 104, 1);
    for (const GUIEvent& e : {right, below, scrollBar})
        list->OnEvent(list->Background(), e);
    EXPECT_EQ(M().selection, -1);
    h.Drain();
}

TEST_F(ListBox, RowTextOfNoSizeIsNotDrawn)
{
    Fill(3);
    // 16 + 4 - 2 x 2 - 16: size 0.
    M().Set(M().itemHeight, 4);
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(list->GetRow(i)->GetPartsView()->Parts().GetTextSprite(1)->GetLines().empty());
    // A large inset: far below 0, the same.
    M().Set(M().itemHeight, 16);
    M().listValueB = 1 << 30, M().Notify();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""}));
    M().listValueB = 2, M().Notify();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"item0", "item1", "item2"}));
}

TEST_F(ListBox, TheRecordRoundTripsThroughAPartLoad)
{
    Fill(30);
    M().SetSize(180, 100); // six rows fit
    M().Set(M().itemHeight, 15);
    M().listValueA = 7, M().listValueB = 3, M().Notify();
    M().SetTextStyle(CCharSpriteProperty(0, 14, 10, 20, 30, 0.0f, 0.0f, 40, 50, 60));
    M().Set(M().scriptValue, 99);
    list->SetSelection(12);
    h.Frame(At(0, 0));
    h.Frame(At(0, 0));
    const int first = list->GetFirstVisible();
    ASSERT_EQ(first, 12 - 6 + 1);

    fileimage::CFileImageMaker image;
    ASSERT_TRUE(list->Save(image));
    const std::vector<unsigned char>& bytes = image.GetBuffer();
    // After width, row height, list height, the two margins, the empty CG name,
    // the top index, font type and size: the text colour, blue first.
    EXPECT_EQ(bytes[5 * 4 + 1 + 3 * 4], 30);

    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(10, saved));
    h.stack().FindComponent(20);
    ASSERT_TRUE(h.engine().LoadPart(20, saved));
    auto* copy = static_cast<CGUIListBoxView*>(h.stack().FindComponent(20)->GetWidgetView());
    ASSERT_EQ(copy->GetType(), kListBoxView);
    const CGUIWidgetModel& got = copy->model;
    EXPECT_EQ(std::tuple(got.width, got.height, got.itemHeight, got.listValueA, got.listValueB, got.scriptValue),
              std::tuple(180, 100, 15, 7, 3, 99));
    EXPECT_EQ(got.items, M().items);
    EXPECT_EQ(got.selection, 12);
    EXPECT_EQ(got.style, M().style);
    EXPECT_EQ(got.scrollPos, first);
    EXPECT_EQ(copy->GetFirstVisible(), first);
    EXPECT_EQ(copy->GetRowCount(), 6);
    h.Frame(At(0, 0));
    EXPECT_EQ(copy->GetFirstVisible(), first); // the loaded selection does not scroll again

    for (std::size_t size = 0; size < bytes.size(); ++size) {
        fileimage::CFileImageAnalyser cut(bytes.data(), size);
        EXPECT_FALSE(copy->Load(cut, false)) << size;
    }
    // A count below 0 or past the record, and a row height of 0, are refused or held.
    const auto withCount = [&](int count, int rowHeight) {
        fileimage::CFileImageMaker m;
        m.WriteInt(200).WriteInt(rowHeight).WriteInt(150).WriteInt(8).WriteInt(2).WriteString("").WriteInt(0);
        WriteTextStyleRecord(m, CCharSpriteProperty());
        m.WriteInt(count).WriteString("a").WriteInt(0).WriteInt(0);
        fileimage::CFileImageAnalyser r(m.GetBuffer().data(), m.GetBuffer().size());
        return copy->Load(r, false);
    };
    EXPECT_FALSE(withCount(-1, 16));
    EXPECT_FALSE(withCount(1 << 30, 16));
    EXPECT_TRUE(withCount(1, 0));
    EXPECT_EQ(copy->GetRowCount(), 1);
    h.Frame(At(0, 0));
}

} // namespace
} // namespace partsengine
