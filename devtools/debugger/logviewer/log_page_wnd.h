#pragma once
#include <cstdint>

#include "devtools/debugger/kit/text_child_wnd.h"

namespace dplogviewer {

class CLogWnd;

// The context menu's entries, as WM_COMMAND ids.
inline constexpr std::uint32_t kCopyCommand = 1;
inline constexpr std::uint32_t kClearCommand = 2;

// A page's window: a text pane of the log viewer's flavour (rows of 16
// pixels, cells 14 high) showing the page, which draws itself whole.
class CLogPageWnd final : public debuggerkit::CTextChildWnd {
public:
    explicit CLogPageWnd(CLogWnd& page);

    bool Create(debuggerkit::PaneHandle parent);
    // After text arrived: both ranges, the last line brought into view when it left it, and a redraw.
    void Refresh();
    // After the page was cleared: empty ranges and a redraw.
    void RefreshCleared();
    // The horizontal range from the column count, position 0.
    void ResetHScroll();
    // Paints the page into the back buffer and shows it.
    void RedrawPage();
    // The page's view of the client size and scroll positions, as they are now.
    void SyncView();

protected:
    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface&, int, int, int) override { return 0; }

    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonDown(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnMouseMove(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnKeyDown(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnRButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;

private:
    CLogWnd& page_;
};

} // namespace dplogviewer
