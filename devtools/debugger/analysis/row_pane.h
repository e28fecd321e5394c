#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/debug_vm.h"
#include "devtools/debugger/kit/text_child_wnd.h"

namespace dpanalysis {

// A pane of text rows: the file list, the call stack and the breakpoint list.
// The owner gives the rows, their colours and what clicks do.
class CRowPane final : public debuggerkit::CTextChildWnd {
public:
    struct Colours {
        std::uint32_t background = 0xFFFFFF, text = 0x000000;
    };
    std::function<std::vector<std::string>()> rows;
    std::function<Colours(int row)> colours;
    // Clicks with the row under the point, -1 below the rows; the client point for menus.
    std::function<void(int row)> clicked;
    std::function<void(int row, int px, int py)> rightClicked;
    int columns = 80;

    std::optional<int> RowAt(int py) const;

protected:
    int GetLineCount() override { return rows ? int(rows().size()) : 0; }
    int GetColumnCount() override { return columns; }
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override;
    void FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnRButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
};

// One row of the file list: a folder heading (file -1) or a file without its folder.
struct SFileRow {
    std::string text;
    int file = -1;
};
// A heading wherever the folder changes from the file before (the first file against no folder).
std::vector<SFileRow> FileListRows(const CSourceFileTable& files);

// A function name as the call stack shows it: CFoo@0 reads CFoo::CFoo,
// CFoo@1 CFoo::~CFoo, any other "@" "::".
std::string StackDisplayName(std::string_view name);
// The calls below the outermost entry, outermost first, the running call last.
struct SStackRow {
    std::string name, display;
};
std::vector<SStackRow> ReadCallStack(CDebugVM& vm);

} // namespace dpanalysis
