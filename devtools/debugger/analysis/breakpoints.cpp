#include "devtools/debugger/analysis/breakpoints.h"

#include <algorithm>

#include "base/fileimage/text_utils.h"
#include "devtools/debugger/analysis/debug_info.h"
#include "platform/text/sjis.h"

namespace dpanalysis {

namespace {

std::string RowText(const SBreakpoint& b, const CSourceFileTable& files)
{
    const char* mark = platform::text::Sjis(b.enabled ? "○" : "×");
    const std::string& name = files.GetSourceFileName(b.file);
    return FormatString("%s %s(%d)", mark, name.c_str(), b.line + 1);
}

} // namespace

bool CBreakpointList::ToggleBreakpoint(int file, std::uint32_t codeOffset, int line, const CSourceFileTable& files)
{
    const auto it =
        std::find_if(records_.begin(), records_.end(), [&](const SBreakpoint& b) { return b.file == file && b.line == line; });
    if (it != records_.end()) {
        records_.erase(it);
        selection_ = -1;
        return false;
    }
    SBreakpoint b{file, line, codeOffset, true, {}};
    b.text = RowText(b, files);
    records_.push_back(std::move(b));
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
}

void CBreakpointList::ToggleBreakpointEnabled(const CSourceFileTable& files)
{
    if (!ValidRow(selection_))
        return;
    SBreakpoint& b = records_[static_cast<std::size_t>(selection_)];
    b.enabled = !b.enabled;
    b.text = RowText(b, files);
}

void CBreakpointList::DeleteSelectedBreakpoint()
{
    if (ValidRow(selection_))
        records_.erase(records_.begin() + selection_);
}

} // namespace dpanalysis
