#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devtools/monitors/kit/list_widgets.h"

namespace dpparts {

// The parts list's 21 column switches and 27 header tabs.
constexpr int kColumnCount = 21;
constexpr int kTabCount = 27;
enum Column {
    kColNo,
    kColType,
    kColPos,
    kColSize,
    kColAlpha,
    kColZ,
    kColAddColor,
    kColMulColor,
    kColFilter,
    kColPassCursor,
    kColClick,
    kColOrigin,
    kColLinkOnCursor,
    kColLinkMessageWindow,
    kColOnCursorSound,
    kColClickSound,
    kColAlphaClip,
    kColHitPixel,
    kColScale,
    kColAngle,
    kColSpeedRate,
};
// The registry key of the parts inspector under HKEY_CURRENT_USER.
inline constexpr const char* kRegistryKey = "Software\\Marrowind\\DPParts";

// The tab's caption (Shift-JIS) and the switch that shows it.
const char* TabCaption(int tab);
int TabColumn(int tab);
// The column's name in the registry value "CListWindowShows" + name.
const char* ColumnName(int column);
// The parts type's short name (Shift-JIS), "???" for 10, 22, -1 and others.
const char* TypeName(int type);
// The switches a new inspector starts from: No, Type, Pos, Size, Alpha and Z.
inspectorkit::CListItem DefaultColumns();
// The stored switches over the defaults; only a stored 1 turns a switch on.
inspectorkit::CListItem LoadColumns();
void SaveColumns(const inspectorkit::CListItem& columns);

// One part as the list shows it.
struct SPartsListRow {
    int number = 0;
    int type = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int alpha = 0;
    int z = 0;
    int addColor[3] = {0, 0, 0};
    int multiplyColor[3] = {0, 0, 0};
    bool shown = false;
    int filter = 0;
    bool passCursor = false;
    bool click = false;
    int origin = 0;
    int linkOnCursor = 0;
    bool linkMessageWindow = false;
    int onCursorSound = 0;
    int clickSound = 0;
    int alphaClip = 0;
    bool hitPixel = false;
    float scaleX = 0.0f, scaleY = 0.0f;
    float rotateX = 0.0f, rotateY = 0.0f, rotateZ = 0.0f;
    int speedRate = 0;
};

// The sort key after a click on the tab: a new tab sorts ascending, the same
// tab again turns the order round.
std::int32_t NextSortKey(std::int32_t key, int tab);

// The parts list without its window: rows read from the parts engine on a
// refresh tick, per-type counts, sort, the visible page's line texts.
class CPartsListModel {
public:
    static constexpr int kLineHeight = 12;
    static constexpr int kHeaderHeight = 24;

    // Counts and rows anew from the part numbers, in their order; with
    // parents, the parent of each number (0 for a missing part) goes there.
    void BuildRows(const std::vector<std::int32_t>& numbers, std::vector<std::int32_t>* parents = nullptr);
    // The shown order of the rows by the key; rows of equal keys (a number
    // repeated across layers) stay in the order they were built.
    void SortRows(std::int32_t key);
    const SPartsListRow& ShownRow(std::size_t i) const { return rows[order[i]]; }
    // The line of the row under the columns switched on, ending in its shown flag '1' or '0'.
    std::string FormatRow(const SPartsListRow& row) const;
    int HeaderTextWidth() const;
    // Whether the header shows the tab under the current switches.
    bool IsTabVisible(int tab) const { return columns.switches[std::size_t(TabColumn(tab))]; }
    // One refresh: rebuilds when told, sorts by the sort key when it or the
    // rows changed, and answers the
    // lines of the page from row first on for a client (header included) of that height.
    std::vector<std::string> Refresh(bool rebuild, const std::vector<std::int32_t>& numbers, int first,
                                     int clientHeight, std::vector<std::int32_t>* parents = nullptr);
    void ClickTab(int tab) { sortKey = NextSortKey(sortKey, tab); }
    int VerticalRange() const { return int(rows.size()) + 1; }
    int HorizontalRange() const { return (HeaderTextWidth() + 2) * (kLineHeight / 2); }
    // Visible plus hidden parts of the type.
    int Count(int type) const;

    bool hideHidden = false;
    std::int32_t sortKey = 1;
    inspectorkit::CListItem columns{kColumnCount};
    std::map<int, int> visibleCounts;
    std::map<int, int> hiddenCounts;
    // The rows in the order they were built; order holds them as shown, by
    // index, so that a sort moves no wide row.
    std::vector<SPartsListRow> rows;
    std::vector<std::uint32_t> order;

private:
    // A row's sort key as two words that order as the key does, and the row.
    struct SSortEntry {
        std::uint64_t high, low;
        std::uint32_t row;
    };

    bool sorted_ = false;
    std::int32_t sortedKey_ = 0;
    std::vector<SSortEntry> entries_, spare_; // kept to spare the allocations
};

// A row's line text as the text-row renderer lays it out.
struct SLineLook {
    std::string text;         // the line with its flag shown as a space
    std::uint32_t background; // COLORREF
    bool grey;                // flag '0'
    bool operator==(const SLineLook&) const = default;
};

// The text-row renderer's selection and colours, without the drawing: a
// line's number is its leading decimal (after spaces), 0 when it has none.
class CListToViewState {
public:
    static constexpr std::uint32_t kWhite = 0xFFFFFF, kHighlight = 0x6464FF, kGrey = 0xC8C8C8;

    static int LineNumber(const std::string& line);
    // The looks of the lines at this mouse row (relative to the view) and
    // button; a press selects the line at the click row and answers it
    // without its flag, else the answer is empty.
    std::string Layout(const std::vector<std::string>& lines, int my, bool down, std::vector<SLineLook>& looks);

    int lineHeight = 12;
    int margin = 0;
    int selected = 0;
    int focus = 0;
    int clickY = 0;
    std::vector<int> highlighted;
    std::uint32_t selectedColour = 0xC8C8FF;
    std::uint32_t hoverColour = 0xE6E6FF;
};

} // namespace dpparts
