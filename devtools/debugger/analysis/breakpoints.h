#pragma once
// The debugger's breakpoints in the order they were set, with the pane's
// selection: the records the breakpoint pane shows and the trace test reads.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dpanalysis {

class CSourceFileTable;

struct SBreakpoint {
    int file = 0;
    int line = 0;                 // where the user set it, from 0
    std::uint32_t codeOffset = 0; // its line's code, or the nearest line above with code
    bool enabled = true;
    std::string text; // the pane's row
};

class CBreakpointList {
public:
    // Removes the record of this file and line, or appends an enabled one.
    // True when one was added.
    bool ToggleBreakpoint(int file, std::uint32_t codeOffset, int line, const CSourceFileTable& files);
    // Whether a record of this file and line exists, enabled or not.
    bool IsBreakpoint(int file, int line) const;
    // The first enabled record, in list order, that stops at the offset.
    const SBreakpoint* FindBreakpoint(std::uint32_t codeOffset) const;
    // Whether an enabled record stops at the offset: the trace test after every instruction.
    bool StopsAt(std::uint32_t codeOffset) const;
    void DeleteAllBreakpoints();
    // Flips the selected record's mark; nothing without a selection.
    void ToggleBreakpointEnabled(const CSourceFileTable& files);
    // Removes the selected record; the selection index stays.
    void DeleteSelectedBreakpoint();

    int Selection() const { return selection_; }
    void Select(int row) { selection_ = row; }
    const std::vector<SBreakpoint>& Records() const { return records_; }

private:
    bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(records_.size()); }
    void IndexEnabled();

    std::vector<SBreakpoint> records_;
    std::vector<std::uint32_t> enabledOffsets_; // sorted
    // One bit per offset class: most instructions are turned away by one test.
    std::array<std::uint64_t, 64> filter_{};
    int selection_ = -1;
};

} // namespace dpanalysis
