/*
 * Keeps the breakpoint records in the order they were set and answers whether an instruction
 * offset stops the script. The records are the source of truth; the sorted offsets and the bit
 * filter are derived from the enabled ones. Any change to the records or their enabled marks must
 * therefore be followed by IndexEnabled, or StopsAt answers from the old state.
 */
#include "devtools/debugger/analysis/breakpoints.h"

#include <algorithm>

#include "base/fileimage/text_utils.h"
#include "devtools/debugger/analysis/debug_info.h"
#include "platform/text/sjis.h"

namespace dpanalysis {

namespace {

// Instructions start at even offsets: the filter's 4096 bits cover 8 KiB of code before repeating.
std::size_t FilterBit(std::uint32_t offset) { return (offset >> 1) & 4095; }

std::string RowText(const SBreakpoint& b, const CSourceFileTable& files)
{
    const char* mark = platform::text::Sjis(b.enabled ? "○" : "×");
    const std::string& name = files.GetSourceFileName(b.file);
    return FormatString("%s %s(%d)", mark, name.c_str(), b.line + 1);
}

} // namespace

void CBreakpointList::IndexEnabled()
{
    enabledOffsets_.clear();
    filter_.fill(0);
    for (const SBreakpoint& b : records_)
        if (b.enabled) {
            enabledOffsets_.push_back(b.codeOffset);
            const std::size_t bit = FilterBit(b.codeOffset);
            filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        }
    std::sort(enabledOffsets_.begin(), enabledOffsets_.end());
}

// A clear bit proves that no enabled record has the offset; a set bit does not prove the opposite.
// Offsets 6 and 8198 both map to bit 3, so the sorted list decides.
bool CBreakpointList::StopsAt(std::uint32_t codeOffset) const
{
    const std::size_t bit = FilterBit(codeOffset);
    if (!(filter_[bit / 64] >> (bit % 64) & 1))
        return false;
    return std::binary_search(enabledOffsets_.begin(), enabledOffsets_.end(), codeOffset);
}

bool CBreakpointList::ToggleBreakpoint(int file, std::uint32_t codeOffset, int line, const CSourceFileTable& files)
{
    const auto it = std::find_if(records_.begin(), records_.end(),
                                 [&](const SBreakpoint& b) { return b.file == file && b.line == line; });
    if (it != records_.end()) {
        records_.erase(it);
        // Erasing shifts the later rows up, so the old index could name another record.
        selection_ = -1;
        IndexEnabled();
        return false;
    }
    SBreakpoint b{file, line, codeOffset, true, {}};
    b.text = RowText(b, files);
    records_.push_back(std::move(b));
    IndexEnabled();
    return true;
}

bool CBreakpointList::IsBreakpoint(int file, int line) const
{
    return std::any_of(records_.begin(), records_.end(),
                       [&](const SBreakpoint& b) { return b.file == file && b.line == line; });
}

const SBreakpoint* CBreakpointList::FindBreakpoint(std::uint32_t codeOffset) const
{
    for (const SBreakpoint& b : records_)
        if (b.enabled && b.codeOffset == codeOffset)
            return &b;
    return nullptr;
}

void CBreakpointList::DeleteAllBreakpoints()
{
    records_.clear();
    selection_ = -1;
    IndexEnabled();
}

void CBreakpointList::ToggleBreakpointEnabled(const CSourceFileTable& files)
{
    if (!ValidRow(selection_))
        return;
    SBreakpoint& b = records_[static_cast<std::size_t>(selection_)];
    b.enabled = !b.enabled;
    b.text = RowText(b, files);
    IndexEnabled();
}

void CBreakpointList::DeleteSelectedBreakpoint()
{
    if (ValidRow(selection_))
        records_.erase(records_.begin() + selection_);
    // The selection now names the record that moved up into the row, or no valid row if the last
    // one went.
    IndexEnabled();
}

} // namespace dpanalysis
