#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devtools/kit/cell_text.h"
#include "devtools/monitors/kit/list_widgets.h"
#include "devtools/monitors/kit/params.h"
#include "devtools/monitors/kit/split_window.h"
#include "platform/text/sjis.h"
#include "tests/support/message_capture.h"
#include "tests/support/scripted_dialogs.h"

namespace kit = inspectorkit;
namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

namespace {

int g_names = 0;
std::string Unique(const char* prefix) { return prefix + std::to_string(g_names++); }

// A kit window that takes no message of its own.
struct Plain : kit::CWindow {
    explicit Plain(const char* prefix = "Plain") : kit::CWindow(Unique(prefix)) {}
    std::intptr_t WindowProc(kit::PaneHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) override
    {
        return DefWindowProc(w, m, wp, lp);
    }
};

// The owner: a top-level window, and panes inside it.
struct Owner {
    Plain window{"Owner"};
    std::vector<std::unique_ptr<Plain>> panes;

    Owner(int w = 400, int h = 300) { EXPECT_TRUE(window.cleateWindow(w, h, "owner", 0, 0, 0, {})); }
    kit::PaneHandle Pane(int x, int y, int w, int h)
    {
        panes.push_back(std::make_unique<Plain>());
        EXPECT_TRUE(panes.back()->cleateWindow(w, h, "pane", 0, x, y, window.GetHandle()));
        return panes.back()->GetHandle();
    }
    win::Handle Handle() const { return window.GetHandle().window; }
};

win::Rect RectOf(kit::PaneHandle pane)
{
    win::Rect r;
    ui::GetPaneRect(pane, r);
    return r;
}

std::vector<int> Box(kit::PaneHandle pane)
{
    const win::Rect r = RectOf(pane);
    return {r.left, r.top, r.Width(), r.Height()};
}

// The user on a bar, in the owner window's client coordinates.
void Mouse(const Owner& owner, std::uint32_t message, int x, int y)
{
    win::SetCursorPos(owner.Handle(), x, y);
    win::SendMessage(owner.Handle(), message, message == win::WM_LBUTTONUP ? 0u : std::uintptr_t(win::MK_LBUTTON),
                     win::MakeLong(std::uint32_t(x), std::uint32_t(y)));
}

} // namespace

// A window whose WM_CREATE destroys it (an owner whose panes cannot be made)
// is not made: creation fails with the kit's message and nothing stays.
// Before, a top-level window did not know its handle yet and stayed.
TEST(InspectorKitWindow, DestroyedWhileBeingMadeItIsNotMade)
{
    struct SelfDestroying : kit::CWindow {
        SelfDestroying() : kit::CWindow(Unique("SelfDestroying")) {}
        std::intptr_t WindowProc(kit::PaneHandle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) override
        {
            if (m == win::WM_CREATE) {
                Destroy();
                return 0;
            }
            return DefWindowProc(w, m, wp, lp);
        }
    };
    Owner owner;
    for (const bool topLevel : {true, false}) {
        SCOPED_TRACE(topLevel ? "top-level" : "pane");
        const int windows = ui::DevWindowCount();
        testsupport::MessageCapture messages;
        SelfDestroying window;
        const kit::PaneHandle parent = topLevel ? kit::PaneHandle{} : owner.window.GetHandle();
        EXPECT_FALSE(window.cleateWindow(200, 100, "self", 0, 0, 0, parent));
        EXPECT_FALSE(window.GetHandle());
        EXPECT_FALSE(window.HasWindow());
        EXPECT_FALSE(window.IsRegistered());
        EXPECT_EQ(ui::DevWindowCount(), windows);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "ウィンドウ生成失敗\n" + window.GetClassName());
    }
}

TEST(InspectorKitSplit, SetPaneKeepsToTheGridAndPlacesPanesInTheirCells)
{
    Owner owner;
    kit::CSplitWindow split;
    ASSERT_TRUE(split.Create(Unique("Sound"), owner.window.GetHandle(), 1, 2, 4));
    EXPECT_EQ(split.GetColumnBarCount(), 0);
    EXPECT_EQ(split.GetRowBarCount(), 1);
    EXPECT_EQ(split.GetCross(0, 0), nullptr);
    // The bottom pane is made where it goes, below the top one: SetPane adds the bar's place to it.
    const kit::PaneHandle top = owner.Pane(0, 0, 400, 100), bottom = owner.Pane(0, 100, 400, 50);
    EXPECT_FALSE(split.SetPane(top, 1, 0));
    EXPECT_FALSE(split.SetPane(top, 0, 2));
    EXPECT_FALSE(split.SetPane(top, -1, 0));
    // Before both corner panes are there, the parent's size changes nothing.
    ASSERT_TRUE(split.SetPane(top, 0, 0));
    split.OnParentSize(400, 300);
    EXPECT_EQ(Box(top), (std::vector<int>{0, 0, 400, 100}));
    EXPECT_EQ(split.GetPanesBottom(), 0);
    ASSERT_TRUE(split.SetPane(bottom, 0, 1)); // the row equal to the bar count is the last row
    EXPECT_EQ(Box(bottom), (std::vector<int>{0, 104, 400, 50})); // the bar still lies at its first place, 0
    split.OnParentSize(400, 300);
    EXPECT_EQ(Box(bottom), (std::vector<int>{0, 104, 400, 196}));
    EXPECT_EQ(Box(split.GetRowBar(0)->GetHandle()), (std::vector<int>{0, 100, 400, 4}));
    EXPECT_EQ(split.GetPanesRight(), 400);
    EXPECT_EQ(split.GetPanesBottom(), 300);

    // Only the last row gives; below its minimum it keeps exactly the minimum.
    split.minimumPaneHeight = 30;
    split.OnParentSize(350, 140);
    EXPECT_EQ(Box(top), (std::vector<int>{0, 0, 350, 100}));
    EXPECT_EQ(Box(bottom), (std::vector<int>{0, 104, 350, 36}));
    split.OnParentSize(350, 120);
    EXPECT_EQ(Box(bottom), (std::vector<int>{0, 104, 350, 30}));

    // A pane created with an offset keeps it inside its cell; a 3 x 2 grid has crosses.
    kit::CSplitWindow grid;
    const std::string gridName = Unique("Grid");
    ASSERT_TRUE(grid.Create(gridName, owner.window.GetHandle(), 3, 2, 5));
    EXPECT_NE(grid.GetCross(1, 0), nullptr);
    EXPECT_EQ(Box(grid.GetColumnBar(1)->GetHandle()), (std::vector<int>{5, 0, 5, 0}));
    const kit::PaneHandle offset = owner.Pane(2, 3, 10, 10);
    ASSERT_TRUE(grid.SetPane(offset, 2, 1));
    EXPECT_EQ(Box(offset), (std::vector<int>{5 + 5 + 2, 0 + 5 + 3, 10, 10}));
    EXPECT_FALSE(grid.SetPane(offset, 3, 0));
    // A second split of the same name cannot have its bars.
    kit::CSplitWindow same;
    EXPECT_FALSE(same.Create(gridName, owner.window.GetHandle(), 3, 2, 5));
}

namespace {

// Two columns (100 and 200 wide) with a 4-pixel bar, in a 400 x 300 owner.
struct Columns {
    Owner owner;
    kit::CSplitWindow split;
    kit::PaneHandle left, middle, right;

    explicit Columns(int columns = 2)
    {
        EXPECT_TRUE(split.Create(Unique("Cols"), owner.window.GetHandle(), columns, 1, 4, 0x00FAFAFA));
        // Each made where it goes less the bars before it, which SetPane adds.
        left = owner.Pane(0, 0, 100, 300);
        middle = owner.Pane(100, 0, 100, 300);
        EXPECT_TRUE(split.SetPane(left, 0, 0));
        EXPECT_TRUE(split.SetPane(middle, 1, 0));
        if (columns == 3) {
            right = owner.Pane(200, 0, 100, 300);
            EXPECT_TRUE(split.SetPane(right, 2, 0));
        }
        // Only the last column follows the parent: the owner places the others.
        for (int i = 0; i < columns; ++i)
            split.SetColumnWidth(i, 100);
        split.minimumPaneWidth = 20;
        split.OnParentSize(400, 300);
    }
    // A tick of the owner's timer: the drag step knows where the cursor is.
    void Tick(int x, int y)
    {
        win::SetCursorPos(owner.Handle(), x, y);
        EXPECT_TRUE(split.UpdateDrag());
    }
    int BarX(int i) const { return RectOf(split.GetColumnBar(i)->GetHandle()).left; }
};

} // namespace

TEST(InspectorKitSplit, ADragStopsAtItsLimitsWhileTheCursorKeepsCounting)
{
    Columns c;
    ASSERT_EQ(c.BarX(0), 100);
    c.Tick(101, 50);
    Mouse(c.owner, win::WM_MOUSEMOVE, 101, 50);
    Mouse(c.owner, win::WM_LBUTTONDOWN, 101, 50);
    Mouse(c.owner, win::WM_MOUSEMOVE, 101, 50);
    ASSERT_TRUE(c.split.IsDragging());
    EXPECT_EQ(ui::GetCursorShape(), ui::CursorShape::SizeWE);
    ASSERT_TRUE(c.split.UpdateDrag());
    EXPECT_EQ(c.split.GetActiveColumnBar(), 0);

    const struct {
        int cursorX, barX;
    } steps[] = {
        {1, 20},    // to 0: the minimum width stops it at 20
        {-79, 20},  // on to -80
        {21, 20},   // coming back to 20 only now reaches the limit
        {61, 60},   // and moves again
        {999, 376}, // the other pane keeps its minimum: 400 - 4 - 20
        {191, 190},
    };
    for (const auto& s : steps) {
        win::SetCursorPos(c.owner.Handle(), s.cursorX, 50);
        ASSERT_TRUE(c.split.UpdateDrag());
        EXPECT_EQ(c.BarX(0), s.barX) << s.cursorX;
        EXPECT_EQ(RectOf(c.left).Width(), s.barX);
        EXPECT_EQ(RectOf(c.middle).left, s.barX + 4);
        EXPECT_EQ(RectOf(c.middle).right, 400);
    }
    Mouse(c.owner, win::WM_LBUTTONUP, 191, 50);
    EXPECT_FALSE(c.split.IsDragging());
    ASSERT_TRUE(c.split.UpdateDrag());
    EXPECT_FALSE(c.split.GetColumnBar(0)->IsHot());
    win::SetCursorPos(c.owner.Handle(), 300, 50);
    ASSERT_TRUE(c.split.UpdateDrag());
    EXPECT_EQ(c.BarX(0), 190);
}

TEST(InspectorKitSplit, APressMoveAndReleaseBetweenTwoTicksLeaveNoBarHot)
{
    Columns c(3);
    ASSERT_EQ(c.BarX(0), 100);
    ASSERT_EQ(c.BarX(1), 204);
    c.Tick(101, 50);
    // All between two ticks of the owner's timer.
    Mouse(c.owner, win::WM_LBUTTONDOWN, 101, 50);
    Mouse(c.owner, win::WM_MOUSEMOVE, 101, 50);
    Mouse(c.owner, win::WM_LBUTTONUP, 101, 50);
    EXPECT_FALSE(c.split.GetColumnBar(0)->IsHot());
    ASSERT_TRUE(c.split.UpdateDrag());
    EXPECT_EQ(c.BarX(0), 100);

    // The next drag, of the other bar, moves that bar.
    c.Tick(205, 50);
    Mouse(c.owner, win::WM_LBUTTONDOWN, 205, 50);
    Mouse(c.owner, win::WM_MOUSEMOVE, 205, 50);
    ASSERT_TRUE(c.split.UpdateDrag());
    EXPECT_EQ(c.split.GetActiveColumnBar(), 1);
    win::SetCursorPos(c.owner.Handle(), 235, 50);
    ASSERT_TRUE(c.split.UpdateDrag());
    EXPECT_EQ(c.BarX(1), 234);
    EXPECT_EQ(c.BarX(0), 100);
    // Held: the dragged bar stays hot until its release.
    EXPECT_TRUE(c.split.GetColumnBar(1)->IsHot());
}

TEST(InspectorKitSplit, BarShadesWrapInEachByte)
{
    Columns c;
    kit::CSplitWindowBorder& bar = *c.split.GetColumnBar(0);
    ui::PaintDevWindow(c.owner.Handle());
    win32only::CDIBSurface& back = bar.GetBackBuffer();
    ASSERT_TRUE(back.HasPixel());
    ASSERT_EQ(back.GetWidth(), 4);
    EXPECT_EQ(devkit::PixelAt(back, 0, 10), 0x0E0E0Eu); // 250 + 20 wraps to 14
    EXPECT_EQ(devkit::PixelAt(back, 1, 10), 0xFAFAFAu);
    EXPECT_EQ(devkit::PixelAt(back, 3, 10), 0xE6E6E6u); // 250 - 20
}

TEST(InspectorKitList, HeaderHitsCountHiddenTabsAndMissBetweenCaptions)
{
    Owner owner;
    kit::CListHeader header;
    ASSERT_TRUE(header.CreateFont());
    header.leftMargin = 4;
    header.AddTab("ab");  // x 4 to 20
    header.AddTab("cde"); // x 20 to 44
    ASSERT_TRUE(header.CreateSurface(owner.window.GetHandle(), 200, 20));
    const struct {
        int scroll, x, y, want;
    } hits[] = {{0, 4, 5, -1}, {0, 5, 5, 0}, {0, 19, 5, 0}, {0, 20, 5, -1}, {0, 21, 5, 1},
                {0, 43, 5, 1}, {0, 44, 5, -1}, {0, 21, 20, -1}, {10, 11, 5, 1}, {10, 5, 5, 0}};
    for (const auto& h : hits) {
        header.selected = 7;
        EXPECT_EQ(header.HitTest(h.scroll, h.x, h.y), h.want) << h.scroll << " " << h.x << "," << h.y;
        EXPECT_EQ(header.selected, h.want < 0 ? 7 : h.want);
    }
    // A hidden tab takes no room but keeps its index.
    header.SetTabVisible("ab", false);
    EXPECT_EQ(header.HitTest(0, 5, 5), 1);
    // The parts copy adds no blank caption.
    header.skipBlankCaptions = true;
    header.AddTab("   ");
    EXPECT_EQ(header.tabs.size(), 2u);

    // Drawn: the selected tab's face, the line at the bottom.
    header.SetTabVisible("ab", true);
    header.selected = 1;
    header.Draw(0, false, 0, 0);
    EXPECT_EQ(devkit::PixelAt(header.GetBackBuffer(), 21, 2), 0xF0F0F0u);
    EXPECT_EQ(devkit::PixelAt(header.GetBackBuffer(), 100, 19), 0xFFFFFFu);
    EXPECT_EQ(devkit::PixelAt(header.GetBackBuffer(), 100, 5), 0x000000u);
}

TEST(InspectorKitList, ViewRowsSelectOnClickAndHoverWins)
{
    Owner owner;
    kit::CListView view;
    ASSERT_TRUE(view.CreateFont());
    ASSERT_TRUE(view.CreateSurface(owner.window.GetHandle(), 100, 80));
    view.margin = 2;
    view.clickY = 2 + 2 * 16 + 3; // row 2
    const std::vector<std::string> rows{"a", "b", "c", "d"};
    view.Draw(rows, 0, 2 + 16 + 1, false); // mouse over row 1
    auto at = [&](int row) { return devkit::PixelAt(view.GetBackBuffer(), 2 + 7, 2 + row * 16 + 15); };
    EXPECT_EQ(at(0), kit::RgbOf(kit::CListView::kSelectedColour));
    EXPECT_EQ(at(1), kit::RgbOf(kit::CListView::kHoveredColour));
    EXPECT_EQ(at(2), 0xFFFFFFu);
    view.Draw(rows, 0, 2 + 16 + 1, true);
    EXPECT_EQ(view.selected, 2);
    view.Draw(rows, 0, 2 + 16 + 1, false);
    EXPECT_EQ(at(0), 0xFFFFFFu);
    EXPECT_EQ(at(2), kit::RgbOf(kit::CListView::kSelectedColour));
    view.Draw(rows, 0, 2 + 2 * 16, true); // the hover wins over the selection
    EXPECT_EQ(at(2), kit::RgbOf(kit::CListView::kHoveredColour));
}

TEST(InspectorKitScroll, WheelNotchesAndScrollRequests)
{
    Owner owner;
    const kit::PaneHandle list = owner.Pane(0, 0, 200, 100);
    kit::CVScrollBar bar;
    bar.Attach(list);
    bar.range = 100;
    bar.page = 10;
    bar.UpdateInfo();
    ui::SetPaneScrollInfo(list, win::SB_VERT, {0, 0, 0, 30, 0}, win::SIF_POS);
    ASSERT_EQ(bar.GetPosition(), 30);

    kit::CMouse mouse;
    auto wheel = [&](int delta) {
        mouse.OnMessage(list, win::WM_MOUSEWHEEL, std::uintptr_t(std::uint32_t(std::uint16_t(std::int16_t(delta))) << 16), 0);
        return bar.GetPosition();
    };
    EXPECT_EQ(wheel(-120), 30); // outside: nothing
    mouse.OnMessage(list, win::WM_MOUSEMOVE, 0, win::MakeLong(5, 6));
    EXPECT_TRUE(mouse.inside);
    EXPECT_EQ(wheel(60), 30);
    EXPECT_EQ(wheel(-240), 36);
    EXPECT_EQ(wheel(120), 33);
    mouse.OnMessage(list, win::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(wheel(-120), 33);

    const struct {
        std::uint32_t request;
        int from, track, want;
    } requests[] = {{win::SB_TOP, 33, 0, 32},         {win::SB_BOTTOM, 33, 0, 34},
                    {win::SB_THUMBPOSITION, 33, 80, 33}, {win::SB_THUMBTRACK, 33, 80, 80},
                    {win::SB_PAGEDOWN, 85, 0, 90},    {win::SB_PAGEUP, 5, 0, 0}};
    for (const auto& r : requests) {
        ui::SetPaneScrollInfo(list, win::SB_VERT, {0, 0, 0, r.from, r.track}, win::SIF_POS | win::SIF_TRACKPOS);
        bar.OnScroll(r.request);
        EXPECT_EQ(bar.GetPosition(), r.want) << r.request;
    }
    // With a page of one, a request past the end stops at the maximum - 1.
    bar.page = 1;
    bar.UpdateInfo();
    ui::SetPaneScrollInfo(list, win::SB_VERT, {0, 0, 0, 98, 0}, win::SIF_POS);
    bar.OnScroll(win::SB_LINEDOWN);
    EXPECT_EQ(bar.GetPosition(), 98);
    // Shown, disabled, when nothing needs scrolling.
    bar.range = 5;
    bar.page = 10;
    bar.UpdateInfo();
    EXPECT_TRUE(ui::IsScrollBarShown(list, win::SB_VERT));
}

TEST(InspectorKitDialog, SelectionDialogEditsTheSwitchesOnlyOnOk)
{
    testsupport::ScriptedDialogs dialogs;
    testsupport::ScopedDialogProvider scoped(dialogs);
    const std::vector<std::pair<int, std::string>> boxes{{40155, Sjis("マスター")}, {40174, Sjis("ＢＧＭ")}, {40175, "SE"}};
    std::vector<int> ids;
    for (const auto& b : boxes)
        ids.push_back(b.first);
    kit::CDialogSelectViewItem dialog(kit::CDialogSelectViewItem::MakeTemplate(136, boxes), ids);
    EXPECT_EQ(dialog.item.switches, (std::vector<bool>{true, true, true}));
    dialog.item.switches[2] = false;

    bool checkedAtStart = true;
    dialogs.script = [&](ui::CDialogWindow& window, const testsupport::ScriptedDialogs::Send& send) {
        checkedAtStart = window.IsChecked(40175);
        window.SetChecked(40174, false);
        send(40155); // a box's own click ends nothing
        EXPECT_FALSE(window.Ended());
        send(ui::kCancelCommand);
    };
    EXPECT_EQ(dialog.Run(nullptr), 0);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_FALSE(checkedAtStart);
    EXPECT_EQ(dialog.item.switches, (std::vector<bool>{true, true, false}));

    dialogs.script = [&](ui::CDialogWindow& window, const testsupport::ScriptedDialogs::Send& send) {
        window.SetChecked(40174, false);
        window.SetChecked(40175, true);
        send(ui::kOkCommand);
    };
    EXPECT_EQ(dialog.Run(nullptr), 0);
    EXPECT_EQ(dialog.item.switches, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(dialogs.runs, 2);
}
