#pragma once
#include <cstdint>
#include <string>

#include "devtools/monitors/kit/kit_window.h"
#include "devtools/monitors/kit/split_window.h"

namespace dpparts {

// A pane split in two, one above the other: the parts page (list above the
// information window) and the information window (detail above tree) alike.
class CStackedPanes final : public inspectorkit::CWindow {
public:
    // The bars between panes, also the main window's.
    static constexpr int kSplitThickness = 8;
    static constexpr std::uint32_t kSplitColour = 0xD2D2D2; // COLORREF
    static constexpr int kPaneWidth = 400;
    static constexpr int kMinimumPaneWidth = 50;

    CStackedPanes(std::string className, std::string splitName, int minimumHeight);
    std::intptr_t WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override;
    // Makes the two panes' windows and the bar; false when one fails.
    bool Place(inspectorkit::CWindow& upper, int upperHeight, inspectorkit::CWindow& lower);
    inspectorkit::CSplitWindow& Split() { return split_; }

private:
    std::string splitName_;
    int minimumHeight_;
    inspectorkit::CSplitWindow split_;
};

} // namespace dpparts
