#include "devtools/monitors/parts/parts_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "devtools/monitors/parts/parts_engine_wrapper.h"
#include "devtools/monitors/parts/text_cells.h"
#include "platform/text/sjis.h"

namespace dpparts {

namespace {

using platform::text::Sjis;

// The types the status line and the count table list: the widgets, then the
// sprite kinds up to the 3D layer.
constexpr int kListedTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

const char* StatusFormat(int type)
{
    static const char* const widgets[] = {"ﾎﾞﾀﾝ:%d, ", "ﾁｪｯｸB:%d, ", "縦ｽｸ:%d, ",   "横ｽｸ:%d, ",   "ﾃｷｽﾄB:%d, ",
                                          "ﾘｽﾄB:%d, ", "ｺﾝﾎﾞB:%d, ", "MﾃｷｽﾄB:%d, ", "ﾚｲｱｳﾄB:%d, ", "ﾗｼﾞｵB:%d, "};
    static const char* const sprites[] = {"CG:%d, ",     "ﾙｰﾌﾟ:%d, ", "ﾃｷｽﾄ:%d, ", "横G:%d, ",
                                          "縦G:%d, ",    "数字:%d, ", "判定:%d, ", "構築:%d, ",
                                          "CG判定:%d, ", "ﾌﾗｯﾄ:%d, ", "3Dﾚｲﾔ:%d, "};
    return Sjis(type <= 9 ? widgets[type] : sprites[type - 11]);
}

const char* CountFormat(int type)
{
    static const char* const widgets[] = {
        "　　　　　　　　　　　ボタン　%7d　%10d　%5d\n", "　　　　　　チェックボックス　%7d　%10d　%5d\n",
        "　　　　　　縦スクロールバー　%7d　%10d　%5d\n", "　　　　　　横スクロールバー　%7d　%10d　%5d\n",
        "　　　　　　テキストボックス　%7d　%10d　%5d\n", "　　　　　　　リストボックス　%7d　%10d　%5d\n",
        "　　　　　　　コンボボックス　%7d　%10d　%5d\n", "マルチラインテキストボックス　%7d　%10d　%5d\n",
        "　　　　　レイアウトボックス　%7d　%10d　%5d\n", "　　　　ラジオボタンボックス　%7d　%10d　%5d\n",
    };
    static const char* const sprites[] = {
        "　　　　　　　　　　　　ＣＧ　%7d　%10d　%5d\n", "　　　　　　　　　ループＣＧ　%7d　%10d　%5d\n",
        "　　　　　　　　　　テキスト　%7d　%10d　%5d\n", "　　　　　　　　　　横ゲージ　%7d　%10d　%5d\n",
        "　　　　　　　　　　縦ゲージ　%7d　%10d　%5d\n", "　　　　　　　　　　　　数字　%7d　%10d　%5d\n",
        "　　　　　　　　　　矩形判定　%7d　%10d　%5d\n", "　　　　　　　　　　　　構築　%7d　%10d　%5d\n",
        "　　　　　　　　　　ＣＧ判定　%7d　%10d　%5d\n", "　　　　　　　　　　フラット　%7d　%10d　%5d\n",
        "　　　　　　　　　３Ｄレイヤ　%7d　%10d　%5d\n",
    };
    return Sjis(type <= 9 ? widgets[type] : sprites[type - 11]);
}

template <class... Args>
void Append(std::string& out, const char* format, Args... args)
{
    char text[256];
    const int n = std::snprintf(text, sizeof text, format, args...);
    if (n > 0)
        out.append(text, std::size_t(std::min(n, int(sizeof text) - 1)));
}

int CountOf(const std::map<int, int>& counts, int type)
{
    const auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

// " - " and the number right-aligned in ten characters: one link of a chain.
void AppendLink(std::string& path, int number)
{
    path += " - ";
    AppendInt(path, 10, number);
}

// The length of that link, without writing it.
std::size_t LinkWidth(int number)
{
    std::size_t digits = number < 0 ? 2 : 1;
    for (long long n = number < 0 ? -(long long)number : number; n >= 10; n /= 10)
        ++digits;
    return 3 + std::max<std::size_t>(digits, 10);
}

// Numbers to small ids, open addressed and never more than half full.
constexpr std::uint32_t kNone = UINT32_MAX;
class NumberIds {
public:
    using Slot = std::pair<std::int32_t, std::uint32_t>; // number, id (kNone: empty)

    // Room for that many numbers in slots, which are the caller's to keep.
    NumberIds(std::size_t count, std::vector<Slot>& slots) : slots_(slots)
    {
        std::size_t size = 16;
        for (shift_ = 60; size < 2 * count; --shift_)
            size *= 2;
        slots_.assign(size, Slot{0, kNone});
    }
    std::uint32_t Find(std::int32_t number) const
    {
        for (std::size_t i = Home(number);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].second == kNone || slots_[i].first == number)
                return slots_[i].second;
        }
    }
    // The number's id, given this one when it has none yet.
    std::uint32_t Add(std::int32_t number, std::uint32_t id)
    {
        for (std::size_t i = Home(number);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.second == kNone)
                slot = {number, id};
            if (slot.first == number)
                return slot.second;
        }
    }

private:
    // The product's high bits: numbers in steps of a power of two (every
    // fourth part a parent) spread over the whole table.
    std::size_t Home(std::int32_t number) const
    {
        return std::size_t((std::uint64_t(std::uint32_t(number)) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::vector<Slot>& slots_;
    unsigned shift_ = 60;
};

} // namespace

void SPartsPageData::ReadNumbers()
{
    parts.numbers.clear();
    parents.clear();
    CPartsEngineWrapper::CollectPartNumbers(parts.numbers);
}

void CPartsPageClock::Tick(SPartsPageData& data)
{
    if (++counter_ > kRefreshPeriod) {
        data.refresh = true;
        data.ReadNumbers();
        counter_ = 0;
    } else {
        data.refresh = false;
    }
}

int WheelScroll(int position, std::uintptr_t wheelWord)
{
    const int delta = std::int16_t(std::uint16_t(wheelWord >> 16));
    return int(std::clamp<long long>(position - (long long)(delta / 120) * 3, INT32_MIN, INT32_MAX));
}

std::string PartsStatusText(const CPartsListModel& list)
{
    std::string s;
    long long sum = 0;
    for (const int type : kListedTypes) {
        const int count = list.Count(type);
        if (count != 0)
            Append(s, StatusFormat(type), count);
        sum += count;
    }
    if (sum != 0)
        Append(s, Sjis("計:%d"), int(sum));
    return s;
}

std::string PartsCountTable(const CPartsListModel& list)
{
    std::string s = Sjis("　　　　　　　　　　パーツ名　表示数　非表示数　合計\n");
    int shown = 0, hidden = 0;
    for (const int type : kListedTypes) {
        const int v = CountOf(list.visibleCounts, type), h = CountOf(list.hiddenCounts, type);
        Append(s, CountFormat(type), v, h, v + h);
        shown += v;
        hidden += h;
    }
    Append(s, Sjis("　　　　　　　　　　　　　計　%7d　%10d　%5d\n"), shown, hidden, shown + hidden);
    return s;
}

void CPartsTree::Build(const std::vector<std::int32_t>& numbers, const std::vector<std::int32_t>* parents)
{
    const bool read = parents && parents->size() == numbers.size();
    nodes_.clear();
    nodes_.reserve(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        nodes_.push_back({numbers[i], read ? (*parents)[i] : CPartsEngineWrapper::GetParent(numbers[i])});
    LinkNodes();
}

void CPartsTree::Link(std::vector<SPartsTreeNode> nodes)
{
    nodes_ = std::move(nodes);
    LinkNodes();
}

void CPartsTree::LinkNodes()
{
    // Every node whose parent is a node's number is that node's child, in
    // node order, so nodes of one number share their children: the nodes are
    // grouped by parent number through a table, not compared pairwise.
    const std::size_t count = nodes_.size();
    NumberIds groups(count, idSlots_);
    groupOf_.resize(count); // first the group each node is a child in
    groupStart_.assign(1, 0);
    for (std::size_t a = 0; a < count; ++a) {
        const std::uint32_t g = groups.Add(nodes_[a].parent, std::uint32_t(groupStart_.size() - 1));
        if (g == groupStart_.size() - 1)
            groupStart_.push_back(0);
        ++groupStart_[g + 1];
        groupOf_[a] = g;
    }
    for (std::size_t g = 1; g < groupStart_.size(); ++g)
        groupStart_[g] += groupStart_[g - 1];
    // Placed by moving each group's start to its end, then moved back.
    children_.resize(count);
    for (std::size_t a = 0; a < count; ++a)
        children_[groupStart_[groupOf_[a]]++] = std::uint32_t(a);
    for (std::size_t g = groupStart_.size() - 1; g > 0; --g)
        groupStart_[g] = groupStart_[g - 1];
    groupStart_[0] = 0;
    for (std::size_t b = 0; b < count; ++b)
        groupOf_[b] = groups.Find(nodes_[b].number);
}

std::size_t CPartsTree::WalkLines(std::size_t first, std::size_t room, std::vector<std::string>& page,
                                  std::size_t& longest) const
{
    const std::size_t limit = LineLimit();
    std::size_t count = 0;
    longest = 0;
    // The chain from the root to the node of the line, with the next child
    // to visit and the line's length so far. Numbers repeated across layers
    // can link into a cycle: a node already on the chain is not entered again.
    struct Link {
        std::uint32_t node;
        std::uint32_t next;
        std::size_t width;
    };
    std::vector<Link> chain;
    std::vector<bool> onChain(nodes_.size(), false);
    auto enter = [&](std::uint32_t node) {
        const std::size_t width = (chain.empty() ? 0 : chain.back().width) + LinkWidth(nodes_[node].number);
        const std::uint32_t g = groupOf_[node];
        chain.push_back({node, g == kNone ? 0 : groupStart_[g], width});
        onChain[node] = true;
        longest = std::max(longest, width + 1);
        if (count >= first && count - first < room) {
            std::string line;
            for (const Link& link : chain)
                AppendLink(line, nodes_[link.node].number);
            page.push_back(line + "1");
        }
        ++count;
    };
    for (std::size_t i = 0; i < nodes_.size() && count < limit; ++i) {
        if (nodes_[i].parent != 0)
            continue;
        enter(std::uint32_t(i));
        while (!chain.empty()) {
            Link& top = chain.back();
            const std::uint32_t g = groupOf_[top.node];
            if (g == kNone || top.next == groupStart_[g + 1]) {
                onChain[top.node] = false;
                chain.pop_back();
                continue;
            }
            const std::uint32_t child = children_[top.next++];
            if (!onChain[child] && count < limit)
                enter(child);
        }
    }
    return count;
}

std::vector<std::string> CPartsTree::BuildTreeLines() const
{
    std::vector<std::string> lines;
    std::size_t longest = 0;
    WalkLines(0, SIZE_MAX, lines, longest);
    return lines;
}

std::vector<std::string> CPartsTree::Refresh(bool rebuild, const std::vector<std::int32_t>& numbers, int first,
                                             int paneHeight, const std::vector<std::int32_t>* parents)
{
    if (rebuild) {
        Build(numbers, parents);
        page_.clear();
        const int room = std::max(0, (paneHeight - 8) / kLineHeight);
        std::size_t longest = 0;
        lineCount_ = int(WalkLines(std::size_t(std::max(0, first)), std::size_t(room), page_, longest));
        longest_ = int(std::min<std::size_t>(longest, INT32_MAX));
    }
    return page_;
}

} // namespace dpparts
