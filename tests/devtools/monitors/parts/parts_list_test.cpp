// The parts list, the parts page's counts and the parts tree without their
// windows: row texts, sorting, column switches, counts and tree lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devtools/monitors/parts/parts_list.h"
#include "devtools/monitors/parts/parts_page.h"
#include "parts/core/gui_parts_view.h"
#include "platform/text/sjis.h"
#include "tests/support/parts_harness.h"
#include "tests/support/test_support.h"
#include "tools/regset/registry_assign.h"

namespace dpparts {
namespace {

using platform::text::Sjis;

inspectorkit::CListItem Only(std::initializer_list<int> on)
{
    inspectorkit::CListItem columns(kColumnCount);
    columns.switches.assign(kColumnCount, false);
    for (int c : on)
        columns.switches[std::size_t(c)] = true;
    return columns;
}

std::vector<int> Numbers(const CPartsListModel& list)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < list.order.size(); ++i)
        out.push_back(list.ShownRow(i).number);
    return out;
}

TEST(PartsListText, CellsByteForByte)
{
    CPartsListModel list;
    SPartsListRow row;
    row.number = 1;
    row.type = 11;
    row.x = 100, row.y = 50, row.width = 40, row.height = 20;
    row.alpha = 255;
    row.shown = true;
    row.scaleX = 123.25f, row.scaleY = 1.0f;
    row.rotateX = 180.5f, row.rotateY = -1.5f, row.rotateZ = 0.0f;
    row.origin = 5;
    row.passCursor = true;
    row.filter = 3;

    list.columns = DefaultColumns();
    EXPECT_EQ(list.FormatRow(row), "          1       CG   (  100,   50)   [   40,   20]     800     255          01");
    struct Case {
        int column;
        std::string text;
    };
    const Case cases[] = {
        {kColScale, "     [23.2500, 1.0000]"},
        {kColAngle, "     [ 180.5000,  -1.-5000,   0.0000]"},
        {kColOrigin, std::string(" ") + Sjis("中中")},
        {kColPassCursor, std::string("   ") + Sjis("○")},
        {kColClick, std::string("   ") + Sjis("×")},
        {kColFilter, std::string(" ") + Sjis("ｽｸﾘｰﾝ")},
        {kColAlphaClip, "          0"},
    };
    for (const Case& c : cases) {
        list.columns = Only({c.column});
        EXPECT_EQ(list.FormatRow(row), c.text + "1") << ColumnName(c.column);
    }
    // A fraction's zeros follow its sign.
    row.rotateZ = -0.00390625f;
    list.columns = Only({kColAngle});
    EXPECT_EQ(list.FormatRow(row), "     [ 180.5000,  -1.-5000,   0.-039]1");
    // A hidden part ends in '0'; with every switch off that flag is all.
    row.shown = false;
    list.columns = Only({});
    EXPECT_EQ(list.FormatRow(row), "0");
    EXPECT_EQ(list.HorizontalRange(), 12);
    row.type = 10;
    list.columns = Only({kColType});
    EXPECT_EQ(list.FormatRow(row), "      ???0");
    // Values wider than their cells push them wider.
    row.x = INT32_MIN, row.y = INT32_MAX, row.number = -7;
    list.columns = Only({kColNo, kColPos});
    EXPECT_EQ(list.FormatRow(row), "         -7   (-2147483648,2147483647)0");
}

TEST(PartsListText, EveryCellIsAsWideAsItsCaptions)
{
    CPartsListModel list;
    SPartsListRow row;
    row.number = 123, row.type = 7, row.origin = 9, row.filter = 7, row.shown = true;
    for (int c = 0; c < kColumnCount; ++c) {
        list.columns = Only({c});
        EXPECT_EQ(list.FormatRow(row).size(), std::size_t(list.HeaderTextWidth()) + 1) << ColumnName(c);
    }
    list.columns = inspectorkit::CListItem(kColumnCount);
    EXPECT_EQ(list.FormatRow(row).size(), std::size_t(list.HeaderTextWidth()) + 1);
    // Switching Size off takes its three tabs and its 24 bytes.
    const int all = list.HeaderTextWidth();
    list.columns.switches[kColSize] = false;
    EXPECT_EQ(list.HeaderTextWidth(), all - 24);
    for (int tab : {4, 5, 6})
        EXPECT_FALSE(list.IsTabVisible(tab));
    EXPECT_TRUE(list.IsTabVisible(7));
    EXPECT_EQ(std::strlen(TabCaption(6)), 8u);
}

TEST(PartsListSort, ClicksOnTheHeader)
{
    std::int32_t key = 1;
    const std::uint32_t reversed = 0x80000000u;
    key = NextSortKey(key, 7);
    EXPECT_EQ(std::uint32_t(key), 128u);
    key = NextSortKey(key, 7);
    EXPECT_EQ(std::uint32_t(key), 128u | reversed);
    key = NextSortKey(key, 7);
    EXPECT_EQ(std::uint32_t(key), 128u);
    key = NextSortKey(key, 0);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(NextSortKey(key, -1), 1); // no tab hit
}

TEST(PartsListSort, KeysThenNumbers)
{
    CPartsListModel list;
    auto add = [&](int number, int alpha, int r) {
        SPartsListRow row;
        row.number = number, row.alpha = alpha, row.addColor[0] = r;
        list.rows.push_back(row);
    };
    add(5, 10, 2);
    add(2, 10, 1);
    add(9, 3, 1);
    list.SortRows(128);
    EXPECT_EQ(Numbers(list), (std::vector<int>{9, 2, 5}));
    list.SortRows(std::int32_t(128u | 0x80000000u));
    EXPECT_EQ(Numbers(list), (std::vector<int>{5, 2, 9}));
    list.SortRows(512);
    EXPECT_EQ(Numbers(list), (std::vector<int>{2, 9, 5}));
    list.SortRows(1);
    EXPECT_EQ(Numbers(list), (std::vector<int>{2, 5, 9}));
    // A tab that does not sort shows the rows as built, reversed when asked,
    // and stays so from one refresh to the next.
    const std::int32_t originReversed = std::int32_t((1u << 14) | 0x80000000u);
    for (int refresh = 0; refresh < 3; ++refresh) {
        list.SortRows(originReversed);
        EXPECT_EQ(Numbers(list), (std::vector<int>{9, 2, 5}));
    }
    list.SortRows(1 << 14);
    EXPECT_EQ(Numbers(list), (std::vector<int>{5, 2, 9}));
    // A number repeated across layers: its rows keep the order they were
    // built in, reversed with the key, the same at every refresh.
    add(2, 99, 0);
    auto alphas = [&] {
        std::vector<int> out;
        for (std::size_t i = 0; i < list.order.size(); ++i)
            out.push_back(list.ShownRow(i).alpha);
        return out;
    };
    for (int refresh = 0; refresh < 3; ++refresh) {
        list.SortRows(std::int32_t(1u | 0x80000000u));
        EXPECT_EQ(alphas(), (std::vector<int>{3, 10, 99, 10}));
    }
    // Negative keys sort below the others.
    const int xs[] = {-1, 7, INT32_MIN, 0};
    for (std::size_t i = 0; i < 4; ++i)
        list.rows[i].x = xs[i];
    list.SortRows(4);
    EXPECT_EQ(Numbers(list), (std::vector<int>{9, 5, 2, 2}));
}

TEST(PartsListColumns, StoredSwitches)
{
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Join("config"));
    const inspectorkit::CListItem defaults = DefaultColumns();
    EXPECT_EQ(LoadColumns().switches, defaults.switches);
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(defaults.switches[std::size_t(c)], c <= kColZ);

    const std::string key = std::string("HKEY_CURRENT_USER\\") + kRegistryKey;
    std::string error;
    for (const char* assignment : {"CListWindowShowsNo=2", "CListWindowShowsAngle=1", "CListWindowShowsZ=0"})
        ASSERT_TRUE(regset::Assign(key, assignment, error)) << error;
    std::vector<bool> expected = defaults.switches;
    expected[kColNo] = false, expected[kColAngle] = true, expected[kColZ] = false;
    EXPECT_EQ(LoadColumns().switches, expected);

    inspectorkit::CListItem saved = Only({kColClick, kColSpeedRate});
    SaveColumns(saved);
    EXPECT_EQ(LoadColumns().switches, saved.switches);
}

TEST(PartsListView, SelectionByLineNumber)
{
    EXPECT_EQ(CListToViewState::LineNumber("   42  x1"), 42);
    EXPECT_EQ(CListToViewState::LineNumber(" - 5"), 0);
    EXPECT_EQ(CListToViewState::LineNumber("99999999999999"), INT32_MAX);

    CListToViewState view;
    view.margin = 8;
    std::vector<SLineLook> looks;
    const std::vector<std::string> lines{"          1 a1", "          2 b0", "          3 c1"};
    // The mouse over line 2, nothing selected.
    EXPECT_EQ(view.Layout(lines, 8 + 12 + 1, false, looks), "");
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[0].background, CListToViewState::kWhite);
    EXPECT_EQ(looks[1].background, view.hoverColour);
    EXPECT_TRUE(looks[1].grey);
    EXPECT_EQ(looks[1].text, "          2 b ");
    EXPECT_EQ(view.focus, 2);
    // A press on line 3 selects part 3 and answers its line without the flag.
    view.clickY = 8 + 24;
    EXPECT_EQ(view.Layout(lines, -100, true, looks), "          3 c");
    EXPECT_EQ(view.selected, 3);
    EXPECT_EQ(looks[2].background, view.selectedColour);
    // The selection follows the number when the rows move; a highlight wins.
    view.highlighted = {3};
    view.Layout({lines[2], lines[0]}, -100, false, looks);
    EXPECT_EQ(looks[0].background, CListToViewState::kHighlight);
    // Kept as it is: without the No column lines read as 0, so before any
    // click every line shows as selected.
    CListToViewState fresh;
    fresh.Layout({"       CG1", "     ﾃｷｽﾄ1"}, -100, false, looks);
    EXPECT_EQ(looks[0].background, fresh.selectedColour);
    EXPECT_EQ(looks[1].background, fresh.selectedColour);
}

// Parts counted and listed from the running engine.
struct ListedStage : ::testing::Test {
    partstest::EngineHarness h;
    CPartsListModel list;
    std::vector<std::int32_t> numbers;

    void Read()
    {
        numbers.clear();
        h.engine().CollectAllComponentNumbers(numbers);
    }
};

TEST_F(ListedStage, RowsAndCounts)
{
    for (int number : {1, 2, 3, 4, 5})
        h.stack().FindComponent(number)->MakeButtonView();
    h.stack().FindComponent(4)->Model().show = false;
    h.stack().FindComponent(5)->Model().show = false;
    partsengine::CGUIComponent* cg = h.MakeCGPart(10, -1.5f, 180.5f, 40, 20);
    cg->Model().alpha = 7;
    h.Frame({});
    Read();
    numbers.push_back(77); // gone before its row was built

    list.hideHidden = true;
    list.columns = DefaultColumns();
    const auto lines = list.Refresh(true, numbers, 0, 600);
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 2, 3, 10}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "         10       CG   (   -1,  180)   [   40,   20]     800       7          01");
    EXPECT_EQ(list.visibleCounts[0], 3);
    EXPECT_EQ(list.hiddenCounts[0], 3); // two hidden buttons and the vanished part
    EXPECT_EQ(list.Count(11), 1);
    EXPECT_EQ(list.VerticalRange(), 5);
    // A page of the client's height: (24 / 12) + 1 rows.
    EXPECT_EQ(list.Refresh(false, {}, 1, 24).size(), 3u);
    EXPECT_EQ(list.Refresh(false, {}, 4, 600).size(), 0u);
    // A click between readings sorts the rows held.
    list.ClickTab(0);
    EXPECT_EQ(list.Refresh(false, {}, 0, 600)[0].substr(0, 11), "         10");
    EXPECT_EQ(Numbers(list), (std::vector<int>{10, 3, 2, 1}));
    list.ClickTab(0);

    const std::string table = PartsCountTable(list);
    EXPECT_NE(table.find(Sjis("　　　　　　　　　　　ボタン　      3　         3　    6\n")), std::string::npos);
    EXPECT_NE(table.find(Sjis("　　　　　　　　　　　　　計　      4　         3　    7\n")), std::string::npos);
    EXPECT_EQ(PartsStatusText(list), Sjis("ﾎﾞﾀﾝ:6, CG:1, 計:7"));
}

TEST(PartsStatistics, EmptyCounts)
{
    CPartsListModel list;
    EXPECT_EQ(PartsStatusText(list), "");
    const std::string table = PartsCountTable(list);
    int lines = 0;
    for (char c : table)
        lines += c == '\n';
    EXPECT_EQ(lines, 23);
    EXPECT_EQ(table.rfind(Sjis("　　　　　　　　　　　　　計　      0　         0　    0\n")),
              table.size() - std::strlen(Sjis("　　　　　　　　　　　　　計　      0　         0　    0\n")));
    // Plain parts (10), movies (22) and failed lookups (-1) are neither listed nor summed.
    list.visibleCounts = {{10, 1}, {22, 2}, {-1, 3}};
    EXPECT_EQ(PartsStatusText(list), "");
}

TEST(PartsPage, WheelScrollsThreeRowsANotch)
{
    auto word = [](int delta) { return std::uintptr_t(std::uint16_t(std::int16_t(delta))) << 16; };
    EXPECT_EQ(WheelScroll(10, word(120)), 7);
    EXPECT_EQ(WheelScroll(10, word(-240)), 16);
    EXPECT_EQ(WheelScroll(10, word(-119)), 10);
    EXPECT_EQ(WheelScroll(10, word(119)), 10);
}

std::string Chain(std::initializer_list<int> numbers)
{
    std::string line;
    char link[32];
    for (int n : numbers) {
        std::snprintf(link, sizeof link, " - %10d", n);
        line += link;
    }
    return line + "1";
}

TEST(PartsTree, ChainsDepthFirst)
{
    CPartsTree tree;
    tree.Link({{1, 0}, {2, 0}, {5, 1}, {7, 5}, {8, 99}});
    EXPECT_EQ(tree.BuildTreeLines(),
              (std::vector<std::string>{Chain({1}), Chain({1, 5}), Chain({1, 5, 7}), Chain({2})}));
    // A number that occurs twice parents under each.
    tree.Link({{1, 0}, {3, 1}, {1, 0}});
    EXPECT_EQ(tree.BuildTreeLines(), (std::vector<std::string>{Chain({1}), Chain({1, 3}), Chain({1}), Chain({1, 3})}));
}

TEST(PartsTree, RepeatedNumbersLinkedInACycleEnd)
{
    CPartsTree tree;
    // Part 2 under part 1, and in another layer a part 1 under part 2: 1 - 2 - 1 - 2 ...
    tree.Link({{1, 0}, {2, 1}, {1, 2}});
    EXPECT_EQ(tree.BuildTreeLines(), (std::vector<std::string>{Chain({1}), Chain({1, 2}), Chain({1, 2, 1})}));
}

// Before, numbers repeated in many layers chained in exponentially many ways
// and the tree was never done.
TEST(PartsTree, ManyRepeatedNumbersStopAtTheLineLimit)
{
    std::vector<SPartsTreeNode> nodes{{1, 0}};
    for (int i = 0; i < 30; ++i) {
        nodes.push_back({2, 1});
        nodes.push_back({1, 2});
    }
    CPartsTree tree;
    tree.Link(nodes);
    const std::vector<std::string> lines = tree.BuildTreeLines();
    EXPECT_EQ(lines.size(), tree.LineLimit());
    EXPECT_EQ(lines[1], Chain({1, 2}));
}

TEST_F(ListedStage, TreeAndClockFromTheEngine)
{
    h.MakeCGPart(1, 0, 0, 4, 4);
    h.MakeCGPart(5, 0, 0, 4, 4)->SetParent(1);
    h.MakeCGPart(7, 0, 0, 4, 4)->SetParent(5);
    h.MakeCGPart(2, 0, 0, 4, 4);

    SPartsPageData page;
    CPartsPageClock clock;
    CPartsTree tree;
    for (int tick = 1; tick <= 30; ++tick) {
        clock.Tick(page);
        EXPECT_FALSE(page.refresh);
        EXPECT_TRUE(tree.Refresh(page.refresh, page.parts.numbers, 0, 400).empty());
    }
    clock.Tick(page); // the 31st
    ASSERT_TRUE(page.refresh);
    EXPECT_EQ(page.parts.numbers, (std::vector<std::int32_t>{1, 2, 5, 7}));
    const auto lines = tree.Refresh(page.refresh, page.parts.numbers, 0, 400);
    EXPECT_EQ(lines, (std::vector<std::string>{Chain({1}), Chain({1, 5}), Chain({1, 5, 7}), Chain({2})}));
    EXPECT_EQ(tree.VerticalRange(), 5);
    EXPECT_EQ(tree.HorizontalRange(), 6 * (int(Chain({1, 5, 7}).size()) + 2));
    // A pane of 8 + 2 x 12 pixels shows two lines from the scroll position.
    EXPECT_EQ(tree.Refresh(true, page.parts.numbers, 1, 32),
              (std::vector<std::string>{Chain({1, 5}), Chain({1, 5, 7})}));
    // The width is the longest line's, shown or not.
    EXPECT_EQ(tree.Refresh(true, page.parts.numbers, 3, 400), (std::vector<std::string>{Chain({2})}));
    EXPECT_EQ(tree.VerticalRange(), 5);
    EXPECT_EQ(tree.HorizontalRange(), 6 * (int(Chain({1, 5, 7}).size()) + 2));
    // The parents the list read with its rows serve the tree; the next
    // reading lets them go.
    CPartsListModel list;
    list.Refresh(true, page.parts.numbers, 0, 400, &page.parents);
    EXPECT_EQ(page.parents, (std::vector<std::int32_t>{0, 0, 1, 5}));
    EXPECT_EQ(tree.Refresh(true, page.parts.numbers, 0, 400, &page.parents), lines);
    clock.Tick(page);
    EXPECT_FALSE(page.refresh);
    for (int tick = 0; tick < 30; ++tick)
        clock.Tick(page);
    EXPECT_TRUE(page.refresh);
    EXPECT_TRUE(page.parents.empty());
}

} // namespace
} // namespace dpparts
