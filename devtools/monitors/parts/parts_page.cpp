#include "devtools/monitors/parts/parts_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "parts/engine/gui_engine.h"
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
void AppendLink(std::string& path, int number) { Append(path, " - %10d", number); }

} // namespace

void CPartsPageClock::Tick(SPartsPageData& data)
{
    if (++counter_ > kRefreshPeriod) {
        data.refresh = true;
        data.parts.numbers.clear();
        if (partsengine::CGUIEngine* engine = GetPartsEngine())
            engine->CollectAllComponentNumbers(data.parts.numbers);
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

void CPartsTree::Build(const std::vector<std::int32_t>& numbers)
{
    std::vector<SPartsTreeNode> nodes;
    nodes.reserve(numbers.size());
    for (const std::int32_t n : numbers)
        nodes.push_back({n, CPartsEngineWrapper::GetParent(n), {}});
    Link(std::move(nodes));
}

void CPartsTree::Link(std::vector<SPartsTreeNode> nodes)
{
    nodes_ = std::move(nodes);
    // Every node whose number is the parent's is that part's parent, in node
    // order: found through a map instead of comparing every pair.
    // The nodes of one number are chained in node order (first by number,
    // then the next of each), sparing a list per number.
    constexpr std::size_t kNone = SIZE_MAX;
    std::unordered_map<int, std::size_t> first;
    first.reserve(nodes_.size());
    std::vector<std::size_t> next(nodes_.size(), kNone);
    for (std::size_t b = nodes_.size(); b-- > 0;) {
        auto [it, fresh] = first.try_emplace(nodes_[b].number, b);
        if (!fresh) {
            next[b] = it->second;
            it->second = b;
        }
    }
    for (SPartsTreeNode& node : nodes_)
        node.children.clear();
    for (std::size_t a = 0; a < nodes_.size(); ++a) {
        const auto it = first.find(nodes_[a].parent);
        if (it == first.end())
            continue;
        for (std::size_t b = it->second; b != kNone; b = next[b])
            nodes_[b].children.push_back(a);
    }
}

std::vector<std::string> CPartsTree::BuildTreeLines() const
{
    std::vector<std::string> lines;
    std::vector<bool> onChain(nodes_.size(), false);
    for (std::size_t i = 0; i < nodes_.size() && lines.size() < LineLimit(); ++i) {
        if (nodes_[i].parent != 0)
            continue;
        std::string root;
        AppendLink(root, nodes_[i].number);
        lines.push_back(root + "1");
        onChain[i] = true;
        for (const std::size_t c : nodes_[i].children)
            AddSubtreeLines(root, c, onChain, lines);
        onChain[i] = false;
    }
    return lines;
}

void CPartsTree::AddSubtreeLines(const std::string& path, std::size_t node, std::vector<bool>& onChain,
                                 std::vector<std::string>& lines) const
{
    // Numbers repeated across layers can link into a cycle: a node already
    // on the chain is not entered again.
    if (onChain[node] || lines.size() >= LineLimit())
        return;
    std::string q = path;
    AppendLink(q, nodes_[node].number);
    lines.push_back(q + "1");
    onChain[node] = true;
    for (const std::size_t c : nodes_[node].children)
        AddSubtreeLines(q, c, onChain, lines);
    onChain[node] = false;
}

std::vector<std::string> CPartsTree::Refresh(bool rebuild, const std::vector<std::int32_t>& numbers, int first,
                                             int paneHeight)
{
    if (rebuild) {
        Build(numbers);
        const std::vector<std::string> lines = BuildTreeLines();
        longest_ = 0;
        for (const std::string& line : lines)
            longest_ = std::max(longest_, int(line.size()));
        lineCount_ = int(lines.size());
        page_.clear();
        const int room = std::max(0, (paneHeight - 8) / kLineHeight);
        for (int i = std::max(0, first); i < lineCount_ && int(page_.size()) < room; ++i)
            page_.push_back(lines[std::size_t(i)]);
    }
    return page_;
}

} // namespace dpparts
