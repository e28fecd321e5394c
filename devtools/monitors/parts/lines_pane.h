#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/kit/last_drawn.h"
#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/list_widgets.h"
#include "devtools/monitors/parts/parts_list.h"
#include "devtools/monitors/parts/scrolling_pane.h"

namespace dpparts {

// A pane of text lines under a header (none when its height is 0), drawn in
// the 12-pixel fixed cells with the text-row renderer's looks; the lines come
// from the pane's model.
class CLinesPane : public CScrollingPane {
public:
    static constexpr int kLineHeight = 12;
    static constexpr int kMargin = 8;
    static constexpr std::uint32_t kHeaderBackground = 0xB4B4B4; // COLORREF

    CLinesPane(std::string className, int headerHeight);

    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;

    // The page anew from the model, drawn and shown at the next paint when it
    // looks other than it was last drawn.
    void Redraw() override;
    // A wheel message of the main window: three lines a whole notch.
    void Wheel(std::uintptr_t wheelWord);
    int VerticalPosition() const { return scroll_.vbar.GetPosition(); }
    int HorizontalPosition() const { return scroll_.hbar.GetPosition(); }
    int ViewHeight() const;

    inspectorkit::CListHeader header;
    CListToViewState view;
    bool failed = false;

protected:
    // The lines from the first on for a view of that height, with the ranges set.
    virtual std::vector<std::string> PageLines(int first, int viewHeight) = 0;
    virtual void OnHeaderClick(int) {}
    virtual void OnLineClicked(const std::string&) {}
    virtual void AddTabs() {}
    virtual void OnDestroyPane() {}
    void SetRanges(int vertical, int horizontal);

private:
    void OnSize(int width, int height);
    void Paint();

    int headerHeight_;
    devkit::CCellText font_;
    win32only::CDIBSurface lines_;
    win32only::CDIBSurface picture_;
    // The lines as last drawn, with the horizontal scroll.
    devkit::CLastDrawn<std::tuple<int, std::vector<SLineLook>>> drawn_;
};

} // namespace dpparts
