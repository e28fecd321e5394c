#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/monitors/parts/parts_engine_wrapper.h"

namespace dpparts {

// The sprite list's ten header tabs, all always shown.
constexpr int kSpriteTabCount = 10;
const char* SpriteTabCaption(int tab);

// One engine sprite as the list shows it; zeros for a number the map does not hold.
struct SSpriteListRow {
    int number = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int alpha = 0;
    int z = 0;
    int shown = 0;
    int blend = 0;
    bool combined = false; // nothing in the inspector says; always false
    bool alphaMap = false;
};

// A texture's side for a picture side: the next power of two, 0 for none.
int TextureSide(int side);

// What the sprite page shares with its list: the engine reads and whether this tick reads.
struct SSpritePageData {
    CSpriteEngine sprites;
    bool refresh = false;
};

// The sprite page's cadence, as the parts page's: a read on every 31st tick.
class CSpritePageClock {
public:
    static constexpr int kRefreshPeriod = 30;
    void Tick(SSpritePageData& data);

private:
    int counter_ = 0;
};

// The sprite list without its window: rows of the engine sprites, their
// sort, the visible page's lines, the selected part's sprites and the status line.
class CSpriteListModel {
public:
    static constexpr int kLineHeight = 12;
    static constexpr int kHeaderHeight = 24;

    static SSpriteListRow ReadRow(int number);
    void BuildRows(const std::vector<std::int32_t>& numbers);
    void SortRows(std::int32_t key);
    // Ends in the shown flag '1' or '0' (a hidden sprite is drawn grey).
    static std::string FormatRow(const SSpriteListRow& row);
    // One refresh: on a reading tick the rows anew from the engine's list
    // (kept as they were, with false answered, when the engine has none);
    // then the sort and the page of lines from row first on for a client of that height.
    bool Refresh(bool rebuild, int first, int clientHeight, std::vector<std::string>& lines);
    void ClickTab(int tab);
    // The sprites of states 1 to 3 of the part, for the red marks; none for a missing part.
    static std::vector<int> PartSprites(int part);
    // False, s unchanged, when the engine has no sprites.
    static bool GetStatusText(std::string& s);
    void LoadSettings();
    void SaveSettings() const;
    int VerticalRange() const { return range_; }
    static int HorizontalRange();

    bool visibleOnly = false;
    std::int32_t sortKey = 1;
    std::vector<SSpriteListRow> rows;

private:
    int range_ = 0;
};

} // namespace dpparts
