#pragma once
#include "base/win32only/dib_surface.h"
#include "devtools/debugger/kit/kit_window.h"

namespace debuggerkit {

// A left-right split: two panes inside it (made by the owner with this
// window as their parent) and a 2-pixel bar between them that the mouse drags.
class CSplitWndLR : public CWindow {
public:
    static constexpr int kMinLeft = 4; // the left pane is never narrower
    static constexpr int kBar = 2;
    static constexpr int kMinRightRoom = 6; // client width the left pane leaves while dragging

    // A pane of the parent filling nothing yet (the owner moves it), class name "<prefix><n>".
    bool Create(PaneHandle parent, const std::string& classPrefix = "DPAnalysis_SplitWndLRClass");
    void SetPanes(PaneHandle left, PaneHandle right)
    {
        left_ = left;
        right_ = right;
    }
    PaneHandle GetLeft() const { return left_; }
    PaneHandle GetRight() const { return right_; }
    bool IsDragging() const { return dragging_; }
    // Lays the panes out with the left one at x (limits applied).
    void DragTo(int x);

protected:
    std::intptr_t OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnLButtonDown(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnMouseMove(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnPaint(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    PaneHandle left_, right_;
    bool dragging_ = false;
    bool laidOut_ = false; // the first layout with both panes was made
    win32only::CDIBSurface back_;
};

// The system's face colour of buttons and bars.
inline constexpr std::uint32_t kFaceColour = 0xF0F0F0;

} // namespace debuggerkit
