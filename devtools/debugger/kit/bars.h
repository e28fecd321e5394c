#pragma once
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/kit/kit_window.h"

namespace debuggerkit {

// A status bar: parts side by side, each with a text, along the bottom of its parent.
class CStatusWnd : public CWindow {
public:
    static constexpr int kHeight = 20;

    bool Create(PaneHandle parent);
    // Right edges of the parts in client pixels; -1 runs to the right end.
    void SetParts(std::vector<int> rightEdges);
    void SetText(int part, const std::string& text);
    std::string GetText(int part) const;
    int GetPartCount() const { return int(edges_.size()); }
    // Lays the bar along the bottom of a parent of that client size.
    void Place(int parentWidth, int parentHeight);

protected:
    std::intptr_t OnCreate(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnPaint(PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    std::vector<int> edges_{-1};
    std::vector<std::string> texts_{std::string()};
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

// One entry of a tool bar.
struct ToolButton {
    bool present = true;
    int image = 0;
    std::uint32_t command = 0;
    std::string tip; // Shift-JIS
    bool separator = false;
    bool enabled = true; // a disabled button is grey and does not fire
};

// A flat tool bar: buttons with pictures of their own and tool tips; a click
// sends WM_COMMAND with the button's command to the parent.
class CToolBarWnd : public CWindow {
public:
    static constexpr int kButtonWidth = 23, kSeparatorWidth = 8, kHeight = 26, kImageWidth = 16, kImageHeight = 15;

    // The debugger's table (eleven entries).
    static std::vector<ToolButton> DebuggerButtons();

    // False when the bar cannot be made.
    bool Create(PaneHandle parent, std::vector<ToolButton> buttons = DebuggerButtons());
    const std::vector<ToolButton>& GetButtons() const { return buttons_; }
    // The button entry under a client point, -1 for none (separators included).
    int HitTest(int px, int py) const;
    // The rectangle of an entry in client coordinates.
    platform::window::Rect GetItemRect(int index) const;
    // Enables or disables the buttons of a command.
    void EnableButton(std::uint32_t command, bool enabled);
    bool IsButtonEnabled(std::uint32_t command) const;

protected:
    std::intptr_t OnPaint(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonDown(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnLButtonUp(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;

private:
    std::vector<ToolButton> buttons_;
    int pressed_ = -1;
    win32only::CDIBSurface back_;
};

} // namespace debuggerkit
