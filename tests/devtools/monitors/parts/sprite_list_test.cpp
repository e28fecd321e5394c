// The parts inspector's sprite list over the running sprite engine: the row
// texts, the sort, the shown-only filter, the marks of a part's sprites, the
// memory totals of the status line and the stored flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devtools/monitors/parts/parts_list.h"
#include "devtools/monitors/parts/sprite_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "platform/text/sjis.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"
#include "tests/support/test_support.h"
#include "tools/regset/registry_assign.h"

namespace dpparts {
namespace {

using platform::text::CP932ToUTF8;

// FormatRow yields CP932 bytes, so the text is converted to UTF-8 before it is compared. The two
// rows differ only in blend, alpha map and shown flag, which ties each changed cell to its field.
TEST(SpriteListText, RowsByteForByteUnderTheirCaptions)
{
    SSpriteListRow row;
    row.number = 123;
    row.x = -3;
    row.y = 50;
    row.width = 100;
    row.height = 60;
    row.alpha = 255;
    row.z = 7;
    row.shown = 1;
    row.blend = 3;
    row.alphaMap = true;
    EXPECT_EQ(CP932ToUTF8(CSpriteListModel::FormatRow(row)),
              "         123 (   -3,   50) [  100x   60] 255          7 ｽｸﾘｰﾝ   ×   ○1");
    row.blend = 7;
    row.shown = 0;
    row.alphaMap = false;
    EXPECT_EQ(CP932ToUTF8(CSpriteListModel::FormatRow(row)),
              "         123 (   -3,   50) [  100x   60] 255          7   ???   ×   ×0");

    // Each cell is as wide as its caption: 71 bytes of captions, one flag.
    std::size_t captions = 0;
    // strlen counts bytes, not characters: ○ and × take two bytes in CP932 and a half-width kana
    // takes one. The 72nd byte of a row is the shown digit, which has no caption above it.
    for (int tab = 0; tab < kSpriteTabCount; ++tab)
        captions += std::strlen(SpriteTabCaption(tab));
    EXPECT_EQ(captions, 71u);
    EXPECT_EQ(CSpriteListModel::FormatRow(row).size(), 72u);
    EXPECT_EQ(CSpriteListModel::HorizontalRange(), 438);
}

TEST(SpriteListSort, ClicksAndTies)
{
    // The numbers go in unsorted and 5 and 9 share alpha 10, so both the main order and the
    // tie-break show in the result. ClickTab only sets the key and direction; the rows move when
    // SortRows runs.
    CSpriteListModel list;
    for (const auto& [number, alpha] : std::vector<std::pair<int, int>>{{5, 10}, {2, 200}, {9, 10}, {4, 50}}) {
        SSpriteListRow row;
        row.number = number;
        row.alpha = alpha;
        list.rows.push_back(row);
    }
    auto order = [&] {
        std::vector<int> numbers;
        for (const SSpriteListRow& r : list.rows)
            numbers.push_back(r.number);
        return numbers;
    };
    list.SortRows(list.sortKey);
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 5, 9}));
    list.ClickTab(5); // α
    list.SortRows(list.sortKey);
    EXPECT_EQ(order(), (std::vector<int>{5, 9, 4, 2}));
    // A second click on the same tab turns the direction round. The whole order is reversed, ties
    // included: 5, 9, 4, 2 becomes 2, 4, 9, 5.
    list.ClickTab(5);
    list.SortRows(list.sortKey);
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 9, 5})); // descending, ties in descending number
    // A newly clicked tab starts ascending again, even though the previous one was left
    // descending.
    list.ClickTab(8);                                   // 統合: never set, so number order
    list.SortRows(list.sortKey);
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 5, 9}));
    list.ClickTab(10); // no such tab
    // 256 is the key tab 8 left behind, so the unknown tab changed nothing.
    EXPECT_EQ(list.sortKey, 256);
}

TEST(SpriteListMemory, TextureSides)
{
    // A side is rounded up to the next power of two: 60 becomes 64, 64 stays, 1025 becomes 2048.
    // Zero and negative sides give 0.
    const std::pair<int, int> cases[] = {{0, 0}, {-5, 0}, {1, 1}, {60, 64}, {64, 64}, {100, 128}, {1025, 2048}};
    for (const auto& [side, texture] : cases)
        EXPECT_EQ(TextureSide(side), texture) << side;
}

TEST(SpriteListPage, EveryThirtyFirstTickReads)
{
    SSpritePageData data;
    CSpritePageClock clock;
    std::vector<int> reads;
    for (int tick = 1; tick <= 70; ++tick) {
        // The flag is looked at after every tick, so a tick that failed to clear it again would
        // add 32 to the list. The first read comes at tick 31, not at tick 1.
        clock.Tick(data);
        if (data.refresh)
            reads.push_back(tick);
    }
    EXPECT_EQ(reads, (std::vector<int>{31, 62}));
}

TEST(SpriteListSettings, StoredVisibleOnlyFlag)
{
    // The settings go to a fresh folder, so the first load finds no key. The variable must be set
    // before anything is loaded or assigned.
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Join("config"));
    CSpriteListModel list;
    list.visibleOnly = true;
    list.LoadSettings(); // no key: kept
    EXPECT_TRUE(list.visibleOnly);
    std::string error;
    const std::string key = std::string("HKEY_CURRENT_USER\\") + kRegistryKey;
    ASSERT_TRUE(regset::Assign(key, "CDPSpriteListWindowIsShowVisibleItem=2", error)) << error;
    list.LoadSettings(); // only 1 is true
    EXPECT_FALSE(list.visibleOnly);
    list.visibleOnly = true;
    list.SaveSettings();
    // Flipped in memory after saving, so only a value read back from the store can make it true
    // again.
    list.visibleOnly = false;
    list.LoadSettings();
    EXPECT_TRUE(list.visibleOnly);
}

// A plain part whose first state alone shows a CG of w x h: one engine sprite.
void Single(partstest::EngineHarness& h, int number, float x, float y, int w, int ht)
{
    // The name carries the part number, so each part gets a CG of its own size. The engine sprite
    // exists only once the caller has run a frame.
    const std::string name = "cg" + std::to_string(number);
    h.AddCG(name, w, ht);
    partsengine::CGUIComponent* part = h.stack().FindComponent(number);
    part->MakePartsView()->Parts().GetCGSprite(1)->SetCG(name, 0);
    part->Model().x = x;
    part->Model().y = y;
}

// Two parts with one sprite each, the second hidden. The sprite numbers can be asked for only
// after the frame, and the hiding is done on the engine sprite itself, so a test that runs another
// frame hides it again.
struct SpriteStage : ::testing::Test {
    SpriteStage()
    {
        // The fraction shows that a row cuts the position off: 10.9 is listed as 10, where
        // rounding would give 11.
        Single(h, 1, 10.9f, 20.0f, 100, 60);
        Single(h, 2, 0, 0, 10, 10);
        h.Frame({});
        shown = CPartsEngineWrapper::GetFirstSpriteNumber(1, 1);
        hidden = CPartsEngineWrapper::GetFirstSpriteNumber(2, 1);
        h.Sprite(hidden)->show = 0;
    }
    partstest::EngineHarness h;
    int shown = 0, hidden = 0;
};

TEST_F(SpriteStage, RowsFromTheEngineAndShownOnly)
{
    ASSERT_GT(shown, 0);
    ASSERT_GT(hidden, 0);
    CSpriteListModel list;
    std::vector<std::string> lines;
    ASSERT_TRUE(list.Refresh(true, 0, 240, lines));
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.VerticalRange(), 3);
    // Rows start out sorted by sprite number, so the shown sprite's index depends on which of the
    // two numbers is smaller.
    const SSpriteListRow& row = list.rows[std::size_t(shown < hidden ? 0 : 1)];
    EXPECT_EQ(row.number, shown);
    EXPECT_EQ(std::vector<int>({row.x, row.y, row.width, row.height, row.alpha, row.shown}),
              std::vector<int>({10, 20, 100, 60, 255, 1}));
    EXPECT_EQ(row.alphaMap, h.Sprite(shown)->GetSurface()->HasAlpha());
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].back(), shown < hidden ? '1' : '0');

    list.visibleOnly = true;
    // With false the engine is not read again, and the filter works only while reading, so both
    // rows remain.
    ASSERT_TRUE(list.Refresh(false, 0, 240, lines));
    EXPECT_EQ(list.rows.size(), 2u); // from the next read on
    ASSERT_TRUE(list.Refresh(true, 0, 240, lines));
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].number, shown);
    EXPECT_EQ(list.VerticalRange(), 2);

    // A number the map does not hold: zeros.
    const SSpriteListRow none = CSpriteListModel::ReadRow(987654);
    EXPECT_EQ(none.number, 0);
    EXPECT_EQ(none.width, 0);
    // Asking for a row must not add an entry to the engine's map.
    EXPECT_EQ(h.Sprite(987654), nullptr);
}

TEST_F(SpriteStage, StatusLineCountsEverySpriteAndTheShownOnesTextures)
{
    // 100 x 60 and 10 x 10 in memory; only the shown one as a texture, 128 x 64.
    std::string s;
    // Surface memory counts hidden sprites too: 100 x 60 x 4 + 10 x 10 x 4 = 24400 bytes, or
    // 23.828125 KB.
    ASSERT_TRUE(CSpriteListModel::GetStatusText(s));
    EXPECT_EQ(CP932ToUTF8(s),
              " 表示数/総数 = 1 / 2 SurfaceMem : 23.828125 KB DXPartsMem + DXCombineMem = DXMem : "
              "32.000000 + 0.000000 = 32.000000 KB");
    // Showing the small sprite adds a 16 x 16 x 4 texture, exactly 1 KB, while surface memory
    // stays the same.
    h.Sprite(hidden)->show = 1;
    ASSERT_TRUE(CSpriteListModel::GetStatusText(s));
    EXPECT_EQ(CP932ToUTF8(s),
              " 表示数/総数 = 2 / 2 SurfaceMem : 23.828125 KB DXPartsMem + DXCombineMem = DXMem : "
              "33.000000 + 0.000000 = 33.000000 KB");
}

TEST_F(SpriteStage, APartsSpritesAreMarked)
{
    h.stack().FindComponent(3)->MakeButtonView();
    h.Frame({});
    h.Sprite(hidden)->show = 0;
    // One entry per sprite and state, over three states; -1 stands where a state has no sprite.
    EXPECT_EQ(CSpriteListModel::PartSprites(1), (std::vector<int>{shown, -1, -1}));
    std::vector<int> button = CSpriteListModel::PartSprites(3);
    EXPECT_EQ(button.size(), 3 * CPartsEngineWrapper::GetSpriteNumbers(3, 1).size());
    EXPECT_TRUE(CSpriteListModel::PartSprites(0).empty());
    EXPECT_TRUE(CSpriteListModel::PartSprites(44).empty());
    // Checked after the call above, to show that asking about an unknown part does not create it.
    EXPECT_FALSE(h.stack().IsComponentExists(44));

    // The marks follow the view's highlighted numbers.
    CListToViewState view;
    view.highlighted = CSpriteListModel::PartSprites(1);
    CSpriteListModel list;
    std::vector<std::string> lines;
    ASSERT_TRUE(list.Refresh(true, 0, 240, lines));
    std::vector<SLineLook> looks;
    view.Layout(lines, -100, false, looks);
    ASSERT_EQ(looks.size(), list.rows.size());
    // Compared both ways: the part's row must be marked and the other row must not be.
    for (std::size_t i = 0; i < looks.size(); ++i)
        EXPECT_EQ(looks[i].background == CListToViewState::kHighlight, list.rows[i].number == shown);
}

TEST(SpriteListEmpty, NoSpritesLeaveRowsAndStatusAsTheyWere)
{
    partstest::EngineHarness h;
    CSpriteListModel list;
    SSpriteListRow kept;
    kept.number = 5;
    list.rows.push_back(kept);
    std::vector<std::string> lines{"old"};
    // With no sprites the call fails and leaves the old rows and lines alone, rather than emptying
    // them.
    EXPECT_FALSE(list.Refresh(true, 0, 240, lines));
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(lines, std::vector<std::string>{"old"});
    std::string s = "kept";
    EXPECT_FALSE(CSpriteListModel::GetStatusText(s));
    EXPECT_EQ(s, "kept");

    // One shown sprite of 100 x 60: 24000 bytes in memory, 128 x 64 x 4 as a texture.
    Single(h, 1, 0, 0, 100, 60);
    h.Frame({});
    ASSERT_TRUE(CSpriteListModel::GetStatusText(s));
    EXPECT_EQ(CP932ToUTF8(s),
              " 表示数/総数 = 1 / 1 SurfaceMem : 23.437500 KB DXPartsMem + DXCombineMem = DXMem : "
              "32.000000 + 0.000000 = 32.000000 KB");
}

} // namespace
} // namespace dpparts
