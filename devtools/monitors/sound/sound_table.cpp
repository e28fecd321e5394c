/*
 * Turns the engine's channels into two separately sorted lists, music and effects, and picks the
 * rows that fit the window. Refresh rebuilds and sorts the lists, while ClickCaption only changes
 * the key and sorts again. The group filter is applied when rows are read, so switching a group
 * needs no new read. The row pointers handed out point into the two vectors: use them before the
 * next Refresh or sort.
 */
#include "devtools/monitors/sound/sound_table.h"

#include <algorithm>

#include "platform/text/sjis.h"

namespace dpsound {

namespace {

// The order of column k's values, ascending; stopped rows before playing ones.
std::int32_t SortValue(const CSoundData& row, int column)
{
    switch (column) {
    case 0: return row.channel;
    case 1: return row.soundNumber;
    case 2: return row.group;
    case 3: return row.playing ? 1 : 0;
    case 4: return row.volume;
    case 5: return row.position;
    default: return row.length;
    }
}

void SortRows(std::vector<CSoundData>& rows, int key)
{
    if (key < 0 || key >= 2 * CSoundTable::kColumns)
        return;
    // Key 9 is column 2 descending (9 % 7 = 2, and 9 >= 7).
    const int column = key % CSoundTable::kColumns;
    std::stable_sort(rows.begin(), rows.end(), [column](const CSoundData& a, const CSoundData& b) {
        return SortValue(a, column) < SortValue(b, column);
    });
    // Equal keys come out in the reverse of their ascending order.
    if (key >= CSoundTable::kColumns)
        std::reverse(rows.begin(), rows.end());
}

} // namespace

bool CSoundTable::Refresh()
{
    // After a read the counter is 0: the next call makes it 1 and returns, the one after makes it
    // 2 and reads.
    if (++refreshCounter_ <= kRefreshDivider)
        return false;
    engine_.ReadChannels();
    refreshCounter_ = 0;
    engine_.BuildTable(music_, effects_);
    Sort();
    return true;
}

void CSoundTable::ClickCaption(int column)
{
    if (column < 0)
        return;
    // Clicking column 2 turns key 2 into 9; a further click finds 9 != 2 and goes back to 2.
    sortKey_ = sortKey_ == column ? column + kColumns : column;
    Sort();
}

void CSoundTable::Sort()
{
    SortRows(music_, sortKey_);
    SortRows(effects_, sortKey_);
}

bool CSoundTable::IsShown(const CSoundData& row) const
{
    if (row.group < 0)
        return true;
    // Groups past the last switch share it, so group 9 follows switch 6.
    return shows_[std::min(row.group, kGroupSwitches - 1)];
}

std::vector<const CSoundData*> CSoundTable::AllRows() const
{
    std::vector<const CSoundData*> rows;
    rows.reserve(music_.size() + effects_.size());
    for (const CSoundData& row : music_)
        rows.push_back(&row);
    for (const CSoundData& row : effects_)
        rows.push_back(&row);
    return rows;
}

std::vector<const CSoundData*> CSoundTable::ShownRows(int first, int clientHeight) const
{
    const std::vector<const CSoundData*> all = AllRows();
    // A height of 100 gives 100 / 16 + 1 = 7 lines, the last one partly visible. The max keeps a
    // negative count from becoming a huge size_t.
    const std::size_t capacity = static_cast<std::size_t>(std::max(clientHeight / kLineHeight + 1, 0));
    std::vector<const CSoundData*> shown;
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < all.size() && shown.size() < capacity; ++i) {
        if (IsShown(*all[i]))
            shown.push_back(all[i]);
    }
    return shown;
}

std::vector<std::string> CSoundTable::Lines(int first, int clientHeight) const
{
    std::vector<std::string> lines;
    for (const CSoundData* row : ShownRows(first, clientHeight))
        lines.push_back(row->GetRowText());
    return lines;
}

std::vector<std::string> VolumeLines(const CSoundData* row)
{
    if (!row)
        return {};
    return {platform::text::Sjis("[ボリューム計算]"), " ", row->GetChainText()};
}

} // namespace dpsound
