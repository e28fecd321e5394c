/*
 * Declares a grid of panes and the bar windows between them. The bars hold pointers to the
 * dragging and released flags of the grid that owns them and report the mouse through these, while
 * the grid does all the moving when its owner calls UpdateDrag.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/monitors/kit/kit_window.h"

namespace inspectorkit {

// A draggable bar of a split window. It only sets flags (its own hot flag and
// the split window's dragging and released flags); the owner's timer moves it
// through CSplitWindow::UpdateDrag.
class CSplitWindowBorder : public CWindow {
public:
    // The kind selects the grab test, the cursor shape and the shading; Column is the upright bar
    // between two columns, and Cross sits where two bars meet.
    enum class Kind { Column, Row, Cross };

    CSplitWindowBorder(std::string className, Kind kind) : CWindow(std::move(className)), kind_(kind) {}

    std::intptr_t WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    virtual std::intptr_t OnMouseMove(PaneHandle window, std::uintptr_t wparam, std::intptr_t lparam);
    virtual std::intptr_t OnPaint(PaneHandle window, std::uintptr_t wparam, std::intptr_t lparam);

    // Called by Create once the bar's window has been made; the bar keeps the pointers but does
    // not own the flags.
    void Attach(bool* dragging, bool* released, int thickness, std::uint32_t rgb);
    bool IsHot() const { return hot_; }
    void SetHot(bool hot) { hot_ = hot; }
    bool IsButtonDown() const { return buttonDown_; }
    // Tells how the latest attempt to make the picture went; UpdateDrag turns it into its false
    // answer.
    bool BackBufferFailed() const { return backFailed_; }
    win32only::CDIBSurface& GetBackBuffer() { return back_; }

    // Pixels by which the grab zone reaches past the bar on either side.
    static constexpr int kGrabMargin = 5;

private:
    Kind kind_;
    win32only::CDIBSurface back_;
    bool buttonDown_ = false;
    // Null until Attach, so the mouse handlers test both pointers before writing.
    bool* dragging_ = nullptr;
    bool* released_ = nullptr;
    int thickness_ = 0;
    std::uint32_t colour_ = 0xFFFFFF;
    bool hot_ = false;
    bool backFailed_ = false;
};

class CSplitWindowBorderWidthTuning : public CSplitWindowBorder {
public:
    explicit CSplitWindowBorderWidthTuning(std::string className)
        : CSplitWindowBorder(std::move(className), Kind::Column)
    {}
};
class CSplitWindowBorderHeightTuning : public CSplitWindowBorder {
public:
    explicit CSplitWindowBorderHeightTuning(std::string className) : CSplitWindowBorder(std::move(className), Kind::Row)
    {}
};
class CSplitWindowBorderCrossTuning : public CSplitWindowBorder {
public:
    explicit CSplitWindowBorderCrossTuning(std::string className)
        : CSplitWindowBorder(std::move(className), Kind::Cross)
    {}
};

// A grid of panes (the owner's windows) with bars between the columns and
// rows; not a window itself.
class CSplitWindow {
public:
    CSplitWindow() = default;
    virtual ~CSplitWindow();
    // Copying is barred because the bars point at this object's own flags.
    CSplitWindow(const CSplitWindow&) = delete;
    CSplitWindow& operator=(const CSplitWindow&) = delete;

    // False when a bar's window cannot be made (a name in use, for one).
    bool Create(const std::string& name, PaneHandle parent, int columns, int rows, int thickness,
                std::uint32_t colorref = 0xFFFFFF);
    // False for a cell outside the grid. The pane is moved past the bars before its cell, with its
    // own left and top as the offset.
    bool SetPane(PaneHandle pane, int column, int row);
    void OnParentSize(int width, int height);
    // One step of a drag, from the owner's timer; false when a dragged bar has no picture.
    bool UpdateDrag();
    // Sizes the panes of one column and moves that column to the end of the one before; later
    // columns stay where they are.
    void SetColumnWidth(int column, int width);
    void SetRowHeight(int row, int height);
    int GetPanesRight() const;
    int GetPanesBottom() const;

    // Used for the drag limits and by OnParentSize; with 0 a pane can be squeezed to nothing.
    int minimumPaneWidth = 0;
    int minimumPaneHeight = 0;

    int GetColumnBarCount() const { return int(columnBars_.size()); }
    int GetRowBarCount() const { return int(rowBars_.size()); }
    CSplitWindowBorder* GetColumnBar(int i) const;
    CSplitWindowBorder* GetRowBar(int j) const;
    CSplitWindowBorder* GetCross(int i, int j) const;
    bool IsDragging() const { return dragging_; }
    // The index of the bar taken by the current or last drag, or -1; for a cross both this and
    // GetActiveRowBar are set.
    int GetActiveColumnBar() const { return activeColumn_; }
    int GetActiveRowBar() const { return activeRow_; }

private:
    PaneHandle PaneAt(int column, int row) const;
    void PositionColumn(int column);
    void PositionRow(int row);
    void LayoutBorders();
    void BeginColumnDrag();
    void BeginRowDrag();
    void BeginCrossDrag();
    void ColumnLimits(int i);
    void RowLimits(int j);
    bool DragColumnBorder(int x);
    bool DragRowBorder(int y);
    void DestroyBars();

    // Limits for the left and top of the active bar, worked out once when a drag begins.
    int maxX_ = 0, minX_ = 0, maxY_ = 0, minY_ = 0;
    // The cursor's screen position at the last successful UpdateDrag.
    int lastX_ = 0, lastY_ = 0;
    PaneHandle parent_;
    int thickness_ = 0;
    // wasDragging_ is the value of dragging_ at the step before; comparing the two shows the start
    // of a drag.
    bool dragging_ = false, wasDragging_ = false, released_ = false;
    std::string name_;
    std::uint32_t colour_ = 0xFFFFFF;
    // Where the active bar would be without limits.
    int accX_ = 0, accY_ = 0;
    int activeColumn_ = -1, activeRow_ = -1;
    std::vector<std::unique_ptr<CSplitWindowBorderWidthTuning>> columnBars_;
    std::vector<std::unique_ptr<CSplitWindowBorderHeightTuning>> rowBars_;
    std::vector<std::vector<PaneHandle>> panes_; // [column][row]
    // Indexed by column bar, then row bar, so both sizes are one less than those of panes_.
    std::vector<std::vector<std::unique_ptr<CSplitWindowBorderCrossTuning>>> crosses_;
};

} // namespace inspectorkit
