#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "devtools/debugger/analysis/balloon_help.h"
#include "devtools/debugger/analysis/breakpoints.h"
#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/debug_vm.h"
#include "devtools/debugger/analysis/stepper.h"
#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/text_child_wnd.h"

namespace dpanalysis {

// Comments of a source's split text (lines ending in NUL): [start, end) byte
// ranges. A "/*" without its "*/" is left out and ends the scan.
std::vector<std::pair<std::size_t, std::size_t>> FindCommentAreas(std::string_view split);

// The shown source file: keywords blue, comments green, the current line,
// the line chosen in another pane and the breakpoint lines marked, the caret
// line underlined, variables underlined red with their values on a pop-up.
class CSourceView final : public debuggerkit::CTextChildWnd {
public:
    static constexpr std::uint32_t kCurrentColour = 0x8080FF, kBreakColour = 0x800000, kSelectedColour = 0xC0C0FF,
                                   kUnderlineColour = 0xFF0000;

    CSourceView(SDebuggerState& state, const CDebugImage& image, CDebugVM& vm, const CBreakpointList& breakpoints,
                CStepper& stepper)
        : state_(state),
          image_(image),
          vm_(vm),
          breakpoints_(breakpoints),
          stepper_(stepper)
    {}
    void SetStatus(debuggerkit::CStatusWnd* status) { status_ = status; }
    std::optional<int> CaretLine() const { return caretLine_; }
    // The background of a line (white for a plain one).
    std::uint32_t LineColour(int line) const;
    // Shows a 1-based line of a file as the one chosen in another pane.
    void ShowSourceLine(int line, int file);
    // The variable source under a client point of the shown file, or null.
    const SVarSource* VarSourceAt(int px, int py) const;
    CBalloonHelp& Balloon() { return balloon_; }
    // Whether a byte of a line of the shown file lies in a comment.
    bool InComment(int line, std::size_t offset) const;

protected:
    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override;
    void FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom) override;
    void DrawOverlay(win32only::CDIBSurface& target) override;
    bool IsKeyword(std::string_view word) override;
    bool IsSpecialChar(std::size_t offset) override { return InComment(drawing_, offset); }
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnRButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnMouseMove(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;

private:
    const CTextMemory* Shown() const;
    bool PlaceCaret(int px, int py);

    SDebuggerState& state_;
    const CDebugImage& image_;
    CDebugVM& vm_;
    const CBreakpointList& breakpoints_;
    CStepper& stepper_;
    debuggerkit::CStatusWnd* status_ = nullptr;
    std::optional<int> caretLine_, caretColumn_;
    int selectedFile_ = -1, selectedLine_ = -1;
    int drawing_ = -1;                                                       // the line DrawLine is drawing
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> comments_; // per file
    CBalloonHelp balloon_;
};

} // namespace dpanalysis
