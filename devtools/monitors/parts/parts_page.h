#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devtools/monitors/parts/parts_engine_wrapper.h"
#include "devtools/monitors/parts/parts_list.h"

namespace dpparts {

// What the parts page shares with its list and tree: the part numbers of the
// last read and whether this tick read them.
struct SPartsPageData {
    CPartsEngineWrapper parts; // its vector holds the part numbers
    // The parents of those parts as the list read them with its rows, empty
    // until it did: the tree then need not look every part up again.
    std::vector<std::int32_t> parents;
    bool refresh = false;

    // Gathers the engine's part numbers anew; the parents go with the old ones.
    void ReadNumbers();
};

// The parts page's cadence: the engine is read on every 31st tick only.
class CPartsPageClock {
public:
    static constexpr int kRefreshPeriod = 30;

    // One timer tick: on a reading tick the numbers are gathered anew.
    void Tick(SPartsPageData& data);

private:
    int counter_ = 0;
};

// The list's scroll position after a wheel message (its delta in the high
// word): three rows a whole notch, against the wheel; part notches are none.
int WheelScroll(int position, std::uintptr_t wheelWord);

// The status bar's parts count and the count table, from the list's last rebuild.
std::string PartsStatusText(const CPartsListModel& list);
std::string PartsCountTable(const CPartsListModel& list);

// One part of the tree pane: linked to its parent by number across all layers.
struct SPartsTreeNode {
    int number = 0;
    int parent = 0;
};

// The parts tree pane without its window: every part as the chain of part
// numbers from the root of its tree, depth first.
class CPartsTree {
public:
    static constexpr int kLineHeight = 12;

    // Nodes from the numbers, each with its parent as the engine has it (0
    // for a missing part), linked by number. The parents come from the page
    // data where it holds one a number, else from the engine.
    void Build(const std::vector<std::int32_t>& numbers, const std::vector<std::int32_t>* parents = nullptr);
    // Nodes given directly, then linked (the parent of each as given).
    void Link(std::vector<SPartsTreeNode> nodes);
    // Every line ends in the flag '1'. Numbers repeated in many layers can
    // chain in exponentially many ways: the lines stop at eight a node.
    std::vector<std::string> BuildTreeLines() const;
    std::size_t LineLimit() const { return 8 * nodes_.size() + 64; }
    // Rebuilds when told and answers the page from line first on for a pane of that height.
    std::vector<std::string> Refresh(bool rebuild, const std::vector<std::int32_t>& numbers, int first, int paneHeight,
                                     const std::vector<std::int32_t>* parents = nullptr);
    int VerticalRange() const { return lineCount_ + 1; }
    int HorizontalRange() const { return (kLineHeight / 2) * (longest_ + 2); }

private:
    void LinkNodes();
    // Walks every line depth first, counting them and measuring the
    // longest, and writes out only the room lines from first on: a tick
    // shows a page of a tree of thousands of lines.
    std::size_t WalkLines(std::size_t first, std::size_t room, std::vector<std::string>& page,
                          std::size_t& longest) const;

    std::vector<SPartsTreeNode> nodes_;
    // The nodes whose parent is a number, in node order: children_[from, to)
    // of the group, and each node's group of children (UINT32_MAX: none).
    std::vector<std::uint32_t> children_;
    std::vector<std::uint32_t> groupStart_;
    std::vector<std::uint32_t> groupOf_;
    std::vector<std::pair<std::int32_t, std::uint32_t>> idSlots_; // kept to spare the allocation
    std::vector<std::string> page_;
    int lineCount_ = 0;
    int longest_ = 0;
};

} // namespace dpparts
