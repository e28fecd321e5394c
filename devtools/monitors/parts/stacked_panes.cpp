/*
 * Hosts two child panes, one above the other, with a split bar between them. Place needs this
 * window to exist already, since the children and the bar are made with its handle; after that
 * each size message is passed on to the split.
 */
#include "devtools/monitors/parts/stacked_panes.h"

#include <utility>

namespace dpparts {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;

CStackedPanes::CStackedPanes(std::string className, std::string splitName, int minimumHeight)
    : inspectorkit::CWindow(std::move(className)),
      splitName_(std::move(splitName)),
      minimumHeight_(minimumHeight)
{}

std::intptr_t CStackedPanes::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                        std::intptr_t lparam)
{
    switch (message) {
    case win::WM_SIZE: split_.OnParentSize(inspectorkit::SizeWidth(lparam), inspectorkit::SizeHeight(lparam)); return 0;
    case win::WM_CREATE:
    case win::WM_DESTROY:
    case win::WM_PAINT: return 0;
    default: return DefWindowProc(window, message, wparam, lparam);
    }
}

bool CStackedPanes::Place(inspectorkit::CWindow& upper, int upperHeight, inspectorkit::CWindow& lower)
{
    auto make = [this](inspectorkit::CWindow& pane, int height) {
        // A pane that already has its window is kept as it is.
        return pane.HasWindow() || pane.cleateWindow(kPaneWidth, height, pane.GetClassName(), 0, 0, 0, GetHandle());
    };
    if (!make(upper, upperHeight) || !make(lower, upperHeight) ||
        !split_.Create(splitName_, GetHandle(), 1, 2, kSplitThickness, kSplitColour))
        return false;
    // Both panes were made with the upper one's height, which is only provisional: the layout at
    // the end of Place sets the sizes.
    split_.SetPane(upper.GetHandle(), 0, 0);
    split_.SetPane(lower.GetHandle(), 0, 1);
    split_.minimumPaneWidth = kMinimumPaneWidth;
    split_.minimumPaneHeight = minimumHeight_;
    int width = 0, height = 0;
    // Size messages that came before the panes were set could not place them, so the layout runs
    // once here.
    ui::GetPaneClientSize(GetHandle(), width, height);
    split_.OnParentSize(width, height);
    return true;
}

} // namespace dpparts
