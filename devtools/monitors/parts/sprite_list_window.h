#pragma once
#include <string>
#include <vector>

#include "devtools/monitors/parts/lines_pane.h"
#include "devtools/monitors/parts/sprite_list.h"

namespace dpparts {

// The sprite list pane: a row per engine sprite, the selected part's in red.
class CDPSpriteListWindow final : public CLinesPane {
public:
    explicit CDPSpriteListWindow(SSpritePageData& page);
    CSpriteListModel model;

private:
    std::vector<std::string> PageLines(int first, int viewHeight) override;
    void OnHeaderClick(int tab) override { model.ClickTab(tab); }
    void AddTabs() override;
    void OnDestroyPane() override { model.SaveSettings(); }
    SSpritePageData& page_;
    std::vector<std::string> lines_;
};

} // namespace dpparts
