/*
 * Connects the detail model to the lines pane: Refresh rebuilds the text for a part, paging reads
 * it back, and header or line clicks are stored in the model.
 */
#include "devtools/monitors/parts/parts_detail_window.h"

namespace dpparts {

CPartsWindow::CPartsWindow() : CLinesPane("DPPartsPartsWindow", CPartsDetailModel::kHeaderHeight)
{
    // No line shows as selected in the detail text.
    view.selectedColour = 0xFFFFFF;
}

void CPartsWindow::AddTabs()
{
    for (int column = 0; column < 3; ++column)
        header.AddTab(DetailColumnCaption(column));
    header.selected = model.selectedColumn;
}

void CPartsWindow::Refresh(int part)
{
    model.Refresh(part);
    Redraw();
}

std::vector<std::string> CPartsWindow::PageLines(int first, int viewHeight)
{
    SetRanges(model.VerticalRange(), model.HorizontalRange());
    // The model gets the view's height plus the header's, not the view's alone.
    return model.Page(first, viewHeight + CPartsDetailModel::kHeaderHeight);
}

void CPartsWindow::OnHeaderClick(int tab) { model.selectedColumn = tab; }

void CPartsWindow::OnLineClicked(const std::string& line) { model.clickedLine = line; }

} // namespace dpparts
