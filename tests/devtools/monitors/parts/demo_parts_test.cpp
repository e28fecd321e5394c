// The parts inspector on the demo's development copy, in the real main system
// with the real engines: opened from the game window's menu it lists the
// demo's parts; "Start" chosen shows its detail, its picture zoomed with the
// read-out and at its screen place, and its sprites in red on the sprite
// page; the count box; closed, the game goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "devtools/monitors/parts/dp_parts.h"
#include "devtools/monitors/parts/parts_main_window.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "startup/main_window_ids.h"
#include "tests/support/demo_run.h"
#include "tests/support/message_capture.h"
#include "tools/regset/registry_assign.h"

namespace {

namespace pw = platform::window;
namespace ui = platform::ui;
using platform::text::CP932ToUTF8;
using platform::text::Sjis;

constexpr int kStart = 20; // the menu's button "Start"

int Count(const std::vector<std::string>& lines, const std::string& prefix)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.compare(0, prefix.size(), prefix) == 0; }));
}

// The last number of the count table's line that holds the kind's name; -1 for none.
int Total(const std::string& table, const std::string& kind)
{
    const std::size_t at = table.find(kind);
    if (at == std::string::npos)
        return -1;
    const std::size_t end = table.find('\n', at);
    const std::size_t space = table.find_last_of(' ', end);
    return end == std::string::npos || space < at ? -1 : std::atoi(table.c_str() + space + 1);
}

// The window as it shows, read at a pane's client point (0xRRGGBB).
struct Shot {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;

    explicit Shot(pw::Handle window)
    {
        pw::SendMessage(window, pw::WM_PAINT, 0, 0);
        EXPECT_TRUE(ui::ComposeDevWindow(window, pixels, width, height));
    }
    std::uint32_t At(ui::PaneHandle pane, int x, int y) const
    {
        if (!ui::PaneToWindow(pane, x, y) || x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFFu;
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF;
    }
};

// The read-out of the copy's pixel (x, y) and the colour the view draws it in:
// blended by its alpha over the view's background (red and blue full, no green).
struct Pixel {
    std::vector<std::string> readOut;
    std::uint32_t drawn = 0;
};
Pixel Expected(const dpparts::CPixelController& copy, int x, int y, const char* zoom)
{
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
    EXPECT_TRUE(copy.GetPixel(std::uint32_t(y), std::uint32_t(x), b, g, r, a));
    char colour[64], place[64];
    std::snprintf(colour, sizeof colour, " [R:%3d] [G:%3d] [B:%3d] [A:%3d]", r, g, b, a);
    std::snprintf(place, sizeof place, " [X:%4d/%4u] [Y:%4d/%4u] [Zoom:%s]", x, copy.Width(), y, copy.Height(), zoom);
    const auto blend = [&](int s, int d) { return std::uint32_t(d + ((a * (s - d)) >> 8)) & 0xFF; };
    return {{colour, place}, blend(r, 255) << 16 | blend(g, 0) << 8 | blend(b, 255)};
}

TEST(DemoPartsInspector, StartsDetailPictureSpritesAndCountsThenTheGameGoesOn)
{
    testsupport::DemoDebugGame game;
    ASSERT_TRUE(game.Copied()) << testsupport::DemoDebugFolder();
    // A window wide enough for the button at its screen place beside the pages, as a person would widen it.
    std::string error;
    ASSERT_TRUE(regset::Assign(std::string("HKEY_CURRENT_USER\\") + dpparts::kRegistryKey,
                               "CMainWindowWindowWidth=1300", error))
        << error;

    kelp0::CMainSystem mainSystem;
    ASSERT_TRUE(mainSystem.Init("", nullptr));
    dpparts::DPParts* plugin = GetDPParts();
    ASSERT_NE(plugin, nullptr) << "the debug copy loads the plug-ins";
    kelp0::CMainWindow& gameWindow = mainSystem.GetWindow();
    const auto inspector = [&]() -> dpparts::CMainWindow& { return *plugin->GetMainWindow(); };
    const auto send = [](const inspectorkit::CWindow& pane, std::uint32_t message, int x, int y) {
        ui::SendPaneMessage(pane.GetHandle(), message, message == pw::WM_LBUTTONDOWN ? std::uintptr_t(pw::MK_LBUTTON) : 0u,
                            pw::MakeLong(std::uint32_t(x), std::uint32_t(y)));
    };
    // Presses through the window, which pairs quick presses into double clicks.
    const auto press = [&](const inspectorkit::CWindow& pane, bool left, int x, int y) {
        ASSERT_TRUE(ui::PaneToWindow(pane.GetHandle(), x, y));
        const std::intptr_t at = pw::MakeLong(std::uint32_t(x), std::uint32_t(y));
        const pw::Handle window = inspector().GetHandle().window;
        pw::SendMessage(window, left ? pw::WM_LBUTTONDOWN : pw::WM_RBUTTONDOWN, 0, at);
        pw::SendMessage(window, left ? pw::WM_LBUTTONUP : pw::WM_RBUTTONUP, 0, at);
    };

    int startRow = -1;
    Pixel pixel;
    int shakes = 0;
    int redWaits = 0;
    std::vector<std::function<bool()>> steps;
    steps.push_back([&] { return Count(testsupport::DebugPrintLines(), "demo: the title is shown") > 0; });
    steps.push_back([&] {
        // The game window's menu entry with the inspector's caption.
        int index = -1;
        for (int i = 0; i < mainSystem.GetDebugPlugins().GetCount(); ++i)
            if (std::string(mainSystem.GetDebugPlugins().GetMenuCaption(i)) == Sjis("ﾊﾟｰﾂ(&P)"))
                index = i;
        EXPECT_GE(index, 0);
        pw::SendMessage(gameWindow.GetHandle(), pw::WM_COMMAND, std::uintptr_t(kelp0::kCommandDebugPluginFirst + index),
                        0);
        EXPECT_TRUE(plugin->GetMainWindow() && inspector().HasWindow());
        return true;
    });
    steps.push_back([&] {
        // The list, read on the timer's 31st tick: the parts in number order, Start among them.
        const std::vector<dpparts::SPartsListRow>& rows = inspector().GetListWindow()->model.rows;
        if (rows.empty())
            return false;
        EXPECT_TRUE(
            std::is_sorted(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.number < b.number; }));
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].number == kStart)
                startRow = int(i);
        EXPECT_GE(startRow, 0);
        EXPECT_LT(startRow, 20) << "on the first page";
        if (startRow >= 0) {
            EXPECT_EQ(rows[std::size_t(startRow)].type, dpparts::kTypeButton);
        }
        const auto& list = *inspector().GetListWindow();
        const int y = dpparts::CPartsListModel::kHeaderHeight + 12 * startRow + 4;
        send(list, pw::WM_MOUSEMOVE, 40, y);
        send(list, pw::WM_LBUTTONDOWN, 40, y); // held until the list takes it on its tick
        return true;
    });
    steps.push_back([&] {
        const auto& list = *inspector().GetListWindow();
        if (list.SelectedPart() != kStart)
            return false;
        send(list, pw::WM_LBUTTONUP, 40, dpparts::CPartsListModel::kHeaderHeight + 12 * startRow + 4);
        return true;
    });
    steps.push_back([&] {
        // Its detail, and its CG look in the view.
        auto& detail = *inspector().GetDetailWindow();
        const auto& view = *inspector().GetViewWindow();
        if (detail.model.lines.empty() || view.target != detail.model.GetViewSprite() || !view.Copy().IsValid())
            return false;
        EXPECT_EQ(CP932ToUTF8(detail.model.lines.front()), "種類             : ボタン1");
        EXPECT_EQ(detail.model.shownPart, kStart);
        EXPECT_EQ(std::vector<std::uint32_t>({view.Copy().Width(), view.Copy().Height()}),
                  std::vector<std::uint32_t>({320, 64}));
        EXPECT_FALSE(view.checked[dpparts::CViewWindow::kScreen]); // picture mode
        // Four double clicks on the picture: zoom 2.
        for (int i = 0; i < 8; ++i)
            press(view, true, 100, 100);
        EXPECT_EQ(view.toolbar.zoom, 2.0f);
        // The mouse over the picture's pixel (160, 30), within the button's face.
        send(view, pw::WM_MOUSEMOVE, 2 * 160 + 1, 62 + 2 * 30 + 1);
        pixel = Expected(view.Copy(), 160, 30, "2.00");
        return true;
    });
    steps.push_back([&] {
        const auto& view = *inspector().GetViewWindow();
        if (view.ReadOutLines() != pixel.readOut)
            return false;
        // Drawn twice its size: the pixel spans two points each way.
        const Shot shot(inspector().GetHandle().window);
        EXPECT_EQ(shot.At(view.GetHandle(), 2 * 160, 62 + 2 * 30), pixel.drawn);
        EXPECT_EQ(shot.At(view.GetHandle(), 2 * 160 + 1, 62 + 2 * 30 + 1), pixel.drawn);
        EXPECT_NE(pixel.drawn, 0xFF00FFu) << "the button's face, not the background";
        // Four right double clicks: zoom 1; then the screen-position button.
        for (int i = 0; i < 8; ++i)
            press(view, false, 100, 100);
        EXPECT_EQ(view.toolbar.zoom, 1.0f);
        send(view, pw::WM_LBUTTONDOWN, 140, 10);
        send(view, pw::WM_LBUTTONUP, 140, 10);
        EXPECT_TRUE(view.checked[dpparts::CViewWindow::kScreen]);
        return true;
    });
    int sx = 0, sy = 0;
    steps.push_back([&] {
        auto& view = *inspector().GetViewWindow();
        sx = dpparts::CSpriteEngine::GetSpriteX(view.target);
        sy = dpparts::CSpriteEngine::GetSpriteY(view.target);
        EXPECT_EQ(std::vector<int>({view.HorizontalPosition(), view.VerticalPosition()}), std::vector<int>({0, 0}));
        send(view, pw::WM_MOUSEMOVE, sx + 160, 62 + sy + 30);
        pixel = Expected(view.Copy(), 160, 30, "1.00");
        return true;
    });
    steps.push_back([&] {
        // The read-out counts from the sprite's corner; the sprite lies at its place on the game screen.
        const auto& view = *inspector().GetViewWindow();
        if (view.ReadOutLines() != pixel.readOut)
            return false;
        const Shot shot(inspector().GetHandle().window);
        EXPECT_EQ(shot.At(view.GetHandle(), sx + 160, 62 + sy + 30), pixel.drawn);
        EXPECT_GT(sx, 0);
        EXPECT_EQ(shot.At(view.GetHandle(), sx - 1, 62 + sy + 30), 0xFF00FFu) << "the screen beside it";
        // The sprite page.
        send(*inspector().GetTabWindow(), pw::WM_MOUSEMOVE, 60, 10);
        send(*inspector().GetTabWindow(), pw::WM_LBUTTONDOWN, 60, 10);
        send(*inspector().GetTabWindow(), pw::WM_LBUTTONUP, 60, 10);
        EXPECT_EQ(inspector().GetTabWindow()->currentTab, 1);
        return true;
    });
    steps.push_back([&] {
        // Start's sprites in red.
        const auto& sprites = *inspector().GetSpriteListWindow();
        const std::vector<int> marked = dpparts::CSpriteListModel::PartSprites(kStart);
        if (sprites.model.rows.empty() || sprites.view.highlighted != marked)
            return false;
        const Shot shot(inspector().GetHandle().window);
        // A row is red when most of its middle line is, across the tab window.
        const auto red = [&](std::size_t row) {
            int reds = 0;
            for (int x = 0; x < 300; ++x)
                reds += shot.At(sprites.GetHandle(), x, dpparts::CSpriteListModel::kHeaderHeight + 12 * int(row) + 6) ==
                    0xFF6464u;
            return reds > 150;
        };
        std::vector<int> redSprites;
        for (std::size_t row = 0; row < sprites.model.rows.size() && row < 10; ++row)
            if (red(row))
                redSprites.push_back(sprites.model.rows[row].number);
        // The page shows the marks from one of its next drawings on.
        if (redSprites.empty() && ++redWaits < 100)
            return false;
        // A button gives its inner parts' sprites for each of its states.
        std::vector<int> distinct = marked;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_FALSE(distinct.empty());
        EXPECT_EQ(redSprites, distinct);
        // The count box: a line a kind, Start's among the buttons; the sum is every part listed.
        testsupport::MessageCapture boxes;
        pw::SendMessage(inspector().GetHandle().window, pw::WM_COMMAND, dpparts::kCommandPartsCount, 0);
        EXPECT_EQ(boxes.texts.size(), 1u);
        const std::string table = boxes.texts.empty() ? std::string() : boxes.texts.back();
        EXPECT_NE(table.find("パーツ名　表示数　非表示数　合計\n"), std::string::npos) << table;
        EXPECT_GE(Total(table, "　ボタン　"), 1) << table;
        EXPECT_EQ(Total(table, "　計　"), int(inspector().GetListWindow()->model.rows.size())) << table;
        // Closed by its close box, the game goes on: Start shakes the screen.
        shakes = Count(testsupport::DebugPrintLines(), "demo: the screen shakes");
        pw::SendMessage(inspector().GetHandle().window, pw::WM_CLOSE, 0, 0);
        EXPECT_FALSE(inspector().HasWindow());
        return true;
    });
    steps.push_back(testsupport::ViewPress(gameWindow, 512, 344));
    steps.push_back([&] { return Count(testsupport::DebugPrintLines(), "demo: the screen shakes") > shakes; });
    EXPECT_EQ(testsupport::RunDemoSteps(mainSystem, steps), steps.size());
    mainSystem.Shutdown();
}

} // namespace
