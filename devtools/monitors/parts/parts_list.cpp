/*
 * Turns part numbers into the text lines of the parts list and reads clicks on those lines back.
 * Refresh drives the model: BuildRows reads each part into rows and counts, SortRows fills order,
 * a list of indexes into rows, and FormatRow prints the rows in view. CListToViewState takes the
 * part number from the start of a line and the shown flag from its last character, so both ends of
 * FormatRow's output are tied to Layout. Column switches are kept in the registry.
 */
#include "devtools/monitors/parts/parts_list.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/win32only/registry.h"
#include "devtools/monitors/parts/parts_engine_wrapper.h"
#include "devtools/monitors/parts/text_cells.h"
#include "devtools/monitors/parts/truncate.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"

namespace dpparts {

namespace {

using platform::text::Sjis;

struct Tab {
    const char* caption;
    int column;
};

// A tab's index is also its bit in the sort key, so the first eleven entries must keep their
// places: Z, at index 8, is 1 << 8 = 256 in SortRows. Caption widths follow the cells FormatRow
// writes.
const Tab kTabs[kTabCount] = {
    {"         No", kColNo},
    {"     種類", kColType},
    {"   (    X,", kColPos},
    {"    Y)", kColPos},
    {"   [   幅,", kColSize},
    {" 高さ]", kColSize},
    {"    領域", kColSize},
    {"      α", kColAlpha},
    {"          Z", kColZ},
    {"   ADD[ r, g, b]", kColAddColor},
    {"   MUL[ r, g, b]", kColMulColor},
    {"  ﾌｨﾙﾀ", kColFilter},
    {" 透過", kColPassCursor},
    {" ｸﾘｯｸ", kColClick},
    {" 原点", kColOrigin},
    {" ｵﾝｶｰｿﾙﾘﾝｸﾊﾟｰﾂ", kColLinkOnCursor},
    {" 字枠ﾘﾝｸ", kColLinkMessageWindow},
    {" ｵﾝｶｰｿﾙｻｳﾝﾄﾞ", kColOnCursorSound},
    {"   ｸﾘｯｸｻｳﾝﾄﾞ", kColClickSound},
    {"  ｱﾙﾌｧｸﾘｯﾊﾟ", kColAlphaClip},
    {" ﾋﾟｸｾﾙ判定", kColHitPixel},
    {" 拡大[     x", kColScale},
    {" ,     y ]", kColScale},
    {" 回転[       x", kColAngle},
    {" ,       y", kColAngle},
    {" ,       z ]", kColAngle},
    {" 高速再生", kColSpeedRate},
};

// Indexed by column number. The words form the registry value names, so changing one loses its
// stored setting.
const char* const kColumnNames[kColumnCount] = {
    "No",
    "Type",
    "Pos",
    "Size",
    "Alpha",
    "Z",
    "AddColor",
    "MulColor",
    "Filter",
    "PassCursor",
    "Click",
    "Origin",
    "LinkOnCursor",
    "LinkMessageWindow",
    "OnCursorSound",
    "ClickSound",
    "AlphaClip",
    "HitPixel",
    "Scale",
    "Angle",
    "SpeedRate",
};

std::string ValueName(int column) { return std::string("CListWindowShows") + kColumnNames[column]; }

const char* Mark(bool on) { return Sjis(on ? "○" : "×"); }

const char* FilterName(int filter)
{
    static const char* const names[] = {"通常", "加算", "乗算", "ｽｸﾘｰﾝ"};
    return filter >= 0 && filter < 4 ? Sjis(names[filter]) : "???";
}

const char* OriginName(int origin)
{
    static const char* const names[] = {"左上", "中上", "右上", "左中", "中中", "右中", "左下", "中下", "右下"};
    return origin >= 1 && origin <= 9 ? Sjis(names[origin - 1]) : "???";
}

// A float as its whole part and four digits of fraction, both cut toward zero.
struct Fixed {
    int whole;
    int fraction;
};
// 1.25 gives whole 1 and fraction 2500.
Fixed Split(float v)
{
    const int whole = Truncate(v);
    return {whole, Truncate((v - float(whole)) * 10000.0f)};
}

// The 32-bit product the area column shows and sorts by, wrapping as such.
std::int32_t Area(const SPartsListRow& r) { return std::int32_t(std::uint32_t(r.width) * std::uint32_t(r.height)); }

} // namespace

const char* TabCaption(int tab) { return tab >= 0 && tab < kTabCount ? Sjis(kTabs[tab].caption) : ""; }

int TabColumn(int tab) { return tab >= 0 && tab < kTabCount ? kTabs[tab].column : -1; }

const char* ColumnName(int column) { return column >= 0 && column < kColumnCount ? kColumnNames[column] : ""; }

const char* TypeName(int type)
{
    static const char* const widgets[] = {"ﾎﾞﾀﾝ", "ﾁｪｯｸB", "縦ﾊﾞｰ",  "横ﾊﾞｰ",  "ﾃｷｽﾄB",
                                          "ﾘｽﾄB", "ｺﾝﾎﾞB", "MﾃｷｽﾄB", "ﾚｲｱｳﾄB", "ﾗｼﾞｵB"};
    static const char* const sprites[] = {"CG",       "ﾙｰﾌﾟ", "ﾃｷｽﾄ",   "横G",  "縦G",  "数字",
                                          "矩形判定", "構築", "CG判定", "ﾌﾗｯﾄ", "3Dﾚｲﾔ"};
    if (type >= 0 && type <= 9)
        return Sjis(widgets[type]);
    if (type >= 11 && type <= 21)
        return Sjis(sprites[type - 11]);
    return "???";
}

inspectorkit::CListItem DefaultColumns()
{
    inspectorkit::CListItem columns(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c)
        columns.switches[std::size_t(c)] = c <= kColZ;
    return columns;
}

inspectorkit::CListItem LoadColumns()
{
    // The defaults come first, so a missing key or a single missing value leaves the default
    // switch in place.
    inspectorkit::CListItem columns = DefaultColumns();
    win32only::CRegistry key;
    if (!key.Open(win32only::HKEY_CURRENT_USER, kRegistryKey))
        return columns;
    for (int c = 0; c < kColumnCount; ++c) {
        std::uint32_t value = 0;
        // Only a stored 1 switches a column on; 0 or any other number switches it off.
        if (key.ReadDWORD(ValueName(c).c_str(), &value))
            columns.switches[std::size_t(c)] = value == 1;
    }
    return columns;
}

void SaveColumns(const inspectorkit::CListItem& columns)
{
    // WriteDWORD takes the root's name inside the path, while Open in LoadColumns takes the root
    // as its own argument.
    const std::string key = std::string("HKEY_CURRENT_USER\\") + kRegistryKey;
    for (int c = 0; c < kColumnCount && std::size_t(c) < columns.switches.size(); ++c)
        platform::registry::WriteDWORD(key, ValueName(c), columns.switches[std::size_t(c)] ? 1 : 0);
}

std::int32_t NextSortKey(std::int32_t key, int tab)
{
    // Bit 31 holds the direction, so tab 31 cannot have a bit of its own.
    if (tab < 0 || tab >= 31)
        return key;
    const std::uint32_t k = 1u << tab;
    const std::uint32_t current = std::uint32_t(key);
    // A new tab starts in forward order and the same tab flips the direction: from key 1, tab 2
    // gives 4, a second click 0x80000004, a third 4 again.
    if (k != (current & 0x7FFFFFFFu))
        return std::int32_t(k);
    return std::int32_t((current & 0x80000000u) ? k : (k | 0x80000000u));
}

// parents, when given, gets one entry for each number, hidden or missing ones included, so it
// lines up with numbers but not always with rows.
void CPartsListModel::BuildRows(const std::vector<std::int32_t>& numbers, std::vector<std::int32_t>* parents)
{
    if (parents)
        parents->clear();
    visibleCounts.clear();
    hiddenCounts.clear();
    rows.clear();
    rows.reserve(numbers.size());
    // order still holds indexes into the old rows, so this makes Refresh sort again before
    // printing.
    sorted_ = false;
    // The types a part can have are counted in place; a map entry for each
    // part would cost more than its read.
    constexpr int kLowest = -1, kHighest = kTypeMovie;
    int counts[2][kHighest - kLowest + 1] = {};
    for (const std::int32_t n : numbers) {
        // The reading must be fresh each turn, since ReadPart writes nothing for a missing part,
        // which then counts as hidden with type 0 and parent 0.
        SPartReading r;
        const bool exists = CPartsEngineWrapper::ReadPart(n, r);
        const SPartValues& v = r.values;
        if (parents)
            parents->push_back(v.parent);
        const bool shown = exists && v.shown;
        // The slot is the type plus one: -1 goes to 0 and kTypeCG, 11, to 12.
        if (r.type >= kLowest && r.type <= kHighest)
            ++counts[shown][r.type - kLowest];
        else
            ++(shown ? visibleCounts : hiddenCounts)[r.type];
        // Filtering comes after counting, so the totals by type include hidden parts even when
        // they get no row.
        if (hideHidden && !shown)
            continue;
        SPartsListRow& row = rows.emplace_back();
        row.number = n;
        row.type = r.type;
        row.shown = shown;
        if (!exists)
            continue;
        row.x = Truncate(v.x);
        row.y = Truncate(v.y);
        row.width = r.width;
        row.height = r.height;
        row.alpha = v.alpha;
        row.z = v.z;
        for (int i = 0; i < 3; ++i) {
            row.addColor[i] = r.addColor[i];
            row.multiplyColor[i] = r.multiplyColor[i];
        }
        row.filter = v.blendMode;
        row.passCursor = r.passCursor;
        row.click = r.click;
        row.origin = v.originMode;
        row.linkOnCursor = v.cursorLinkPart;
        row.linkMessageWindow = v.messageWindowLink;
        row.onCursorSound = r.onCursorSound;
        row.clickSound = r.clickSound;
        row.alphaClip = v.alphaClipper;
        row.hitPixel = r.hitPixel;
        row.scaleX = v.scaleX;
        row.scaleY = v.scaleY;
        row.rotateX = v.rotateX;
        row.rotateY = v.rotateY;
        row.rotateZ = v.rotateZ;
        row.speedRate = v.speedRate;
    }
    for (int t = kLowest; t <= kHighest; ++t) {
        if (const int c = counts[1][t - kLowest])
            visibleCounts[t] = c;
        if (const int c = counts[0][t - kLowest])
            hiddenCounts[t] = c;
    }
}

// Fills order and leaves rows in place, so another key can be applied later without reading the
// parts again.
void CPartsListModel::SortRows(std::int32_t key)
{
    // Each key as two words that order as it does (ints mapped to unsigned,
    // the number last), sorted by their bytes from the lowest, skipping the
    // bytes all rows share: a Z sort of thousands of parts takes three
    // passes, and rows of equal keys stay in the order they were built.
    auto word = [](std::int32_t a, std::int32_t b) {
        // Flipping the top bit makes signed values compare rightly as unsigned: -1 becomes
        // 0x7FFFFFFF and 0 becomes 0x80000000, so -1 comes first.
        return std::uint64_t(std::uint32_t(a) ^ 0x80000000u) << 32 | (std::uint32_t(b) ^ 0x80000000u);
    };
    const std::uint32_t b = std::uint32_t(key) & 0x7FFFFFFFu;
    entries_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SPartsListRow& r = rows[i];
        SSortEntry& e = entries_[i];
        e.row = std::uint32_t(i);
        // Keys that fit in one word leave low at zero in every entry, which lets its eight passes
        // be skipped.
        e.low = 0;
        switch (b) {
        case 1: e.high = word(r.number, 0); break;
        case 2: e.high = word(r.type, r.number); break;
        case 4: e.high = word(r.x, r.number); break;
        case 8: e.high = word(r.y, r.number); break;
        case 16: e.high = word(r.width, r.number); break;
        case 32: e.high = word(r.height, r.number); break;
        case 64: e.high = word(Area(r), r.number); break;
        case 128: e.high = word(r.alpha, r.number); break;
        case 256: e.high = word(r.z, r.number); break;
        case 512:
            e.high = word(r.addColor[0], r.addColor[1]);
            e.low = word(r.addColor[2], r.number);
            break;
        case 1024:
            e.high = word(r.multiplyColor[0], r.multiplyColor[1]);
            e.low = word(r.multiplyColor[2], r.number);
            break;
        default:
            // A tab that does not sort keeps the order the rows were built in;
            // reversing the current order would turn them round at every refresh.
            e.high = 0;
            break;
        }
    }
    std::uint64_t highs = 0, lows = 0;
    for (const SSortEntry& e : entries_) {
        // A bit is set when some entry differs from the first, so a zero byte means all agree on
        // it. An empty list never reaches front().
        highs |= e.high ^ entries_.front().high;
        lows |= e.low ^ entries_.front().low;
    }
    spare_.resize(entries_.size());
    // Passes 0 to 7 take the low word and 8 to 15 the high word, so each later pass outranks the
    // earlier ones.
    for (int pass = 0; pass < 16; ++pass) {
        const bool high = pass >= 8;
        const int shift = 8 * (pass % 8);
        if ((((high ? highs : lows) >> shift) & 0xFF) == 0)
            continue;
        auto digit = [&](const SSortEntry& e) { return std::size_t(((high ? e.high : e.low) >> shift) & 0xFF); };
        // Counts are stored one slot up, so the running sum turns starts[d] into the number of
        // entries with a smaller digit. For digits 2, 0, 2 the digit 2 starts at place 1 and fills
        // 1 and 2.
        std::size_t starts[257] = {};
        for (const SSortEntry& e : entries_)
            ++starts[digit(e) + 1];
        for (int d = 1; d < 257; ++d)
            starts[d] += starts[d - 1];
        // Walking forwards keeps entries of equal digits in their present order; without that, the
        // work of earlier passes would be lost.
        for (const SSortEntry& e : entries_)
            spare_[starts[digit(e)]++] = e;
        entries_.swap(spare_);
    }
    order.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        order[i] = entries_[i].row;
    // Direction is applied by turning the finished order round, so ties are turned round as well.
    if (std::uint32_t(key) & 0x80000000u)
        std::reverse(order.begin(), order.end());
    sorted_ = true;
    sortedKey_ = key;
}

std::string CPartsListModel::FormatRow(const SPartsListRow& r) const
{
    std::string line;
    line.reserve(128);
    auto on = [this](int column) { return columns.switches[std::size_t(column)]; };
    if (on(kColNo)) {
        line += ' ';
        AppendInt(line, 10, r.number);
    }
    if (on(kColType))
        AppendText(line, 9, TypeName(r.type));
    if (on(kColPos)) {
        line += "   (";
        AppendInt(line, 5, r.x);
        line += ',';
        AppendInt(line, 5, r.y);
        line += ')';
    }
    if (on(kColSize)) {
        line += "   [";
        AppendInt(line, 5, r.width);
        line += ',';
        AppendInt(line, 5, r.height);
        line += ']';
        AppendInt(line, 8, Area(r));
    }
    if (on(kColAlpha)) {
        line += "     ";
        AppendInt(line, 3, r.alpha);
    }
    if (on(kColZ)) {
        line += ' ';
        AppendInt(line, 10, r.z);
    }
    auto colour = [&line](const int(&c)[3]) {
        line += "   [";
        for (int i = 0; i < 3; ++i) {
            AppendInt(line, 3, c[i]);
            line += i < 2 ? ',' : ']';
        }
    };
    // The type of the value picks number or text at compile time. The leading space comes on top
    // of the width, so a width of 4 takes five places.
    auto cell = [&line](int width, auto value) {
        line += ' ';
        if constexpr (std::is_same_v<decltype(value), int>)
            AppendInt(line, width, value);
        else
            AppendText(line, std::size_t(width), value);
    };
    if (on(kColAddColor))
        colour(r.addColor);
    if (on(kColMulColor))
        colour(r.multiplyColor);
    if (on(kColFilter))
        cell(5, FilterName(r.filter));
    if (on(kColPassCursor))
        cell(4, Mark(r.passCursor));
    if (on(kColClick))
        cell(4, Mark(r.click));
    if (on(kColOrigin))
        cell(4, OriginName(r.origin));
    if (on(kColLinkOnCursor))
        cell(13, r.linkOnCursor);
    if (on(kColLinkMessageWindow))
        cell(7, Mark(r.linkMessageWindow));
    if (on(kColOnCursorSound))
        cell(11, r.onCursorSound);
    if (on(kColClickSound))
        cell(11, r.clickSound);
    if (on(kColAlphaClip))
        cell(10, r.alphaClip);
    if (on(kColHitPixel))
        cell(9, Mark(r.hitPixel));
    // Whole part, '.', and the fraction's four digits ("%*d.%04d").
    auto fixed = [&line](int width, Fixed f) {
        AppendInt(line, width, f.whole);
        line += '.';
        AppendInt(line, 4, f.fraction, true);
    };
    if (on(kColScale)) {
        Fixed x = Split(r.scaleX), y = Split(r.scaleY);
        // Only the last two digits of the whole part are kept, to hold the cell's width: 123.5 is
        // printed as 23.5000.
        x.whole %= 100, y.whole %= 100;
        line += "     [";
        fixed(2, x);
        line += ',';
        fixed(2, y);
        line += ']';
    }
    if (on(kColAngle)) {
        line += "     [";
        fixed(4, Split(r.rotateX));
        line += ',';
        fixed(4, Split(r.rotateY));
        line += ',';
        fixed(4, Split(r.rotateZ));
        line += ']';
    }
    if (on(kColSpeedRate)) {
        line += "     ";
        AppendInt(line, 4, r.speedRate);
    }
    // This flag must stay the last character: Layout reads it to tell hidden rows and blanks it
    // before the line is shown.
    line += r.shown ? '1' : '0';
    return line;
}

int CPartsListModel::HeaderTextWidth() const
{
    int width = 0;
    for (int tab = 0; tab < kTabCount; ++tab)
        if (IsTabVisible(tab))
            width += int(std::strlen(TabCaption(tab)));
    return width;
}

std::vector<std::string> CPartsListModel::Refresh(bool rebuild, const std::vector<std::int32_t>& numbers, int first,
                                                  int clientHeight, std::vector<std::int32_t>* parents)
{
    if (rebuild)
        BuildRows(numbers, parents);
    // Sorting follows the rebuild, which clears sorted_. Calls that merely scroll, with the same
    // key and rows, skip both steps.
    if (!sorted_ || sortedKey_ != sortKey || order.size() != rows.size())
        SortRows(sortKey);
    std::vector<std::string> lines;
    // One line more than fits is asked for, to fill a partly visible last row, then cut to what is
    // left: 10 rows with first 8 leave at most 2. When first is past the end the count is negative
    // or zero and no line is made.
    const long long count = std::min<long long>(clientHeight / kLineHeight + 1, (long long)rows.size() - first);
    for (long long i = 0; i < count && first >= 0; ++i)
        lines.push_back(FormatRow(ShownRow(std::size_t(first + i))));
    return lines;
}

int CPartsListModel::Count(int type) const
{
    const auto v = visibleCounts.find(type);
    const auto h = hiddenCounts.find(type);
    return (v == visibleCounts.end() ? 0 : v->second) + (h == hiddenCounts.end() ? 0 : h->second);
}

int CListToViewState::LineNumber(const std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    long long n = 0;
    // Clamping at each digit keeps the next step from overflowing. A line without leading digits
    // gives 0.
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (line[i] - '0'), INT32_MAX);
    return int(n);
}

// Gives each line its look and, when down is set, selects the clicked line and returns its text
// without the flag. With no line clicked the result is empty.
std::string CListToViewState::Layout(const std::vector<std::string>& lines, int my, bool down,
                                     std::vector<SLineLook>& looks)
{
    looks.clear();
    std::string result;
    const int height = lineHeight > 0 ? lineHeight : 1;
    const int clicked = (clickY - margin) / height;
    const int hovered = (my - margin) / height;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int n = LineNumber(line);
        // Later tests overwrite earlier ones: selected or clicked, then hovered, then highlighted,
        // which wins.
        std::uint32_t background = kWhite;
        if (n == selected)
            background = selectedColour;
        if (down && int(i) == clicked) {
            result = line.empty() ? line : line.substr(0, line.size() - 1);
            selected = n;
            background = selectedColour;
            focus = selected;
        }
        if (int(i) == hovered) {
            focus = n;
            background = hoverColour;
        }
        if (std::find(highlighted.begin(), highlighted.end(), n) != highlighted.end())
            background = kHighlight;
        // The flag is read before the copy's last character is blanked; the caller's lines stay as
        // they were.
        SLineLook look{line, background, !line.empty() && line.back() == '0'};
        if (!look.text.empty())
            look.text.back() = ' ';
        looks.push_back(std::move(look));
    }
    return result;
}

} // namespace dpparts
