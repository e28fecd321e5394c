#include "devtools/monitors/parts/parts_tree_window.h"

namespace dpparts {

CChildWindow::CChildWindow(SPartsPageData& page) : CLinesPane("DPPartsChildWindow", 0), page_(page)
{
    // Every tree line reads as number 0: none shows as selected.
    view.selectedColour = 0xFFFFFF;
}

std::vector<std::string> CChildWindow::PageLines(int first, int viewHeight)
{
    std::vector<std::string> lines =
        tree.Refresh(page_.refresh, page_.parts.numbers, first, viewHeight, &page_.parents);
    SetRanges(tree.VerticalRange(), tree.HorizontalRange());
    return lines;
}

} // namespace dpparts
