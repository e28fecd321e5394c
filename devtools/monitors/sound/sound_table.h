#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/monitors/sound/sound_data.h"
#include "devtools/monitors/sound/sound_engine.h"

namespace dpsound {

// The group switches of the list: master, BGM, sound effects, voice, foley,
// background voice, and one for every group the game defines.
inline constexpr int kGroupSwitches = 7;
using GroupFilter = std::array<bool, kGroupSwitches>;

// What the channel list shows: the table read from the sound engine, sorted
// by a column and filtered by group. The list window owns one and draws its
// lines; the option window explains the row on the selected line.
class CSoundTable {
public:
    static constexpr int kLineHeight = 16;
    static constexpr int kColumns = 7;
    // Half-width characters the header scrolls over: 528 pixels.
    static constexpr int kHeaderChars = 66;

    virtual ~CSoundTable() = default;

    // One refresh of the list: the engine is read on every second one (the
    // first included), the rows built and sorted anew. True when it read.
    bool Refresh();
    // A click on caption column (-1 for none): ascending by a new column, or
    // by the current one while it is descending; descending when it was
    // ascending. Both lists are sorted at once.
    void ClickCaption(int column);
    // Sorts each list by itself: keys 0 to 6 ascending by column (stable),
    // 7 to 13 the same reversed; other keys leave the order.
    void Sort();
    void SetSortKey(int key) { sortKey_ = key; }
    int GetSortKey() const { return sortKey_; }

    bool IsShown(const CSoundData& row) const;
    // The rows on the list's lines: from the full table's row first (the
    // vertical scroll position, hidden rows counted) on, hidden rows
    // skipped, until clientHeight / 16 + 1 lines or the table's end.
    std::vector<const CSoundData*> ShownRows(int first, int clientHeight) const;
    std::vector<std::string> Lines(int first, int clientHeight) const;

    // Music rows, then effect rows.
    std::vector<const CSoundData*> AllRows() const;
    const std::vector<CSoundData>& MusicRows() const { return music_; }
    const std::vector<CSoundData>& EffectRows() const { return effects_; }
    // Scroll ranges: every row and one more; the header's width in pixels.
    int VerticalRange() const { return static_cast<int>(music_.size() + effects_.size()) + 1; }
    static constexpr int HorizontalRange() { return kLineHeight / 2 * kHeaderChars; }

    GroupFilter& Filter() { return shows_; }
    const GroupFilter& Filter() const { return shows_; }

private:
    static constexpr int kRefreshDivider = 1;

    CSoundEngine engine_;
    std::vector<CSoundData> music_;
    std::vector<CSoundData> effects_;
    int sortKey_ = 0;
    // Above the divider, so the first refresh reads.
    int refreshCounter_ = 10000;
    GroupFilter shows_ = {true, true, true, true, true, true, true};
};

// The option window's text for the row on the selected line: a title, a
// blank line and the volume chain; nothing without a row.
std::vector<std::string> VolumeLines(const CSoundData* row);

} // namespace dpsound
