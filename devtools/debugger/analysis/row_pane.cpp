/*
 * Supplies the rows of the debugger's list panes and the pane class that draws them. ReadCallStack
 * and FileListRows turn the machine's stack and the file table into plain rows; CRowPane knows
 * nothing of their meaning and asks its owner's callbacks for text, colours and click handling.
 * Callbacks left unset give an empty, white pane that ignores clicks.
 */
#include "devtools/debugger/analysis/row_pane.h"

#include "base/interfaces/vm_debug.h"
#include "devtools/kit/cell_text.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/window/window.h"

namespace dpanalysis {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The pane rows of a point: rows are line height plus gap apart.
std::optional<int> RowOf(const debuggerkit::CTextChildWnd& pane, int py, int count)
{
    const auto& m = pane.GetMetrics();
    if (py < 0)
        return std::nullopt;
    const int row = pane.GetFirstLine() + py / (m.lineHeight + m.lineGap);
    if (row < 0 || row >= count)
        return std::nullopt;
    return row;
}
} // namespace

// Turns @ into the scope mark: Foo@Bar becomes Foo::Bar. The endings @0, @1 and @2 repeat the name
// so far, so Foo@0 gives Foo::Foo and Foo@1 gives Foo::~Foo; what follows the digit is dropped.
std::string StackDisplayName(std::string_view name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The second byte of a Shift-JIS character can be 0x40, the code of @, so both bytes are
        // copied together and never tested.
        if (platform::text::IsSjisLeadByte(lead) && i + 1 < name.size()) {
            out.append(name.substr(i, 2));
            i += 2;
            continue;
        }
        if (name[i] != '@') {
            out += name[i++];
            continue;
        }
        const char next = i + 1 < name.size() ? name[i + 1] : '\0';
        const std::string before = out;
        if (next == '0')
            return out + "::" + before;
        if (next == '1')
            return out + "::~" + before;
        if (next == '2')
            return out + "::!" + before;
        out += "::";
        ++i;
    }
    return out;
}

std::vector<SStackRow> ReadCallStack(CDebugVM& vm)
{
    std::vector<SStackRow> rows;
    IVMDebugPage3* pages = vm.Pages();
    IVMDebugJabFile* image = vm.Image();
    const int depth = vm.GetCallDepth();
    if (!pages || !image || depth <= 1)
        return rows;
    for (int k = 0; k < depth - 1; ++k) {
        // Runs from the highest index down: a depth of 4 reads entries 2, 1 and 0. A depth of 1 or
        // less has no rows.
        const int page = pages->GetLocalStackEntry(depth - 2 - k);
        const char* name = image->GetFunctionName(pages->GetLayoutIndex(page));
        // A page without a name still gets a blank row, so row numbers stay in step with the
        // stack.
        rows.push_back(name ? SStackRow{name, StackDisplayName(name)} : SStackRow{});
    }
    return rows;
}

std::vector<SFileRow> FileListRows(const CSourceFileTable& files)
{
    std::vector<SFileRow> rows;
    std::string previous;
    for (int i = 0; i < files.Count(); ++i) {
        const std::string& name = files.GetSourceFileName(i);
        const std::size_t slash = name.rfind('\\');
        const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        // A heading is added when the folder differs from the file before: a.jab, sys\b.jab,
        // sys\c.jab give a.jab, the heading sys\, b.jab and c.jab. Files of one folder must stand
        // together in the table to share a heading.
        if (folder != previous)
            rows.push_back({folder, -1});
        previous = folder;
        rows.push_back({name.substr(folder.size()), i});
    }
    return rows;
}

// ---------------------------------------------------------------------------
// CRowPane

std::optional<int> CRowPane::RowAt(int py) const { return RowOf(*this, py, rows ? int(rows().size()) : 0); }

int CRowPane::DrawLine(win32only::CDIBSurface& target, int line, int px, int py)
{
    const std::vector<std::string> all = rows ? rows() : std::vector<std::string>();
    if (line < 0 || line >= int(all.size()) || all[std::size_t(line)].empty())
        return 0;
    const Colours c = colours ? colours(line) : Colours{};
    devkit::FillRect(target, 0, py, target.GetWidth(), py + metrics_.lineHeight, c.background);
    SetTextColorCached(c.text);
    DrawColouredText(all[std::size_t(line)], target, px, py);
    // Back to black, so that a row's colour does not carry over into later drawing.
    SetTextColorCached(0x000000);
    return devkit::TextDisplayWidth(all[std::size_t(line)]);
}

void CRowPane::FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom)
{
    devkit::FillRect(target, left, top, right, bottom, colours ? colours(line).background : kWhite);
}

std::intptr_t CRowPane::OnLButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    ui::SetPaneFocus(w);
    if (clicked)
        clicked(RowAt(pw::PointY(lparam)).value_or(-1));
    Redraw();
    return 0;
}

std::intptr_t CRowPane::OnRButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    ui::SetPaneFocus(w);
    if (rightClicked)
        rightClicked(RowAt(pw::PointY(lparam)).value_or(-1), pw::PointX(lparam), pw::PointY(lparam));
    Redraw();
    return 0;
}

} // namespace dpanalysis
