#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/image_marks.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "devtools/debugger/kit/tab_window.h"
#include "devtools/debugger/kit/text_child_wnd.h"
#include "devtools/debugger/kit/tree_view.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "tests/support/test_support.h"

namespace kit = debuggerkit;
namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

namespace {

// A top-level kit window holding the widget under test.
struct Host : kit::CWindow {
    explicit Host(int w = 300, int h = 200)
    {
        className = UniqueClassName("KitTestHost");
        width = w;
        height = h;
        EXPECT_TRUE(CreateTopLevel());
    }
};

// A pane of a fixed number of lines "line <n>".
class LinesPane : public kit::CTextChildWnd {
public:
    explicit LinesPane(int lines) : lines_(lines) {}
    int lines_;
    std::vector<std::string> keywords;

protected:
    int GetLineCount() override { return lines_; }
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override
    {
        const std::string text = line == 0 && !keywords.empty() ? "if x" : "line " + std::to_string(line);
        devkit::FillRect(target, px, py, px + int(text.size()) * GetMetrics().lineHeight / 2,
                         py + GetMetrics().lineHeight, 0xFFFFFF);
        DrawColouredText(text, target, px, py);
        return int(text.size());
    }
    bool IsKeyword(std::string_view word) override
    {
        for (const auto& k : keywords)
            if (word == k)
                return true;
        return false;
    }
};

void Pump()
{
    win::Message m;
    for (int i = 0; i < 1000 && win::PeekMessage(m); ++i)
        win::DispatchMessage(m);
}

int FirstLine(const kit::CTextChildWnd& pane) { return pane.GetFirstLine(); }

std::uintptr_t Wheel(int delta) { return std::uintptr_t(std::uint32_t(std::uint16_t(std::int16_t(delta))) << 16); }

} // namespace

TEST(DebuggerKitText, ScrollRequestsStopAtTheMaximumLessOne)
{
    // Through a pane one row high: the last line is never the first shown.
    Host host;
    LinesPane pane(10);
    pane.width = 200;
    pane.height = 17 + 2 + ui::kScrollBarSize; // one row, the border, the horizontal bar
    ASSERT_TRUE(pane.Create(host.GetHandle()));
    ASSERT_EQ(pane.GetVisibleRows(), 1);
    for (int i = 0; i < 20; ++i)
        ui::SendPaneMessage(pane.GetHandle(), win::WM_VSCROLL, win::SB_LINEDOWN, 0);
    EXPECT_EQ(FirstLine(pane), 8);
}

TEST(DebuggerKitText, OneWheelNotchScrollsThreeLinesWhateverItsDelta)
{
    Host host;
    LinesPane pane(100);
    pane.width = 200;
    pane.height = 150;
    ASSERT_TRUE(pane.Create(host.GetHandle()));
    const struct {
        int delta, want;
    } steps[] = {{-120, 3}, {-1, 6}, {-600, 9}, {600, 6}, {1, 3}, {120, 0}, {120, 0}};
    for (const auto& s : steps) {
        ui::SendPaneMessage(pane.GetHandle(), win::WM_MOUSEWHEEL, Wheel(s.delta), 0);
        EXPECT_EQ(FirstLine(pane), s.want) << s.delta;
    }
    // The wheel over the pane, as the window receives it, reaches it the same way.
    int sx = 20, sy = 20;
    ASSERT_TRUE(ui::PaneToScreen(pane.GetHandle(), sx, sy));
    win::SendMessage(host.GetWindow(), win::WM_MOUSEWHEEL, Wheel(-120),
                     win::MakeLong(std::uint32_t(sx), std::uint32_t(sy)));
    EXPECT_EQ(FirstLine(pane), 3);
}

TEST(DebuggerKitText, TokensAreWordsOrSingleCharacters)
{
    struct Case {
        const char* utf8;
        std::vector<std::size_t> ends;
    };
    const Case cases[] = {
        {"abc123", {3, 4, 5, 6}}, // the letters one token, each digit its own
        {"a_b_c d", {5, 6, 7}},   // underscores stay inside a word
        {"x+=y", {1, 2, 3, 4}},
        {"変数a(1)", {5, 6, 7, 8}}, // two-byte characters belong to words
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::string text = Sjis(c.utf8);
        std::vector<std::size_t> ends;
        for (std::size_t pos = 0; pos < text.size();)
            ends.push_back(pos = kit::CTextChildWnd::NextToken(text, pos));
        EXPECT_EQ(ends, c.ends) << c.utf8;
    }
    // A lead byte at the very end is a token of one byte.
    const std::string lone = std::string("ab") + char(0x82);
    EXPECT_EQ(kit::CTextChildWnd::NextToken(lone, 0), 2u);
    EXPECT_EQ(kit::CTextChildWnd::NextToken(lone, 2), 3u);
    EXPECT_EQ(devkit::TextDisplayWidth(Sjis("a\tあb")), 7);
}

TEST(DebuggerKitText, PaintDrawsRowsInFixedCellsKeywordsBlueAndWhiteBelow)
{
    Host host;
    LinesPane pane(2);
    pane.keywords = {"if"};
    pane.width = 200;
    pane.height = 120;
    ASSERT_TRUE(pane.Create(host.GetHandle()));
    ASSERT_TRUE(pane.GetFont().IsCreated());
    Pump();
    win32only::CDIBSurface& back = pane.GetBackBuffer();
    ASSERT_TRUE(back.HasPixel());
    auto inkIn = [&](int left, int right, int top, int bottom, auto&& test) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += test(devkit::PixelAt(back, x, y)) ? 1 : 0;
        return count;
    };
    // "if x": the keyword's two cells (from the margin, 8 pixels each) hold blue, "x" black.
    EXPECT_GT(inkIn(4, 20, 0, 16, [](std::uint32_t c) { return (c & 0xFFFF00) == 0 && (c & 0xFF) > 0x80; }), 0);
    EXPECT_EQ(inkIn(4, 20, 0, 16, [](std::uint32_t c) { return c != 0xFFFFFF && (c & 0xFF) < 0x80; }), 0);
    EXPECT_GT(inkIn(28, 36, 0, 16, [](std::uint32_t c) { return c != 0xFFFFFF; }), 0);
    // Nothing inks past the last cell of a line, nor below the last line.
    EXPECT_EQ(inkIn(36, back.GetWidth(), 0, 17, [](std::uint32_t c) { return c != 0xFFFFFF; }), 0);
    EXPECT_EQ(inkIn(0, back.GetWidth(), 34, back.GetHeight(), [](std::uint32_t c) { return c != 0xFFFFFF; }), 0);
    // Shown as the pane's picture.
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(ui::ComposeDevWindow(host.GetWindow(), pixels, w, h));
    EXPECT_EQ(pixels[std::size_t(100) * std::size_t(w) + 100] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DebuggerKitText, EnsureVisibleCentresAHiddenLine)
{
    Host host;
    LinesPane pane(100);
    pane.width = 200;
    pane.height = 2 + 10 * 17 + ui::kScrollBarSize; // ten rows
    ASSERT_TRUE(pane.Create(host.GetHandle()));
    ASSERT_EQ(pane.GetVisibleRows(), 10);
    pane.EnsureVisible(5);
    EXPECT_EQ(FirstLine(pane), 0);
    pane.EnsureVisible(50);
    EXPECT_EQ(FirstLine(pane), 45);
    pane.EnsureVisible(47);
    EXPECT_EQ(FirstLine(pane), 45);
    pane.EnsureVisible(47, false);
    EXPECT_EQ(FirstLine(pane), 42);
}

TEST(DebuggerKitSplit, DragKeepsFourPixelsLeftAndSixOfTheClient)
{
    Host host(200, 100);
    kit::CSplitWndLR split;
    split.width = 200;
    split.height = 100;
    ASSERT_TRUE(split.Create(host.GetHandle()));
    kit::CWindow left, right;
    left.width = 60;
    left.height = 10;
    ASSERT_TRUE(left.CreateIn(split.GetHandle()));
    ASSERT_TRUE(right.CreateIn(split.GetHandle()));
    split.SetPanes(left.GetHandle(), right.GetHandle());
    split.Move(0, 0, 200, 90);

    win::Rect l, r;
    ASSERT_TRUE(ui::GetPaneRect(left.GetHandle(), l));
    ASSERT_TRUE(ui::GetPaneRect(right.GetHandle(), r));
    EXPECT_EQ((std::vector<int>{l.left, l.top, l.right, l.bottom}), (std::vector<int>{0, 0, 60, 90}));
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{62, 0, 200, 90}));

    // The bar is the split window's own client area between the panes.
    auto send = [&](std::uint32_t m, std::uintptr_t keys, int px) {
        win::SendMessage(host.GetWindow(), m, keys, win::MakeLong(std::uint32_t(px), 50));
    };
    auto widths = [&] {
        ui::GetPaneRect(left.GetHandle(), l);
        ui::GetPaneRect(right.GetHandle(), r);
        return std::vector<int>{l.Width(), r.left, r.Width()};
    };
    // The pointer left by an earlier test's drag is set back first.
    ui::SetCursorShape(ui::CursorShape::Arrow);
    send(win::WM_LBUTTONDOWN, win::MK_LBUTTON, 61);
    EXPECT_TRUE(split.IsDragging());
    EXPECT_EQ(ui::GetPaneCapture(host.GetWindow()), split.GetHandle());
    EXPECT_EQ(ui::GetCursorShape(), ui::CursorShape::Arrow);
    send(win::WM_MOUSEMOVE, win::MK_LBUTTON, -30);
    EXPECT_EQ(ui::GetCursorShape(), ui::CursorShape::SizeWE);
    EXPECT_EQ(widths(), (std::vector<int>{4, 6, 194}));
    send(win::WM_MOUSEMOVE, win::MK_LBUTTON, 500);
    EXPECT_EQ(widths(), (std::vector<int>{194, 196, 4}));
    // Only the left button alone drags.
    send(win::WM_MOUSEMOVE, win::MK_LBUTTON | win::MK_SHIFT, 100);
    EXPECT_EQ(widths(), (std::vector<int>{194, 196, 4}));
    send(win::WM_LBUTTONUP, 0, 120);
    EXPECT_FALSE(split.IsDragging());
    EXPECT_FALSE(ui::GetPaneCapture(host.GetWindow()));
    EXPECT_EQ(widths(), (std::vector<int>{120, 122, 78}));
    // A resize keeps the left width.
    split.Move(0, 0, 150, 80);
    EXPECT_EQ(widths(), (std::vector<int>{120, 122, 28}));
    EXPECT_EQ(l.Height(), 80);
}

TEST(DebuggerKitTabs, HitsSelectionAndTheStoredWidth)
{
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Join("config"));
    Host host(400, 300);
    kit::CTabWindow tabs;
    ASSERT_TRUE(tabs.Create(host.GetHandle()));
    win::Rect rect;
    ASSERT_TRUE(ui::GetPaneRect(tabs.GetHandle(), rect));
    EXPECT_EQ(rect.Width(), 160); // no stored width
    EXPECT_EQ(rect.Height(), 400);

    // No tabs: nothing is hit, a click does nothing.
    EXPECT_EQ(tabs.HitTest(5, 5), -1);
    win::SendMessage(host.GetWindow(), win::WM_LBUTTONUP, 0, win::MakeLong(5, 5));
    EXPECT_EQ(tabs.GetActive(), -1);

    kit::CWindow first, second;
    ASSERT_TRUE(first.CreateIn(tabs.GetHandle()));
    ASSERT_TRUE(second.CreateIn(tabs.GetHandle()));
    tabs.AddTab("ab", first.GetHandle());
    EXPECT_EQ(tabs.GetActive(), 0);
    tabs.AddTab(Sjis("ｿｰｽ"), second.GetHandle());
    EXPECT_EQ(tabs.GetActive(), 0);
    EXPECT_TRUE(ui::IsPaneVisible(first.GetHandle()));
    EXPECT_FALSE(ui::IsPaneVisible(second.GetHandle()));
    ASSERT_TRUE(ui::GetPaneRect(first.GetHandle(), rect));
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{0, 23, 160, 400}));

    // Tabs from x = 2: "ab" 16 pixels of caption and 4 of margins, then "ｿｰｽ" 24 and 4.
    const struct {
        int x, y, want;
    } hits[] = {{1, 5, -1}, {2, 5, 0}, {21, 22, 0}, {22, 0, 1}, {49, 5, 1}, {50, 5, -1}, {10, 23, -1}, {10, -1, -1}};
    for (const auto& h : hits)
        EXPECT_EQ(tabs.HitTest(h.x, h.y), h.want) << h.x << "," << h.y;

    // A click on the second selects it; the hover follows the mouse.
    win::SendMessage(host.GetWindow(), win::WM_MOUSEMOVE, 0, win::MakeLong(30, 5));
    EXPECT_EQ(tabs.GetHovered(), 1);
    win::SendMessage(host.GetWindow(), win::WM_LBUTTONUP, 0, win::MakeLong(30, 5));
    EXPECT_EQ(tabs.GetActive(), 1);
    EXPECT_FALSE(ui::IsPaneVisible(first.GetHandle()));
    EXPECT_TRUE(ui::IsPaneVisible(second.GetHandle()));
    EXPECT_EQ(ui::GetPaneFocus(host.GetWindow()), second.GetHandle());

    // The width goes to the store at destruction and comes back at creation.
    tabs.Move(0, 0, 230, 300);
    tabs.Destroy();
    platform::registry::Value value;
    ASSERT_TRUE(platform::registry::ReadValue("HKEY_CURRENT_USER\\Software\\Marrowind\\Kelp2IDE\\DPAnalysis",
                                              "TabWndWidth", value));
    EXPECT_EQ(value.bytes, (std::vector<unsigned char>{230, 0, 0, 0}));
    kit::CTabWindow again;
    ASSERT_TRUE(again.Create(host.GetHandle()));
    ASSERT_TRUE(ui::GetPaneRect(again.GetHandle(), rect));
    EXPECT_EQ(rect.Width(), 230);
}

TEST(DebuggerKitWindow, ClosingAKitWindowLeavesTheGameRunning)
{
    Pump();
    auto host = std::make_unique<Host>();
    const win::Handle window = host->GetWindow();
    win::SendMessage(window, win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(window));
    EXPECT_FALSE(ui::IsDevWindow(window));
    bool quit = false;
    win::Message m;
    while (win::PeekMessage(m))
        quit = quit || m.message == win::WM_QUIT;
    EXPECT_FALSE(quit);
}

namespace {

struct TreeRecorder : kit::CTreeViewCallback {
    int activations = 0, commands = 0, destroyed = 0, menus = 0;
    bool OnCommand(kit::PaneHandle, std::uintptr_t, std::intptr_t) override { return ++commands, true; }
    bool OnItemActivate(kit::PaneHandle, std::uintptr_t, std::intptr_t) override { return ++activations, true; }
    bool OnTreeDestroy(kit::PaneHandle, std::uintptr_t, std::intptr_t) override { return ++destroyed, true; }
    bool OnContextMenu(kit::PaneHandle, std::uintptr_t, std::intptr_t) override { return ++menus, true; }
};

} // namespace

TEST(DebuggerKitTree, EnterAndDoubleClicksActivateOnlyTheirOwnItem)
{
    Host host;
    kit::CTreeViewWnd holder;
    holder.width = 200;
    holder.height = 150;
    ASSERT_TRUE(holder.Create(host.GetHandle(), 1000));
    TreeRecorder recorder;
    holder.SetCallback(&recorder);
    kit::CTreeView& tree = holder.GetTree();
    const kit::TreeItem files = tree.InsertItem(0, "files");
    const kit::TreeItem main = tree.InsertItem(files, "main.txt");
    tree.InsertItem(0, "other");
    EXPECT_EQ(tree.GetShownItems(), (std::vector<kit::TreeItem>{files, files + 2}));
    ASSERT_TRUE(tree.SelectItem(main));
    EXPECT_EQ(tree.GetShownItems(), (std::vector<kit::TreeItem>{files, main, files + 2}));

    // Enter pressed elsewhere and released here does nothing; pressed and released here activates.
    ui::SetPaneFocus(tree.GetHandle());
    win::SendMessage(host.GetWindow(), win::WM_KEYUP, kit::CTreeView::kVkReturn, 0);
    EXPECT_EQ(recorder.activations, 0);
    win::SendMessage(host.GetWindow(), win::WM_KEYDOWN, kit::CTreeView::kVkReturn, 0);
    win::SendMessage(host.GetWindow(), win::WM_KEYUP, kit::CTreeView::kVkReturn, 0);
    EXPECT_EQ(recorder.activations, 1);

    // A double click on the label activates, to its right does not.
    win::Rect label;
    ASSERT_TRUE(tree.GetLabelRect(main, label));
    auto dbl = [&](int px, int py) {
        ui::SendPaneMessage(tree.GetHandle(), win::WM_LBUTTONDBLCLK, 0,
                            win::MakeLong(std::uint32_t(px), std::uint32_t(py)));
    };
    dbl(label.left + 2, label.top + 3);
    EXPECT_EQ(recorder.activations, 2);
    dbl(label.right + 5, label.top + 3);
    EXPECT_EQ(recorder.activations, 2);
    // From the parent's label edge on, as far as the own label goes.
    win::Rect parentLabel;
    ASSERT_TRUE(tree.GetLabelRect(files, parentLabel));
    dbl(parentLabel.left, label.top + 3);
    EXPECT_EQ(recorder.activations, 3);

    // Commands with a notification code of 0 reach the callback; a right click asks for a menu.
    ui::SendPaneMessage(tree.GetHandle(), win::WM_COMMAND, 5, 0);
    ui::SendPaneMessage(tree.GetHandle(), win::WM_COMMAND, win::MakeScrollWParam(5, 1), 0);
    EXPECT_EQ(recorder.commands, 1);
    ui::SendPaneMessage(tree.GetHandle(), win::WM_RBUTTONUP, 0, win::MakeLong(3, 3));
    EXPECT_EQ(recorder.menus, 1);
    holder.Destroy();
    EXPECT_EQ(recorder.destroyed, 1);
}

// Each item's image stands between its line and its label and belongs to the
// item; without an image list, or with an index outside it, nothing is drawn.
TEST(DebuggerKitTree, ImagesStandBeforeTheirLabels)
{
    Host host;
    kit::CTreeViewWnd holder;
    holder.width = 200;
    holder.height = 150;
    ASSERT_TRUE(holder.Create(host.GetHandle(), 1000));
    kit::CTreeView& tree = holder.GetTree();
    const kit::TreeItem folder = tree.InsertItem(0, "folder", 0, 2);
    const kit::TreeItem outside = tree.InsertItem(0, "outside", 0, 9);
    win::Rect plain, label, image;
    ASSERT_TRUE(tree.GetLabelRect(folder, plain));
    EXPECT_FALSE(tree.GetImageRect(folder, image));
    // Pixels of the mark's colour in the window's picture.
    auto marked = [&](int index) {
        Pump();
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(ui::ComposeDevWindow(host.GetWindow(), pixels, w, h));
        int count = 0;
        for (std::uint32_t p : pixels)
            count += (p & 0xFFFFFF) == kit::ImageMarkColour(index) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(marked(2), 0);

    tree.SetImageList(5);
    ASSERT_TRUE(tree.GetLabelRect(folder, label));
    ASSERT_TRUE(tree.GetImageRect(folder, image));
    EXPECT_EQ(label.left, plain.left + kit::CTreeView::kImageSize + kit::CTreeView::kImageGap);
    EXPECT_EQ(image.right + kit::CTreeView::kImageGap, label.left);
    EXPECT_EQ(image.Height(), kit::CTreeView::kImageSize);
    EXPECT_EQ(tree.GetItemImage(outside), 9);
    EXPECT_EQ(marked(2), 10 * 10) << "one mark, inset 3 pixels in its square";
    EXPECT_EQ(marked(9), 0) << "index 9 lies outside a list of five";

    // A click on the image selects the item, as one on its label does.
    ui::SendPaneMessage(tree.GetHandle(), win::WM_LBUTTONDOWN, 0,
                        win::MakeLong(std::uint32_t(image.left + 1), std::uint32_t(image.top + 3)));
    EXPECT_EQ(tree.GetSelection(), folder);
}

TEST(DebuggerKitBars, ToolBarCommandsTipsAndStatusParts)
{
    Host host;
    kit::CToolBarWnd bar;
    bar.width = 300;
    ASSERT_TRUE(bar.Create(host.GetHandle()));
    ASSERT_EQ(bar.GetButtons().size(), 11u);
    const auto tips = ui::GetPaneTips(bar.GetHandle());
    ASSERT_EQ(tips.size(), 9u);
    EXPECT_EQ(tips[0].text, Sjis("一時停止"));
    EXPECT_EQ(tips[8].text, Sjis("全てのﾌﾞﾚｰｸﾎﾟｲﾝﾄの削除"));

    // A click on "再開" (after a separator and one button) sends its command to the window.
    std::vector<std::uintptr_t> commands;
    struct Recorder : Host {
        std::vector<std::uintptr_t>* out = nullptr;
        std::intptr_t OnCommand(kit::PaneHandle, std::uintptr_t wp, std::intptr_t) override
        {
            out->push_back(wp);
            return 0;
        }
    } window;
    window.out = &commands;
    kit::CToolBarWnd tools;
    tools.width = 300;
    ASSERT_TRUE(tools.Create(window.GetHandle()));
    const int px = kit::CToolBarWnd::kSeparatorWidth + kit::CToolBarWnd::kButtonWidth + 5;
    win::SendMessage(window.GetWindow(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MakeLong(std::uint32_t(px), 10));
    win::SendMessage(window.GetWindow(), win::WM_LBUTTONUP, 0, win::MakeLong(std::uint32_t(px), 10));
    // Released away from the button: no command.
    win::SendMessage(window.GetWindow(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MakeLong(std::uint32_t(px), 10));
    win::SendMessage(window.GetWindow(), win::WM_LBUTTONUP, 0, win::MakeLong(250, 10));
    EXPECT_EQ(commands, (std::vector<std::uintptr_t>{40037}));

    kit::CStatusWnd status;
    ASSERT_TRUE(status.Create(host.GetHandle()));
    status.Place(300, 200);
    win::Rect rect;
    ASSERT_TRUE(ui::GetPaneRect(status.GetHandle(), rect));
    EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<int>{0, 180, 300, 200}));
    status.SetParts({100, -1});
    status.SetText(1, "Ln 3");
    status.SetText(2, "ignored");
    EXPECT_EQ(status.GetPartCount(), 2);
    EXPECT_EQ(status.GetText(1), "Ln 3");
    EXPECT_EQ(status.GetText(2), "");
}
