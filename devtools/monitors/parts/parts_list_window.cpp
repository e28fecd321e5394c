/*
 * Feeds the list pane from its model: the stored switches decide which tabs and columns show, a
 * header click changes only the sort key, and the next page request refreshes and sorts.
 */
#include "devtools/monitors/parts/parts_list_window.h"

namespace dpparts {

CDPPartsListWindow::CDPPartsListWindow(SPartsPageData& page)
    : CLinesPane("DPPartsListWindow", CPartsListModel::kHeaderHeight),
      page_(page)
{
    model.columns = LoadColumns();
}

void CDPPartsListWindow::AddTabs()
{
    for (int tab = 0; tab < kTabCount; ++tab)
        header.AddTab(TabCaption(tab));
}

std::vector<std::string> CDPPartsListWindow::PageLines(int first, int viewHeight)
{
    for (int tab = 0; tab < kTabCount && tab < int(header.tabs.size()); ++tab)
        header.tabs[std::size_t(tab)].visible = model.IsTabVisible(tab);
    std::vector<std::string> lines =
        model.Refresh(page_.refresh, page_.parts.numbers, first, viewHeight, &page_.parents);
    // Set after the refresh, as the vertical range counts the rows it may have rebuilt.
    SetRanges(model.VerticalRange(), model.HorizontalRange());
    return lines;
}

void CDPPartsListWindow::OnHeaderClick(int tab) { model.ClickTab(tab); }

} // namespace dpparts
