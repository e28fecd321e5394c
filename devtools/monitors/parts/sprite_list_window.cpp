/*
 * Connects the sprite list model to a lines pane. The pane asks for a page of text, the model
 * reads the engine if the shared page data says so, and the scroll ranges follow each successful
 * refresh.
 */
#include "devtools/monitors/parts/sprite_list_window.h"

namespace dpparts {

CDPSpriteListWindow::CDPSpriteListWindow(SSpritePageData& page)
    : CLinesPane("DPSpriteListWindow", CSpriteListModel::kHeaderHeight),
      page_(page)
{
    model.LoadSettings();
}

void CDPSpriteListWindow::AddTabs()
{
    for (int tab = 0; tab < kSpriteTabCount; ++tab)
        header.AddTab(SpriteTabCaption(tab));
}

std::vector<std::string> CDPSpriteListWindow::PageLines(int first, int viewHeight)
{
    // An engine without sprites keeps the lines drawn last.
    if (model.Refresh(page_.refresh, first, viewHeight, lines_))
        SetRanges(model.VerticalRange(), CSpriteListModel::HorizontalRange());
    return lines_;
}

} // namespace dpparts
